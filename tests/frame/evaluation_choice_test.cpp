// EVAL and EVALFILE through the real binary: the network plays unless EVAL
// CLASSICAL, a network the engine cannot use is reported as a MESSAGE line,
// and EVAL CLASSICAL never reads a network.
#include <gtest/gtest.h>

#include "support/engine_process.h"
#include "support/search_trace.h"

using namespace vostrel::test;

// Each case starts a fresh engine in its own folder and sends START 15. A report is any line that
// begins with the MESSAGE text, since rfind at position 0 tests a prefix, and the final OK shows
// the game still starts. The last case shows that a lower case choice given after EVALFILE still
// wins.
TEST(EvaluationChoice, OnlyARequestedNetworkIsReadAndAFaultyOneIsReported) {
    struct Case {
        const char* name;
        std::vector<std::string> args;
        bool reported;
    };
    const Case cases[] = {
        {"no choice", {}, false},
        {"a missing file alone", {"EVALFILE", "no-such-network.nn"}, true},
        {"the network from a missing file", {"EVAL", "NETWORK", "EVALFILE", "no-such-network.nn"}, true},
        {"classical ignores the file", {"EVAL", "CLASSICAL", "EVALFILE", "no-such-network.nn"}, false},
        {"the file before the choice", {"EVALFILE", "no-such-network.nn", "eval", "classical"}, false},
    };
    for (const Case& c : cases) {
        TempDir dir;
        EngineProcess engine({.args = c.args, .workingDirectory = dir.path()});
        const Lines lines = engine.exchange({"START 15"});
        bool reported = false;
        for (const std::string& line : lines)
            reported = reported || line.rfind("MESSAGE evaluation network not usable", 0) == 0;
        EXPECT_EQ(reported, c.reported) << c.name;
        EXPECT_EQ(lines.back(), "OK") << c.name;
    }
}

// The default and EVAL NETWORK must search alike and CLASSICAL differently, while an unknown name
// such as LINEAR falls back to the network and is named on standard error.
TEST(EvaluationChoice, TheNetworkPlaysUnlessClassicalIsAsked) {
    const SearchTrace byDefault = searchWith({});
    const SearchTrace network = searchWith({"EVAL", "NETWORK"});
    const SearchTrace classical = searchWith({"EVAL", "CLASSICAL"});
    const SearchTrace unknown = searchWith({"EVAL", "LINEAR"});
    EXPECT_EQ(byDefault.text, network.text);
    EXPECT_NE(byDefault.text, classical.text);
    EXPECT_EQ(unknown.text, network.text);
    EXPECT_NE(unknown.errors.find("EVAL LINEAR: unknown evaluation"), std::string::npos) << unknown.errors;
}
