// Ending a ponder search before a command changes what it uses.
#pragma once

#include "protocol/game.h"

namespace vostrel {

// Stops the running ponder search, waits until it has ended, and takes the
// pondered opponent stone back from the Game's position.
void endPonderSearch(Game& game);

}  // namespace vostrel
