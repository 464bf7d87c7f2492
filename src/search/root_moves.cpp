#include "search/root_moves.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <set>

#include "board/threats.h"
#include "board/symmetry.h"
#include "movegen/candidate_moves.h"
#include "search/evaluate.h"
#include "search/host.h"
#include "search/search_common.h"

namespace vostrel {

namespace {

bool contains(const std::vector<Square>& squares, Square s) {
    return std::find(squares.begin(), squares.end(), s) != squares.end();
}

bool allows(const std::vector<Move>& allowed, Move m) {
    if (allowed.empty()) return true;
    return std::any_of(allowed.begin(), allowed.end(), [&](Move a) {
        return (a & PLAIN_MOVE_MASK) == (m & PLAIN_MOVE_MASK);
    });
}

// Score of a root move from the threat check of the position it leads to
// (distance > 0: the opponent, now to move, wins), seen from the root's side to move.
int rootMoveScore(int distance) { return distance == 0 ? 0 : -provenScore(distance, 0); }

}  // namespace

std::vector<Move> generateRootMoves(const Position& pos) {
    auto list = std::make_unique<CandidateMoveList>();
    generateCandidateMoves(pos, mustDefend(pos), *list);
    std::vector<Move> moves;
    for (const ScoredMove& sm : *list) moves.push_back(sm.move);
    return moves;
}

std::vector<RootCandidate> buildRootCandidates(Position& pos, const SearchLimits& limits,
                                               SearchHost* host) {
    std::vector<RootCandidate> candidates;
    for (Move m : generateRootMoves(pos)) {
        if (!allows(limits.allowedMoves, m) || contains(limits.excludedSquares, squareOfMove(m)))
            continue;
        RootCandidate rc;
        rc.pv.push_back(m);
        candidates.push_back(std::move(rc));
    }
    if (!candidates.empty() && threatCheck(pos) == 0) filterRootCandidates(pos, candidates, host);
    return candidates;
}

void filterRootCandidates(Position& pos, std::vector<RootCandidate>& candidates, SearchHost* host) {
    // Positions reached, up to symmetry; all their keys have the same length.
    auto before = [](const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
        return a.size() != b.size() ? a.size() < b.size() : std::memcmp(a.data(), b.data(), a.size()) < 0;
    };
    std::set<std::vector<uint8_t>, decltype(before)> reached(before);
    int best = -SCORE_INFINITE;
    for (RootCandidate& rc : candidates) {
        const Move move = rc.pv.front() & PLAIN_MOVE_MASK;
        pos.doMove(move);
        if (!reached.insert(canonicalStones(std::span<const Move>(pos.history, pos.moveCount), pos.xSize, pos.ySize))
                 .second) {
            rc.duplicate = true;
        } else {
            rc.score = rootMoveScore(threatCheck(pos));
            if (rc.score <= 0 && host) {
                // Stored values are for the side to move there: the opponent.
                const KnownResult known = host->knownResult(pos);
                if (known.kind == KnownResult::Kind::LOSS) rc.score = std::min(rc.score, -known.value);
                if (known.kind == KnownResult::Kind::WIN) rc.score = std::max(rc.score, -known.value);
            }
            best = std::max(best, rc.score);
        }
        pos.undoMove(move);
    }
    // When every move loses, all of them stay: the search picks the slowest loss.
    if (best < 0) return;
    std::erase_if(candidates, [&](const RootCandidate& rc) { return rc.duplicate || rc.score < best; });
}

void sortRootCandidates(std::vector<RootCandidate>::iterator first,
                        std::vector<RootCandidate>::iterator last) {
    std::stable_sort(first, last, [](const RootCandidate& a, const RootCandidate& b) {
        if (a.score != b.score) return a.score > b.score;
        return a.previousScore > b.previousScore;
    });
}

}  // namespace vostrel
