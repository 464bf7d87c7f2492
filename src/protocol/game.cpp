#include "protocol/game.h"

#include "protocol/command_queue.h"

namespace vostrel {

Game::Game(InputSource input) : position(std::make_unique<Position>()) {
    position->create(settings.boardWidth, settings.boardHeight);
    // The default parameter string of the INFO settings is applied here as well.
    if (input == InputSource::STANDARD_INPUT) startInputReader(channel);
}

Game::~Game() {
    channel->readerStop = true;
    // An open position database is saved and released here.
}

}  // namespace vostrel
