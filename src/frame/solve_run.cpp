/*
 * Plays a game record onto a fresh 15 x 15 position under the given rule. It then runs the
 * forced-win search for the side to move within a time limit and prints the win's kind and line,
 * or the reason none was found.
 */
#include "frame/solve_run.h"

#include <cstdio>
#include <memory>

#include "board/move_record.h"
#include "board/position.h"
#include "solver/forced_win.h"

namespace vostrel {

namespace {
constexpr uint32_t SOLVE_BOARD_SIZE = 15;
constexpr int SOLVE_TABLE_BITS = 22;  // 64 MiB

void printLine(const std::string& text) { std::fputs((text + "\n").c_str(), stdout); }
}  // namespace

int runSolve(const std::string& record, int64_t timeMs, Rule rule) {
    const std::optional<std::vector<Square>> moves = parseRecord(record, SOLVE_BOARD_SIZE, SOLVE_BOARD_SIZE);
    if (!moves) {
        std::fprintf(stderr, "solve: cannot read the record \"%s\" (moves like h8h9j10)\n", record.c_str());
        return 1;
    }
    auto pos = std::make_unique<Position>();
    pos->setRule(rule);
    pos->create(SOLVE_BOARD_SIZE, SOLVE_BOARD_SIZE);
    pos->setBlackSide(OWN);  // Black, who moves first, is OWN here
    for (size_t k = 0; k < moves->size(); ++k) {
        const Square s = (*moves)[k];
        // A move onto an occupied square, or any move after a five already stands, ends the run
        // with status 1 before the search starts.
        if (!pos->isEmpty(s) || pos->count(OWN, CODE_FIVE_ON_BOARD) || pos->count(OPPONENT, CODE_FIVE_ON_BOARD)) {
            std::fprintf(stderr, "solve: move %zu (%s) cannot be played\n", k + 1, recordSquareText(s).c_str());
            return 1;
        }
        // Even indices (0, 2, ...) are Black's moves and so OWN stones; odd ones are OPPONENT's.
        pos->doMove(s | (k % 2 == 0 ? OWN : OPPONENT));
    }
    ThreatSolver solver(SOLVE_TABLE_BITS);
    const ForcedWin win = findForcedWin(solver, *pos, {.timeMs = timeMs});
    const std::string side = pos->sideToMove() == OWN ? "Black" : "White";
    std::string text;
    if (win.found) {
        text.append(side).append(" wins by ").append(threatKindName(win.kind)).append(":");
        for (Square s : win.line) text.append(" ").append(recordSquareText(s));
    } else {
        text = "none found";
        // When both flags are set, only the wider "no VCF and no VCT" note is printed.
        if (win.noVct)
            text.append(" (").append(side).append(" has no VCF and no VCT)");
        else if (win.noVcf)
            text.append(" (").append(side).append(" has no VCF)");
    }
    printLine(text);
    return 0;
}

}  // namespace vostrel
