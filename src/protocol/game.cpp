/*
 * Builds the Game on a default board, starting the reader only for standard input; destruction
 * asks the reader to stop and closes the database.
 */
#include "protocol/game.h"

#include "protocol/command_queue.h"
#include "protocol/database_use.h"

namespace vostrel {

Game::Game(InputSource input) : position(std::make_unique<Position>()) {
    position->create(DEFAULT_BOARD_SIDE, DEFAULT_BOARD_SIDE);
    if (input == InputSource::STANDARD_INPUT) startInputReader(channel);
}

Game::~Game() {
    channel->readerStop = true;
    closeDatabase(*this);
}

}  // namespace vostrel
