#include "protocol/handlers.h"
#include "protocol/reply.h"

namespace vostrel {

void handleAbout(Game&, const CommandInput&) { writeReply(identificationLine()); }

void handleEnd(Game& game, const CommandInput&) {
    game.ponderAllowed = false;
    // SEARCH WAIT: wait here until the search thread has finished its current
    // search (a timed search is not stopped; its answer is still written), then
    // clear the search thread's ponder flag.
}

// Accepted for compatibility with managers that send them; nothing to do.
void handleEval(Game&, const CommandInput&) {}
void handleParams(Game&, const CommandInput&) {}

void handleUnknown(Game&, const CommandInput& input) { writeReply("UNKNOWN ", input.line); }

}  // namespace vostrel
