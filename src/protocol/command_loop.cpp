#include "protocol/command_loop.h"

#include <array>

#include "protocol/command_queue.h"
#include "protocol/reply.h"
#include "protocol/text.h"

namespace vostrel {

namespace {

constexpr std::array<CommandHandler, COMMAND_CODE_COUNT> COMMAND_HANDLERS = [] {
    std::array<CommandHandler, COMMAND_CODE_COUNT> h{};
    h[CMD_ABOUT] = handleAbout;
    h[CMD_BEGIN] = handleBegin;
    h[CMD_BOARD] = handleBoard;
    h[CMD_END] = handleEnd;
    h[CMD_EVAL] = handleEval;
    h[CMD_INFO] = handleInfo;
    h[CMD_PARAMS] = handleParams;
    h[CMD_PLAY] = handlePlay;
    h[CMD_PONDER] = handlePonder;
    h[CMD_RECTSTART] = handleRectStart;
    h[CMD_RESTART] = handleRestart;
    h[CMD_START] = handleStart;
    h[CMD_SWAP2BOARD] = handleSwap2Board;
    h[CMD_TAKEBACK] = handleTakeback;
    h[CMD_TURN] = handleTurn;
    h[CMD_UNKNOWN] = handleUnknown;
    h[CMD_YXBLOCK] = handleYxBlock;
    h[CMD_YXBLOCKRESET] = handleYxBlockReset;
    h[CMD_YXBLOCKUNDO] = handleYxBlockUndo;
    h[CMD_YXBOARD] = handleYxBoard;
    h[CMD_YXHASHCLEAR] = handleYxHashClear;
    h[CMD_YXNBEST] = handleYxNBest;
    h[CMD_YXQUERYDATABASEALL] = handleYxQueryDatabaseAll;
    h[CMD_YXSETDATABASE] = handleYxSetDatabase;
    h[CMD_YXSHOWFORBID] = handleYxShowForbid;
    h[CMD_YXSHOWINFO] = handleYxShowInfo;
    h[CMD_YXSTOP] = handleYxStop;
    h[CMD_YXSWAP2STEP2] = handleYxSwap2Step2;
    return h;
}();

constexpr bool everyCodeHasHandler() {
    for (CommandHandler h : COMMAND_HANDLERS)
        if (!h) return false;
    return true;
}
static_assert(everyCodeHasHandler());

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
    // PONDER HIT / MISS: for TURN, parse its move as the TURN handler does
    // ("ERROR bad coordinates" when malformed). If it is ponderMove, clear the
    // search thread's ponder flag, ponderMove and pondering, and return true: the
    // search goes on as a timed search. Otherwise take the pondered opponent stone
    // back from the position and go on below.

    // PONDER STOP: raise the thread pool's stop flag here; the search winds
    // down without an answer and the command is then handled as usual.
    game.ponderMove = NO_MOVE;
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
    if (isGuiCommand(code)) game.position->yxMode = 1;

    COMMAND_HANDLERS[code](game, input);
    return code != CMD_END;
}

void runLoop(Game& game) {
    while (std::optional<std::string> line = nextLine(game))
        if (!dispatchLine(game, *line)) return;
    dispatchLine(game, "END");
}

}  // namespace vostrel
