// Speed of making and taking back moves on mid-game positions.
#include <benchmark/benchmark.h>

#include <memory>
#include <random>
#include <vector>

#include "board/pattern_table.h"
#include "board/position.h"
#include "board/threats.h"

using namespace vostrel;

namespace {

// A game of `stones` moves played near the stones already down (fixed seed),
// avoiding fives, the way mid-game positions look.
std::unique_ptr<Position> midGame(uint32_t side, int stones, uint32_t seed) {
    initPatternTables();
    initComboTable();
    auto pos = std::make_unique<Position>();
    pos->create(side, side);
    std::mt19937 rng(seed);
    // The centre stone gives the loop below a non-empty candidate area to draw from.
    pos->doMove(pos->centreSquare() | OWN);
    while (int(pos->moveCount) < stones) {
        std::vector<Square> near;
        for (uint32_t x = 0; x < side; ++x)
            for (uint32_t y = 0; y < side; ++y) {
                const Square s = squareOf(x, y);
                // Candidate rows are read with an offset of 3 in both the row index and the bit.
                const bool candidate = (pos->current->candidateRows[x + 3] >> (y + 3)) & 1;
                if (candidate && pos->isEmpty(s) && pos->squareCode(s, pos->sideToMove()) < CODE_FOUR &&
                    !isForbidden(*pos, s))
                    near.push_back(s);
            }
        // The choice depends only on the seed, so each run builds the same positions.
        pos->doMove(near[rng() % near.size()] | pos->sideToMove());
    }
    return pos;
}

// The empty squares of the candidate area: the moves a search would try.
std::vector<Move> candidateMoves(const Position& pos) {
    std::vector<Move> moves;
    for (uint32_t x = 0; x < pos.xSize; ++x)
        for (uint32_t y = 0; y < pos.ySize; ++y) {
            const Square s = squareOf(x, y);
            if (((pos.current->candidateRows[x + 3] >> (y + 3)) & 1) && pos.isEmpty(s))
                moves.push_back(s | pos.sideToMove());
        }
    return moves;
}

// Measures one doMove plus undoMove per iteration. It cycles through every candidate of one of
// eight seeded positions, then moves to the next position.
void doUndoPair(benchmark::State& state, uint32_t side, int stones) {
    std::vector<std::unique_ptr<Position>> positions;
    std::vector<std::vector<Move>> moves;
    for (uint32_t seed = 1; seed <= 8; ++seed) {
        positions.push_back(midGame(side, stones, seed));
        moves.push_back(candidateMoves(*positions.back()));
    }
    size_t p = 0, k = 0;
    for (auto _ : state) {
        Position& pos = *positions[p];
        const Move m = moves[p][k];
        pos.doMove(m);
        // Reading evalSum keeps the incremental update from being optimised away.
        benchmark::DoNotOptimize(pos.current->evalSum);
        // Undoing restores the stones, so every remaining move in the list still applies to the
        // same position.
        pos.undoMove(m);
        if (++k == moves[p].size()) {
            k = 0;
            // After the eighth position it wraps back to the first.
            p = (p + 1) % positions.size();
        }
    }
    // Items per second therefore counts do/undo pairs.
    state.SetItemsProcessed(state.iterations());
}

// The benchmark argument is the number of stones in the position.
void BM_DoUndo15x15MidGame(benchmark::State& state) { doUndoPair(state, 15, int(state.range(0))); }
void BM_DoUndo20x20MidGame(benchmark::State& state) { doUndoPair(state, 20, int(state.range(0))); }

void BM_ThreatCheck15x15(benchmark::State& state) {
    // A single position built with seed 3.
    auto pos = midGame(15, int(state.range(0)), 3);
    for (auto _ : state) benchmark::DoNotOptimize(threatCheck(*pos));
}

}  // namespace

// Each Arg is a stone count, giving mid-game positions of increasing density.
BENCHMARK(BM_DoUndo15x15MidGame)->Arg(20)->Arg(30)->Arg(40)->Arg(60);
BENCHMARK(BM_DoUndo20x20MidGame)->Arg(60);
BENCHMARK(BM_ThreatCheck15x15)->Arg(40);

BENCHMARK_MAIN();
