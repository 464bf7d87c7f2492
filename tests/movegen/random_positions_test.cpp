// Generators and selector over many positions from random games.
#include <gtest/gtest.h>

#include <bitset>
#include <cstdio>
#include <memory>
#include <random>

#include "movegen/candidate_moves.h"
#include "movegen/move_statistics.h"
#include "movegen/selector.h"
#include "support/movegen_helpers.h"

using namespace vostrel;
using namespace vostrel::test;

namespace {

struct GameSetup {
    uint32_t xSize, ySize;
    uint32_t restricted;
    int games;
    int maxMoves;
};

// Square boards of the usual sizes, a rectangle, and the largest board filled
// far enough that the threat lists grow long.
const GameSetup SETUPS[] = {
    {15, 15, OWN, 40, 120},
    {15, 15, OPPONENT, 40, 120},
    {20, 20, OWN, 12, 260},
    {20, 20, OPPONENT, 12, 260},
    {12, 7, OWN, 12, 84},
};

class RandomPositions : public ::testing::Test {
protected:
    static void SetUpTestSuite() { initTables(); }

    // Statistics with random history and pair-history values, and random
    // pair-history rows for the node (one of them missing).
    void SetUp() override {
        // The statistics object is cleared before the loops below fill its history table and
        // chosen pair-history rows with random values.
        stats = std::make_unique<SearchStatistics>();
        stats->clear();
        // The fixed seed gives the same history values, and so the same selector scores, on every
        // run.
        std::mt19937 rng(99);
        std::uniform_int_distribution<int> history(-10368, 10368);
        for (int16_t& h : stats->historyTable) h = int16_t(history(rng));
        const auto randomRow = [&](uint32_t colour) {
            // Each row is keyed by a random move index below 640 with the colour bits ORed in, so
            // rows of both colours are filled.
            int16_t* row = stats->pairHistoryRowOf(Move(rng() % 640) | colour);
            for (int i = 0; i < MOVE_INDEX_COUNT; ++i) row[i] = int16_t(history(rng));
            return row;
        };
        rows = {randomRow(OPPONENT), nullptr, randomRow(OWN), randomRow(OWN)};
    }

    std::unique_ptr<SearchStatistics> stats;
    PairHistoryRows rows;
};

// Checks each move: its square is on the board and empty, its colour bits are the side to move,
// only defence moves may carry FIVE_FLAG, and a restricted mover never gets a square coded
// CODE_FORBIDDEN. A failing ASSERT in this void helper leaves only the helper, so the caller's
// later checks still run.
void expectWellFormed(const Position& pos, const std::vector<Move>& moves, Kind kind) {
    const uint32_t us = pos.sideToMove();
    for (Move m : moves) {
        const Square s = m & SQUARE_MASK;
        ASSERT_TRUE(pos.onBoard(s)) << kindName(kind) << " " << m;
        ASSERT_TRUE(pos.isEmpty(s)) << kindName(kind) << " " << squareText(s);
        ASSERT_EQ(m & COLOUR_MASK, us) << kindName(kind);
        if (kind != Kind::Defence) {
            ASSERT_EQ(m & FIVE_FLAG, 0u) << kindName(kind);
        }
        if (us == pos.restrictedColor) {
            ASSERT_NE(pos.squareCode(s, us), CODE_FORBIDDEN) << kindName(kind) << " " << squareText(s);
        }
    }
}

// Every move of a selector until it returns 0.
std::vector<Move> drain(MoveSelector& selector) {
    std::vector<Move> moves;
    while (const Move m = selector.nextMove(false)) moves.push_back(m);
    return moves;
}

// Always on the board, but it may be occupied, which the selector checks must cope with.
Square randomSquare(const Position& pos, std::mt19937& rng) {
    return squareOf(uint32_t(rng() % pos.xSize), uint32_t(rng() % pos.ySize));
}

TEST_F(RandomPositions, GeneratorsSelectorAndMirrorAgree) {
    std::mt19937 rng(20240611);
    // One shared position plays the random games; the other is rebuilt as their colour-exchanged
    // replay for each position checked.
    Position* pos = &sharedPosition(0);
    Position* mirror = &sharedPosition(1);
    // Indexed by int(Kind); the closing printf labels indices 0, 1 and 2 as attack, defence and
    // quiet.
    size_t largest[3] = {0, 0, 0};
    int positions = 0;

    for (const GameSetup& setup : SETUPS) {
        for (int game = 0; game < setup.games; ++game) {
            // The board is recreated for each game, with the setup's colour passed to
            // setBlackSide.
            pos->create(setup.xSize, setup.ySize);
            pos->setBlackSide(setup.restricted);
            // The lambda checks each position it is handed, and positions counts those calls for
            // the closing printf.
            playRandomGame(*pos, rng, setup.maxMoves, [&](const Position& p) {
                ++positions;
                const uint32_t us = p.sideToMove();
                SCOPED_TRACE(::testing::Message() << setup.xSize << "x" << setup.ySize << " game " << game
                                                  << " stones " << p.moveCount);
                std::vector<Move> generated[3];
                for (Kind kind : {Kind::Attack, Kind::Defence, Kind::Quiet}) {
                    std::vector<Move>& moves = generated[int(kind)];
                    moves = generate(p, kind);
                    largest[int(kind)] = std::max(largest[int(kind)], moves.size());
                    expectWellFormed(p, moves, kind);
                }
                // Quiet lists must stay within MAX_QUIET_MOVES in every position; the attack and
                // defence bounds are checked once, on the largest sizes, after all games.
                ASSERT_LE(generated[int(Kind::Quiet)].size(), size_t(MAX_QUIET_MOVES));

                // The colour-exchanged game gives the same lists, move for move.
                replayMirrored(p, *mirror);
                for (Kind kind : {Kind::Attack, Kind::Defence, Kind::Quiet}) {
                    std::vector<Move> expected;
                    for (Move m : generated[int(kind)]) expected.push_back(mirroredMove(m));
                    // Vector equality, so the mirrored lists must match in order as well as
                    // content.
                    ASSERT_EQ(generate(*mirror, kind), expected) << kindName(kind);
                }

                // Main sequence: each square once, never occupied, and every
                // generated square is returned.
                const bool fiveOnBoard = p.count(OWN, CODE_FIVE_ON_BOARD) || p.count(OPPONENT, CODE_FIVE_ON_BOARD);
                // Two times in three (rng() % 3 nonzero) the table move is the first attack move,
                // or a random square for the mover when there are no attack moves; otherwise
                // NO_MOVE. A random square may be occupied, which tablePlayable sorts out.
                const Move table = rng() % 3 ? generated[int(Kind::Attack)].empty()
                                                   ? randomSquare(p, rng) | us
                                                   : generated[int(Kind::Attack)][0]
                                             : NO_MOVE;
                // Killer and counter may be occupied, equal to each other, or equal to generated
                // moves, so the selector's each-square-once rule is tested against all of these.
                const Move killer = randomSquare(p, rng) | us;
                const Move counter = randomSquare(p, rng) | us;
                MoveSelector main(p, rows, stats.get(), table, killer, counter, MoveSelector::Sequence::Main);
                const std::vector<Move> selected = drain(main);
                std::bitset<BOARD_CAPACITY> returned;
                for (Move m : selected) {
                    const Square s = m & SQUARE_MASK;
                    ASSERT_FALSE(returned[s]) << "repeated " << squareText(s);
                    returned[s] = true;
                    ASSERT_TRUE(p.onBoard(s) && p.isEmpty(s)) << squareText(s);
                }
                // Only a nonzero table move on an empty board square must come out first.
                const bool tablePlayable = table && p.onBoard(table & SQUARE_MASK) && p.isEmpty(table & SQUARE_MASK);
                if (tablePlayable) {
                    ASSERT_EQ(selected.at(0), table);
                }
                std::bitset<BOARD_CAPACITY> expected;
                for (Move m : generated[int(Kind::Attack)]) expected[m & SQUARE_MASK] = true;
                // Quiet squares are required only when the attack moves do not suffice, since
                // otherwise the selection may end after them.
                if (!attackMovesSuffice(p))
                    for (Move m : generated[int(Kind::Quiet)]) expected[m & SQUARE_MASK] = true;
                ASSERT_EQ(returned & expected, expected) << "a generated square was never returned";
                std::bitset<BOARD_CAPACITY> allowed = expected;
                // Table, killer and counter may be returned beyond the generated squares; zero
                // moves are skipped so they add no square.
                for (Move m : {table, killer, counter})
                    if (m) allowed[m & SQUARE_MASK] = true;
                ASSERT_EQ(returned & ~allowed, std::bitset<BOARD_CAPACITY>()) << "a square from nowhere";

                // Defence sequence: exactly the distinct defence squares (none
                // with a five on the board), plus the table move.
                MoveSelector defence(p, rows, stats.get(), table, NO_MOVE, NO_MOVE, MoveSelector::Sequence::Defence);
                // squaresOf keeps only the square, so a FIVE_FLAG on a defence move does not
                // affect the comparison.
                std::vector<Square> defended = squaresOf(drain(defence));
                std::vector<Square> wanted;
                if (!fiveOnBoard) wanted = squaresOf(generated[int(Kind::Defence)]);
                if (tablePlayable) wanted.push_back(table & SQUARE_MASK);
                // Equal sizes before and after distinctSorted prove no square repeats; the next
                // check then ignores order.
                ASSERT_EQ(defended.size(), distinctSorted(defended).size()) << "repeated defence square";
                ASSERT_EQ(distinctSorted(defended), distinctSorted(wanted));

                // The root and database list: the same squares, each once.
                static CandidateMoveList list;
                generateCandidateMoves(p, false, list);
                std::vector<Square> listed;
                for (const ScoredMove& sm : list) listed.push_back(sm.move & SQUARE_MASK);
                ASSERT_EQ(listed.size(), distinctSorted(listed).size());
                std::vector<Square> wantedListed;
                // Built by ascending square from the bitset, to compare with distinctSorted's
                // sorted output; left empty when a five is on the board.
                if (!fiveOnBoard)
                    for (Square s = 0; s < BOARD_CAPACITY; ++s)
                        if (expected[s]) wantedListed.push_back(s);
                ASSERT_EQ(distinctSorted(listed), wantedListed);
            });
        }
    }
    // Strict bounds on the largest attack and defence outputs over every position of every game.
    ASSERT_LT(largest[int(Kind::Attack)], size_t(MAX_GENERATED_MOVES));
    ASSERT_LT(largest[int(Kind::Defence)], size_t(MAX_GENERATED_MOVES));
    std::printf("[ figures  ] %d positions; largest outputs: attack %zu, defence %zu, quiet %zu\n", positions,
                largest[0], largest[1], largest[2]);
}

}  // namespace
