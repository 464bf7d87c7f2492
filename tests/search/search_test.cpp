#include "search/search.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <thread>

#include "board/position_verifier.h"
#include "board/threats.h"
#include "search/evaluate.h"
#include "search/reductions.h"
#include "search/root_moves.h"
#include "search/tactic.h"
#include "search/thread.h"
#include "search/tt.h"
#include "support/search_test_util.h"

namespace vostrel {
namespace {

using test::positionFrom;
using test::searchToDepth;
using test::swapColours;

struct SquareXY {
    uint32_t x, y;
};

// A drawn position: 'x' moves next; `xRestricted` says which side the Renju
// restrictions bind.
struct Drawing {
    const char* name;
    std::vector<std::string> rows;
    bool xRestricted;
};

// Each drawing is searched twice: as drawn, with 'x' = OWN, and with the
// colours exchanged, so both colours' code paths give the same answers.
std::unique_ptr<Position> build(const Drawing& d, bool swapped) {
    uint32_t x = swapped ? OPPONENT : OWN;
    uint32_t restricted = d.xRestricted ? x : otherColour(x);
    return positionFrom(swapped ? swapColours(d.rows) : d.rows, x, restricted);
}

class SearchTest : public ::testing::Test {
protected:
    void SetUp() override {
        transpositionTable.resize(TranspositionTable::STARTUP_BYTES);
        transpositionTable.clear();
        buildReductionTables(DEFAULT_CAUTION_FACTOR);
        threadPool.clearStop();
        if (threadPool.count() == 0) threadPool.resizePool(1);
        thread = std::make_unique<SearchThread>();
        // A pool thread allocates them on its own OS thread; this one never runs.
        thread->statistics = std::make_unique<SearchStatistics>();
        thread->network = std::make_unique<NetworkAccumulator>();
    }

    static SearchThread& main() { return threadPool.mainThread(); }

    // Searches `pos` to `depth` and checks that the searched Position came back unchanged.
    int searchChecked(const Position& pos, const Drawing& d, bool swapped, int depth) {
        // The search works on a copy made as the thread pool makes it.
        auto drawn = build(d, swapped);
        auto reference = std::make_unique<Position>();
        reference->create(drawn->xSize, drawn->ySize);
        reference->copyFrom(*drawn);
        int value = searchToDepth(pos, depth);
        const Position& searched = *main().position;
        EXPECT_EQ(comparePositions(searched, *reference), std::vector<std::string>{}) << d.name;
        EXPECT_EQ(verifyPosition(searched), std::vector<std::string>{}) << d.name;
        return value;
    }

    Move bestMove() const { return main().rootCandidates.at(0).pv.at(0); }

    std::unique_ptr<SearchThread> thread;
};

// Wins by continuous fours (VCF) and by fours and threes, for either side
// bound by the restrictions. `plies` counts the moves up to and including the
// five, the winner's first move being ply 1.
struct WinCase {
    Drawing drawing;
    int plies;
};

const WinCase WIN_CASES[] = {
    {{"unrestricted VCF ending in a double four",
      {"o.............o",
       "...............",
       "...............",
       "...............",
       "...............",
       "...............",
       "...............",
       ".oxxx..........",
       "...............",
       ".....xxo.......",
       "....ox.x.......",
       ".....o..o......",
       "...............",
       "...............",
       "o.............o"},
      false},
     5},
    {{"restricted VCF ending in a four-three",
      {"o.............o",
       "...............",
       "...............",
       "...............",
       "...............",
       "...............",
       "....o.....o....",
       "....oxx.x......",
       "........xx.....",
       ".......x.......",
       ".......x.......",
       ".......o.......",
       "...............",
       "...............",
       "o.............o"},
      true},
     7},
    {{"unrestricted three, then four-three",
      {"o.............o",
       "...............",
       "...............",
       "...............",
       "...............",
       "...............",
       "....o..........",
       ".....xx........",
       "........xx.....",
       ".......x.......",
       ".......x.......",
       ".......o.......",
       "...............",
       "...............",
       "o.............o"},
      false},
     7},
    {{"restricted three, then four-three",
      {"o.............o",
       "...............",
       "...............",
       "...............",
       "...............",
       "...............",
       "....o..........",
       ".....xx........",
       "........xx.....",
       ".......x.......",
       ".......x.......",
       ".......o.......",
       "...............",
       "...............",
       "o.............o"},
      true},
     7},
    {{"unrestricted double four at once",
      {"...............",
       "...............",
       "...............",
       "...............",
       "...............",
       "...............",
       "...............",
       "...............",
       "...............",
       "...............",
       "..oxxx.........",
       "......x........",
       "......x........",
       "......x........",
       "......o........"},
      false},
     3},
};

TEST_F(SearchTest, FindsForcedWinsAtTheRightDistance) {
    constexpr int DEPTH = 5;
    for (const WinCase& c : WIN_CASES)
        for (bool swapped : {false, true}) {
            SCOPED_TRACE(std::string(c.drawing.name) + (swapped ? " (colours swapped)" : ""));
            transpositionTable.clear();
            auto pos = build(c.drawing, swapped);
            int value = searchChecked(*pos, c.drawing, swapped, DEPTH);
            EXPECT_EQ(value, SCORE_WIN - c.plies);
            EXPECT_EQ(main().rootCandidates[0].score, value);

            // The first move of the PV wins: after it the other side is lost,
            // with the five one ply closer.
            Move first = bestMove();
            ASSERT_EQ(colourOf(first), pos->sideToMove());
            pos->doMove(first & PLAIN_MOVE_MASK);
            transpositionTable.clear();
            EXPECT_EQ(searchToDepth(*pos, DEPTH), -(SCORE_WIN - (c.plies - 1)));
        }
}

TEST_F(SearchTest, RestrictedSideNeverPlaysItsDoubleFourPoint) {
    const Drawing& d = WIN_CASES[4].drawing;  // the double four, now bound by the restrictions
    Drawing restricted{"restricted double four", d.rows, true};
    const Square doubleFour = squareOf(6, 10);
    for (bool swapped : {false, true}) {
        SCOPED_TRACE(swapped ? "colours swapped" : "as drawn");
        auto pos = build(restricted, swapped);
        ASSERT_EQ(pos->squareCode(doubleFour, pos->sideToMove()), CODE_FORBIDDEN);
        for (int depth = 1; depth <= 4; ++depth) {
            transpositionTable.clear();
            searchChecked(*pos, restricted, swapped, depth);
            EXPECT_NE(squareOfMove(bestMove()), doubleFour) << depth;
        }
        // Even offered as the first root move (and so as the table move), it is skipped.
        RootCandidate offered;
        offered.pv.push_back(doubleFour | pos->sideToMove());
        thread->rootCandidates = main().rootCandidates;
        thread->rootCandidates.insert(thread->rootCandidates.begin(), offered);
        thread->resetStack();
        searchPV(*thread, *pos, thread->rootEntry(), -SCORE_INFINITE, SCORE_INFINITE, 2);
        EXPECT_EQ(thread->rootCandidates[0].score, -SCORE_INFINITE);
        EXPECT_GT(thread->rootCandidates[1].score, -SCORE_INFINITE);
    }
}

// Positions in which the side to move must block; `blocks` lists every square
// that holds, `value` (when not 0) is the exact expected root value.
struct BlockCase {
    Drawing drawing;
    std::vector<SquareXY> blocks;
    int value;
};

const BlockCase BLOCK_CASES[] = {
    {{"block the five point rather than extend an open three",
      {"...............",
       "...............",
       "...............",
       "..xoooo........",
       "...............",
       "...............",
       "...............",
       "...............",
       "......xxx......",
       "...............",
       "...............",
       "...............",
       "...............",
       "...............",
       "..............."},
      false},
     {{7, 3}},
     0},
    {{"block an open three at one of its ends",
      {"...............",
       "...............",
       "...............",
       "...............",
       "..x............",
       "...............",
       "...............",
       ".....ooo.......",
       "...............",
       "...........x...",
       "...............",
       "...............",
       "...............",
       "...............",
       "..............."},
      true},
     {{4, 7}, {8, 7}},
     0},
    {{"the only block is forbidden: lost at once",
      {"...............",
       "...............",
       "...............",
       "..xoooo........",
       ".......xx......",
       ".......x.x.....",
       "...............",
       "...............",
       "...............",
       "...............",
       "...............",
       "...............",
       "...............",
       "...............",
       "..............."},
      true},
     {},
     -(SCORE_WIN - 2)},
};

TEST_F(SearchTest, AnswersThreatsWithTheBlock) {
    for (const BlockCase& c : BLOCK_CASES)
        for (bool swapped : {false, true})
            for (int depth : {1, 4}) {
                SCOPED_TRACE(std::string(c.drawing.name) + (swapped ? " (colours swapped)" : "") + " depth " +
                             std::to_string(depth));
                transpositionTable.clear();
                auto pos = build(c.drawing, swapped);
                ASSERT_TRUE(mustDefend(*pos));
                int value = searchChecked(*pos, c.drawing, swapped, depth);
                if (c.value != 0) {
                    EXPECT_EQ(value, c.value);
                    continue;
                }
                EXPECT_GT(value, -SCORE_WIN_THRESHOLD);
                Square best = squareOfMove(bestMove());
                bool isBlock = std::any_of(c.blocks.begin(), c.blocks.end(),
                                           [&](SquareXY b) { return squareOf(b.x, b.y) == best; });
                EXPECT_TRUE(isBlock) << "played " << xOf(best) << "," << yOf(best);
            }
}

TEST_F(SearchTest, StoppedSearchLeavesThePositionAsItWas) {
    const Drawing& d = BLOCK_CASES[1].drawing;
    auto pos = build(d, false);
    std::thread stopper([] {
        std::this_thread::sleep_for(std::chrono::milliseconds(150));
        threadPool.requestStop();
    });
    auto start = std::chrono::steady_clock::now();
    searchChecked(*pos, d, false, 100);
    stopper.join();
    EXPECT_TRUE(threadPool.stopRequested());
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(20));
    threadPool.clearStop();
}

TEST_F(SearchTest, FullBoardScoresAsDraw) {
    // A 5 x 5 board filled but for one square, without any five: the single
    // move is searched and fills the board.
    Drawing full{"nearly full 5x5",
                 {"xxoox",
                  "ooxxo",
                  "xxoox",
                  "ooxxo",
                  "xxoo."},
                 false};
    auto pos = build(full, false);
    ASSERT_FALSE(mustDefend(*pos));
    searchChecked(*pos, full, false, 3);
    ASSERT_EQ(main().rootCandidates.size(), 1u);
    EXPECT_EQ(squareOfMove(bestMove()), squareOf(4, 4));
    // The driver deepens only up to one ply less than the empty squares, so
    // it scores this move by its evaluation; the node search itself, asked
    // for more plies than the board has squares, scores the draw.
    thread->rootCandidates.assign(1, RootCandidate{});
    thread->rootCandidates[0].pv = generateRootMoves(*pos);
    thread->resetStack();
    transpositionTable.clear();
    EXPECT_EQ(searchPV(*thread, *pos, thread->rootEntry(), -SCORE_INFINITE, SCORE_INFINITE, 3), 0);
}

// The deepest plies: leaves and tactic nodes at ply 128 and beyond write past
// the last ply and must see a pending move on the board before evaluating.
TEST_F(SearchTest, LeavesAtTheLastPlyEvaluateWithThePendingMovePlaced) {
    const Drawing& d = BLOCK_CASES[1].drawing;
    auto pos = build(d, false);
    auto reference = build(d, false);
    const Move m = squareOf(10, 10) | pos->sideToMove();

    SearchStackEntry* last = thread->rootEntry() + MAX_SEARCH_PLY - 1;
    ASSERT_EQ(last->ply, MAX_SEARCH_PLY);
    reference->doMove(m);
    int expected = evaluate(*reference, thread->evalOffset);

    pos->pushDeferredMove(m);
    EXPECT_EQ(leafZW(*thread, *pos, last, 0, -50), expected);
    pos->undoMove(m);
    pos->pushDeferredMove(m);
    EXPECT_EQ(leafPV(*thread, *pos, last, 0, -50), expected);
    pos->undoMove(m);
    pos->pushDeferredMove(m);
    EXPECT_EQ(tacticSearchZW(*thread, *pos, last, -1, 0, -50), 0);
    pos->undoMove(m);
    auto fresh = build(d, false);
    EXPECT_EQ(comparePositions(*pos, *fresh), std::vector<std::string>{});
}

TEST_F(SearchTest, LeafProvenWinIsStoredSixPliesDeeper) {
    // The side to move has a four-three point: the threat check proves a win
    // that the leaf reports and stores as an exact proven result.
    const Drawing& d = WIN_CASES[1].drawing;
    auto pos = build(d, false);
    pos->doMove(squareOf(7, 7) | pos->sideToMove());   // four
    pos->doMove(squareOf(9, 7) | pos->sideToMove());   // forced block
    int distance = threatCheck(*pos);
    ASSERT_GT(distance, 0);
    SearchStackEntry* ss = thread->rootEntry() + 9;  // ply 10
    ASSERT_EQ(ss->ply, 10);
    int value = leafZW(*thread, *pos, ss, 0, -2);
    EXPECT_EQ(value, SCORE_NONE - 10 - distance);
    ProbeResult p = transpositionTable.probe(pos->key());
    ASSERT_TRUE(p.found);
    EXPECT_EQ(p.entry.depth8, -2 + PROVEN_DEPTH_BONUS);
    EXPECT_EQ(p.entry.bound, EXACT_BOUND);
    EXPECT_EQ(fromStoredScore(p.entry.value, 10), value);
}

TEST_F(SearchTest, TacticNodeWithoutDefenceMoveIsLost) {
    // Nothing threatens anywhere, so the unrestricted side's defence list is
    // empty: a tactic node there has no answer.
    Drawing quiet{"quiet",
                  {"...............",
                   "...............",
                   "...x...........",
                   "...............",
                   "...............",
                   "...............",
                   "...............",
                   ".......o.......",
                   "...............",
                   "...............",
                   "...............",
                   "...........x...",
                   "...............",
                   "...............",
                   "..............."},
                  false};
    auto pos = build(quiet, false);
    ASSERT_EQ(threatCheck(*pos), 0);
    SearchStackEntry* ss = thread->rootEntry() + 4;
    EXPECT_EQ(tacticSearchZW(*thread, *pos, ss, -1, 0, -1), ss->ply - SCORE_WIN);
    EXPECT_EQ(tacticSearchPV(*thread, *pos, ss, -100, 100, -1), ss->ply - SCORE_WIN);
}

}  // namespace
}  // namespace vostrel
