// Board GUI extensions. The dispatcher has already set the position's yxMode
// for every YX command. Not implemented yet: every handler here except
// YXSWAP2STEP2 (which needs nothing more) still does nothing.
#include "protocol/handlers.h"

namespace vostrel {

void handlePonder(Game&, const CommandInput&) {}
void handleYxBlock(Game&, const CommandInput&) {}
void handleYxBlockReset(Game&, const CommandInput&) {}
void handleYxBlockUndo(Game&, const CommandInput&) {}
void handleYxBoard(Game&, const CommandInput&) {}
void handleYxHashClear(Game&, const CommandInput&) {}
void handleYxNBest(Game&, const CommandInput&) {}
void handleYxShowForbid(Game&, const CommandInput&) {}
void handleYxShowInfo(Game&, const CommandInput&) {}
void handleYxStop(Game&, const CommandInput&) {}

// Only switches the GUI notation on, which the dispatcher has done.
void handleYxSwap2Step2(Game&, const CommandInput&) {}

}  // namespace vostrel
