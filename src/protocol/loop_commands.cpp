#include "protocol/handlers.h"
#include "protocol/reply.h"
#include "protocol/search_control.h"
#include "search/thread.h"

namespace vostrel {

void handleAbout(Game&, const CommandInput&) { writeReply(identificationLine()); }

void handleEnd(Game& game, const CommandInput&) {
    game.ponderAllowed = false;
    // A timed search is not stopped: its answer is still written.
    awaitSearchIdle();
    if (threadPool.count() != 0) threadPool.mainThread().ponder.exchange(false);  // none in unit tests
}

// Accepted for compatibility with managers that send them; nothing to do.
void handleEval(Game&, const CommandInput&) {}
void handleParams(Game&, const CommandInput&) {}

void handleUnknown(Game&, const CommandInput& input) { writeReply("UNKNOWN ", input.line); }

}  // namespace vostrel
