// What the search reports while and after it runs, as data: the protocol side
// turns it into text (protocol/search_report_text.*).
#pragma once

#include <cstdint>
#include <vector>

#include "board/geometry.h"

namespace vostrel {

class Position;
class SearchThread;

// How a line's score relates to the window it was searched with.
enum class ScoreBound : uint8_t { EXACT, LOWER, UPPER };

// One principal variation of an iteration.
struct PVLineReport {
    int depth = 0;  // the iteration depth, one less for a line not yet searched at it
    int score = 0;
    ScoreBound bound = ScoreBound::EXACT;
    std::vector<Move> pv;  // first element: the root move
};

// The state of the main search after an iteration (or at its end).
struct IterationReport {
    int selectiveDepth = 0;   // deepest ply reached
    uint64_t nodes = 0;
    int64_t elapsed = 0;      // ms since the search started
    size_t lineCount = 0;     // principal variations searched (1: no multi-PV numbering)
    uint32_t boardWidth = 0;  // for the move notation
    Move bestMove = NO_MOVE;  // the best root move so far
    std::vector<PVLineReport> lines;  // the lines worth reporting, best first
};

// The search's answer, handed to the host once the search has stopped.
struct SearchAnswer {
    Move move = NO_MOVE;           // NO_MOVE: no empty square is left
    Move expectedReply = NO_MOVE;  // the opponent's expected answer, NO_MOVE when unknown
    int score = 0;                 // score of the answered root move
    int depth = 0;                 // depth of the last iteration started
    bool ranked = false;           // a searched root move, not a made-up one
    bool exclusionsIgnored = false;  // every square was excluded: the list was ignored
    const Position* root = nullptr;  // the searched position (the search thread's own)
    IterationReport report;        // the final report, full window
};

// The main thread's report at `depth` for a root searched with [alpha, beta]:
// the one place that says which principal variations are reported. Lines
// beyond the one being searched show the previous iteration, and are left out
// at depth 1, which has no previous iteration.
IterationReport iterationReport(const SearchThread& main, int depth, int alpha, int beta);

}  // namespace vostrel
