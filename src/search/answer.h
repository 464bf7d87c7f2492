// The move a finished search answers with: whatever the search found and
// however it stopped, never an occupied square or one forbidden to the side
// that plays it.
#pragma once

#include <cstdint>
#include <vector>

#include "board/position.h"
#include "search/thread.h"

namespace vostrel {

// Whether `colour` may put a stone on the square of `move`: on the board,
// empty, and not forbidden when `colour` is the restricted colour.
bool isPlayableBy(const Position& pos, Move move, uint32_t colour);

// A square `colour` may play when the search has nothing to offer: a root move
// of the generator first, else the empty square nearest the centre that
// `colour` may play; squares in `excluded` only when nothing else is left
// (`exclusionsIgnored` then tells so). NO_MOVE when there is none.
Move fallbackAnswer(const Position& pos, uint32_t colour, const std::vector<Square>& excluded,
                    bool& exclusionsIgnored);

enum class AnswerSource {
    RANKED,             // the best-ranked root candidate `colour` may play
    FALLBACK,           // no candidate was playable: fallbackAnswer's square
    FALLBACK_EXCLUDED,  // the same, on an excluded square: every other one is taken
    NONE,               // nothing can be played; the front candidate's move is NO_MOVE
};

// Brings the best-ranked candidate `colour` may play to the front, keeping
// the order of the others: in a lost position the ranking still puts the
// most stubborn move first. With `useFallback`, a fallback square is put in
// front when no candidate is playable; without it the front move becomes
// NO_MOVE. Runs once per search, after it has stopped.
AnswerSource settleAnswer(const Position& pos, std::vector<RootCandidate>& candidates, uint32_t colour,
                          bool useFallback, const std::vector<Square>& excluded = {});

}  // namespace vostrel
