// Position database commands. Not implemented yet: the handlers still do nothing.
// YXSETDATABASE takes its path from the next queued line, in its original case
// (nextQueuedLine).
#include "protocol/handlers.h"

namespace vostrel {

void handleYxQueryDatabaseAll(Game&, const CommandInput&) {}
void handleYxSetDatabase(Game&, const CommandInput&) {}

}  // namespace vostrel
