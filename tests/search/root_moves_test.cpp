/*
 * Tests how the root move list is made. buildRootCandidates generates moves, applies the
 * SearchLimits and keeps one move per mirror-image class. filterRootCandidates scores candidates
 * from proven wins or database labels and drops the moves that another move beats.
 * sortRootCandidates sets the search order. Positions come from text diagrams through
 * positionFrom. Database keys taken after a move serve as the sign that two moves fall in one
 * symmetry class.
 */
#include "search/root_moves.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "database/position_database.h"
#include "support/recording_host.h"
#include "support/search_test_util.h"

using namespace vostrel;
using vostrel::test::positionFrom;
using vostrel::test::RecordingHost;

namespace {

// A single stone on the centre square, so all eight board symmetries map the position onto itself.
const std::vector<std::string> LONE_CENTRE_STONE = {
    "...............", "...............", "...............", "...............",
    "...............", "...............", "...............", ".......x.......",
    "...............", "...............", "...............", "...............",
    "...............", "...............", "...............",
};

// OWN (unrestricted here) has an open three on row 7; the opponent has nothing.
const std::vector<std::string> OPEN_THREE = {
    "...............", "...............", "...............", "...o...........",
    "...............", "...............", "...............", ".....xxx.......",
    "...............", "...............", "...............", "...o.......o...",
    "...............", "...............", "...............",
};

// Builds candidates whose PV holds one move, the square ORed with the colour bits; every other
// field keeps its default.
std::vector<RootCandidate> candidatesFor(std::initializer_list<Square> squares, uint32_t colour) {
    std::vector<RootCandidate> list;
    for (Square s : squares) {
        RootCandidate rc;
        rc.pv.push_back(s | colour);
        list.push_back(rc);
    }
    return list;
}

// Plays the move, builds the database key from the move history, then undoes the move, so pos is
// left as it was.
DatabaseRecord keyAfter(Position& pos, Move move) {
    pos.doMove(move);
    DatabaseRecord key = PositionDatabase::makeKey(pos.history, pos.moveCount, pos.xSize, pos.ySize);
    pos.undoMove(move);
    return key;
}

// initTables must run before the board is created. previousScore starts at -SCORE_INFINITE for a
// move never searched.
TEST(RootMoves, EmptyBoardGivesTheCentreOnly) {
    auto pos = std::make_unique<Position>();
    vostrel::test::initTables();
    pos->create(15, 15);
    const auto list = buildRootCandidates(*pos, SearchLimits{}, nullptr);
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(squareOfMove(list[0].pv[0]), squareOf(7, 7));
    EXPECT_EQ(list[0].previousScore, -SCORE_INFINITE);
}

// The 32 moves split as 4 + 4 + 4 + 8 + 4 + 4 + 4 over the seven classes; only the (2,1) class has
// eight members.
TEST(RootMoves, MirrorImagesOfOneMoveAreSearchedOnce) {
    auto pos = positionFrom(LONE_CENTRE_STONE, OPPONENT, OWN);
    const std::vector<Move> moves = generateRootMoves(*pos);
    ASSERT_EQ(moves.size(), 32u);  // the candidate area of one stone

    const auto list = buildRootCandidates(*pos, SearchLimits{}, nullptr);
    // Eight symmetries leave 7 classes: (1,0) (1,1) (2,0) (2,1) (2,2) (3,0) (3,3).
    ASSERT_EQ(list.size(), 7u);
    for (size_t i = 0; i < list.size(); ++i) {
        // With no host there is no database, so every survivor scores 0.
        EXPECT_FALSE(list[i].duplicate);
        EXPECT_EQ(list[i].score, 0);
        for (size_t j = 0; j < i; ++j)
            EXPECT_FALSE(sameKey(keyAfter(*pos, list[i].pv[0] & PLAIN_MOVE_MASK),
                                 keyAfter(*pos, list[j].pv[0] & PLAIN_MOVE_MASK)));
    }
    // The first move of each class survives, in generation order.
    EXPECT_TRUE(std::is_sorted(list.begin(), list.end(), [&](const RootCandidate& a, const RootCandidate& b) {
        // Compares the places of the two first moves in the generation order.
        return std::find(moves.begin(), moves.end(), a.pv[0]) < std::find(moves.begin(), moves.end(), b.pv[0]);
    }));
}

// Of the four candidates, only the two ends of the three remain. They stay in input order, with
// equal winning scores.
TEST(RootMoves, AProvenWinRemovesEveryWeakerMove) {
    auto pos = positionFrom(OPEN_THREE, OWN, OPPONENT);
    auto list = candidatesFor({squareOf(12, 2), squareOf(4, 7), squareOf(2, 12), squareOf(8, 7)}, OWN);
    filterRootCandidates(*pos, list, nullptr);
    // Both ends of the three make an open four; the mirror image is kept too,
    // since the position is not symmetric.
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(squareOfMove(list[0].pv[0]), squareOf(4, 7));
    EXPECT_EQ(squareOfMove(list[1].pv[0]), squareOf(8, 7));
    EXPECT_GT(list[0].score, SCORE_WIN_THRESHOLD);
    EXPECT_EQ(list[0].score, list[1].score);
}

// When every move loses, filtering keeps all of them, each with a losing score.
TEST(RootMoves, WhenEveryMoveLosesNothingIsRemoved) {
    // The opponent's open four on row 7 cannot be stopped.
    const std::vector<std::string> rows = {
        "...............", "...............", "...x...........", "...............",
        "...............", "...............", "...............", "....oooo.......",
        "...............", "...............", "...x.......x...", "...............",
        "...............", "...............", "...............",
    };
    auto pos = positionFrom(rows, OWN, OWN);
    auto list = candidatesFor({squareOf(3, 7), squareOf(8, 7), squareOf(12, 12)}, OWN);
    filterRootCandidates(*pos, list, nullptr);
    ASSERT_EQ(list.size(), 3u);
    for (const RootCandidate& rc : list) EXPECT_LT(rc.score, -SCORE_WIN_THRESHOLD);
}

// The database entry for the position after a move bounds that move's score. The loss label
// removes lossMove. The win label's value of -200 is taken as 200 for the mover, and that score
// also removes the unlabelled (7,9) move. One lookup is made per candidate.
TEST(RootMoves, DatabaseLabelsBoundTheStartingScores) {
    auto pos = positionFrom(LONE_CENTRE_STONE, OPPONENT, OWN);
    const Move lossMove = squareOf(7, 8) | OPPONENT;  // (0,1) class
    const Move winMove = squareOf(8, 8) | OPPONENT;   // (1,1) class

    RecordingHost host;
    host.useDatabase = true;
    host.entries.push_back({keyAfter(*pos, lossMove), DatabaseEntry{LABEL_LOSS, 300, 5}});
    host.entries.push_back({keyAfter(*pos, winMove), DatabaseEntry{LABEL_WIN, -200, 5}});

    auto list = candidatesFor({squareOf(7, 8), squareOf(8, 8), squareOf(7, 9)}, OPPONENT);
    filterRootCandidates(*pos, list, &host);
    EXPECT_EQ(host.lookups, 3);
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].pv[0], winMove);
    EXPECT_EQ(list[0].score, 200);

    // No host: no database, every move scores 0 and stays.
    auto plain = candidatesFor({squareOf(7, 8), squareOf(8, 8), squareOf(7, 9)}, OPPONENT);
    filterRootCandidates(*pos, plain, nullptr);
    ASSERT_EQ(plain.size(), 3u);
    for (const RootCandidate& rc : plain) EXPECT_EQ(rc.score, 0);
}

// The limits pick the moves before the filter runs. Excluding the only block leaves an empty list.
// Allowing three moves still merges the mirror pair, which leaves two.
TEST(RootMoves, LimitsChooseTheMovesBeforeTheFilter) {
    // OWN must block the opponent's four at (7,7): the only root move.
    const std::vector<std::string> rows = {
        "...............", "..x............", "...............", "...............",
        "...............", "...............", "...............", "..xoooo........",
        "...............", "...............", "...............", "...............",
        "............x..", "...............", "..x............",
    };
    auto pos = positionFrom(rows, OWN, OWN);
    auto only = buildRootCandidates(*pos, SearchLimits{}, nullptr);
    ASSERT_EQ(only.size(), 1u);
    EXPECT_EQ(squareOfMove(only[0].pv[0]), squareOf(7, 7));

    SearchLimits blocked;
    blocked.excludedSquares = {squareOf(7, 7)};
    EXPECT_TRUE(buildRootCandidates(*pos, blocked, nullptr).empty());

    auto open = positionFrom(LONE_CENTRE_STONE, OPPONENT, OWN);
    SearchLimits allowed;
    allowed.allowedMoves = {squareOf(9, 9) | OPPONENT, squareOf(5, 5) | OPPONENT, squareOf(7, 6) | OPPONENT};
    const auto chosen = buildRootCandidates(*open, allowed, nullptr);
    // (9,9) and (5,5) are mirror images: one of them goes.
    ASSERT_EQ(chosen.size(), 2u);
}

// Sorting is by score, then by previousScore, both highest first, and equal pairs keep their input
// order. Moves 2 and 4 ({20,5}) stay 2 before 4, move 3 ({10,7}) comes before move 1 ({10,0}), and
// move 5 comes last.
TEST(RootMoves, SortByScoreThenPreviousScoreKeepingTies) {
    std::vector<RootCandidate> list(5);
    const int scores[5][2] = {{10, 0}, {20, 5}, {10, 7}, {20, 5}, {-32001, 99}};
    for (int i = 0; i < 5; ++i) {
        list[i].score = scores[i][0];
        list[i].previousScore = scores[i][1];
        list[i].pv = {Move(i + 1)};
    }
    sortRootCandidates(list.begin(), list.end());
    std::vector<Move> order;
    for (const RootCandidate& rc : list) order.push_back(rc.pv[0]);
    EXPECT_EQ(order, (std::vector<Move>{2, 4, 3, 1, 5}));
}

}  // namespace
