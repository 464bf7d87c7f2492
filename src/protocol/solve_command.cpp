// YXSOLVE: a forced win of the side to move in the current position.
#include <memory>
#include <string>

#include "protocol/handlers.h"
#include "protocol/reply.h"
#include "protocol/text.h"
#include "solver/forced_win.h"

namespace vostrel {

namespace {
constexpr int SOLVE_TABLE_BITS = 20;  // 16 MiB, allocated per request
constexpr int64_t MAX_SOLVE_MS = 3'600'000;
}  // namespace

void handleYxSolve(Game& game, const CommandInput& input) {
    // Runs beside a search only to say no: the solver would compete for the same cores.
    if (game.searching && !game.pondering) return writeReply("ERROR YXSOLVE refused while a search runs");
    const std::vector<int64_t> numbers = splitNumbers(input.args, " ");
    if (numbers.size() != 1 || numbers[0] <= 0 || numbers[0] > MAX_SOLVE_MS)
        return writeReply("ERROR YXSOLVE needs a time in milliseconds, 1 to ", MAX_SOLVE_MS);

    // The solver plays its lines on a copy; the Game's position stays as it is.
    auto pos = std::make_unique<Position>();
    pos->copyFrom(*game.position);
    ThreatSolver solver(SOLVE_TABLE_BITS);
    const ForcedWin win = findForcedWin(solver, *pos, {.timeMs = numbers[0]});
    std::string line = "SOLVE ";
    if (win.found) {
        line.append(threatKindName(win.kind));
        for (Square s : win.line)
            line.append(" ").append(std::to_string(xOf(s))).append(",").append(std::to_string(yOf(s)));
    } else {
        line.append("none found");
        if (win.noVct)
            line.append(" (no VCF, no VCT)");
        else if (win.noVcf)
            line.append(" (no VCF)");
    }
    writeReply(line);
}

}  // namespace vostrel
