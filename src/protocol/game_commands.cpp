// Game commands: new boards, moves, take-backs and the searches they start.
// Not implemented yet: each handler below still does nothing.
#include "protocol/handlers.h"

namespace vostrel {

void handleBegin(Game&, const CommandInput&) {}
void handleBoard(Game&, const CommandInput&) {}
void handlePlay(Game&, const CommandInput&) {}
void handleRectStart(Game&, const CommandInput&) {}
void handleRestart(Game&, const CommandInput&) {}
void handleStart(Game&, const CommandInput&) {}
void handleTakeback(Game&, const CommandInput&) {}
void handleTurn(Game&, const CommandInput&) {}

}  // namespace vostrel
