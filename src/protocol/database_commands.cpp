// Position database commands of the board GUI.
#include "protocol/command_queue.h"
#include "protocol/database_use.h"
#include "protocol/handlers.h"
#include "protocol/search_control.h"

namespace vostrel {

void handleYxQueryDatabaseAll(Game& game, const CommandInput&) { queryDatabase(game); }

// The path is the next line, in the case it was given: file names are case-sensitive.
void handleYxSetDatabase(Game& game, const CommandInput&) {
    std::optional<QueuedLine> line = nextQueuedLine(game);
    if (!line) return;
    // A search that has just answered may still be storing: into the old database.
    awaitSearchIdle();
    openDatabase(game, line->original);
}

}  // namespace vostrel
