/*
 * Tests that the incremental Position state and the verifier's rebuild agree. The state covers
 * square codes, key, eval sum, threats, candidate area, table copy and rule. freshPosition gives
 * each test a reset board, and EXPECT_CONSISTENT turns verifyPosition's list of differences into
 * one string that must be empty. Fixed scenes check single features: the empty board, the bonus
 * grid, the key, deferred moves, chains kept for replay, rebuild, switching side or rule, copying
 * and the refreshed area. The parameterised RandomGames then mix every kind of step for thousands
 * of moves, check after each one, and finally unwind to a fresh board.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>

#include "board/position_verifier.h"
#include "board/threats.h"
#include "board/zobrist.h"
#include "support/board_diagram.h"
#include "support/window_text.h"

using namespace vostrel;
using vostrel::test::ensureTables;
using vostrel::test::positionFromDiagram;

namespace {

// ensureTables runs before create so every Position in these tests builds on the same shared
// tables; the restricted side is set after create, which otherwise leaves OWN restricted.
std::unique_ptr<Position> freshPosition(uint32_t xSize, uint32_t ySize, uint32_t restricted = OWN) {
    ensureTables();
    auto pos = std::make_unique<Position>();
    pos->create(xSize, ySize);
    pos->setBlackSide(restricted);
    return pos;
}

// Each line gets a trailing newline, so an empty list gives "" and a failing EXPECT_EQ prints
// every difference on its own line.
std::string joined(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) text += line + "\n";
    return text;
}

#define EXPECT_CONSISTENT(pos) EXPECT_EQ(joined(verifyPosition(pos)), "")

TEST(Position, EmptyBoardAfterReset) {
    // The sizes include the smallest 5 x 5 board and a non-square 20 x 7 one, so row and column
    // sizes are not mixed up.
    for (auto [x, y] : {std::pair{15u, 15u}, {20u, 20u}, {5u, 5u}, {20u, 7u}}) {
        auto pos = freshPosition(x, y);
        // With no stones every square of an x by y board counts as CODE_NOTHING for each side,
        // e.g. 225 on 15 x 15.
        EXPECT_EQ(pos->count(OWN, CODE_NOTHING), x * y);
        EXPECT_EQ(pos->count(OPPONENT, CODE_NOTHING), x * y);
        for (int code = 1; code < SQUARE_CODE_COUNT; ++code) {
            EXPECT_EQ(pos->count(OWN, code), 0u);
            EXPECT_EQ(pos->count(OPPONENT, code), 0u);
        }
        // No stones and OWN to move give key 0, eval 0 and no threats.
        EXPECT_EQ(pos->key(), 0u);
        EXPECT_EQ(pos->evalSum(), 0);
        EXPECT_EQ(pos->threatsOf(OWN).count, 0u);
        EXPECT_EQ(pos->threatsOf(OPPONENT).count, 0u);
        EXPECT_EQ(pos->ownToMove, 1);
        EXPECT_CONSISTENT(*pos);
        // Every slot, with its score bytes, is the table entry of its window.
        for (uint32_t sx = 0; sx < x; ++sx)
            for (uint32_t sy = 0; sy < y; ++sy)
                for (int d = 0; d < DIRECTION_COUNT; ++d)
                    ASSERT_EQ(pos->slot(squareOf(sx, sy), d), pos->patternTable()[patternIndex(pos->windowOf(squareOf(sx, sy), d))]);
    }
}

// The bonus grid on 15 x 15 peaks at the centre (7,7) and is lowest in both opposite corners.
TEST(Position, PositionalBonusOnFifteen) {
    auto pos = freshPosition(15, 15);
    EXPECT_EQ(pos->bonus[squareOf(7, 7)], 806);
    EXPECT_EQ(pos->bonus[squareOf(0, 0)], -630);
    EXPECT_EQ(pos->bonus[squareOf(14, 14)], -630);
    int64_t sum = 0;
    for (uint32_t x = 0; x < 15; ++x)
        for (uint32_t y = 0; y < 15; ++y) sum += pos->bonus[squareOf(x, y)] + 762;
    EXPECT_EQ(sum / 225, 762);  // the raw values average to the mean 762
}

TEST(Position, EvalSumOfALoneCentreStone) {
    auto pos = freshPosition(15, 15);
    // lone is OWN's score for a window with a single own stone in its middle cell, the shape each
    // of the centre stone's four lines sees.
    const int lone = int(patternScore(pos->patternTable()[patternIndex(vostrel::test::windowFromText("-----x-----"))], OWN));
    pos->doMove(squareOf(7, 7) | OWN);
    // The expected sum weighs four directions of lone by 7 and adds the centre bonus of 806.
    EXPECT_EQ(pos->evalSum(), 7 * 4 * lone + 806);
    pos->doMove(squareOf(0, 0) | OPPONENT);
    // An opponent stone subtracts its own score and bonus.
    const PatternEntry* sl = pos->slotsOf(squareOf(0, 0));
    // The corner stone's own scores are read from its slots after it is placed, since edge windows
    // differ from the centre ones.
    int corner = 0;
    for (int d = 0; d < DIRECTION_COUNT; ++d) corner += int(patternScore(sl[d], OPPONENT));
    EXPECT_EQ(pos->evalSum(), 7 * 4 * lone + 806 - (7 * corner - 630));
}

// The five stones alternate colours, and taking them in reverse order still starts with OWN, so
// both Positions see legal alternation.
TEST(Position, KeyDependsOnStonesNotOrder) {
    const Move stones[] = {squareOf(7, 7) | OWN, squareOf(8, 8) | OPPONENT, squareOf(6, 9) | OWN,
                           squareOf(3, 3) | OPPONENT, squareOf(10, 2) | OWN};
    auto a = freshPosition(15, 15);
    auto b = freshPosition(15, 15);
    for (Move m : stones) a->doMove(m);
    for (int k = 4; k >= 0; --k) b->doMove(stones[k]);
    EXPECT_EQ(a->key(), b->key());
    EXPECT_NE(a->key(), 0u);
    const uint64_t before = a->key();
    // A pass changes only the side, so the key moves by exactly SIDE_KEY and comes back when the
    // pass is undone.
    a->doNullMove();
    EXPECT_EQ(a->key(), before ^ SIDE_KEY);
    a->undoNullMove();
    EXPECT_EQ(a->key(), before);
}

// A deferred move flips the side to move and adds its stone key, yet leaves its square empty until
// it is applied.
TEST(Position, DeferredMoveUndoneWithoutApplying) {
    auto pos = freshPosition(15, 15);
    pos->doMove(squareOf(7, 7) | OWN);
    auto reference = freshPosition(15, 15);
    reference->doMove(squareOf(7, 7) | OWN);
    const Move deferred = squareOf(8, 7) | OPPONENT;
    pos->pushDeferredMove(deferred);
    EXPECT_EQ(pos->ownToMove, 1);
    EXPECT_EQ(pos->key(), reference->key() ^ stoneKey(deferred));
    EXPECT_TRUE(pos->isEmpty(squareOf(8, 7)));
    // undoMove on an unapplied deferred move must restore the reference exactly, including
    // ownToMove 0 after OWN's stone.
    pos->undoMove(deferred);
    EXPECT_EQ(pos->ownToMove, 0);
    EXPECT_EQ(joined(comparePositions(*pos, *reference)), "");
    // Applied, it is an ordinary move.
    pos->pushDeferredMove(deferred);
    pos->applyDeferredMove();
    reference->doMove(deferred);
    EXPECT_EQ(joined(comparePositions(*pos, *reference)), "");
    EXPECT_CONSISTENT(*pos);
}

// A stone taken back with undoMoveForReplay comes back, by doMove or as an
// applied deferred move, equal to a placed one; a chain of them comes back in
// order; anything else played or pushed first drops the chain.
TEST(Position, StonesKeptForReplayComeBackOnlyAsTheyWere) {
    // The opening lets a give OWN an open four and b answer it, so the replayed pair changes
    // threats and codes.
    const Move opening[] = {squareOf(7, 7) | OWN, squareOf(8, 8) | OPPONENT, squareOf(7, 8) | OWN,
                            squareOf(8, 7) | OPPONENT, squareOf(7, 9) | OWN, squareOf(6, 6) | OPPONENT};
    const Move a = squareOf(7, 6) | OWN;       // an open four for OWN
    const Move b = squareOf(7, 5) | OPPONENT;  // blocks one end
    const Move other = squareOf(9, 9) | OPPONENT;
    // setUp plays a then b and takes them back in reverse, so the kept chain is a followed by b.
    auto setUp = [&] {
        auto pos = freshPosition(15, 15);
        for (Move m : opening) pos->doMove(m);
        pos->doMove(a);
        pos->doMove(b);
        pos->undoMoveForReplay(b);
        pos->undoMoveForReplay(a);
        return pos;
    };
    auto played = freshPosition(15, 15);
    for (Move m : opening) played->doMove(m);
    // Stones kept for replay are invisible: the position equals the bare opening.
    EXPECT_EQ(joined(comparePositions(*setUp(), *played)), "");
    played->doMove(a);
    played->doMove(b);

    auto pos = setUp();
    // replayMove reports the next kept stone, a then b, and 0 once the chain is used up.
    EXPECT_EQ(pos->replayMove(), a);
    pos->doMove(a);
    EXPECT_EQ(pos->replayMove(), b);
    // The second kept stone comes back by the deferred route, which must also consume the chain.
    pos->pushDeferredMove(b);
    pos->applyDeferredMove();
    EXPECT_EQ(pos->replayMove(), 0u);
    EXPECT_EQ(joined(comparePositions(*pos, *played)), "");
    EXPECT_CONSISTENT(*pos);
    // Taken back for good, the replayed stones leave the opening as it was.
    pos->undoMove(b);
    pos->undoMove(a);
    played->undoMove(b);
    played->undoMove(a);
    EXPECT_EQ(joined(comparePositions(*pos, *played)), "");

    // Each interruption leaves the stones as they were but must drop the chain; refreshArea counts
    // as one because it widens the candidate area.
    struct Interruption {
        const char* name;
        void (*run)(Position&, Move other);
    };
    const Interruption interruptions[] = {
        {"another stone", [](Position& p, Move m) { p.doMove(m); p.undoMove(m); }},
        {"another deferred move", [](Position& p, Move m) { p.pushDeferredMove(m); p.applyDeferredMove(); p.undoMove(m); }},
        {"a pass", [](Position& p, Move) { p.doNullMove(); p.undoNullMove(); }},
        {"a wider area", [](Position& p, Move) { p.refreshArea(); }},
    };
    for (const Interruption& interruption : interruptions) {
        SCOPED_TRACE(interruption.name);
        auto interrupted = setUp();
        interruption.run(*interrupted, other);
        EXPECT_EQ(interrupted->replayMove(), 0u);
        // After the chain is dropped, a and b played afresh must still give a consistent Position.
        interrupted->doMove(a);
        interrupted->doMove(b);
        EXPECT_CONSISTENT(*interrupted);
    }
    // The same stones in another order are not the kept chain either.
    auto swapped = setUp();
    // OWN plays on b's square while a is the expected next stone, so neither square nor colour
    // matches the chain.
    swapped->doMove(squareOf(7, 5) | OWN);
    EXPECT_EQ(swapped->replayMove(), 0u);
    EXPECT_CONSISTENT(*swapped);
}

// Every pair of stones near a mid-game, taken back as a chain and played
// again, gives a consistent Position. Here some second stones list again, past
// the list's old end, a threat entry that the first stone had dropped.
TEST(Position, EveryReplayedPairMatchesThePlacedOne) {
    auto pos = positionFromDiagram({
        "...............",
        "...............",
        "...............",
        ".......o...o...",
        "....x.x........",
        "........oo.....",
        "...o.x....xo...",
        "....o.x........",
        "...x....x.ox...",
        "........ox.....",
        "....xx.........",
        "...o...........",
        "...............",
        "...............",
        "..............."},
                                   OPPONENT, false);
    // The candidates are the empty squares of the block from (2,2) to (11,11), and every ordered
    // pair of distinct squares is tried.
    std::vector<Square> near;
    for (uint32_t x = 2; x <= 11; ++x)
        for (uint32_t y = 2; y <= 11; ++y)
            if (pos->isEmpty(squareOf(x, y))) near.push_back(squareOf(x, y));
    int mismatches = 0;
    for (Square first : near)
        for (Square second : near) {
            if (second == first) continue;
            // The first stone is for the side to move and the second for the other side, so the
            // pair is a legal move and reply.
            const Move a = first | pos->sideToMove();
            const Move b = second | otherColour(pos->sideToMove());
            pos->doMove(a);
            pos->doMove(b);
            pos->undoMoveForReplay(b);
            pos->undoMoveForReplay(a);
            pos->doMove(a);
            pos->doMove(b);
            // Failures are counted rather than asserted, so every pair runs and the Position is
            // still unwound after a bad one.
            mismatches += !verifyPosition(*pos).empty();
            pos->undoMove(b);
            pos->undoMove(a);
        }
    EXPECT_EQ(mismatches, 0);
    EXPECT_CONSISTENT(*pos);
}

TEST(Position, RebuildKeepsTheStonesAndBothSides) {
    auto pos = positionFromDiagram({".......",
                                    ".xxo...",
                                    "..ox...",
                                    "...o.x.",
                                    "......."},
                                   OPPONENT, false, 11, 11);
    // The whole BOARD_CAPACITY array is copied, padding included, so rebuild must not touch any
    // cell.
    const std::vector<uint32_t> board(pos->board, pos->board + BOARD_CAPACITY);
    const uint64_t key = pos->key();
    pos->rebuild();
    EXPECT_EQ(pos->restrictedColor, OPPONENT);
    EXPECT_EQ(pos->ownToMove, 0);
    EXPECT_EQ(pos->key(), key);
    EXPECT_EQ(std::vector<uint32_t>(pos->board, pos->board + BOARD_CAPACITY), board);
    EXPECT_CONSISTENT(*pos);
}

// The table copy belongs to each Position: other Positions coming and going,
// or its own rebuild, must not switch it.
TEST(Position, TableCopyFollowsItsOwnRestrictedSide) {
    // A restricted OPPONENT overline point: forbidden only under its own copy.
    auto game = positionFromDiagram({"...............",
                                     ".oooo.o........"},
                                    OPPONENT, true, 15, 15);
    // Filling (5,1) joins oooo and o into six in a row, which is forbidden only for the restricted
    // OPPONENT.
    const Square overline = squareOf(5, 1);
    ASSERT_TRUE(isForbidden(*game, overline));
    auto searchCopy = std::make_unique<Position>();
    // A Position created nearby with the other restricted side, plus a reset of a third Position
    // of another size, must leave game's table pointer alone.
    searchCopy->create(15, 15);  // resets to OWN restricted
    auto other = freshPosition(20, 20);
    other->reset();
    EXPECT_EQ(game->patternTable(), patternTableFor(RENJU_RULE, OPPONENT));
    game->doMove(squareOf(9, 9) | OWN);
    EXPECT_TRUE(isForbidden(*game, overline));
    EXPECT_CONSISTENT(*game);
    game->rebuild();
    EXPECT_EQ(game->restrictedColor, OPPONENT);
    EXPECT_TRUE(isForbidden(*game, overline));
    EXPECT_CONSISTENT(*game);
    searchCopy->copyFrom(*game);
    EXPECT_EQ(searchCopy->restrictedColor, OPPONENT);
    EXPECT_TRUE(isForbidden(*searchCopy, overline));
    EXPECT_CONSISTENT(*searchCopy);
    // The copy's key equals game's key, with SIDE_KEY toggled exactly when game has ownToMove 0.
    EXPECT_EQ(searchCopy->key(), game->key() ^ (game->ownToMove ? 0 : SIDE_KEY));
}

// Switching the restricted side with stones down replays them under the other
// table copy: the result equals a game played under that copy from the start.
TEST(Position, RestrictedSideSwitchedMidGame) {
    // The first row is empty and the second holds the overline shape; the x rows only add stones
    // for the replay.
    const std::vector<std::string> rows = {"", ".oooo.o", "..x.x", "...x", "..x.x"};
    auto switched = positionFromDiagram(rows, OWN, false, 15, 15);
    // While OWN is restricted, OPPONENT's six at (5,1) is not forbidden, so the later check shows
    // the switch itself took effect.
    ASSERT_FALSE(isForbidden(*switched, squareOf(5, 1)));
    switched->setBlackSide(OPPONENT);
    auto direct = positionFromDiagram(rows, OPPONENT, false, 15, 15);
    EXPECT_TRUE(isForbidden(*switched, squareOf(5, 1)));
    EXPECT_EQ(joined(verifyPosition(*switched)), "");
    const std::vector<std::string> diffs = comparePositions(*switched, *direct);
    EXPECT_EQ(joined(diffs), "");
}

// Switching the rule with stones down replays them under the new rule's
// tables and key: the result equals a game played under that rule from the
// start, and no two rules share a key for the same stones (a table entry of
// one rule must not answer for another).
TEST(Position, RuleSwitchedMidGame) {
    const std::vector<std::string> rows = {"", ".oooo.o", "..x.x", "...x", "..x.x"};
    const Square overline = squareOf(5, 1);
    std::vector<uint64_t> keys;
    for (const Rule rule : ALL_RULES) {
        SCOPED_TRACE(std::string(ruleName(rule)));
        auto switched = positionFromDiagram(rows, OPPONENT, false, 15, 15);
        ASSERT_TRUE(isForbidden(*switched, overline));
        switched->setRule(rule);
        auto direct = positionFromDiagram(rows, OPPONENT, false, 15, 15, rule);
        EXPECT_EQ(switched->rule(), rule);
        // Only RENJU_RULE forbids the overline point and has a restricted side.
        EXPECT_EQ(isForbidden(*switched, overline), rule == RENJU_RULE);
        EXPECT_EQ(switched->hasRestrictedSide(), rule == RENJU_RULE);
        EXPECT_EQ(joined(verifyPosition(*switched)), "");
        EXPECT_EQ(joined(comparePositions(*switched, *direct)), "");
        // A 9 x 9 Position receiving the copy must take on the rule as well as the size.
        auto copy = freshPosition(9, 9);
        copy->copyFrom(*switched);
        EXPECT_EQ(copy->rule(), rule);
        EXPECT_EQ(joined(verifyPosition(*copy)), "");
        keys.push_back(switched->key());
    }
    // After sorting, adjacent_find finds no equal neighbours only if every rule gave the same
    // stones a distinct key.
    std::sort(keys.begin(), keys.end());
    EXPECT_EQ(std::adjacent_find(keys.begin(), keys.end()), keys.end());
}

TEST(Position, CopyFromCarriesTheGame) {
    auto game = positionFromDiagram({"..x..",
                                     ".oxo.",
                                     "..x..",
                                     "..o.."},
                                    OWN, false, 15, 15);
    auto copy = freshPosition(9, 9);
    // Copying from 15 x 15 into a 9 x 9 Position takes on the source's size, as xSize shows.
    copy->copyFrom(*game);
    EXPECT_EQ(copy->xSize, 15u);
    EXPECT_EQ(copy->ownToMove, 0);
    EXPECT_EQ(copy->evalSum(), 0);
    EXPECT_EQ(copy->key(), game->key() ^ SIDE_KEY);
    EXPECT_CONSISTENT(*copy);
    // Only the first 11 entries of each colour's code counts are compared.
    for (int c = 0; c < 2; ++c)
        EXPECT_EQ(std::vector<uint16_t>(copy->current->codeCount[c], copy->current->codeCount[c] + 11),
                  std::vector<uint16_t>(game->current->codeCount[c], game->current->codeCount[c] + 11));
}

// The candidate rows are indexed x + 3 and the bits y + 3, an offset of 3 on each axis.
TEST(Position, RefreshAreaCoversTheBoundingRectangle) {
    auto pos = freshPosition(15, 15);
    pos->refreshArea();
    // Row 10 is column 7; with no stones refreshArea marks nothing there.
    EXPECT_EQ(pos->current->candidateRows[10], 0u);  // no stones: nothing added
    pos->doMove(squareOf(1, 2) | OWN);
    pos->refreshArea();
    for (uint32_t x = 0; x < 15; ++x)
        for (uint32_t y = 0; y < 15; ++y) {
            // For one stone at (1,2) the test expects every square with x from 1 to 7 and y from 2
            // to 7 to be marked.
            const bool inside = x >= 1 && x <= 7 && y >= 2 && y <= 7;
            if (inside) {
                EXPECT_TRUE((pos->current->candidateRows[x + 3] >> (y + 3)) & 1) << x << "," << y;
            }
        }
    // (8,7) lies one column past that rectangle and must stay unmarked.
    EXPECT_FALSE((pos->current->candidateRows[8 + 3] >> (7 + 3)) & 1);
}

// Long random sequences of stones, passes and deferred moves: after every
// step the incremental state must equal a rebuild from the stones, and after
// taking everything back the Position must equal a fresh one.
struct RandomGame {
    const char* name;
    uint32_t xSize, ySize, restricted;
    uint32_t seed;
    int steps;
};

// What GoogleTest shows for the parameter: its name, not its bytes.
void PrintTo(const RandomGame& g, std::ostream* out) { *out << g.name; }

class RandomGames : public ::testing::TestWithParam<RandomGame> {};

TEST_P(RandomGames, IncrementalStateMatchesRebuild) {
    const RandomGame& g = GetParam();
    auto pos = freshPosition(g.xSize, g.ySize, g.restricted);
    std::mt19937 rng(g.seed);
    enum Kind { STONE, PASS, DEFERRED };
    // applied is false only for a deferred move that has been pushed but not yet applied; passes
    // carry move 0.
    struct Step {
        Kind kind;
        Move move;
        bool applied;
    };
    std::vector<Step> stack;
    // stoneKeys is the XOR of every stacked stone, pending deferred ones included, because the key
    // already counts a deferred stone when it is pushed.
    uint64_t stoneKeys = 0;
    int passes = 0;
    auto expectedKey = [&] { return stoneKeys ^ (passes & 1 ? SIDE_KEY : 0); };
    auto emptySquares = [&](bool nearStones) {
        std::vector<Square> squares;
        for (uint32_t x = 0; x < g.xSize; ++x)
            for (uint32_t y = 0; y < g.ySize; ++y) {
                const Square s = squareOf(x, y);
                // A square is near when its candidate bit is set, with the same offset of 3 as the
                // area test.
                const bool near = (pos->current->candidateRows[x + 3] >> (y + 3)) & 1;
                if (pos->isEmpty(s) && (!nearStones || near)) squares.push_back(s);
            }
        return squares;
    };
    // Some stones are taken back for replay and some of those played again,
    // as the threat check and the search do.
    int replays = 0;
    auto undoTop = [&](bool keepForReplay) {
        const Step step = stack.back();
        stack.pop_back();
        if (step.kind == PASS) {
            pos->undoNullMove();
            --passes;
        } else {
            // Only applied stones may be kept for replay; a pending deferred move is always undone
            // plainly.
            if (keepForReplay && step.applied)
                pos->undoMoveForReplay(step.move);
            else
                pos->undoMove(step.move);
            stoneKeys ^= stoneKey(step.move);
        }
    };

    // A chain of up to n stones taken back for replay and played again, the
    // way nested forced replies come back.
    auto replayChain = [&](int n) {
        std::vector<Step> taken;
        // Taking back stops at a pass or a pending deferred move, so a chain holds only applied
        // stones.
        while (int(taken.size()) < n && !stack.empty() && stack.back().kind != PASS && stack.back().applied) {
            taken.push_back(stack.back());
            undoTop(true);
        }
        // The stones are replayed in reverse of the take-back order, which restores their original
        // order, and each must be the one replayMove reports.
        for (auto step = taken.rbegin(); step != taken.rend(); ++step) {
            EXPECT_EQ(pos->replayMove(), step->move);
            if (step->kind == STONE) {
                pos->doMove(step->move);
            } else {
                pos->pushDeferredMove(step->move);
                pos->applyDeferredMove();
            }
            stack.push_back(*step);
            stoneKeys ^= stoneKey(step->move);
            ++replays;
        }
    };

    int maxDepth = 0;
    for (int n = 0; n < g.steps; ++n) {
        const bool pendingTop = !stack.empty() && stack.back().kind == DEFERRED && !stack.back().applied;
        const int roll = int(rng() % 100);
        // When the board is full or the state stack is one short of capacity, only undo branches
        // are left.
        const bool full = pos->moveCount == g.xSize * g.ySize || pos->stackDepth() + 1 >= STATE_STACK_CAPACITY;
        // A pending deferred move is applied on 60 of 100 rolls; otherwise it is undone, so no new
        // step is stacked above it.
        if (pendingTop && roll < 60) {
            pos->applyDeferredMove();
            stack.back().applied = true;
        } else if (!stack.empty() && (full || pendingTop || roll < 38)) {
            // Rolls below 6 replay a chain of 2 to 4 stones, e.g. roll 5 gives 2 + 5 % 3 = 4;
            // other undo rolls keep the stone for replay when the roll is even.
            if (roll < 6 && !full && !pendingTop)
                replayChain(2 + roll % 3);
            else
                undoTop(roll % 2 == 0);
        } else if (roll < 46 && (stack.empty() || stack.back().kind != PASS)) {
            pos->doNullMove();
            stack.push_back({PASS, 0, false});
            ++passes;
        } else {
            // Seven times in eight the stone goes near existing stones; if no such square is
            // empty, any empty square is used.
            std::vector<Square> squares = emptySquares(rng() % 8 != 0);
            if (squares.empty()) squares = emptySquares(false);
            Move move = squares[rng() % squares.size()] | pos->sideToMove();
            // While a chain is kept, three times in four the kept stone is played, so chains are
            // often consumed and often dropped.
            if (pos->replayMove() != 0 && rng() % 4 != 0) {
                move = pos->replayMove();
                ++replays;
            }
            stoneKeys ^= stoneKey(move);
            // Reaching this branch means the roll is at least 38, so rolls 38 to 59 push a
            // deferred move and 60 and up place a stone.
            if (roll < 60) {
                pos->pushDeferredMove(move);
                stack.push_back({DEFERRED, move, false});
            } else {
                pos->doMove(move);
                stack.push_back({STONE, move, true});
            }
        }
        maxDepth = std::max(maxDepth, pos->stackDepth());
        ASSERT_EQ(joined(verifyPosition(*pos)), "") << "step " << n;
        ASSERT_EQ(pos->key(), expectedKey()) << "step " << n;
        ASSERT_EQ(pos->stackDepth(), int(stack.size()));
        // The unrestricted colour must never hold a forbidden code.
        ASSERT_EQ(pos->count(otherColour(g.restricted), CODE_FORBIDDEN), 0u);
    }
    // The games must reach crowded boards, e.g. a stack deeper than 112 on 15 x 15.
    EXPECT_GT(maxDepth, int(g.xSize * g.ySize) / 2);  // the games reach crowded boards
    EXPECT_GT(replays, g.steps / 50);
    while (!stack.empty()) undoTop(false);
    // After everything is undone without replay, nothing may remain that tells the Position from a
    // fresh one.
    auto fresh = freshPosition(g.xSize, g.ySize, g.restricted);
    EXPECT_EQ(joined(comparePositions(*pos, *fresh)), "");
}

// Each game has its own seed, size and restricted side, and its name becomes the test name suffix.
INSTANTIATE_TEST_SUITE_P(Boards, RandomGames,
                         ::testing::Values(RandomGame{"fifteen", 15, 15, OWN, 11, 6000},
                                           RandomGame{"fifteenOpponentRestricted", 15, 15, OPPONENT, 12, 6000},
                                           RandomGame{"twenty", 20, 20, OWN, 13, 6000},
                                           RandomGame{"wide", 20, 9, OPPONENT, 14, 4000},
                                           RandomGame{"tall", 6, 17, OWN, 15, 3000},
                                           RandomGame{"smallest", 5, 5, OWN, 16, 2000}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
