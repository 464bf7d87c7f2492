// Swap openings inside the process: the opening book and its notation, the
// seeded choice of an opening and its fallback, the block reader's stone
// count and stones, the limits of the search chain and the chain itself.
#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "board/pattern_table.h"
#include "board/random.h"
#include "protocol/command_queue.h"
#include "protocol/game.h"
#include "protocol/opening_book.h"
#include "protocol/swap_opening.h"
#include "search/reductions.h"
#include "search/score.h"
#include "search/thread.h"
#include "search/tt.h"

using namespace vostrel;

namespace {

// Each test builds its game here, so the pattern and combo tables are initialised before any
// position is created. The Game has no input source; the tests give it lines through injectLines
// and close its channel with endInput.
std::unique_ptr<Game> newGame(uint32_t width = 15, uint32_t height = 15) {
    initPatternTables();
    initComboTable();
    auto game = std::make_unique<Game>(InputSource::NONE);
    game->position->create(width, height);
    return game;
}

// The defaulted == compares x, y and colour, so EXPECT_EQ can compare whole vectors of stones.
struct Stone {
    uint32_t x, y, colour;
    bool operator==(const Stone&) const = default;
};

// Splits each move into its square's x and y and its colour, keeping the order of the moves.
std::vector<Stone> stonesOf(const std::vector<Move>& moves) {
    std::vector<Stone> stones;
    for (const Move m : moves) stones.push_back({xOf(squareOfMove(m)), yOf(squareOfMove(m)), colourOf(m)});
    return stones;
}

// The raw board content at (x, y), which the tests compare with OWN, OPPONENT or 0 for an empty
// square.
uint32_t contentAt(const Game& game, uint32_t x, uint32_t y) { return game.position->board[squareOf(x, y)]; }

}  // namespace

// The cases fix the mapping: the letter gives y (a is 0), the number gives x as width minus the
// number, and colours alternate from OWN. For example, h8h5h3 on 15 x 15 is (15-8, 7), (15-5, 7),
// (15-3, 7). Parsing stops at a letter at or beyond the height, a number above the width, a zero,
// or any other character, keeping only the stones before it. On 10 x 6, g is 6 and stops the third
// stone.
TEST(OpeningBook, NotationGivesRowFromTheLetterAndColumnFromTheFarEdge) {
    struct Case {
        const char* name;
        uint32_t width, height;
        const char* notation;
        std::vector<Stone> stones;
    } cases[] = {
        {"h8h5h3 on 15 x 15", 15, 15, "h8h5h3", {{7, 7, OWN}, {10, 7, OPPONENT}, {12, 7, OWN}}},
        {"g3h3i3 on 15 x 15", 15, 15, "g3h3i3", {{12, 6, OWN}, {12, 7, OPPONENT}, {12, 8, OWN}}},
        {"two-digit numbers", 15, 15, "h1h15i1", {{14, 7, OWN}, {0, 7, OPPONENT}, {14, 8, OWN}}},
        {"the same on 20 x 20", 20, 20, "h1h15i1", {{19, 7, OWN}, {5, 7, OPPONENT}, {19, 8, OWN}}},
        {"capital letters", 15, 15, "H8h5", {{7, 7, OWN}, {10, 7, OPPONENT}}},
        {"x from the width, y from the height", 10, 6, "f1a10g1", {{9, 5, OWN}, {0, 0, OPPONENT}}},
        {"a letter beyond the height stops", 15, 15, "h8z1h3", {{7, 7, OWN}}},
        {"a number beyond the width stops", 15, 15, "h8h16h3", {{7, 7, OWN}}},
        {"the number 0 stops", 15, 15, "h8h0h3", {{7, 7, OWN}}},
        {"a third digit is not a letter", 15, 15, "h123", {{3, 7, OWN}}},
        {"a sign is not a letter", 15, 15, "h8-3", {{7, 7, OWN}}},
        {"a letter without a number", 15, 15, "h8h", {{7, 7, OWN}}},
        {"empty text", 15, 15, "", {}},
    };
    for (const Case& c : cases) {
        const auto game = newGame(c.width, c.height);
        EXPECT_EQ(stonesOf(parseBoardNotation(*game->position, c.notation)), c.stones) << c.name;
    }
}

// drawsBefore moves a fresh generator to the draw proposeOpening will use, so each case picks a
// different book opening. The opening is only written as x,y pairs; no stone is placed.
TEST(ProposeOpening, OneSeededDrawPicksTheOpeningAndNoStoneIsPlaced) {
    // Outputs of the generator from its published start: 3701687786 (mod 3 = 2),
    // 458299110 (0), 2500872618 (0), 3633119408 (2), 516391518 (0), 2377269574 (1).
    struct Case {
        int drawsBefore;
        const char* line;
    } cases[] = {
        {0, "7,7 10,7 12,7"},   // h8h5h3
        {1, "14,7 0,7 14,8"},   // h1h15i1
        {5, "12,6 12,7 12,8"},  // g3h3i3
    };
    for (const Case& c : cases) {
        const auto game = newGame();
        RandomGenerator random;
        for (int i = 0; i < c.drawsBefore; ++i) random.next();
        // A copy advanced one draw past the start. After the call both generators must give the
        // same next output, which holds only if proposeOpening drew exactly once.
        RandomGenerator afterOneDraw = random;
        afterOneDraw.next();

        testing::internal::CaptureStdout();
        proposeOpening(*game, random);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), std::string(c.line) + "\n");
        EXPECT_EQ(random.next(), afterOneDraw.next()) << "exactly one draw";
        EXPECT_EQ(game->position->moveCount, 0u);
    }
}

// The reader takes x,y lines until one containing DONE and returns how many stones the block had,
// or nullopt when the input ends first. It writes nothing for these well-formed blocks.
TEST(ReadSwapBlock, TheBlockAloneGivesTheStoneCount) {
    struct Case {
        const char* name;
        std::vector<std::string> block;
        std::optional<int> stones;
    } cases[] = {
        {"empty block", {"DONE"}, 0},
        {"three stones", {"7,7", "7,8", "8,8", "DONE"}, 3},
        {"DONE anywhere in the line", {"7,7", "7,8", "8,8", "XDONEX"}, 3},
        {"five stones", {"7,7", "7,8", "8,8", "9,9", "6,6", "DONE"}, 5},
        {"one stone", {"7,7", "DONE"}, 1},
        {"four stones", {"7,7", "7,8", "8,8", "9,9", "DONE"}, 4},
        {"input ends inside the block", {"7,7", "7,8", "8,8"}, std::nullopt},
    };
    for (const Case& c : cases) {
        const auto game = newGame();
        std::string text;
        // Lines are joined with newlines and the last newline is cut, so the final line has no
        // terminator.
        for (const std::string& line : c.block) text += line + "\n";
        injectLines(*game, text.substr(0, text.size() - 1));
        endInput(*game->channel);
        testing::internal::CaptureStdout();
        EXPECT_EQ(readSwapBlock(*game), c.stones) << c.name;
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "") << c.name;
        // Every line without DONE was placed, even when the input ended inside the block. Three
        // stones and DONE give 4 - 1 = 3 moves, and three lines without DONE give 3 - 0 = 3 moves
        // with a nullopt result.
        EXPECT_EQ(game->position->moveCount, c.block.size() - (c.block.back().find("DONE") != std::string::npos))
            << c.name;
    }
}

// When any stone of the drawn opening falls off the board, the whole opening gives way to the
// centre one: (w/2, h/2), (w/2, h/2 + 1), (w/2 + 1, h/2 + 1), so 5 x 5 gives 2,2 2,3 3,3. On 10 x
// 10, h1 fits as 9,7 but h15 does not, so the centre is used; h8h5h3 fits as 2,7 5,7 7,7 and is
// kept.
TEST(ProposeOpening, ABookOpeningThatDoesNotFitGivesWayToTheCentreOpening) {
    struct Case {
        uint32_t width, height;
        int drawsBefore;  // 0: h8h5h3, 1: h1h15i1, 5: g3h3i3 (see the seeded test above)
        const char* line;
    } cases[] = {
        {5, 5, 0, "2,2 2,3 3,3"},
        {6, 6, 5, "3,3 3,4 4,4"},
        {20, 6, 1, "10,3 10,4 11,4"},
        {10, 10, 1, "5,5 5,6 6,6"},   // only h1 fits
        {10, 10, 0, "2,7 5,7 7,7"},   // fits: the book opening stays
    };
    for (const Case& c : cases) {
        const auto game = newGame(c.width, c.height);
        RandomGenerator random;
        for (int i = 0; i < c.drawsBefore; ++i) random.next();
        testing::internal::CaptureStdout();
        proposeOpening(*game, random);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), std::string(c.line) + "\n") << c.width << "x" << c.height;
        EXPECT_EQ(game->position->moveCount, 0u);
    }
}

// Stones alternate starting with OPPONENT, and spaces around the numbers and the comma are
// accepted. After five stones the opponent is the restricted colour, the engine is to move, and a
// block with stones counts no game start.
TEST(ReadSwapBlock, StonesAlternateFromTheOpponentWhoIsRestricted) {
    const auto game = newGame();
    // No endInput here: DONE ends the block, so the reader needs no end of input.
    injectLines(*game, "7,7\n 7 , 8 \n8,8\n9,9\n6,6\nDONE");
    EXPECT_EQ(readSwapBlock(*game), 5);
    EXPECT_EQ(contentAt(*game, 7, 7), OPPONENT);
    EXPECT_EQ(contentAt(*game, 7, 8), OWN);
    EXPECT_EQ(contentAt(*game, 8, 8), OPPONENT);
    EXPECT_EQ(contentAt(*game, 9, 9), OWN);
    EXPECT_EQ(contentAt(*game, 6, 6), OPPONENT);
    EXPECT_EQ(game->position->restrictedColor, OPPONENT);
    EXPECT_EQ(game->position->sideToMove(), OWN);
    EXPECT_EQ(game->gameStartCount, 0u);
}

// An empty block moves the restriction from the opponent to the engine and counts one game start,
// unlike the five-stone block above.
TEST(ReadSwapBlock, EmptyBlockMakesTheEngineRestrictedAndMarksTheGameStart) {
    const auto game = newGame();
    // A stone from earlier in the session; the opponent is restricted.
    game->position->setBlackSide(OPPONENT);
    game->position->doMove(squareOf(3, 3) | OPPONENT);
    injectLines(*game, "DONE");
    EXPECT_EQ(readSwapBlock(*game), 0);
    EXPECT_EQ(game->position->restrictedColor, OWN);
    EXPECT_EQ(game->gameStartCount, 1u);
}

// A line that is not exactly two numbers ends the block with nullopt and an ERROR, leaving the
// lines after it queued. A square that cannot be played, such as an occupied, negative or
// off-board one, only gets an ERROR naming whose move it was. It still counts as a stone but is
// not placed, so placed falls one short of stones.
TEST(ReadSwapBlock, BadLinesAndBadSquares) {
    struct Case {
        const char* name;
        const char* block;
        std::optional<int> stones;  // what the reader returns
        std::vector<std::string> linesWritten;  // each must appear in the output
        // Moves actually on the board afterwards, which may be fewer than the stones counted.
        uint64_t placed;
        uint64_t gameStartCount;
        std::optional<std::string> nextCommand;  // the line left in the queue
    } cases[] = {
        {"three numbers end the block", "7,7\n7,8,1\n8,8\nDONE", std::nullopt,
         {"ERROR x,y or DONE expected after SWAP2BOARD"}, 1, 1, "8,8"},
        {"one number", "7", std::nullopt, {"ERROR x,y or DONE expected after SWAP2BOARD"}, 0, 0, std::nullopt},
        {"no number", "FOO\nDONE", std::nullopt, {"ERROR x,y or DONE expected after SWAP2BOARD"}, 0, 0, "DONE"},
        {"an occupied square still counts", "7,7\n7,7\n8,8\nDONE", 3,
         {"DEBUG make move [7,7] = 2048", "ERROR my move [7,7]"}, 2, 0, std::nullopt},
        {"a negative coordinate", "-1,7\n7,8\n8,8\nDONE", 3,
         {"DEBUG check move [-1,7]", "ERROR opponent's move [-1,7]"}, 2, 0, std::nullopt},
        {"no truncation to 32 bits", "4294967303,7\n7,8\n8,8\nDONE", 3,
         {"DEBUG check move [4294967303,7]", "ERROR opponent's move [4294967303,7]"}, 2, 0, std::nullopt},
        {"the largest number", "7,7\n99999999999999999999,8\nDONE", 2,
         {"ERROR my move [9223372036854775807,8]"}, 1, 0, std::nullopt},
        {"the board's width", "7,7\n15,8\n8,8\nDONE", 3, {"ERROR my move [15,8]"}, 2, 0,
         std::nullopt},
    };
    // 4294967303 is 2^32 + 7, so truncating it to 32 bits would give the playable 7. The
    // twenty-digit number is reported clamped to the largest int64 value, and x = 15 is one past
    // the last column of a 15-wide board.
    for (const Case& c : cases) {
        const auto game = newGame();
        injectLines(*game, c.block);
        // Closing the channel gives the one-number case an end of input, which nextLine then
        // reports as nullopt.
        endInput(*game->channel);
        testing::internal::CaptureStdout();
        EXPECT_EQ(readSwapBlock(*game), c.stones) << c.name;
        const std::string output = testing::internal::GetCapturedStdout();
        for (const std::string& line : c.linesWritten)
            EXPECT_NE(output.find(line + "\n"), std::string::npos) << c.name << ": " << line << " in\n" << output;
        EXPECT_EQ(game->position->moveCount, c.placed) << c.name;
        EXPECT_EQ(game->gameStartCount, c.gameStartCount) << c.name;
        // nextLine shows what the reader left queued: the line after a malformed one, or nullopt
        // once everything was read.
        EXPECT_EQ(nextLine(*game), c.nextCommand) << c.name;
    }
}

// The share is timeoutTurn / (passes + 1) minus a 10 ms margin, dividing first and clamping at 0.
// For example, 1000 over five searches gives 200 - 10 = 190, over seven 142 - 10 = 132, and 1004
// over five gives 200 - 10 = 190 rather than (1004 - 10) / 5. The clock is timeLeft - 10 clamped
// at 0, or MAX - 10 without a TIME_LEFT.
TEST(SwapSearchLimits, TurnTimeIsSharedOutAndNothingElseLimits) {
    constexpr int32_t MAX = std::numeric_limits<int32_t>::max();
    constexpr int32_t MIN = std::numeric_limits<int32_t>::min();
    struct Case {
        const char* name;
        int32_t timeoutTurn;
        std::optional<int32_t> timeLeft;  // none: no TIME_LEFT received
        int passes;
        int32_t turnTime, time;
    } cases[] = {
        {"1000 ms over five searches", 1000, std::nullopt, THREE_STONE_PASSES, 190, MAX - 10},
        {"1000 ms over seven searches", 1000, std::nullopt, FIVE_STONE_PASSES, 132, MAX - 10},
        {"5000 ms over five searches", 5000, 100000, THREE_STONE_PASSES, 990, 99990},
        {"integer division first", 1004, 1000, THREE_STONE_PASSES, 190, 990},
        {"share below the margin", 40, 10, THREE_STONE_PASSES, 0, 0},
        {"no turn time", 0, 5, THREE_STONE_PASSES, 0, 0},
        {"largest turn time", MAX, MAX, THREE_STONE_PASSES, MAX / 5 - 10, MAX - 10},
        {"smallest turn time and clock", MIN, MIN, THREE_STONE_PASSES, 0, 0},
        {"negative values", -1000, -1, FIVE_STONE_PASSES, 0, 0},
    };
    for (const Case& c : cases) {
        GameSettings settings;
        settings.timeoutTurn = c.timeoutTurn;
        if (c.timeLeft) {
            settings.timeLeft = *c.timeLeft;
            settings.timeLeftReceived = true;
        }
        // Settings a normal search would use; the chain ignores them.
        settings.timeIncrement = 3000;
        settings.timeoutMatch = 1'000'000;
        settings.maxDepth = 5;
        settings.maxNodes = 1000;
        settings.blockList = {squareOf(7, 7)};

        const SearchLimits limits = swapSearchLimits(settings, c.passes, 12345);
        EXPECT_EQ(limits.turnTime, c.turnTime) << c.name;
        EXPECT_EQ(limits.time, c.time) << c.name;
        EXPECT_EQ(limits.startTime, 12345) << c.name;
        EXPECT_EQ(limits.increment, 0) << c.name;
        EXPECT_EQ(limits.depth, 0) << c.name;
        EXPECT_EQ(limits.nodes, 0u) << c.name;
        EXPECT_EQ(limits.overhead, 0) << c.name;
        EXPECT_EQ(limits.expectedLength, 0) << c.name;
        // The block list from the settings is not carried into the chain's limits.
        EXPECT_TRUE(limits.excludedSquares.empty()) << c.name;
        // hasLimit is false in every case, even where turnTime and time are set, so it does not
        // count those two.
        EXPECT_FALSE(limits.hasLimit()) << c.name;
    }
}

// Builds the shared engine state once for the whole suite: pattern, combo and reduction tables,
// the global transposition table and a pool of one thread. The tests inspect that thread's
// position after each chain.
class SwapSearchTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        initPatternTables();
        initComboTable();
        buildReductionTables(DEFAULT_CAUTION_FACTOR);
        transpositionTable.resize(TranspositionTable::STARTUP_BYTES);
        threadPool.resizePool(1);
    }
};

// The chain runs passes + 1 searches with the sides alternating and returns the last search's
// move. 250 ms over five searches gives 50 - 10 = 40 ms each.
TEST_F(SwapSearchTest, ChainOfSearchesAlternatesSidesOnAPrivateBoard) {
    const auto game = newGame();
    game->position->setBlackSide(OPPONENT);
    game->position->doMove(squareOf(7, 7) | OPPONENT);
    game->position->doMove(squareOf(7, 8) | OWN);
    game->position->doMove(squareOf(8, 8) | OPPONENT);
    // The key taken before the chain proves afterwards that the Game's board gained and lost no
    // stone.
    const uint64_t key = game->position->key();
    game->settings.timeoutTurn = 250;  // 40 ms per search

    const SwapSearchResult result = runSwapSearch(*game, THREE_STONE_PASSES);

    // The Game's board is untouched; the answer is an empty square on it.
    EXPECT_EQ(game->position->moveCount, 3u);
    EXPECT_EQ(game->position->key(), key);
    const Square s = squareOfMove(result.move);
    ASSERT_TRUE(game->position->onBoard(s));
    EXPECT_TRUE(game->position->isEmpty(s));
    EXPECT_GT(result.score, -SCORE_INFINITE);
    EXPECT_LT(result.score, SCORE_INFINITE);

    // The last search ran on the three stones plus one move per earlier pass,
    // for the engine's side again, under its share of the turn time.
    const SearchThread& main = threadPool.mainThread();
    // The counts below add up to 7, so three stones plus THREE_STONE_PASSES moves means four
    // passes, two for each side.
    EXPECT_EQ(main.position->moveCount, 3u + THREE_STONE_PASSES);
    EXPECT_EQ(main.position->sideToMove(), OWN);
    int own = 0, opponent = 0;
    for (uint64_t i = 0; i < main.position->moveCount; ++i) {
        own += colourOf(main.position->history[i]) == OWN;
        opponent += colourOf(main.position->history[i]) == OPPONENT;
    }
    EXPECT_EQ(own, 3) << "the sides took turns";
    EXPECT_EQ(opponent, 4);
    EXPECT_EQ(main.position->restrictedColor, OPPONENT);
    // The answer square is empty on the searched board as well, so it is none of the moves the
    // earlier passes played.
    EXPECT_EQ(main.position->board[s], 0u);
    EXPECT_EQ(main.limits.turnTime, 40);
    EXPECT_EQ(main.host, nullptr);
}

// The loop reads no command while the chain runs: a stop waiting in the queue
// ends the chain after the search it stops, and stays queued for the loop.
TEST_F(SwapSearchTest, AQueuedStopOrTheEndOfInputEndsTheChainAtTheSearchItStops) {
    // A queued YXSTOP, an END behind another line, or the closed input each let only the first
    // search run, leaving three stones on its board. The queue keeps its lines, and the lowercase
    // yxstop comes back as YXSTOP.
    struct Case {
        const char* name;
        const char* queued;  // lines waiting in the queue, or none
        bool inputEnded;
        uint64_t searchedStones;  // on the last search's board
        std::optional<std::string> nextLine;
    } cases[] = {
        {"YXSTOP", "yxstop", false, 3, "YXSTOP"},
        {"END behind another line", "ABOUT\nEND", false, 3, "ABOUT"},
        {"the end of the input", nullptr, true, 3, std::nullopt},
        {"no stop: the whole chain", "ABOUT", false, 3 + THREE_STONE_PASSES, "ABOUT"},
    };
    for (const Case& c : cases) {
        const auto game = newGame();
        game->position->setBlackSide(OPPONENT);
        game->position->doMove(squareOf(7, 7) | OPPONENT);
        game->position->doMove(squareOf(7, 8) | OWN);
        game->position->doMove(squareOf(8, 8) | OPPONENT);
        game->settings.timeoutTurn = 250;  // the whole chain ends by itself too
        if (c.queued) injectLines(*game, c.queued);
        if (c.inputEnded) endInput(*game->channel);

        const SwapSearchResult result = runSwapSearch(*game, THREE_STONE_PASSES);
        // Three stones on the last search's board means the first search was also the last.
        EXPECT_EQ(threadPool.mainThread().position->moveCount, c.searchedStones) << c.name;
        // The engine's move on the Game's board, from the search that ran for it.
        const Square s = squareOfMove(result.move);
        EXPECT_TRUE(game->position->onBoard(s) && game->position->isEmpty(s)) << c.name;
        EXPECT_EQ(nextLine(*game), c.nextLine) << c.name;
    }
}

// The stones are far apart, so the Game's candidate rows differ from those a full refresh gives.
// The searched board must carry the refreshed rows while the Game keeps its own.
TEST_F(SwapSearchTest, FirstSearchSeesTheWholeAreaOfTheStonesAndTheGameBoardKeepsItsOwn) {
    const auto game = newGame();
    game->position->setBlackSide(OPPONENT);
    game->position->doMove(squareOf(2, 2) | OPPONENT);
    game->position->doMove(squareOf(12, 12) | OWN);
    game->position->doMove(squareOf(2, 12) | OPPONENT);
    game->settings.timeoutTurn = 50;
    const std::vector<uint32_t> gameArea(std::begin(game->position->current->candidateRows),
                                         std::end(game->position->current->candidateRows));
    auto expected = std::make_unique<Position>();
    expected->copyFrom(*game->position);
    expected->refreshArea();
    const std::vector<uint32_t> wholeArea(std::begin(expected->current->candidateRows),
                                          std::end(expected->current->candidateRows));
    // Unless the two differ, the checks below could not tell a refreshed area from an unchanged
    // one.
    ASSERT_NE(gameArea, wholeArea);

    // With no passes the chain runs a single search, whose board is the one left on the main
    // thread.
    runSwapSearch(*game, 0);
    const Position& searched = *threadPool.mainThread().position;
    EXPECT_EQ(std::vector<uint32_t>(std::begin(searched.current->candidateRows),
                                    std::end(searched.current->candidateRows)),
              wholeArea);
    EXPECT_EQ(std::vector<uint32_t>(std::begin(game->position->current->candidateRows),
                                    std::end(game->position->current->candidateRows)),
              gameArea);
}

// The opponent's stones on row 0 are far from OWN's row. The result must be 7,7 with a winning
// score, and the chain stops at 9 + 1 stones instead of running all four passes.
TEST_F(SwapSearchTest, FiveOnTheBoardEndsTheChainWithTheWinningMove) {
    const auto game = newGame();
    // OWN has four in a row, blocked at 2,7 and open at 7,7; OWN to move.
    game->position->doMove(squareOf(2, 7) | OPPONENT);
    for (uint32_t i = 0; i < 4; ++i) {
        game->position->doMove(squareOf(3 + i, 7) | OWN);
        game->position->doMove(squareOf(i, 0) | OPPONENT);
    }
    game->settings.timeoutTurn = 250;

    const SwapSearchResult result = runSwapSearch(*game, THREE_STONE_PASSES);
    EXPECT_EQ(squareOfMove(result.move), squareOf(7, 7));
    EXPECT_GT(result.score, SCORE_WIN_THRESHOLD);
    // The second search, on the five, was the last.
    EXPECT_EQ(threadPool.mainThread().position->moveCount, 10u);
}

// answerThreeStones either writes SWAP and leaves the three stones alone, or plays the engine's
// move and writes it as x,y. The search decides which, so the test accepts both.
TEST_F(SwapSearchTest, AnswersWriteSwapOrPlayTheMove) {
    const auto game = newGame();
    game->position->setBlackSide(OPPONENT);
    game->position->doMove(squareOf(7, 7) | OPPONENT);
    game->position->doMove(squareOf(7, 8) | OWN);
    game->position->doMove(squareOf(8, 8) | OPPONENT);
    game->settings.timeoutTurn = 250;

    testing::internal::CaptureStdout();
    answerThreeStones(*game);
    const std::string output = testing::internal::GetCapturedStdout();
    if (output == "SWAP\n") {
        EXPECT_EQ(game->position->moveCount, 3u);
    } else {
        ASSERT_EQ(game->position->moveCount, 4u) << output;
        const Square s = game->position->history[3] & SQUARE_MASK;
        EXPECT_EQ(game->position->board[s], OWN);
        EXPECT_EQ(output, std::to_string(xOf(s)) + "," + std::to_string(yOf(s)) + "\n");
    }
}
