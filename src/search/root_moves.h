// The root moves of a search: generated as the search's own first node would,
// filtered by the limits, and pruned by the root filter.
#pragma once

#include <vector>

#include "board/position.h"
#include "search/limits.h"
#include "search/thread.h"

namespace vostrel {

class SearchHost;

// The moves the side to move may play at the root, each square once, in
// generation order: none when a five stands on the board.
std::vector<Move> generateRootMoves(const Position& pos);

// The root moves as RootCandidates, after the limits' allowed and excluded moves
// and, when the threat check proves nothing at the root, after the root filter.
// `host` supplies the database; without one no database is read.
std::vector<RootCandidate> buildRootCandidates(Position& pos, const SearchLimits& limits,
                                               SearchHost* host);

// Scores every root move by the threat check (and the database) of the position it
// leads to and marks moves that reach a position an earlier move reaches. When the
// best score is not negative, keeps only the moves that reach it, duplicates removed.
void filterRootCandidates(Position& pos, std::vector<RootCandidate>& candidates, SearchHost* host);

// Higher score first, then higher previous score; ties keep their order.
void sortRootCandidates(std::vector<RootCandidate>::iterator first,
                        std::vector<RootCandidate>::iterator last);

}  // namespace vostrel
