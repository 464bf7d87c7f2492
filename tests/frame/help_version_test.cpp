// --help and --version through the real binary: text on standard output and
// exit 0, with standard input left open and never read.
#include <gtest/gtest.h>

#include <filesystem>

#include "frame/build_target.h"
#include "frame/startup.h"
#include "support/engine_process.h"
#include "protocol/reply.h"

using namespace vostrel;
using namespace vostrel::test;

TEST(HelpAndVersion, PrintTheirTextAndExitWithoutReadingInput) {
    struct Case {
        std::vector<std::string> args;
        std::string expected;
    };
    const std::string version = identificationLine() + "\n" + buildTargetLine() + "\n";
    const Case cases[] = {
        {{"--help"}, usageText()},
        {{"-h"}, usageText()},
        {{"--VERSION"}, version},
        {{"-v"}, version},
        {{"debug", "--version"}, version},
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

// A binary handed on to another machine must say what it needs there: the
// choice made at configure time, and the extensions that choice enabled.
TEST(HelpAndVersion, VersionNamesTheInstructionSet) {
    const std::string line = buildTargetLine();
    EXPECT_TRUE(line == "instruction set: native" || line.starts_with("instruction set: native (") ||
                line.starts_with("instruction set: x86-64-v3 (") || line == "instruction set: x86-64" ||
                line.starts_with("instruction set: x86-64 ("))
        << line;
#ifdef __AVX2__
    EXPECT_NE(line.find("avx2"), std::string::npos) << line;
#else
    EXPECT_EQ(line.find("avx2"), std::string::npos) << line;
#endif
}
