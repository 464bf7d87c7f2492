/*
 * Entry point: returns whatever status startEngine gives.
 */
#include "frame/startup.h"

int main(int argc, char** argv) { return vostrel::startEngine(argc, argv); }
