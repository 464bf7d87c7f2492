// PARAM and PARAMS through the real binary: an assignment reaches the search,
// and a bad one is reported on standard error while the default plays on.
#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "search/parameters.h"
#include "support/engine_process.h"
#include "support/protocol_session.h"

namespace {

using namespace vostrel;
using namespace vostrel::test;

struct SearchTrace {
    std::string text;    // the search's report without its timing, then the move
    std::string errors;  // standard error
};

// A node-limited search on one thread ends at the same node whatever the
// machine's speed, so its report identifies the search that ran.
SearchTrace searchWith(const std::vector<std::string>& args) {
    TempDir dir;
    EngineProcess engine({.args = args, .workingDirectory = dir.path()});
    engine.send("START 15");
    engine.send("INFO TIMEOUT_TURN 600000");
    engine.send("INFO MAX_NODE 40000");
    engine.send("BOARD");
    for (const char* stone : {"7,7,2", "8,7,1", "8,8,2", "6,6,1"}) engine.send(stone);
    engine.send("DONE");
    const Answer answer = readAnswer(engine, std::chrono::minutes(2));
    SearchTrace trace;
    const std::regex timing(" n/ms [0-9]+ tm [0-9]+");
    for (const std::string& line : answer.before) trace.text += std::regex_replace(line, timing, "") + "\n";
    trace.text += answer.move ? moveText(*answer.move) : "no move";
    engine.send("END");
    engine.waitExit();
    trace.errors = engine.errorOutput();
    return trace;
}

TEST(ParameterOption, ChangesTheSearchOnlyWithAValidNewValue) {
    const SearchTrace defaults = searchWith({});
    ASSERT_NE(defaults.text.find("MESSAGE depth"), std::string::npos) << defaults.text;
    EXPECT_EQ(defaults.errors, "");

    struct Case {
        std::vector<std::string> args;
        bool sameSearch;
        const char* errorPart;  // on standard error, "" for none
    } cases[] = {
        {{"PARAM", "reductionBase75ths=298"}, true, ""},   // the default
        {{"param", "ReductionBase75ths=500"}, false, ""},  // far smaller reductions
        {{"PARAM", "reductionBase75ths=999"}, true, "reductionBase75ths is 290 .. 500"},
        {{"PARAM", "noSuchParameter=1"}, true, "noSuchParameter=1: unknown parameter"},
        {{"PARAM", "reductionBase75ths"}, true, "expected name=value"},
    };
    for (const Case& c : cases) {
        const std::string label = c.args[0] + " " + c.args[1];
        const SearchTrace trace = searchWith(c.args);
        EXPECT_EQ(trace.text == defaults.text, c.sameSearch) << label << "\n" << trace.text;
        if (*c.errorPart)
            EXPECT_NE(trace.errors.find(c.errorPart), std::string::npos) << label << ": " << trace.errors;
        else
            EXPECT_EQ(trace.errors, "") << label;
    }
}

TEST(ParameterOption, ListingIsTheTable) {
    TempDir dir;
    EngineProcess engine({.args = {"PARAMS"}, .workingDirectory = dir.path()});
    EXPECT_EQ(engine.waitExit(), 0);
    EXPECT_EQ(engine.remainingOutput(), parameterListing());
    EXPECT_EQ(engine.errorOutput(), "");
}

}  // namespace
