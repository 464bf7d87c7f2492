/*
 * Tests the text that the search report prints: scores as report units or mate distances, node
 * counts shortened by thousands, and the mood messages that a MoodState produces as the root score
 * changes from move to move. Each mood sequence starts from a fresh MoodState, because earlier
 * scores decide later messages.
 */
#include "search/report.h"

#include <gtest/gtest.h>

#include "search/score.h"

using namespace vostrel;

namespace {

// Ordinary scores print as the score divided by 4, truncated toward zero: 31743 prints 7935 and -3
// prints 0. From 31744 on, a score prints as a mate distance, SCORE_WIN minus the score, as
// SCORE_WIN - 5 giving +M5 shows.
TEST(FormatScore, ProvenResultsShowTheirDistance) {
    const struct {
        int score;
        const char* text;
    } cases[] = {
        {SCORE_WIN - 5, "+M5"},   {-(SCORE_WIN - 10), "-M10"}, {-3, "0"},       {-4, "-1"},
        {3, "0"},                 {4, "1"},                    {0, "0"},        {31743, "7935"},
        {31744, "+M256"},         {-31743, "-7935"},           {-31744, "-M256"},
        {-SCORE_INFINITE, "-M0"},  // an unsearched move never shows a negative distance
    };
    for (const auto& c : cases) EXPECT_EQ(formatScore(c.score), c.text) << c.score;
}

// Counts up to 10000 print unchanged. Above that they are divided by 1000 and truncated, as 12345
// gives 12k. The unit moves to M above 10000k and to G above 10000M.
TEST(NodeCountText, ShortensByThousands) {
    const struct {
        uint64_t nodes;
        const char* text;
    } cases[] = {
        {0, "0"},           {9999, "9999"},          {10000, "10000"},        {10001, "10k"},
        {12345, "12k"},     {10000000, "10000k"},    {10000001, "10M"},       {25000000, "25M"},
        {10000000000ull, "10000M"}, {10000000001ull, "10G"}, {123456789012ull, "123G"},
    };
    for (const auto& c : cases) EXPECT_EQ(nodeCountText(c.nodes), c.text) << c.nodes;
}

// One scored move and the message expected after it.
struct MoodStep {
    int score;
    const char* line;  // "" when nothing is said
};

// Feeds every step, in order, to one MoodState; the label and the move index name the failing
// step.
void playMoods(std::initializer_list<MoodStep> steps, const char* label) {
    MoodState mood;
    int move = 0;
    for (const MoodStep& s : steps) {
        EXPECT_EQ(moodMessage(mood, s.score), s.line) << label << ", move " << move;
        ++move;
    }
}

// Each message gives the earlier score it reacts to and the new one, both in report units. The
// last case shows that a one-move drop from 120 to -300 is reported against 120 (30), not against
// the earlier best of 400.
TEST(MoodMessage, CommentsOnTurningGames) {
    playMoods({{SCORE_WIN - 9, ""}, {SCORE_WIN - 7, ""}, {-(SCORE_WIN - 4), "MESSAGE :-O +M7 -> -M4"},
               {-(SCORE_WIN - 2), ""}},
              "a won game lost");
    playMoods({{SCORE_WIN - 9, ""}, {400, "MESSAGE :-{ +M9 -> 100"}, {300, ""}},
              "a win that slipped to an edge");
    playMoods({{200, ""}, {-60, "MESSAGE :-[ 50 -> -15"}, {-400, ""}},
              "a good position turned bad in one move");
    playMoods({{120, ""}, {-40, ""}}, "not bad enough to frown");
    playMoods({{400, ""}, {90, ""}, {-20, "MESSAGE :-/ 100 -> -5"}, {-500, ""}},
              "slow decline from the best score");
    playMoods({{400, ""}, {90, ""}, {-20, "MESSAGE :-/ 100 -> -5"}, {120, ""}, {-300, "MESSAGE :-[ 30 -> -75"}},
              "lastScore wins over the decline");
}

// After reset, a lost score that follows a won one draws no comment.
TEST(MoodMessage, ResetForgetsTheGame) {
    MoodState mood;
    moodMessage(mood, SCORE_WIN - 3);
    mood.reset();
    EXPECT_EQ(moodMessage(mood, -(SCORE_WIN - 3)), "");
}

}  // namespace
