#include "protocol/game.h"

#include "protocol/command_queue.h"
#include "protocol/database_use.h"
#include "protocol/parameters.h"

namespace vostrel {

Game::Game(InputSource input) : position(std::make_unique<Position>()) {
    position->create(DEFAULT_BOARD_SIDE, DEFAULT_BOARD_SIDE);
    parseParameters(settings.parameterSet, DEFAULT_PARAMETER_STRING);
    if (input == InputSource::STANDARD_INPUT) startInputReader(channel);
}

Game::~Game() {
    channel->readerStop = true;
    CloseDatabase(*this);
}

}  // namespace vostrel
