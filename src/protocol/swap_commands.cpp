// SWAP2BOARD: the swap-opening steps.
#include "protocol/handlers.h"
#include "protocol/reply.h"
#include "protocol/search_control.h"
#include "protocol/swap_opening.h"

namespace vostrel {

// Each block is answered from its own stones, so every swap game of a
// process, and each step of it, gets its answer.
void handleSwap2Board(Game& game, const CommandInput&) {
    const std::optional<int> stones = readSwapBlock(game);
    resetScoreTrend(game);
    if (!stones) return;
    switch (*stones) {
        case 0: proposeOpening(game); break;
        case 3: answerThreeStones(game); break;
        case 5: answerFiveStones(game); break;
        default: writeReply("ERROR SWAP2BOARD takes 0, 3 or 5 stones, not ", *stones);
    }
}

}  // namespace vostrel
