// SWAP2BOARD: the swap-opening steps. Not implemented yet: the handler still does nothing.
#include "protocol/handlers.h"

namespace vostrel {

void handleSwap2Board(Game&, const CommandInput&) {}

}  // namespace vostrel
