#include "protocol/handlers.h"
#include "protocol/reply.h"
#include "protocol/search_control.h"
#include "search/thread.h"

namespace vostrel {

void handleAbout(Game&, const CommandInput&) { writeReply(identificationLine()); }

void handleEnd(Game& game, const CommandInput&) {
    game.ponderAllowed = false;
    // Any running search ends now, whatever its limits; it still writes the
    // best move it has.
    if (threadPool.count() != 0) threadPool.requestStop();
    awaitSearchIdle();
    if (threadPool.count() != 0) threadPool.mainThread().ponder.exchange(false);  // none in unit tests
}

// Accepted for compatibility with managers that send them; nothing to do.
void handleEval(Game&, const CommandInput&) {}
void handleParams(Game&, const CommandInput&) {}

void handleUnknown(Game&, const CommandInput& input) { writeReply("UNKNOWN ", input.line); }

}  // namespace vostrel
