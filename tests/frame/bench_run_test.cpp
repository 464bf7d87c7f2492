#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "support/engine_process.h"

namespace {

using namespace vostrel::test;

// The whole benchmark through the real binary: slow (seconds), so only this one run.
TEST(BenchCommand, WritesFortyLinesOnStandardErrorAndExits) {
    TempDir dir;
    // PONDERING is ignored by the benchmark; standard input stays open and unread.
    EngineProcess engine({.args = {"bench", "pondering"}, .workingDirectory = dir.path()});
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

}  // namespace
