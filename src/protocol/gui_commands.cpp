// Board GUI extensions. The dispatcher has already set the Game's yxMode
// for every YX command.
#include <algorithm>
#include <cstdint>
#include <functional>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "board/threats.h"
#include "protocol/done_block.h"
#include "protocol/game_moves.h"
#include "protocol/handlers.h"
#include "protocol/reply.h"
#include "protocol/search_control.h"
#include "protocol/text.h"
#include "search/thread.h"
#include "search/tt.h"

namespace vostrel {

namespace {

// The hash limit YXSHOWINFO reports: 2^26 KiB.
constexpr int MAX_HASH_SIZE_EXPONENT = 26;

// Squares of a YXBLOCK or YXBLOCKUNDO block, up to DONE. A square off the
// board cannot be a root move, so it is skipped (and x*32+y stays small).
void readSquareBlock(Game& game, const std::function<void(Square)>& useSquare) {
    readDoneBlock(game, 2, "ERROR x,y or DONE expected after YXBLOCK", [&](std::span<const int64_t> numbers) {
        const Position& pos = *game.position;
        const int64_t x = numbers[0], y = numbers[1];
        if (x >= 0 && y >= 0 && x < int64_t(pos.xSize) && y < int64_t(pos.ySize))
            useSquare(squareOf(uint32_t(x), uint32_t(y)));
        return true;
    });
}

// Board coordinates are below 20: two digits each.
void appendTwoDigits(std::string& text, uint32_t n) {
    text += char('0' + n / 10);
    text += char('0' + n % 10);
}

}  // namespace

void handlePonder(Game& game, const CommandInput& input) {
    // The engine queues PONDER while its answering search still winds down.
    awaitSearchIdleUnlessStopped(game);
    if (!game.ponderAllowed) return;
    const std::optional<Coordinates> move = parseCoordinates(game, input.args);
    if (!move) return;
    const Position& pos = *game.position;
    const Square s = squareOf(move->x, move->y);
    if (!pos.onBoard(s) || !pos.isEmpty(s)) return;
    game.ponderMove = s | OPPONENT;
    putOpponentMove(game, move->x, move->y);
    // Raised before the start, so that the search plans its time as a ponder search.
    game.pondering.exchange(true);
    beginSearch(game, true);
}

void handleYxBlock(Game& game, const CommandInput&) {
    readSquareBlock(game, [&](Square s) { game.settings.blockList.push_back(s); });
}

void handleYxBlockUndo(Game& game, const CommandInput&) {
    readSquareBlock(game, [&](Square s) {
        std::erase_if(game.settings.blockList, [s](Square b) { return (b & PLAIN_MOVE_MASK) == s; });
    });
}

void handleYxBlockReset(Game& game, const CommandInput&) { game.settings.blockList.clear(); }

void handleYxBoard(Game& game, const CommandInput&) {
    readBoardBlock(game);
    resetScoreTrend(game);
    game.position->refreshArea();
}

void handleYxHashClear(Game&, const CommandInput&) {
    // The table must not be wiped under a search that is still winding down.
    awaitSearchIdle();
    transpositionTable.clear();
}

void handleYxNBest(Game& game, const CommandInput& input) {
    const std::vector<int64_t> numbers = splitNumbers(input.args, ",");
    awaitSearchIdle();  // the last search's store still reads the count
    if (numbers.size() == 1 && numbers[0] > 0 && numbers[0] <= std::numeric_limits<uint32_t>::max())
        game.settings.multiPV = uint64_t(numbers[0]);
    else
        writeReply("ERROR bad PV count");
    beginSearch(game, false);
}

void handleYxShowForbid(Game& game, const CommandInput&) {
    std::vector<Square> squares = forbiddenSquares(*game.position);
    std::sort(squares.begin(), squares.end());
    std::string line = "FORBID ";
    for (Square s : squares) {
        appendTwoDigits(line, xOf(s));
        appendTwoDigits(line, yOf(s));
    }
    writeReply(line, ".");
}

void handleYxShowInfo(Game&, const CommandInput&) {
    writeReply("MESSAGE INFO MAX_THREAD_NUM ", ThreadPool::maxThreadCount());
    writeReply("MESSAGE INFO MAX_HASH_SIZE ", MAX_HASH_SIZE_EXPONENT);
}

void handleYxStop(Game&, const CommandInput&) { threadPool.requestStop(); }

// Only switches the GUI notation on, which the dispatcher has done.
void handleYxSwap2Step2(Game&, const CommandInput&) {}

}  // namespace vostrel
