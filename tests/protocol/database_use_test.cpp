/*
 * Checks how a finished search's root lines are written into the position database, how the root
 * filter reads them back, and when the database file is saved. FinishedSearch builds a
 * SearchThread on a 15 x 15 position with ranked candidates; store() wraps them in a SearchAnswer
 * with an iteration report and passes it to StoreSearchResult. expectStored then rebuilds each
 * expected key from the game's moves plus the moves after the root, and compares label, value and
 * depth. The save tests drive OpenDatabase, applyInfo, CloseDatabase and the Game's destruction
 * against files in a temporary directory.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <vector>

#include "board/pattern_table.h"
#include "protocol/database_use.h"
#include "support/engine_process.h"
#include "protocol/game.h"
#include "protocol/info_command.h"
#include "search/report.h"
#include "search/thread.h"

using namespace vostrel;
using vostrel::test::TempDir;

namespace {

// Both board sides; keyAfter passes it to MakeKey so that its keys match the position
// FinishedSearch creates.
constexpr uint32_t SIDE = 15;

// The pattern and combo tables are filled before the Game is built, because every test that needs
// a Game comes through here.
std::unique_ptr<Game> newGame() {
    initPatternTables();
    initComboTable();
    return std::make_unique<Game>(InputSource::NONE);
}

// The colour bits are ORed onto the square, so A is squareOf(7,7) | OWN.
Move at(uint32_t x, uint32_t y, uint32_t colour) { return squareOf(x, y) | colour; }

// A search thread as it stands after a search on a 15 x 15 board holding the
// given stones, with its root candidates in their final order.
struct FinishedSearch {
    // The stones are played in order, and `game` keeps the same list so that keyAfter can build
    // keys from moves rather than from the position.
    explicit FinishedSearch(const std::vector<Move>& stones) {
        thread.position = std::make_unique<Position>();
        thread.position->create(SIDE, SIDE);
        for (Move m : stones) thread.position->doMove(m);
        game = stones;
    }
    // Calls must come in ranked order: store() takes the front candidate's score as the answer's
    // score.
    void addLine(Move move, int score, int previousScore) {
        RootCandidate rc;
        rc.pv = {move};
        rc.score = score;
        rc.previousScore = previousScore;
        thread.rootCandidates.push_back(rc);
    }
    // Hands the result to the database as the search's answer step does, with
    // the final report at `depth`.
    void store(Game& game, int depth) {
        // Needs at least one addLine first, since front() on an empty candidate list is undefined.
        SearchAnswer answer;
        answer.score = thread.rootCandidates.front().score;
        answer.depth = depth;
        answer.ranked = true;
        answer.root = thread.position.get();
        answer.report = iterationReport(thread, depth, -SCORE_INFINITE, SCORE_INFINITE);
        StoreSearchResult(game, answer);
    }
    // What the root filter finds for the position after `move`.
    std::optional<DatabaseEntry> findAfter(Game& game, Move move) {
        // The move is undone after the lookup, so the thread's position stays at the root between
        // queries.
        thread.position->doMove(move);
        std::optional<DatabaseEntry> found = FindInDatabase(game, *thread.position);
        thread.position->undoMove(move);
        return found;
    }
    // An empty `moves` gives the key of the root itself.
    DatabaseRecord keyAfter(std::vector<Move> moves) const {
        std::vector<Move> all = game;
        all.insert(all.end(), moves.begin(), moves.end());
        return PositionDatabase::MakeKey(all, SIDE, SIDE);
    }
    SearchThread thread;
    std::vector<Move> game;
};

struct ExpectedEntry {
    std::vector<Move> after;  // moves after the root; empty: the root itself
    uint8_t label;
    int16_t value;
    uint16_t depth;
};

class StoreSearchResultTest : public ::testing::Test {
protected:
    void SetUp() override {
        game = newGame();
        game->database = std::make_unique<PositionDatabase>();
        game->settings.useDatabase = true;
    }

    // The count is checked first, so an entry the expectations do not list still fails the test.
    void expectStored(const FinishedSearch& search, const std::vector<ExpectedEntry>& expected) {
        EXPECT_EQ(game->database->count(), expected.size());
        for (const ExpectedEntry& e : expected) {
            const DatabaseEntry found = game->database->Find(search.keyAfter(e.after));
            EXPECT_EQ(found.label, e.label) << "after " << e.after.size() << " moves, value " << e.value;
            EXPECT_EQ(found.value, e.value);
            EXPECT_EQ(found.depth, e.depth);
        }
    }

    std::unique_ptr<Game> game;
};

const Move A = at(7, 7, OWN), B = at(8, 8, OPPONENT);
const Move M1 = at(6, 7, OWN), M2 = at(9, 9, OWN), M3 = at(7, 10, OWN);

}  // namespace

TEST_F(StoreSearchResultTest, RootRecordOnlyForProvenScoresWithTheComplementedValue) {
    struct Case {
        int best;
        bool rootStored;
        uint8_t label;
        int16_t value;
    } cases[] = {
        {31743, false, 0, 0},
        {-31743, false, 0, 0},
        {31744, true, LABEL_LOSS, -31745},   // NOT s = -s - 1, at most -31744: loss
        {-31744, true, LABEL_NONE, 31743},   // 31743 is not above 31743
        {-31745, true, LABEL_WIN, 31744},
        {31990, true, LABEL_LOSS, -31991},
        {-31990, true, LABEL_WIN, 31989},
    };
    for (const Case& c : cases) {
        // A fresh database for each case keeps the count to this case's records.
        game->database = std::make_unique<PositionDatabase>();
        FinishedSearch search({A, B});
        search.addLine(M1, c.best, 0);
        search.store(*game, 9);
        std::vector<ExpectedEntry> expected;
        // The line's label follows the sign of best beyond plus or minus 31743, while its stored
        // value is the negated best at the search depth. For best -31745 the line is labelled a
        // loss with value 31745, and the root gets NOT -31745 = 31744, a win at depth 10.
        const uint8_t lineLabel = c.best > 31743 ? LABEL_WIN : c.best < -31743 ? LABEL_LOSS : LABEL_NONE;
        expected.push_back({{M1}, lineLabel, int16_t(-c.best), 9});
        // The root record is one deeper than the search, 9 giving 10.
        if (c.rootStored) expected.push_back({{}, c.label, c.value, 10});
        SCOPED_TRACE(c.best);
        expectStored(search, expected);
    }
}

TEST_F(StoreSearchResultTest, LinesAfterTheOneSearchedKeepThePreviousIteration) {
    FinishedSearch search({A, B});
    search.thread.limits.multiPV = 3;
    // With pvLine 0, only M1 has a score from depth 6. M2 and M3 are stored from their
    // previousScore at depth 5, so M2 gives -25, not -20.
    search.addLine(M1, 40, 30);
    search.addLine(M2, 20, 25);
    search.addLine(M3, -10, -31800);
    search.thread.pvLine = 0;  // the iteration ended while the first line was searched
    search.store(*game, 6);
    expectStored(search, {
                             {{M1}, LABEL_NONE, -40, 6},
                             {{M2}, LABEL_NONE, -25, 5},
                             {{M3}, LABEL_LOSS, 31800, 5},  // previous score -31800: a proven loss for the mover
                         });
    // The root position is left as it was.
    EXPECT_EQ(search.thread.position->moveCount, 2u);
}

TEST_F(StoreSearchResultTest, SkipsUnscoredLinesAndUnsearchedLinesAtDepthOne) {
    FinishedSearch search({A, B});
    search.thread.limits.multiPV = 4;
    search.addLine(M1, 15, 0);
    // M2 is stored with no record because its score is -SCORE_INFINITE. M3 is also skipped because
    // it scores +SCORE_INFINITE, even though pvLine 2 counts it as searched.
    search.addLine(M2, -SCORE_INFINITE, -SCORE_INFINITE);  // never scored
    search.addLine(M3, SCORE_INFINITE, 0);
    search.thread.pvLine = 2;
    search.store(*game, 1);
    expectStored(search, {{{M1}, LABEL_NONE, -15, 1}});

    // Unsearched lines at depth 1 have no previous iteration to show.
    game->database = std::make_unique<PositionDatabase>();
    FinishedSearch second({A, B});
    second.thread.limits.multiPV = 4;
    second.addLine(M1, 15, 0);
    second.addLine(M2, 12, 14);
    // M2 lies past pvLine 0, so its value would come from depth 0, which does not exist; only M1
    // is written.
    second.thread.pvLine = 0;
    second.store(*game, 1);
    expectStored(second, {{{M1}, LABEL_NONE, -15, 1}});
}

TEST_F(StoreSearchResultTest, MultiPVCapsTheLines) {
    FinishedSearch search({A, B});
    search.thread.limits.multiPV = 1;
    search.addLine(M1, 15, 0);
    search.addLine(M2, 12, 0);
    // pvLine 1 would cover M2, but multiPV 1 limits the stored lines to the first.
    search.thread.pvLine = 1;
    search.store(*game, 4);
    expectStored(search, {{{M1}, LABEL_NONE, -15, 4}});
}

TEST_F(StoreSearchResultTest, NothingWithoutADatabaseInUse) {
    FinishedSearch search({A, B});
    search.addLine(M1, 31900, 0);
    // Both gates are tried: first the setting off with a database present, then the setting on
    // with no database at all.
    game->settings.useDatabase = false;
    search.store(*game, 5);
    EXPECT_EQ(game->database->count(), 0u);
    EXPECT_FALSE(search.findAfter(*game, M1).has_value());

    game->settings.useDatabase = true;
    game->database.reset();
    search.store(*game, 5);  // no database: nothing to do, no crash
    EXPECT_FALSE(search.findAfter(*game, M1).has_value());
}

TEST_F(StoreSearchResultTest, FindServesTheRootFilterOnlyWhileInUse) {
    FinishedSearch search({A, B});
    search.addLine(M1, -700, 0);
    search.store(*game, 8);
    // The stored value -(-700) = 700 comes back. A key never stored still yields an entry, with
    // depth 0; only turning use off yields no value.
    std::optional<DatabaseEntry> found = search.findAfter(*game, M1);
    ASSERT_TRUE(found.has_value());
    EXPECT_EQ(found->value, 700);
    EXPECT_EQ(found->depth, 8);
    found = search.findAfter(*game, M2);  // not stored: all zero
    ASSERT_TRUE(found.has_value());
    EXPECT_EQ(found->depth, 0);
    game->settings.useDatabase = false;
    EXPECT_FALSE(search.findAfter(*game, M1).has_value());
}

TEST(DatabaseSaveOccasions, SwitchingUseOffOpeningAnotherAndTheGameEndingSave) {
    TempDir dir;
    const std::string first = (dir.path() / "First.db").string();
    const std::string second = (dir.path() / "second.DB").string();
    const DatabaseRecord record = PositionDatabase::MakeKey(std::vector<Move>{A}, SIDE, SIDE);
    auto game = newGame();

    // The path is kept, and the file is written only later.
    OpenDatabase(*game, first);  // missing file: an empty database, nothing written
    ASSERT_TRUE(game->database);
    EXPECT_EQ(game->databasePath, first);
    EXPECT_FALSE(std::filesystem::exists(first));

    game->database->Merge(record);
    // Switching use on writes nothing; only switching it off saves.
    applyInfo(*game, "USEDATABASE 1");
    EXPECT_FALSE(std::filesystem::exists(first));
    applyInfo(*game, "USEDATABASE 0");  // saves at once and stays open
    EXPECT_TRUE(std::filesystem::exists(first));
    ASSERT_TRUE(game->database);
    EXPECT_FALSE(game->database->isDirty());

    game->database->Merge(PositionDatabase::MakeKey(std::vector<Move>{A, B}, SIDE, SIDE));
    // Before the new file is opened, the unsaved A,B record goes into the first file, and the
    // earlier file is kept as First.db.bak.
    OpenDatabase(*game, second);  // the old one is saved first, with its backup
    EXPECT_TRUE(std::filesystem::exists(first + ".bak"));
    {
        PositionDatabase reread;
        EXPECT_TRUE(reread.Open(first));
        // Two records: `record` from the first save and the A,B key added afterwards.
        EXPECT_EQ(reread.count(), 2u);
    }
    EXPECT_EQ(game->database->count(), 0u);
    EXPECT_EQ(game->database->fileName(), second);

    game->database->Merge(record);
    // Destroying the Game is the only step left that can write `second`.
    game.reset();  // the Game's end saves the open database
    PositionDatabase reread;
    EXPECT_TRUE(reread.Open(second));
    EXPECT_EQ(reread.count(), 1u);
}

TEST(DatabaseSaveOccasions, ReopeningTheSameFileKeepsItsUnsavedChanges) {
    TempDir dir;
    const std::string path = (dir.path() / "same.db").string();
    auto game = newGame();
    OpenDatabase(*game, path);
    game->database->Merge(PositionDatabase::MakeKey(std::vector<Move>{A}, SIDE, SIDE));
    // Opening the path that is already open keeps the in-memory record instead of rereading the
    // missing file.
    OpenDatabase(*game, path);
    EXPECT_EQ(game->database->count(), 1u);
    CloseDatabase(*game);
    EXPECT_FALSE(game->database);
}
