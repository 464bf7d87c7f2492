// SWAP2BOARD: the swap-opening steps.
#include "protocol/handlers.h"
#include "protocol/search_control.h"
#include "protocol/swap_opening.h"

namespace vostrel {

void handleSwap2Board(Game& game, const CommandInput&) {
    SwapState& state = game.settings.swapState;
    state = readSwapBlock(game, state);
    resetScoreTrend();
    switch (state) {
        case SWAP_ASKED_OPEN: proposeOpening(game); break;
        case SWAP_THREE_STONES: answerThreeStones(game); break;
        case SWAP_FIVE_STONES: answerFiveStones(game); break;
        case SWAP_NONE:
        case SWAP_DONE: break;
    }
}

}  // namespace vostrel
