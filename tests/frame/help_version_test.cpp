// --help and --version through the real binary: text on standard output and
// exit 0, with standard input left open and never read.
#include <gtest/gtest.h>

#include <filesystem>

#include "frame/startup.h"
#include "support/engine_process.h"
#include "protocol/reply.h"

using namespace vostrel;
using namespace vostrel::test;

TEST(HelpAndVersion, PrintTheirTextAndExitWithoutReadingInput) {
    struct Case {
        std::vector<std::string> args;
        std::string expected;
    } cases[] = {
        {{"--help"}, usageText()},
        {{"-h"}, usageText()},
        {{"--VERSION"}, identificationLine() + "\n"},
        {{"-v"}, identificationLine() + "\n"},
        {{"debug", "--version"}, identificationLine() + "\n"},
        {{"--version", "--help"}, usageText()},
    };
    for (const Case& c : cases) {
        TempDir dir;
        EngineProcess engine({.args = c.args, .workingDirectory = dir.path()});
        // Input stays open: an engine that waits on it never exits.
        EXPECT_EQ(engine.waitExit(), 0) << c.args.front();
        EXPECT_EQ(engine.remainingOutput(), c.expected) << c.args.front();
        EXPECT_EQ(engine.errorOutput(), "") << c.args.front();
        EXPECT_TRUE(std::filesystem::is_empty(dir.path())) << c.args.front() << " leaves no log folder";
    }
}
