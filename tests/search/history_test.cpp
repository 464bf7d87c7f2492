// Updates of the history, pair-history and reply tables.
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <memory>
#include <string>

#include "search/history.h"
#include "search/parameters.h"

using namespace vostrel;

namespace {

const int HISTORY_GRAVITY = SearchParameters{}.historyGravity;
const int PAIR_HISTORY_GRAVITY = SearchParameters{}.pairHistoryGravity;

int rangeOf(const char* name, bool upper) {
    for (const ParameterInfo& p : parameterTable())
        if (std::string(p.name) == name) return upper ? p.max : p.min;
    ADD_FAILURE() << name;
    return 0;
}

TEST(History, BonusRule) {
    struct Case {
        int entry, bonus, gravity, result;
    } cases[] = {
        {0, 10, HISTORY_GRAVITY, 320},
        {10000, 323, HISTORY_GRAVITY, 10000 + 10336 - 9969},   // 3230000 / 324 = 9969.1
        {-100, -7, HISTORY_GRAVITY, -100 - 224 + 2},           // -700 / 324 truncates to -2
        {-100, 7, HISTORY_GRAVITY, -100 + 224 + 2},
        {5000, 324, HISTORY_GRAVITY, 5000},                    // too large: unchanged
        {5000, -400, HISTORY_GRAVITY, 5000},
        {20000, 300, PAIR_HISTORY_GRAVITY, 20000 + 9600 - 6410},  // 6000000 / 936 = 6410.2
    };
    for (const Case& c : cases) {
        int16_t e = int16_t(c.entry);
        applyHistoryBonus(e, c.bonus, c.gravity);
        EXPECT_EQ(e, c.result) << c.entry << " " << c.bonus;
    }
}

// Repeated extreme bonuses keep the entries within 32 times the gravity: the
// largest bonus at the default gravities, and the largest the search gives
// (the square of the deepest rewarded depth) over the gravities' whole range.
TEST(History, EntriesStayInRange) {
    const int deepest = rangeOf("historyBonusMaxDepth", true);
    struct Case {
        int gravity, bonus;
    } cases[] = {
        {HISTORY_GRAVITY, MAX_HISTORY_BONUS},
        {PAIR_HISTORY_GRAVITY, MAX_HISTORY_BONUS},
        {rangeOf("historyGravity", false), deepest * deepest},
        {rangeOf("historyGravity", true), deepest * deepest},
        {rangeOf("pairHistoryGravity", false), deepest * deepest},
        {rangeOf("pairHistoryGravity", true), deepest * deepest},
    };
    for (const Case& c : cases) {
        ASSERT_LE(32 * c.gravity, INT16_MAX) << c.gravity;
        for (int sign : {1, -1}) {
            int16_t e = 0;
            int extreme = 0;
            for (int k = 0; k < 2000; ++k) {
                applyHistoryBonus(e, sign * c.bonus, c.gravity);
                extreme = std::max(extreme, std::abs(int(e)));
            }
            EXPECT_LE(extreme, 32 * c.gravity) << c.gravity;
            EXPECT_GT(extreme, 31 * c.gravity) << c.gravity;
        }
    }
}

class StatisticsUpdate : public ::testing::Test {
protected:
    void SetUp() override {
        stats = std::make_unique<SearchStatistics>();
        stats->clear();
        // Earlier moves 1..7 plies back; the one 3 plies back was a null move.
        for (int back = 1; back <= STACK_SENTINELS; ++back)
            ss()[-back].currentMove = back == 3 ? NULL_MOVE : Move(100 + back) | (back % 2 ? OPPONENT : OWN);
        handOutStackRows();
    }
    // As a search does after each clear: the stack's rows are fetched again.
    void handOutStackRows() {
        for (int back = 1; back <= STACK_SENTINELS; ++back) {
            SearchStackEntry& e = ss()[-back];
            e.pairHistoryRow = e.currentMove == NULL_MOVE ? nullptr : stats->pairHistoryRowOf(e.currentMove);
        }
    }
    int16_t rowEntry(int back, Move m) { return stats->pairHistoryRowOf(ss()[-back].currentMove)[moveIndex(m)]; }

    std::unique_ptr<SearchStatistics> stats;
    SearchStackEntry stack[STACK_SENTINELS + 1] = {};
    SearchStackEntry* ss() { return stack + STACK_SENTINELS; }
};

TEST_F(StatisticsUpdate, PairHistoryReachesPlies1246) {
    const Move m = squareOf(7, 7) | OWN;
    adjustPairHistory(ss(), m, 10);
    EXPECT_EQ(rowEntry(1, m), 320);
    EXPECT_EQ(rowEntry(2, m), 320);
    EXPECT_EQ(rowEntry(4, m), 320);
    EXPECT_EQ(rowEntry(5, m), 0);
    EXPECT_EQ(rowEntry(6, m), 160);  // half the bonus
    EXPECT_EQ(rowEntry(7, m), 0);
    // Half of an odd negative bonus truncates toward zero.
    adjustPairHistory(ss(), squareOf(1, 1) | OWN, -5);
    EXPECT_EQ(rowEntry(6, squareOf(1, 1) | OWN), -64);
    // Rows past the limit are skipped, but the halved bonus may still apply.
    adjustPairHistory(ss(), squareOf(2, 2) | OWN, 400);
    EXPECT_EQ(rowEntry(1, squareOf(2, 2) | OWN), 0);
    EXPECT_EQ(rowEntry(6, squareOf(2, 2) | OWN), 32 * 200);
}

// The selector scores a move by the rows the update wrote: full weight 1, 2
// and 4 plies back, half weight 6 plies back.
TEST_F(StatisticsUpdate, TheSelectorReadsTheRowsTheUpdateWrites) {
    const Move m = squareOf(7, 7) | OWN;
    adjustPairHistory(ss(), m, 10);
    const PairHistoryRows rows = pairHistoryRowsAt(ss());
    for (const int16_t* row : {rows.back1, rows.back2, rows.back4, rows.back6}) ASSERT_NE(row, nullptr);
    EXPECT_EQ(rows.back1[moveIndex(m)], 320);
    EXPECT_EQ(rows.back2[moveIndex(m)], 320);
    EXPECT_EQ(rows.back4[moveIndex(m)], 320);
    EXPECT_EQ(rows.back6[moveIndex(m)], 160);
}

TEST_F(StatisticsUpdate, RewardBestMove) {
    const Move best = squareOf(7, 7) | OWN | FIVE_FLAG | (3u << 12);
    const Move searched[] = {squareOf(6, 6) | OWN, squareOf(8, 8) | OWN};
    rewardBestMove(*stats, ss(), best, searched, 2, 20);
    EXPECT_EQ(ss()->killer, squareOf(7, 7) | OWN);
    EXPECT_EQ(stats->historyTable[moveIndex(best)], 640);
    EXPECT_EQ(rowEntry(1, best), 640);
    EXPECT_EQ(stats->replyTable[moveIndex(ss()[-1].currentMove)], squareOf(7, 7) | OWN);
    for (Move x : searched) {
        EXPECT_EQ(stats->historyTable[moveIndex(x)], -640);
        EXPECT_EQ(rowEntry(2, x), -640);
    }

    // After a null move no reply is recorded; a move without colour bits
    // touches no pair history.
    stats->clear();
    ss()[-1].currentMove = NULL_MOVE;
    rewardBestMove(*stats, ss(), squareOf(5, 5), nullptr, 0, 20);
    EXPECT_EQ(stats->historyTable[moveIndex(squareOf(5, 5))], 640);
    EXPECT_EQ(stats->replyTable[moveIndex(NULL_MOVE)], NO_MOVE);
    EXPECT_EQ(rowEntry(2, squareOf(5, 5)), 0);
}

// clear() writes over only the rows handed out since the last clear: every
// table must still read zero after it, round after round.
TEST_F(StatisticsUpdate, ClearEmptiesEveryRowWrittenSinceTheLastClear) {
    const Move early = squareOf(2, 3) | OWN, late = squareOf(14, 14) | OPPONENT;
    const Move written[][2] = {{early, late}, {late, early}, {squareOf(0, 0) | OWN, squareOf(19, 19) | OPPONENT}};
    for (const auto& pair : written) {
        stats->pairHistoryRowOf(pair[0])[moveIndex(pair[1])] = 77;
        stats->pairHistoryRowOf(pair[1])[MOVE_INDEX_COUNT - 1] = -5;
        stats->historyTable[moveIndex(pair[0])] = 9;
        stats->replyTable[moveIndex(pair[1])] = pair[0];
        handOutStackRows();
        adjustPairHistory(ss(), pair[1], 10);
        stats->clear();
        for (uint32_t row = 0; row < MOVE_INDEX_COUNT; ++row) {
            const int16_t* entries = stats->pairHistoryRowOf(Move(row));
            ASSERT_TRUE(std::all_of(entries, entries + MOVE_INDEX_COUNT, [](int16_t e) { return e == 0; })) << row;
        }
        EXPECT_TRUE(std::all_of(std::begin(stats->historyTable), std::end(stats->historyTable), [](int16_t e) { return e == 0; }));
        EXPECT_TRUE(std::all_of(std::begin(stats->replyTable), std::end(stats->replyTable), [](Move m) { return m == 0; }));
        stats->clear();  // forgets the rows the check above handed out
    }
}

}  // namespace
