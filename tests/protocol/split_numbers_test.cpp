#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

#include "protocol/text.h"

using namespace vostrel;

TEST(SplitNumbers, ReadsLeadingNumbersOfEachPieceAndStopsAtTheFirstWithout) {
    constexpr int64_t MAX = std::numeric_limits<int64_t>::max();
    constexpr int64_t MIN = std::numeric_limits<int64_t>::min();
    struct Case {
        const char* text;
        const char* separators;
        std::vector<int64_t> numbers;
    } cases[] = {
        {"7,7", ",", {7, 7}},
        {"7, 7", ",", {7, 7}},
        {"7,,7", ",", {7, 7}},
        {",7,7,", ",", {7, 7}},
        {"7x,8", ",", {7, 8}},
        {"7,x,8", ",", {7}},
        {"x,8", ",", {}},
        {"", ",", {}},
        {" ", ",", {}},                    // a piece of blanks holds no number
        {"-3,+4", ",", {-3, 4}},
        {"15 20", " ,", {15, 20}},
        {"15 20", ",", {15}},               // the blank is not a separator here
        {"15,  20", " ,", {15, 20}},
        {"1,2,3,4", ",", {1, 2, 3, 4}},
        {"4294967303,7", ",", {4294967303, 7}},  // no truncation to 32 bits
        {"99999999999999999999999,-99999999999999999999999", ",", {MAX, MIN}},
        {"- 5,6", ",", {}},                // a sign must be followed by a digit
    };
    for (const Case& c : cases)
        EXPECT_EQ(splitNumbers(c.text, c.separators), c.numbers) << '"' << c.text << '"';
}
