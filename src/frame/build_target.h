#pragma once

#include <string>

namespace vostrel {

// Which instruction set this binary was built for, with the extensions the
// compiler was allowed to use, e.g. "instruction set: x86-64-v3 (popcnt bmi2 avx2)".
// A binary built for one machine may die with an illegal instruction on another.
std::string buildTargetLine();

}  // namespace vostrel
