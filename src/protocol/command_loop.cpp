#include "protocol/command_loop.h"

#include <array>
#include <iterator>
#include <utility>

#include "protocol/command_queue.h"
#include "protocol/game_moves.h"
#include "protocol/reply.h"
#include "protocol/search_control.h"
#include "protocol/text.h"

namespace vostrel {

namespace {

constexpr std::pair<CommandCode, CommandHandler> HANDLER_LIST[] = {
    {CMD_ABOUT, handleAbout},
    {CMD_BEGIN, handleBegin},
    {CMD_BOARD, handleBoard},
    {CMD_END, handleEnd},
    {CMD_EVAL, handleEval},
    {CMD_INFO, handleInfo},
    {CMD_PARAMS, handleParams},
    {CMD_PLAY, handlePlay},
    {CMD_PONDER, handlePonder},
    {CMD_RECTSTART, handleRectStart},
    {CMD_RESTART, handleRestart},
    {CMD_START, handleStart},
    {CMD_SWAP2BOARD, handleSwap2Board},
    {CMD_TAKEBACK, handleTakeback},
    {CMD_TURN, handleTurn},
    {CMD_UNKNOWN, handleUnknown},
    {CMD_YXBLOCK, handleYxBlock},
    {CMD_YXBLOCKRESET, handleYxBlockReset},
    {CMD_YXBLOCKUNDO, handleYxBlockUndo},
    {CMD_YXBOARD, handleYxBoard},
    {CMD_YXHASHCLEAR, handleYxHashClear},
    {CMD_YXNBEST, handleYxNBest},
    {CMD_YXQUERYDATABASEALL, handleYxQueryDatabaseAll},
    {CMD_YXSETDATABASE, handleYxSetDatabase},
    {CMD_YXSHOWFORBID, handleYxShowForbid},
    {CMD_YXSHOWINFO, handleYxShowInfo},
    {CMD_YXSTOP, handleYxStop},
    {CMD_YXSWAP2STEP2, handleYxSwap2Step2},
};

constexpr bool everyCodeListedOnce() {
    bool listed[COMMAND_CODE_COUNT] = {};
    for (const auto& entry : HANDLER_LIST) {
        if (listed[entry.first]) return false;
        listed[entry.first] = true;
    }
    return std::size(HANDLER_LIST) == COMMAND_CODE_COUNT;
}
static_assert(everyCodeListedOnce());

// Indexed by command code.
constexpr std::array<CommandHandler, COMMAND_CODE_COUNT> COMMAND_HANDLERS = [] {
    std::array<CommandHandler, COMMAND_CODE_COUNT> handlers{};
    for (const auto& [code, handler] : HANDLER_LIST) handlers[code] = handler;
    return handlers;
}();

// While a search runs (and it is not a ponder search) only these get through.
bool passesSearchGate(CommandCode code) {
    return code == CMD_END || code == CMD_PONDER || code == CMD_YXQUERYDATABASEALL || code == CMD_YXSTOP;
}

}  // namespace

bool handleWhilePondering(Game& game, CommandCode code, const CommandInput& input) {
    // Settings change beside the ponder search without disturbing it.
    if (code == CMD_INFO) {
        handleInfo(game, input);
        return true;
    }
    if (code == CMD_TURN) {
        const std::optional<Coordinates> move = parseCoordinates(game, input.args);
        if (move && squareOf(move->x, move->y) == squareOfMove(game.ponderMove)) {
            acceptPonderHit(game);
            return true;
        }
    }
    // Any other command must not run beside the search or on its stone.
    endPonderSearch(game);
    return false;
}

bool dispatchLine(Game& game, std::string_view line) {
    CommandInput input;
    input.line = upperCase(trimBlanks(line));
    ParsedCommand parsed = parseCommand(input.line);
    input.args = std::move(parsed.args);
    const CommandCode code = parsed.code;

    if (game.searching && !game.pondering && !passesSearchGate(code)) {
        writeReply("MESSAGE : BAD COMMAND ", input.line, " IN SEARCH MODE");
        return true;
    }
    if (game.pondering && game.ponderMove != NO_MOVE && handleWhilePondering(game, code, input)) return true;
    if (isGuiCommand(code)) game.yxMode = true;

    COMMAND_HANDLERS[code](game, input);
    return code != CMD_END;
}

void runLoop(Game& game) {
    while (std::optional<std::string> line = nextLine(game))
        if (!dispatchLine(game, *line)) return;
    dispatchLine(game, "END");
}

}  // namespace vostrel
