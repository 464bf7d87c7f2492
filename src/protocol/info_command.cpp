// INFO: one setting per line. Not implemented yet: the handler still does nothing.
#include "protocol/handlers.h"

namespace vostrel {

void handleInfo(Game&, const CommandInput&) {}

}  // namespace vostrel
