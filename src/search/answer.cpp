/*
 * Chooses the move a stopped search plays, so that it is a square the answering colour may
 * actually play. settleAnswer moves the first root candidate whose PV starts with a playable move
 * to the front. If there is none, it puts a square from fallbackAnswer in front. fallbackAnswer
 * tries the generator's root moves, then the square nearest the centre, first avoiding excluded
 * squares and then allowing them. isPlayableBy is the single test both paths use.
 */
#include "search/answer.h"

#include <algorithm>
#include <cstdlib>

#include "board/threats.h"
#include "search/root_moves.h"

namespace vostrel {

namespace {

// Squares ordered by distance to the centre; ties by scan order.
int centreDistance(const Position& pos, Square s) {
    const Square c = pos.centreSquare();
    // This is the larger of the x and y offsets: a square at (3,5) with the centre at (7,7) gives
    // max(4,2) = 4.
    return std::max(std::abs(int(xOf(s)) - int(xOf(c))), std::abs(int(yOf(s)) - int(yOf(c))));
}

}  // namespace

bool isPlayableBy(const Position& pos, Move move, uint32_t colour) {
    // Neither sentinel names a square, so neither can be played.
    if (move == NO_MOVE || move == NULL_MOVE) return false;
    const Square s = squareOfMove(move);
    if (!pos.onBoard(s) || !pos.isEmpty(s)) return false;
    return pos.mayPlay(s, colour);
}

Move fallbackAnswer(const Position& pos, uint32_t colour, const std::vector<Square>& excluded,
                    bool& exclusionsIgnored) {
    const std::vector<Move> rootMoves = generateRootMoves(pos);
    // In the first pass excluded squares are refused; the second pass runs only when the first
    // found nothing.
    for (const bool allowExcluded : {false, true}) {
        const auto allowed = [&](Move m) {
            return isPlayableBy(pos, m, colour) &&
                   (allowExcluded || std::find(excluded.begin(), excluded.end(), squareOfMove(m)) == excluded.end());
        };
        // The flag is set before any return, so it reports which pass produced the square.
        exclusionsIgnored = allowExcluded;
        for (Move m : rootMoves)
            if (allowed(m)) return squareOfMove(m) | colour;
        Move best = NO_MOVE;
        int bestDistance = 0;
        for (uint32_t x = 0; x < pos.xSize; ++x) {
            for (uint32_t y = 0; y < pos.ySize; ++y) {
                const Move m = squareOf(x, y) | colour;
                if (!allowed(m)) continue;
                const int distance = centreDistance(pos, squareOf(x, y));
                // A strict comparison keeps the first square of equal distance, scanning x in the
                // outer loop and y in the inner one.
                if (best == NO_MOVE || distance < bestDistance) {
                    best = m;
                    bestDistance = distance;
                }
            }
        }
        if (best != NO_MOVE) return best;
    }
    exclusionsIgnored = false;
    return NO_MOVE;
}

AnswerSource settleAnswer(const Position& pos, std::vector<RootCandidate>& candidates, uint32_t colour,
                          bool useFallback, const std::vector<Square>& excluded) {
    const auto playable = std::find_if(candidates.begin(), candidates.end(), [&](const RootCandidate& rc) {
        return !rc.pv.empty() && isPlayableBy(pos, rc.pv[0], colour);
    });
    if (playable != candidates.end()) {
        // The rotate brings the playable candidate to the front and keeps the others in order:
        // [A,B,C] with C playable becomes [C,A,B].
        std::rotate(candidates.begin(), playable, playable + 1);
        return AnswerSource::RANKED;
    }
    bool exclusionsIgnored = false;
    RootCandidate answer;
    // Without a fallback the front move is NO_MOVE, which gives the result NONE.
    answer.pv.push_back(useFallback ? fallbackAnswer(pos, colour, excluded, exclusionsIgnored) : NO_MOVE);
    const AnswerSource source = answer.pv[0] == NO_MOVE ? AnswerSource::NONE
                                : exclusionsIgnored     ? AnswerSource::FALLBACK_EXCLUDED
                                                        : AnswerSource::FALLBACK;
    // The unplayable candidates stay behind the inserted answer, in their ranked order.
    candidates.insert(candidates.begin(), std::move(answer));
    return source;
}

}  // namespace vostrel
