// Start-up cost of the pattern tables.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>

#include "board/pattern_table.h"

using namespace vostrel;

namespace {

// Regenerates both copies over already built tables (pages already present).
void BM_GeneratePatternTables(benchmark::State& state) {
    for (auto _ : state) {
        generatePatternTables();
        benchmark::DoNotOptimize(patternTableFor(RENJU_RULE, OWN));
    }
}
BENCHMARK(BM_GeneratePatternTables)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace

int main(int argc, char** argv) {
    // The first build is what start-up pays, fresh pages included.
    const auto start = std::chrono::steady_clock::now();
    initPatternTables();
    initComboTable();
    const auto elapsed = std::chrono::steady_clock::now() - start;
    std::fprintf(stderr, "first initPatternTables + initComboTable: %.1f ms\n",
                 std::chrono::duration<double, std::milli>(elapsed).count());
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
