// Nodes per second of fixed-depth searches on a few mid-game positions.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <vector>

#include "board/pattern_table.h"
#include "board/position.h"
#include "search/reductions.h"
#include "search/limits.h"
#include "search/thread.h"
#include "search/timeman.h"
#include "search/tt.h"

namespace vostrel {
namespace {

constexpr int SELF_PLAY_DEPTH = 3;
constexpr int SELF_PLAY_PLIES = 4;
constexpr int BENCH_DEPTH = 14;
constexpr uint32_t BOARD_SIDE = 15;

struct Opening {
    uint32_t xy[6][2];
};

// Three openings; each is continued by a few plies of shallow self-play, which
// gives deterministic positions with a real middle-game structure.
constexpr Opening OPENINGS[] = {
    {{{7, 7}, {8, 8}, {8, 6}, {6, 8}, {9, 7}, {7, 9}}},
    {{{7, 7}, {7, 8}, {9, 8}, {6, 6}, {8, 10}, {10, 9}}},
    {{{7, 7}, {6, 7}, {7, 9}, {8, 6}, {9, 8}, {5, 8}}},
};

// The engine's own search (the driver, no host, no clock) of a copy of `pos`
// to `depth`; returns the best root move's score.
int searchToDepth(const Position& pos, int depth) {
    SearchLimits limits;
    limits.depth = depth;
    limits.startTime = nowMs();
    threadPool.beginSearch(pos, limits, nullptr, false);
    threadPool.awaitSearchEnd();
    return threadPool.mainThread().rootCandidates[0].score;
}

std::unique_ptr<Position> midGamePosition(const Opening& opening) {
    auto pos = std::make_unique<Position>();
    pos->create(BOARD_SIDE, BOARD_SIDE);
    for (const auto& xy : opening.xy) pos->doMove(squareOf(xy[0], xy[1]) | pos->sideToMove());
    for (int ply = 0; ply < SELF_PLAY_PLIES; ++ply) {
        transpositionTable.clear();
        const int value = searchToDepth(*pos, SELF_PLAY_DEPTH);
        const Move best = threadPool.mainThread().rootCandidates[0].pv[0];
        if (best == NO_MOVE || std::abs(value) >= SCORE_WIN_THRESHOLD) break;
        pos->doMove(best & PLAIN_MOVE_MASK);
    }
    return pos;
}

struct BenchSetup {
    BenchSetup() {
        initPatternTables();
        initComboTable();
        buildReductionTables(DEFAULT_CAUTION_FACTOR);
        transpositionTable.resize(uint64_t(64) << 20);
        threadPool.resizePool(1);
        for (const Opening& o : OPENINGS) positions.push_back(midGamePosition(o));
    }
    std::vector<std::unique_ptr<Position>> positions;
};

BenchSetup& setup() {
    static BenchSetup s;
    return s;
}

void BM_FixedDepthSearch(benchmark::State& state) {
    BenchSetup& s = setup();
    Position& pos = *s.positions[size_t(state.range(0))];
    uint64_t nodes = 0;
    int value = 0;
    for (auto _ : state) {
        state.PauseTiming();
        transpositionTable.clear();
        state.ResumeTiming();
        value = searchToDepth(pos, BENCH_DEPTH);
        nodes += threadPool.nodesSearched();
    }
    state.counters["stones"] = double(pos.moveCount);
    state.counters["value"] = double(value);
    state.counters["nodes"] = benchmark::Counter(double(nodes), benchmark::Counter::kAvgIterations);
    state.counters["nps"] = benchmark::Counter(double(nodes), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_FixedDepthSearch)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace vostrel

BENCHMARK_MAIN();
