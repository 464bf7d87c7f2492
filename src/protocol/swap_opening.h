// Swap openings: reading the stones laid so far, proposing a three-stone
// opening, and deciding between "SWAP" and a stone after a chain of short
// searches on a private copy of the board.
#pragma once

#include <cstdint>
#include <optional>

#include "board/geometry.h"
#include "board/random.h"
#include "protocol/game.h"
#include "search/limits.h"

namespace vostrel {

// Passes after the first in the search chain of each answer; even, so the last
// search is for the same side as the first.
constexpr int THREE_STONE_PASSES = 4;
constexpr int FIVE_STONE_PASSES = 6;
// Decisive scores (search units, side to move): at or below these the engine swaps.
constexpr int32_t THREE_STONE_SWAP_BELOW = -200;  // strictly below
constexpr int32_t FIVE_STONE_SWAP_AT_MOST = 60;

struct SwapSearchResult {
    int32_t score;
    Move move;  // NO_MOVE when the board had no move at all
};

// Reads the SWAP2BOARD block up to DONE, placing the stones, and returns the
// number of stone lines (refused stones count too). Nothing when the block
// ends otherwise: a line that is neither DONE nor "x,y" is answered with an
// error line and the rest of the block is then read as commands; or the input
// ended.
std::optional<int> readSwapBlock(Game& game);

// Writes one opening of the book, chosen by one draw of `random`, as x,y pairs;
// on a board the drawn opening does not fit, three stones around the centre.
// The stones are not placed.
void proposeOpening(Game& game, RandomGenerator& random = randomGenerator);

// Limits of each search in a chain of `passes` + 1: the turn time is shared out,
// the game clock is taken as it is; nothing else limits the search.
SearchLimits swapSearchLimits(const GameSettings& settings, int passes, int64_t now);

// Searches a private copy of the Game's board `passes` + 1 times, making each
// search's best move before the next. Returns the last search's score and move.
// Blocks until the last search has ended; nothing is written. A YXSTOP or END
// queued meanwhile, or the end of the input, stops the running search and ends
// the chain: the latest search for the first search's side gives the result.
SwapSearchResult runSwapSearch(Game& game, int passes);

// "SWAP", or the engine's stone played on the Game's board and written as x,y.
void answerThreeStones(Game& game);
void answerFiveStones(Game& game);

}  // namespace vostrel
