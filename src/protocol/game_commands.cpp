// Game commands: new boards, moves, take-backs and the searches they start.
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "logging/logger.h"
#include "protocol/game_moves.h"
#include "protocol/handlers.h"
#include "protocol/reply.h"
#include "protocol/search_control.h"
#include "protocol/text.h"

namespace vostrel {

namespace {

// Compared in int64_t, so a negative or oversized side fails here before callers narrow it to
// uint32_t.
bool isBoardSide(int64_t n) { return n >= int64_t(MIN_BOARD_SIDE) && n <= int64_t(MAX_BOARD_SIDE); }

// Builds the new position off to the side and swaps it in under positionMutex, so the search
// thread's answer step never plays on a half-built board; gameStartCount returns to zero with it.
void newBoard(Game& game, uint32_t width, uint32_t height) {
    auto fresh = std::make_unique<Position>();
    fresh->setRule(game.settings.rule);
    fresh->create(width, height);
    {
        std::lock_guard lock(game.positionMutex);
        game.gameStartCount = 0;
        game.position = std::move(fresh);
    }
    VOSTREL_LOG(INFO_LEVEL, "new %s game on a %ux%u board", std::string(ruleName(game.settings.rule)).c_str(),
                width, height);
    writeReply("OK");
}

}  // namespace

// In board GUI mode numbers may also be split by spaces, and two of them are accepted, height
// first: START 20 15 gives a board 15 wide and 20 high. Outside that mode only one side is taken,
// as in START 15, and START 20,15 is an error.
void handleStart(Game& game, const CommandInput& input) {
    const bool guiNotation = game.yxMode;
    const std::vector<int64_t> sizes = splitNumbers(input.args, guiNotation ? " ," : ",");
    if (sizes.size() == 1 && isBoardSide(sizes[0])) {
        newBoard(game, uint32_t(sizes[0]), uint32_t(sizes[0]));
    } else if (sizes.size() == 2 && guiNotation && isBoardSide(sizes[0]) && isBoardSide(sizes[1])) {
        // The GUI gives the height first.
        newBoard(game, uint32_t(sizes[1]), uint32_t(sizes[0]));
    } else {
        writeReply("ERROR size of the board");
        return;
    }
    // Reached only when a board was made; the error branch returns first.
    resetScoreTrend(game);
}

void handleRectStart(Game& game, const CommandInput& input) {
    const std::vector<int64_t> sizes = splitNumbers(input.args, ",");
    if (sizes.size() != 2 || !isBoardSide(sizes[0]) || !isBoardSide(sizes[1])) {
        writeReply("ERROR size of the board");
        return;
    }
    newBoard(game, uint32_t(sizes[0]), uint32_t(sizes[1]));
    resetScoreTrend(game);
}

// Keeps the board's size: the position is cleared in place under positionMutex and given the
// current rule setting.
void handleRestart(Game& game, const CommandInput&) {
    {
        std::lock_guard lock(game.positionMutex);
        game.position->reset();
        game.position->setRule(game.settings.rule);
    }
    VOSTREL_LOG(INFO_LEVEL, "game restarted");
    resetScoreTrend(game);
    writeReply("OK");
}

// The engine takes the restricted first side, then searches from the position as it stands.
void handleBegin(Game& game, const CommandInput&) {
    VOSTREL_LOG(INFO_LEVEL, "the engine moves first");
    setBlackSide(game, OWN);
    resetScoreTrend(game);
    beginSearch(game, false);
}

void handleTurn(Game& game, const CommandInput& input) {
    if (const std::optional<Coordinates> move = parseCoordinates(game, input.args)) {
        // A game begun with START and the first player's stone: the manager's
        // player moved first and is the restricted side.
        if (game.position->moveCount == 0) setBlackSide(game, OPPONENT);
        VOSTREL_LOG(INFO_LEVEL, "opponent %u,%u", move->x, move->y);
        putOpponentMove(game, move->x, move->y);
    }
    beginSearch(game, false);
}

// Places the engine's own stone without starting a search.
void handlePlay(Game& game, const CommandInput& input) {
    if (const std::optional<Coordinates> move = parseCoordinates(game, input.args)) {
        // The engine's stone opens the game: the engine is the restricted side.
        if (game.position->moveCount == 0) setBlackSide(game, OWN);
        putOwnMove(game, move->x, move->y);
    }
}

void handleTakeback(Game& game, const CommandInput& input) {
    if (const std::optional<Coordinates> move = parseCoordinates(game, input.args))
        takeBack(game, move->x, move->y, OWN);
}

// Reads the block, restarts the score trend and searches an answer to the resulting position.
void handleBoard(Game& game, const CommandInput&) {
    readBoardBlock(game);
    VOSTREL_LOG(INFO_LEVEL, "position of %llu stones", static_cast<unsigned long long>(game.position->moveCount));
    resetScoreTrend(game);
    beginSearch(game, false);
}

}  // namespace vostrel
