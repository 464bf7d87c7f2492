// Speed of the move generators and of the selector at a mid-game node.
#include <benchmark/benchmark.h>

#include <memory>
#include <random>

#include "board/pattern_table.h"
#include "board/position.h"
#include "movegen/generators.h"
#include "movegen/selector.h"
#include "movegen/move_statistics.h"

using namespace vostrel;

namespace {

// 30 stones around the centre of a 15 x 15 board, played alternately from OWN
// (restricted); OWN to move. Both sides have threes, neither a four,
// four-three or open-four point, so the selector runs through every stage.
constexpr Square MID_GAME[][2] = {
    {7, 7}, {8, 6}, {6, 7},  {9, 5}, {7, 6}, {5, 7}, {6, 8},  {8, 7}, {10, 6}, {4, 7},
    {10, 7}, {9, 8}, {8, 8}, {6, 9}, {8, 4}, {4, 6}, {11, 8}, {10, 9}, {7, 3}, {11, 9},
    {5, 6}, {5, 8}, {5, 10}, {6, 2}, {3, 6}, {11, 7}, {5, 1}, {5, 5}, {5, 9},  {6, 0},
};

struct MidGameNode {
    std::unique_ptr<Position> pos = std::make_unique<Position>();
    std::unique_ptr<SearchStatistics> stats = std::make_unique<SearchStatistics>();
    PairHistoryRows rows;

    MidGameNode() {
        initPatternTables();
        initComboTable();
        pos->create(15, 15);
        uint32_t colour = OWN;
        for (const auto& xy : MID_GAME) {
            pos->doMove(squareOf(xy[0], xy[1]) | colour);
            colour = otherColour(colour);
        }
        // History values as a search would leave them: random, within range,
        // with pair-history rows after each move the selector reads.
        stats->clear();
        std::mt19937 rng(7);
        std::uniform_int_distribution<int> value(-10000, 10000);
        for (int16_t& h : stats->historyTable) h = int16_t(value(rng));
        const auto randomRowAfter = [&](size_t pliesBack) {
            int16_t* row = stats->pairHistoryRowOf(pos->history[pos->moveCount - pliesBack]);
            for (int i = 0; i < MOVE_INDEX_COUNT; ++i) row[i] = int16_t(value(rng));
            return row;
        };
        rows = {randomRowAfter(1), randomRowAfter(2), randomRowAfter(4), randomRowAfter(6)};
    }
};

MidGameNode& node() {
    static MidGameNode n;
    return n;
}

// A whole main sequence: attack moves, killer, counter and every quiet move.
void BM_SelectAllMoves(benchmark::State& state) {
    MidGameNode& n = node();
    const Move killer = squareOf(10, 8) | OWN, counter = squareOf(3, 3) | OWN;
    int64_t moves = 0;
    for (auto _ : state) {
        MoveSelector selector(*n.pos, n.rows, n.stats.get(), NO_MOVE, killer, counter,
                              MoveSelector::Sequence::Main);
        while (const Move m = selector.nextMove(false)) {
            benchmark::DoNotOptimize(m);
            ++moves;
        }
    }
    state.SetItemsProcessed(moves);
}
BENCHMARK(BM_SelectAllMoves);

// The usual cut node: only the first move is asked for.
void BM_SelectFirstMove(benchmark::State& state) {
    MidGameNode& n = node();
    for (auto _ : state) {
        MoveSelector selector(*n.pos, n.rows, n.stats.get(), NO_MOVE, NO_MOVE, NO_MOVE, MoveSelector::Sequence::Main);
        benchmark::DoNotOptimize(selector.nextMove(false));
    }
}
BENCHMARK(BM_SelectFirstMove);

template <ScoredMove* (*Generate)(const Position&, ScoredMove*, ScoredMove*)>
void BM_Generate(benchmark::State& state) {
    MidGameNode& n = node();
    static ScoredMove buffer[MAX_GENERATED_MOVES];
    int64_t moves = 0;
    for (auto _ : state) {
        ScoredMove* end = Generate(*n.pos, buffer, buffer + MAX_GENERATED_MOVES);
        benchmark::DoNotOptimize(end);
        moves += end - buffer;
    }
    state.SetItemsProcessed(moves);
}
BENCHMARK(BM_Generate<generateAttack>)->Name("BM_GenerateAttack");
BENCHMARK(BM_Generate<generateDefence>)->Name("BM_GenerateDefence");
BENCHMARK(BM_Generate<generateQuiet>)->Name("BM_GenerateQuiet");

}  // namespace

BENCHMARK_MAIN();
