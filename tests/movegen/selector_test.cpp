// The staged move selector: stage order, each square once, scoring, end of attack.
#include <gtest/gtest.h>

#include "movegen/move_statistics.h"
#include "movegen/selector.h"
#include "support/movegen_helpers.h"

using namespace vostrel;
using namespace vostrel::test;

namespace {

// X (restricted, to move) has fours at 5,4 and 6,4; O has a five point at 6,7.
const std::vector<std::string> FOURS_ONLY = {
    "...........",  //
    ".O.........",  //
    "...........",  //
    "...........",  //
    ".OXXX......",  //
    "...........",  //
    "...........",  //
    ".XOOOO.....",  //
    "...........",  //
    "...........",  //
    "...........",
};
// Both sides have a five point: X at 6,4, O at 6,7.
const std::vector<std::string> BOTH_FIVE_POINTS = {
    "...........",  //
    ".O.........",  //
    "...........",  //
    "...........",  //
    ".OXXXX.....",  //
    "...........",  //
    "...........",  //
    ".XOOOO.....",  //
    "........O..",  //
    "...........",  //
    "...........",
};
// X already has five in a row.
const std::vector<std::string> FIVE_ON_BOARD = {
    "..........",  //
    "..........",  //
    "..XXXXX...",  //
    "..........",  //
    "...OOOO...",  //
    "..........",  //
    "..........",  //
    "......O...",  //
    "..........",  //
    "..........",
};

class Selector : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        initTables();
        stats = new SearchStatistics;
    }
    static void TearDownTestSuite() { delete stats; }

    void SetUp() override { stats->clear(); }

    // History that cancels the square bonus for `colour`: every score ties.
    void tieAllScores(const Position& pos, uint32_t colour) {
        for (Square s = 0; s < PLAYABLE_SQUARES; ++s) stats->historyTable[moveIndex(s | colour)] = int16_t(-pos.bonus[s]);
    }

    static std::vector<Move> drain(MoveSelector& selector, bool skipQuiets = false) {
        std::vector<Move> moves;
        while (const Move m = selector.nextMove(skipQuiets)) moves.push_back(m);
        return moves;
    }

    // Moves in order with repeated squares and `taken` squares removed.
    static std::vector<Square> distinctInOrder(const std::vector<Move>& moves, std::vector<Square>& taken) {
        std::vector<Square> out;
        for (Move m : moves) {
            const Square s = m & SQUARE_MASK;
            if (std::find(taken.begin(), taken.end(), s) != taken.end()) continue;
            taken.push_back(s);
            out.push_back(s);
        }
        return out;
    }

    static SearchStatistics* stats;
    PairHistoryRows rows;
};
SearchStatistics* Selector::stats = nullptr;

// With every score tied the main sequence is: table move, attack moves in
// generation order, killer, counter, quiet moves in generation order, each
// square once; killer and counter only when fresh and empty.
TEST_F(Selector, MainSequenceOrderWithTiedScores) {
    Position& pos = boardFromRows(FOURS_ONLY, OWN, OWN);
    tieAllScores(pos, OWN);
    const std::vector<Move> attack = generate(pos, Kind::Attack);
    const std::vector<Move> quiet = generate(pos, Kind::Quiet);
    ASSERT_GE(attack.size(), 2u);
    const Move fresh1 = squareOf(9, 9) | OWN, fresh2 = squareOf(0, 10) | OWN;
    const Move occupied = squareOf(2, 4) | OWN, offBoard = squareOf(12, 3) | OWN;

    struct Case {
        const char* name;
        Move table, killer, counter;
        bool killerReturned, counterReturned;
    } cases[] = {
        {"no table move, fresh killer and counter", NO_MOVE, fresh1, fresh2, true, true},
        {"table move is an attack square", attack[1], fresh1, fresh2, true, true},
        {"occupied table move, killer and counter", occupied, occupied, occupied, false, false},
        {"off-board killer, counter on a returned square", NO_MOVE, offBoard, attack[0], false, false},
        {"counter equals killer", NO_MOVE, fresh1, fresh1, true, false},
        {"killer on the table move's square", attack[1], attack[1], fresh2, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<Square> expected, taken;
        const bool tablePlayable = c.table != NO_MOVE && c.table != occupied;
        if (tablePlayable) expected.push_back(c.table & SQUARE_MASK), taken.push_back(c.table & SQUARE_MASK);
        for (Square s : distinctInOrder(attack, taken)) expected.push_back(s);
        if (c.killerReturned) expected.push_back(c.killer & SQUARE_MASK), taken.push_back(c.killer & SQUARE_MASK);
        if (c.counterReturned)
            expected.push_back(c.counter & SQUARE_MASK), taken.push_back(c.counter & SQUARE_MASK);
        for (Square s : distinctInOrder(quiet, taken)) expected.push_back(s);

        MoveSelector selector(pos, rows, stats, c.table, c.killer, c.counter, MoveSelector::Sequence::Main);
        const std::vector<Move> moves = drain(selector);
        EXPECT_EQ(squaresOf(moves), expected) << movesText(moves);
        if (tablePlayable) {
            EXPECT_EQ(moves.at(0), c.table);
        }
    }
}

TEST_F(Selector, SkipQuietsStillReturnsKillerAndCounter) {
    Position& pos = boardFromRows(FOURS_ONLY, OWN, OWN);
    tieAllScores(pos, OWN);
    const Move killer = squareOf(9, 9) | OWN, counter = squareOf(0, 10) | OWN;
    std::vector<Square> taken;
    std::vector<Square> expected = distinctInOrder(generate(pos, Kind::Attack), taken);
    expected.push_back(killer & SQUARE_MASK);
    expected.push_back(counter & SQUARE_MASK);

    MoveSelector selector(pos, rows, stats, NO_MOVE, killer, counter, MoveSelector::Sequence::Main);
    EXPECT_EQ(squaresOf(drain(selector, true)), expected);
    EXPECT_EQ(selector.nextMove(true), NO_MOVE);
    // The quiet stage was not passed: asking without the flag resumes it.
    const Move next = selector.nextMove(false);
    EXPECT_NE(next, NO_MOVE);
    EXPECT_LE(pos.squareCode(next & SQUARE_MASK, OWN), CODE_THREE_PLUS);
}

// Scores: history, pair history 1, 2, 4 plies back and half of 6 plies back,
// square bonus. Missing rows count nothing.
TEST_F(Selector, ScoresOrderTheAttackMoves) {
    Position& pos = boardFromRows(FOURS_ONLY, OWN, OWN);
    tieAllScores(pos, OWN);
    // Attack squares of X: 5,4 6,4 2,6 3,5.
    const Move a = squareOf(3, 5) | OWN, b = squareOf(2, 6) | OWN, c = squareOf(6, 4) | OWN, d = squareOf(5, 4) | OWN;
    stats->historyTable[moveIndex(a)] += 1000;
    int16_t* row1 = stats->pairHistoryRowOf(squareOf(1, 1) | OPPONENT);
    int16_t* row4 = stats->pairHistoryRowOf(squareOf(2, 2) | OPPONENT);
    int16_t* row6 = stats->pairHistoryRowOf(squareOf(3, 3) | OWN);
    row1[moveIndex(b)] = 500;
    row4[moveIndex(b)] = 100;   // b: 600
    row6[moveIndex(c)] = 1001;  // c: 500, halved toward zero
    row6[moveIndex(d)] = -1;    // d: -1 / 2 = 0, ties with nothing else
    rows = {row1, nullptr, row4, row6};
    MoveSelector selector(pos, rows, stats, NO_MOVE, NO_MOVE, NO_MOVE, MoveSelector::Sequence::Main);
    const std::vector<Move> first = {selector.nextMove(), selector.nextMove(), selector.nextMove(),
                                     selector.nextMove()};
    EXPECT_EQ(squaresOf(first), squaresOf({a, b, c, d})) << movesText(first);
}

// Without statistics each list comes out by falling square bonus.
TEST_F(Selector, WithoutStatisticsTheSquareBonusOrders) {
    Position& pos = boardFromRows(FOURS_ONLY, OWN, OWN);
    std::vector<Square> taken;
    const size_t attackCount = distinctInOrder(generate(pos, Kind::Attack), taken).size();
    MoveSelector selector(pos, {}, nullptr, NO_MOVE, NO_MOVE, NO_MOVE, MoveSelector::Sequence::Main);
    const std::vector<Move> moves = drain(selector);
    ASSERT_GT(moves.size(), attackCount + 10);
    for (size_t k = 1; k < moves.size(); ++k) {
        if (k == attackCount) continue;  // the quiet list starts over
        EXPECT_GE(pos.bonus[moves[k - 1] & SQUARE_MASK], pos.bonus[moves[k] & SQUARE_MASK]) << k;
    }
}

TEST_F(Selector, DefenceSequence) {
    struct Case {
        const char* name;
        const std::vector<std::string>* rows;
        Move table;
        const char* expected;
    } cases[] = {
        {"five on the board: only the table move", &FIVE_ON_BOARD, squareOf(0, 0) | OWN, "0,0"},
        {"five on the board, no table move: nothing", &FIVE_ON_BOARD, NO_MOVE, ""},
        {"block of the five point after the table move", &FOURS_ONLY, squareOf(9, 9) | OWN, "9,9 6,7"},
        {"table move on the block is returned once", &FOURS_ONLY, squareOf(6, 7) | OWN, "6,7"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Position& pos = boardFromRows(*c.rows, OWN, OWN);
        MoveSelector selector(pos, rows, stats, c.table, NO_MOVE, NO_MOVE, MoveSelector::Sequence::Defence);
        const std::vector<Move> moves = drain(selector);
        EXPECT_EQ(squaresOf(moves), squaresFromText(c.expected)) << movesText(moves);
    }
    // The block carries the five flag; the table move comes back as given.
    Position& pos = boardFromRows(FOURS_ONLY, OWN, OWN);
    MoveSelector selector(pos, rows, stats, squareOf(9, 9) | OWN, NO_MOVE, NO_MOVE, MoveSelector::Sequence::Defence);
    EXPECT_EQ(selector.nextMove(), squareOf(9, 9) | OWN);
    EXPECT_EQ(selector.nextMove() & (FIVE_FLAG | PLAIN_MOVE_MASK), FIVE_FLAG | squareOf(6, 7) | OWN);
}

// Both sides hold a five point: the mover's own five is all that is searched.
TEST_F(Selector, AttackThatSufficesEndsTheSelection) {
    Position& pos = boardFromRows(BOTH_FIVE_POINTS, OWN, OWN);
    ASSERT_TRUE(attackMovesSuffice(pos));
    MoveSelector selector(pos, rows, stats, NO_MOVE, squareOf(9, 9) | OWN, squareOf(0, 10) | OWN,
                          MoveSelector::Sequence::Main);
    EXPECT_EQ(movesText(drain(selector)), "6,4");
    EXPECT_EQ(selector.nextMove(), NO_MOVE);
}

TEST_F(Selector, AttackMovesSuffice) {
    // Codes as bits: 1 open four (8), 2 five point (9), 4 five on the board (10).
    struct Case {
        uint32_t mine, theirs;
        bool ends;
    } cases[] = {
        {0, 0, false}, {1, 0, true},  {1, 1, true},  {1, 2, false}, {2, 1, true},  {2, 6, false},
        {4, 4, true},  {3, 2, true},  {1, 3, false}, {0, 1, false}, {4, 3, true},  {2, 4, false},
    };
    Position& pos = sharedPosition(0);
    pos.create(15, 15);
    for (uint32_t toMove : {OWN, OPPONENT}) {
        pos.ownToMove = toMove == OWN;
        for (const Case& c : cases) {
            for (int k = 0; k < 3; ++k) {
                pos.current->codeCount[colourIndex(toMove)][CODE_OPEN_FOUR + k] = (c.mine >> k) & 1;
                pos.current->codeCount[colourIndex(otherColour(toMove))][CODE_OPEN_FOUR + k] = (c.theirs >> k) & 1;
            }
            EXPECT_EQ(attackMovesSuffice(pos), c.ends) << "mine " << c.mine << " theirs " << c.theirs;
        }
    }
}

}  // namespace
