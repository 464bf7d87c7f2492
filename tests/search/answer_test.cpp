/*
 * Checks how a search's ranked root candidates become the move to play. isPlayableBy rejects
 * NO_MOVE, squares off the board and occupied squares, and rejects forbidden squares only for the
 * restricted colour. settleAnswer brings the best-ranked playable candidate to the front and keeps
 * the others in order. When none is playable, it puts a square from fallbackAnswer first, or
 * NO_MOVE when its flag allows no fallback. fallbackAnswer prefers squares outside the excluded
 * list and reports through its flag when it had to ignore that list.
 */
#include "search/answer.h"

#include <gtest/gtest.h>

#include "board/threats.h"
#include "support/search_test_util.h"

using namespace vostrel;
using vostrel::test::positionFrom;

namespace {

// A filed reproducer: OWN is restricted and (6,4) is a double three for it,
// while OPPONENT is to move (the last stone given was OWN's).
const std::vector<std::string> DOUBLE_THREE_AT_6_4 = {
    "............", "...........o", "............", "......x.....", ".....x.x....",
    ".....ox.....", "............", "............", "............",
};
// The first test asserts this square is forbidden, and the later tests rely on that.
const Square FORBIDDEN = squareOf(6, 4);

// Scores fall from 100 in the order given, so the first square ranks best; each line is the single
// move with the given colour.
std::vector<RootCandidate> ranked(std::initializer_list<Square> squares, uint32_t colour) {
    std::vector<RootCandidate> list;
    int score = 100;
    for (Square s : squares) {
        RootCandidate rc;
        rc.score = score--;
        rc.pv = {s | colour};
        list.push_back(rc);
    }
    return list;
}

}  // namespace

TEST(Answer, PlayableMeansOnTheBoardEmptyAndNotForbiddenToTheRestrictedColour) {
    // The board is 12 squares wide, so (12,0) is just off it, and (5,4) holds a stone.
    auto pos = positionFrom(DOUBLE_THREE_AT_6_4, OPPONENT, OWN);
    ASSERT_TRUE(isForbidden(*pos, FORBIDDEN));
    EXPECT_FALSE(isPlayableBy(*pos, FORBIDDEN | OWN, OWN));
    EXPECT_TRUE(isPlayableBy(*pos, FORBIDDEN | OPPONENT, OPPONENT)) << "only the restricted colour is bound";
    EXPECT_FALSE(isPlayableBy(*pos, squareOf(5, 4) | OWN, OWN)) << "occupied";
    EXPECT_FALSE(isPlayableBy(*pos, squareOf(12, 0) | OWN, OWN)) << "off the board";
    EXPECT_FALSE(isPlayableBy(*pos, NO_MOVE, OWN));
    EXPECT_TRUE(isPlayableBy(*pos, squareOf(0, 0) | OWN, OWN));
}

// (8,4) is the first candidate neither forbidden nor occupied, so it moves to the front while the
// rest keep their order. The candidates carry OPPONENT's colour, yet the side passed in decides
// playability.
TEST(Answer, TheBestRankedPlayableCandidateComesFirstAndTheRestKeepTheirOrder) {
    auto pos = positionFrom(DOUBLE_THREE_AT_6_4, OPPONENT, OWN);
    std::vector<RootCandidate> list = ranked({FORBIDDEN, squareOf(5, 4), squareOf(8, 4), squareOf(4, 4)}, OPPONENT);
    EXPECT_EQ(settleAnswer(*pos, list, OWN, true), AnswerSource::RANKED);
    ASSERT_EQ(list.size(), 4u);
    EXPECT_EQ(squareOfMove(list[0].pv[0]), squareOf(8, 4));
    EXPECT_EQ(squareOfMove(list[1].pv[0]), FORBIDDEN);
    EXPECT_EQ(squareOfMove(list[2].pv[0]), squareOf(5, 4));
    EXPECT_EQ(squareOfMove(list[3].pv[0]), squareOf(4, 4));

    // An unrestricted side keeps the search's choice.
    list = ranked({FORBIDDEN, squareOf(8, 4)}, OPPONENT);
    EXPECT_EQ(settleAnswer(*pos, list, OPPONENT, true), AnswerSource::RANKED);
    EXPECT_EQ(squareOfMove(list[0].pv[0]), FORBIDDEN);
}

// The fallback puts a playable move of the side passed in at the front, even in an empty list.
// With the fallback flag false, the first move becomes NO_MOVE instead.
TEST(Answer, WithoutAPlayableCandidateAFallbackSquareOrNoMove) {
    auto pos = positionFrom(DOUBLE_THREE_AT_6_4, OPPONENT, OWN);
    std::vector<RootCandidate> list = ranked({FORBIDDEN}, OPPONENT);
    EXPECT_EQ(settleAnswer(*pos, list, OWN, true), AnswerSource::FALLBACK);
    EXPECT_TRUE(isPlayableBy(*pos, list[0].pv[0], OWN));
    EXPECT_EQ(colourOf(list[0].pv[0]), OWN);

    list.clear();
    EXPECT_EQ(settleAnswer(*pos, list, OWN, true), AnswerSource::FALLBACK) << "every root move excluded";
    EXPECT_TRUE(isPlayableBy(*pos, list[0].pv[0], OWN));

    list.clear();
    EXPECT_EQ(settleAnswer(*pos, list, OWN, false), AnswerSource::NONE);
    EXPECT_EQ(list[0].pv[0], NO_MOVE);
}

// A 5 x 5 board with only (2,2) and (3,2) empty, so each exclusion leaves at most one free square.
TEST(Answer, TheFallbackAvoidsExcludedSquaresUntilNothingElseIsLeft) {
    std::vector<std::string> rows(5, "xxoox");
    rows[1] = rows[3] = "ooxxo";
    rows[2] = "xx..x";  // two empty squares: (2,2) and (3,2)
    auto pos = positionFrom(rows, OPPONENT, OWN);
    const Move a = squareOf(2, 2) | OWN, b = squareOf(3, 2) | OWN;
    // ignored starts true so the call is seen to clear it.
    bool ignored = true;
    const Move free = fallbackAnswer(*pos, OWN, {}, ignored);
    EXPECT_TRUE(free == a || free == b) << free;
    EXPECT_FALSE(ignored);
    EXPECT_EQ(fallbackAnswer(*pos, OWN, {squareOf(2, 2)}, ignored), b);
    EXPECT_FALSE(ignored);
    EXPECT_EQ(fallbackAnswer(*pos, OWN, {squareOf(3, 2)}, ignored), a);
    EXPECT_FALSE(ignored);
    const Move forced = fallbackAnswer(*pos, OWN, {squareOf(2, 2), squareOf(3, 2)}, ignored);
    EXPECT_TRUE(forced == a || forced == b) << forced;
    EXPECT_TRUE(ignored);
    std::vector<RootCandidate> none;
    // With both empty squares excluded, settleAnswer reports that its fallback had to use an
    // excluded one.
    EXPECT_EQ(settleAnswer(*pos, none, OWN, true, {squareOf(2, 2), squareOf(3, 2)}),
              AnswerSource::FALLBACK_EXCLUDED);
}

// With no empty square, settleAnswer gives NONE even with the fallback allowed.
TEST(Answer, AFullBoardHasNoFallback) {
    std::vector<std::string> rows(5, "xxoox");
    rows[1] = rows[3] = "ooxxo";
    auto pos = positionFrom(rows, OPPONENT, OWN);
    bool ignored = false;
    EXPECT_EQ(fallbackAnswer(*pos, OWN, {}, ignored), NO_MOVE);
    std::vector<RootCandidate> list;
    EXPECT_EQ(settleAnswer(*pos, list, OWN, true), AnswerSource::NONE);
}
