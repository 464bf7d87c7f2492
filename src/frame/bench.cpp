/*
 * Runs the fixed-depth benchmark: for each built-in diagram it builds a Position move by move,
 * copies it into the position that is searched, runs one search on the thread pool and waits for
 * it, then adds that search's node count. Statistics and root proofs are cleared before the first
 * position, and the total time and nodes per second are written after the last.
 */
#include "frame/bench.h"

#include <iostream>
#include <memory>

#include "board/position.h"
#include "frame/bench_positions.h"
#include "search/limits.h"
#include "search/root_solver.h"
#include "search/thread.h"
#include "search/timeman.h"

namespace vostrel {

uint64_t runBenchmark(uint64_t multiPV, Rule rule) {
    SearchLimits limits;
    limits.depth = BENCH_DEPTH;
    limits.multiPV = multiPV;
    threadPool.awaitSearchEnd();  // the threads have their statistics once they are idle
    for (auto& t : threadPool.threads) t->statistics->clear();
    clearRootProofs(threadPool.mainThread());

    auto setUp = std::make_unique<Position>();
    auto searched = std::make_unique<Position>();
    uint64_t total = 0;
    const int64_t start = nowMs();
    for (int i = 1; i <= BENCH_POSITION_COUNT; ++i) {
        const Diagram diagram = parseDiagram(benchPositionDiagram(i));
        setUp->setRule(rule);
        setUp->create(diagram.size, diagram.size);
        setUp->setBlackSide(OWN);
        for (Move stone : diagram.stones) setUp->doMove(stone);
        setUp->ownToMove = 1;  // colour 1 moves, whoever placed the last stone
        searched->create(diagram.size, diagram.size);
        // The board is created at the diagram's size before the set-up position is copied into it.
        searched->copyFrom(*setUp);

        std::cerr << "Position: " << i << "/" << BENCH_POSITION_COUNT << std::endl;
        limits.startTime = nowMs();
        threadPool.beginSearch(*searched, limits, nullptr, false);
        threadPool.awaitSearchEnd();
        // Counts the nodes of the search that just ended.
        total += threadPool.nodesSearched();
    }
    // Adding one millisecond keeps the nodes-per-second division from dividing by zero.
    const int64_t elapsed = nowMs() - start + 1;
    std::cerr << "Time (ms) " << elapsed << " Nodes " << total << " nps "
              << total * 1000 / uint64_t(elapsed) << std::endl;
    return total;
}

}  // namespace vostrel
