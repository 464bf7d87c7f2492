// Position database commands of the board GUI.
#include "protocol/command_queue.h"
#include "protocol/database_use.h"
#include "protocol/handlers.h"

namespace vostrel {

void handleYxQueryDatabaseAll(Game& game, const CommandInput&) { QueryDatabase(game); }

// The path is the next line, in the case it was given: file names are case-sensitive.
void handleYxSetDatabase(Game& game, const CommandInput&) {
    if (std::optional<QueuedLine> line = nextQueuedLine(game)) OpenDatabase(game, line->original);
}

}  // namespace vostrel
