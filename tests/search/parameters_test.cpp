// The parameter table and the assignments that change it for a tuning run.
#include <gtest/gtest.h>

#include <cctype>
#include <set>
#include <sstream>
#include <string>

#include "search/parameters.h"

using namespace vostrel;

// Checks every table entry against a default-built SearchParameters and against its own range.
TEST(ParameterTable, NamesAreUniqueAndDefaultsInRange) {
    const SearchParameters defaults;
    std::set<std::string> upperNames;
    for (const ParameterInfo& p : parameterTable()) {
        std::string upper = p.name;
        // Names are compared in upper case, so two names that differ only in case count as
        // duplicates, since assignments match names in any case.
        for (char& ch : upper) ch = char(std::toupper(static_cast<unsigned char>(ch)));
        EXPECT_TRUE(upperNames.insert(upper).second) << p.name << " (names match in any case)";
        // field is a pointer to member, so each entry's default must equal the struct's default
        // initializer.
        EXPECT_EQ(defaults.*p.field, p.defaultValue) << p.name;
        EXPECT_LE(p.min, p.defaultValue) << p.name;
        EXPECT_LE(p.defaultValue, p.max) << p.name;
        EXPECT_GT(p.step, 0) << p.name;
        // A step must be positive and no wider than max - min.
        EXPECT_LE(p.step, p.max - p.min) << p.name;
    }
    // Each entry has a field of its own, and every field has an entry.
    SearchParameters marked;
    int marker = 0;
    // Writes a distinct value 100000 + index through each entry. If two entries pointed at one
    // field, the later write would overwrite the earlier one and the read-back below would fail.
    for (const ParameterInfo& p : parameterTable()) marked.*p.field = 100000 + marker++;
    marker = 0;
    for (const ParameterInfo& p : parameterTable()) EXPECT_EQ(marked.*p.field, 100000 + marker++) << p.name;
    // The fields are read as int, so a table size times sizeof(int) equal to the struct size
    // leaves no field without an entry.
    EXPECT_EQ(parameterTable().size() * sizeof(int), sizeof(SearchParameters));
}

TEST(ParameterTable, ListingHasOneLinePerParameter) {
    std::istringstream listing(parameterListing());
    size_t count = 0;
    // Each line is name, default, min, max and step separated by single spaces, in table order. A
    // line beyond the table's end fails at once.
    for (std::string line; std::getline(listing, line); ++count) {
        ASSERT_LT(count, parameterTable().size());
        const ParameterInfo& p = parameterTable()[count];
        EXPECT_EQ(line, std::string(p.name) + " " + std::to_string(p.defaultValue) + " " + std::to_string(p.min) +
                            " " + std::to_string(p.max) + " " + std::to_string(p.step));
    }
    EXPECT_EQ(count, parameterTable().size());
}

TEST(ParameterAssignment, SetsKnownNamesInRangeAndRefusesTheRest) {
    // What an assignment leaves alone keeps its default.
    const int fm = SearchParameters{}.futilityMargin, pb = SearchParameters{}.pruneEvalBase;
    struct Case {
        const char* assignment;
        bool accepted;
        int expectedFutilityMargin;  // after the assignment
        int expectedPruneEvalBase;
    } cases[] = {
        {"futilityMargin=300", true, 300, pb},
        {"FUTILITYMARGIN=61", true, 61, pb},
        {"futilitymargin=60", true, 60, pb},           // the minimum
        {"futilityMargin=600", true, 600, pb},         // the maximum
        {"pruneEvalBase=-300", true, fm, -300},       // a negative minimum
        {"futilityMargin=59", false, fm, pb},         // below the range
        {"futilityMargin=601", false, fm, pb},        // above it
        {"futilityMargin=99999999999", false, fm, pb},
        {"noSuchParameter=5", false, fm, pb},
        {"futilityMargins=300", false, fm, pb},       // a longer name is another name
        {"futilityMargin", false, fm, pb},            // no value
        {"futilityMargin=", false, fm, pb},
        {"futilityMargin=3x0", false, fm, pb},
        {"futilityMargin= 300", false, fm, pb},
        {"futilityMargin=+300", false, fm, pb},
        {"futilityMargin=300.5", false, fm, pb},
        {"=300", false, fm, pb},
        {"", false, fm, pb},
    };
    for (const Case& c : cases) {
        // Each case gets a fresh SearchParameters, so a refused assignment must leave both checked
        // fields at their defaults.
        SearchParameters params;
        const std::optional<std::string> error = applyParameter(params, c.assignment);
        // An assignment counts as accepted exactly when applyParameter returns no error.
        EXPECT_EQ(!error.has_value(), c.accepted) << c.assignment << ": " << error.value_or("");
        if (error) {
            // A refusal message must quote the assignment text exactly as given.
            EXPECT_NE(error->find(c.assignment), std::string::npos) << *error;
        }
        EXPECT_EQ(params.futilityMargin, c.expectedFutilityMargin) << c.assignment;
        EXPECT_EQ(params.pruneEvalBase, c.expectedPruneEvalBase) << c.assignment;
    }
}
