// The command loop: one input line at a time, from the queue to its handler.
#pragma once

#include <string_view>

#include "protocol/commands.h"
#include "protocol/game.h"
#include "protocol/handlers.h"

namespace vostrel {

// Handles one line as queued (trimmed and upper-cased): what its row in the
// command table says for a running search and for a ponder search, then the
// command's handler. Returns false only for END.
bool dispatchLine(Game& game, std::string_view line);

// Handles lines until END. The end of the input counts as END.
void runLoop(Game& game);

// While the engine ponders, does to the ponder search what the command's row
// says. Returns true when the command needs nothing further.
bool handleWhilePondering(Game& game, CommandCode code, const CommandInput& input);

}  // namespace vostrel
