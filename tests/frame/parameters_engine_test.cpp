// PARAM and PARAMS through the real binary: an assignment reaches the search,
// and a bad one is reported on standard error while the default plays on.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "search/parameters.h"
#include "support/engine_process.h"
#include "support/search_trace.h"

namespace {

using namespace vostrel;
using namespace vostrel::test;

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
