#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "support/engine_process.h"

namespace {

using namespace vostrel::test;

// Runs the benchmark with `args` and checks what it writes.
void expectBenchLines(const std::vector<std::string>& args) {
    TempDir dir;
    EngineProcess engine({.args = args, .workingDirectory = dir.path()});
    const std::optional<int> status = engine.waitExit(std::chrono::minutes(10));
    ASSERT_TRUE(status.has_value()) << "the benchmark did not end";
    EXPECT_EQ(*status, 0);
    EXPECT_EQ(engine.remainingOutput(), "");

    std::istringstream err(engine.errorOutput());
    std::vector<std::string> lines;
    for (std::string line; std::getline(err, line);) lines.push_back(line);
    ASSERT_EQ(lines.size(), 40u) << engine.errorOutput();
    for (int i = 1; i <= 39; ++i) EXPECT_EQ(lines[i - 1], "Position: " + std::to_string(i) + "/39");
    unsigned long long elapsed = 0, nodes = 0, nps = 0;
    char end = 0;
    ASSERT_EQ(std::sscanf(lines[39].c_str(), "Time (ms) %llu Nodes %llu nps %llu%c", &elapsed, &nodes, &nps, &end), 3)
        << lines[39];
    ASSERT_GT(elapsed, 0u);
    EXPECT_GT(nodes, 0u);
    EXPECT_EQ(nps, nodes * 1000 / elapsed);
}


// The whole benchmark through the real binary: slow (seconds), so one run on
// one thread and one on two, which writes the same lines.
TEST(BenchCommand, WritesFortyLinesOnStandardErrorAndExits) {
    // PONDERING is ignored by the benchmark; standard input stays open and unread.
    for (const std::vector<std::string>& args : {std::vector<std::string>{"bench", "pondering", "threads", "1"},
                                                 std::vector<std::string>{"bench", "threads", "2"}}) {
        SCOPED_TRACE(args.back());
        expectBenchLines(args);
    }
}

}  // namespace
