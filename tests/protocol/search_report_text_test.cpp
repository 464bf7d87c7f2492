/*
 * Checks the text the engine reports about a search: scores, shortened node counts, mood messages
 * when the evaluation turns, and the per-iteration info lines. The first three are tested as
 * functions over tables of inputs and expected text. The iteration tests build the main thread's
 * state by hand. They set up the pool once per suite and the board, nodes and root candidates once
 * per test. Each test then sets multiPV and pvLine before formatting a depth and window.
 */
#include "protocol/search_report_text.h"

#include <gtest/gtest.h>

#include <memory>

#include "search/score.h"
#include "search/thread.h"
#include "support/search_test_util.h"
#include "support/text_match.h"

using namespace vostrel;

namespace {

// Scores short of a proven result show as score / 4 truncated toward zero (-3 -> 0, -4 -> -1,
// 31743 -> 7935). From 31744 up in magnitude they show as a signed mate distance.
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

// A count above 10000 of one unit moves up a unit, divided by 1000 and truncated: 12345 -> 12k,
// 10000000 stays 10000k, 10000001 -> 10M.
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

struct MoodStep {
    int score;
    const char* line;  // "" when nothing is said
};

// Each sequence gets its own fresh MoodState. The move index in a failure names the step.
void playMoods(std::initializer_list<MoodStep> steps, const char* label) {
    MoodState mood;
    int move = 0;
    for (const MoodStep& s : steps) {
        EXPECT_EQ(moodMessage(mood, s.score), s.line) << label << ", move " << move;
        ++move;
    }
}

// Shown scores are score / 4. The slow decline measures from the best score, 400 -> 100. The last
// case measures its sharp drop from the score just before it, 120 -> 30.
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

TEST(MoodMessage, ResetForgetsTheGame) {
    MoodState mood;
    moodMessage(mood, SCORE_WIN - 3);
    mood.reset();
    // With the earlier win forgotten, the proven loss is no turn and stays silent.
    EXPECT_EQ(moodMessage(mood, -(SCORE_WIN - 3)), "");
}

// The reported lines of a hand-made thread state, and their text: no search involved.
class IterationTextTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        test::initTables();
        threadPool.resizePool(1);
    }

    void SetUp() override {
        const std::vector<std::string> rows = {
            "...............", "...............", "...............", "...............",
            "...............", "......o.x......", ".....x...o.....", "......xo.......",
            ".....o...x.....", "........o......", "....x..........", "...............",
            "...............", "...............", "...............",
        };
        auto pos = test::positionFrom(rows, OWN, OWN);
        SearchThread& t = main();
        t.position = std::make_unique<Position>();
        t.position->create(15, 15);
        t.position->copyFrom(*pos);
        // Shown as 25M; maxPlyReached 9 gives the -9 after each depth.
        t.position->nodes = 25000000;
        t.maxPlyReached = 9;
        t.limits.startTime = nowMs();
        t.rootCandidates.assign(3, RootCandidate{});
        // The third candidate has no previous score (-SCORE_INFINITE), which shows as -M0.
        const int scores[3][2] = {{120, 100}, {-8, 16}, {SCORE_WIN - 5, -SCORE_INFINITE}};
        for (int i = 0; i < 3; ++i) {
            t.rootCandidates[i].score = scores[i][0];
            t.rootCandidates[i].previousScore = scores[i][1];
            t.rootCandidates[i].pv = {squareOf(4 + i, 4) | OWN, squareOf(10, 10) | OPPONENT};
        }
    }

    static SearchThread& main() { return threadPool.mainThread(); }
    static std::string text(int depth, int alpha, int beta, bool yxMode = false) {
        return iterationText(iterationReport(main(), depth, alpha, beta), yxMode);
    }
};

TEST_F(IterationTextTest, UnsearchedLinesShowThePreviousIteration) {
    main().limits.multiPV = 3;
    main().pvLine = 0;
    EXPECT_TRUE(test::matchesPattern(text(1, 0, 200), "depth 1-9 multipv 1 ev 30 n 25M n/ms # tm # pv Xe4 Ok10"));
    // With pvLine 0 only line one is from this iteration. Its 120 is at or above beta 100, so it
    // is a lowerbound. Lines two and three repeat depth 1 with their previous scores, 16 -> 4.
    const std::string two = text(2, 0, 100);
    EXPECT_TRUE(test::matchesPattern(two,
                                     "depth 2-9 multipv 1 ev 30 lowerbound n 25M n/ms # tm # pv Xe4 Ok10\n"
                                     "MESSAGE depth 1-9 multipv 2 ev 4 n 25M n/ms # tm # pv Xf4 Ok10\n"
                                     "MESSAGE depth 1-9 multipv 3 ev -M0 n 25M n/ms # tm # pv Xg4 Ok10"))
        << two;
    // The second line is now current: -8 is at or below alpha 0, so it shows as -2 upperbound.
    main().pvLine = 1;
    EXPECT_NE(text(2, 0, 100).find("multipv 2 ev -2 upperbound n"), std::string::npos);
}

TEST_F(IterationTextTest, SingleLineAndGuiNotation) {
    main().limits.multiPV = 1;
    main().pvLine = 1;
    main().position->nodes = 9999;
    const std::string line = text(7, -SCORE_INFINITE, SCORE_INFINITE, true);
    EXPECT_TRUE(test::matchesPattern(line, "depth 7-9 ev 30 n 9999 n/ms # tm # pv e11 k5")) << line;
    // A search that took no measurable time still reports a speed.
    main().limits.startTime = nowMs() + 1000;
    // The speed equals the node count, as if one millisecond had passed.
    EXPECT_NE(text(7, -SCORE_INFINITE, SCORE_INFINITE, true).find(" n/ms 9999 "), std::string::npos);
}

}  // namespace
