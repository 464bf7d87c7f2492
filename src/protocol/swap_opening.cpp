#include "protocol/swap_opening.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <vector>

#include "board/position.h"
#include "protocol/done_block.h"
#include "protocol/game_moves.h"
#include "protocol/opening_book.h"
#include "protocol/reply.h"
#include "protocol/search_control.h"
#include "search/answer.h"
#include "search/thread.h"
#include "search/timeman.h"

namespace vostrel {

namespace {

void placeStoneOfBlock(Game& game, int64_t x, int64_t y) {
    // The stones alternate from the empty board: opponent, own, opponent, ...
    if (game.position->moveCount % 2 == 1) putOwnMove(game, x, y);
    else putOpponentMove(game, x, y);
}

// Starts one search of the chain on `board`; the search has its own copy of
// the board when this returns.
void startPass(const Game& game, const Position& board, int passes) {
    threadPool.awaitSearchEnd();
    for (const std::unique_ptr<SearchThread>& thread : threadPool.threads) thread->statistics->clear();
    SearchLimits limits = swapSearchLimits(game.settings, passes, nowMs());
    limits.gameStartCount = int32_t(game.gameStartCount);
    // No host: nothing is written, no ponder line is queued, no database is read.
    threadPool.beginSearch(board, limits, nullptr, false);
}

// The result of a pass that has ended.
SwapSearchResult passResult() {
    const RootCandidate& best = threadPool.mainThread().rootCandidates.front();
    return {best.score, best.pv.front()};
}

// Starts the first search on the Game's board as the private board will be:
// the same stones with the whole area they span as candidates. The search
// copies the board at once, so the Game's candidate area is put back then.
void startFirstPass(Game& game, int passes) {
    Position& gameBoard = *game.position;
    uint32_t area[std::extent_v<decltype(StateRecord::candidateRows)>];
    std::memcpy(area, gameBoard.current->candidateRows, sizeof(area));
    gameBoard.refreshArea();
    startPass(game, gameBoard, passes);
    std::memcpy(gameBoard.current->candidateRows, area, sizeof(area));
}

void answer(Game& game, bool swap, Move move) {
    if (swap) {
        writeReply("SWAP");
        return;
    }
    // The chain's last pass searched for the engine's side, but a chain cut
    // short by a five leaves no move: never answer a square the engine may not play.
    bool exclusionsIgnored = false;
    if (!isPlayableBy(*game.position, move, OWN)) move = fallbackAnswer(*game.position, OWN, {}, exclusionsIgnored);
    if (move == NO_MOVE) {
        writeReply("ERROR no empty square left to play");
        return;
    }
    const Square s = squareOfMove(move);
    putOwnMove(game, xOf(s), yOf(s));
    writeReply(xOf(s), ",", yOf(s));
}

}  // namespace

std::optional<int> readSwapBlock(Game& game) {
    int stones = 0;
    constexpr std::string_view BAD_LINE = "ERROR x,y or DONE expected after SWAP2BOARD";
    const BlockEnd end = readDoneBlock(game, 2, BAD_LINE, [&](std::span<const int64_t> numbers) {
        // The manager's side laid the first stone: it is the restricted side.
        if (stones == 0) setBlackSide(game, OPPONENT);
        // A stone the put operation refuses still counts as a stone line.
        placeStoneOfBlock(game, numbers[0], numbers[1]);
        ++stones;
        return true;
    });
    if (end == BlockEnd::DONE) {
        if (stones == 0) {
            setBlackSide(game, OWN);
            game.gameStartCount = game.position->moveCount;
        }
        return stones;
    }
    if (end == BlockEnd::BAD_LINE) game.gameStartCount = game.position->moveCount;
    return std::nullopt;
}

void proposeOpening(Game& game, RandomGenerator& random) {
    const std::string_view opening = OPENING_BOOK[random.next() % OPENING_BOOK.size()];
    std::vector<Move> moves = parseBoardNotation(*game.position, opening);
    if (moves.size() < OPENING_STONES) moves = centreOpening(*game.position);
    writeReply(movesText(moves));
}

SearchLimits swapSearchLimits(const GameSettings& settings, int passes, int64_t now) {
    SearchLimits limits;
    limits.time = clockLessMargin(effectiveTimeLeft(settings));
    limits.turnTime = clockLessMargin(int64_t(settings.timeoutTurn) / (passes + 1));
    limits.multiPV = settings.multiPV;
    limits.startTime = now;
    return limits;
}

SwapSearchResult runSwapSearch(Game& game, int passes) {
    threadPool.awaitSearchEnd();
    startFirstPass(game, passes);
    // A new Position costs tens of milliseconds of fresh pages, a good part of
    // the little slack the shared-out turn time leaves: it is made while the
    // first search runs.
    auto board = std::make_unique<Position>();
    board->create(game.position->xSize, game.position->ySize);
    board->copyFrom(*game.position);
    board->refreshArea();

    // The result of the latest pass searched for the first pass's side.
    SwapSearchResult firstSide{};
    for (int pass = 0;; ++pass) {
        if (pass > 0) startPass(game, *board, passes);
        // The loop reads no command meanwhile: a stop waits in the queue.
        const bool stopped = awaitSearchIdleUnlessStopped(game);
        const SwapSearchResult result = passResult();
        const bool otherSide = pass % 2 == 1;
        if (!otherSide) firstSide = result;
        if (pass == passes) return result;
        if (result.move == NO_MOVE) {
            // Only a five on the board leaves no move: the chain ends here. The
            // score is turned to the first side's view, and that side's last
            // move is the answer.
            return {otherSide ? -result.score : result.score, otherSide ? firstSide.move : NO_MOVE};
        }
        // A stopped chain answers at once, as the first side's latest pass has it.
        if (stopped) return firstSide;
        board->doMove(squareOfMove(result.move) | board->sideToMove());
        board->rebuild();
    }
}

void answerThreeStones(Game& game) {
    const SwapSearchResult result = runSwapSearch(game, THREE_STONE_PASSES);
    answer(game, result.score < THREE_STONE_SWAP_BELOW, result.move);
}

void answerFiveStones(Game& game) {
    const SwapSearchResult result = runSwapSearch(game, FIVE_STONE_PASSES);
    answer(game, result.score <= FIVE_STONE_SWAP_AT_MOST, result.move);
}

}  // namespace vostrel
