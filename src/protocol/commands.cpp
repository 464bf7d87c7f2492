#include "protocol/commands.h"

#include <iterator>

#include "protocol/handlers.h"
#include "protocol/text.h"

namespace vostrel {

namespace {

using enum DuringSearch;
using enum WhilePondering;
using enum InputReading;

// Indexed by command code. After the handler: what the command does during a
// search, while the engine ponders, and to the input reader (commands.h).

constexpr Command COMMANDS[] = {
    {"ABOUT", CMD_ABOUT, handleAbout, REFUSED, ENDS_PONDER, READ_ON},
    {"BEGIN", CMD_BEGIN, handleBegin, REFUSED, ENDS_PONDER, READ_ON},
    {"BOARD", CMD_BOARD, handleBoard, REFUSED, ENDS_PONDER, READ_ON},
    {"END", CMD_END, handleEnd, STOPS, ENDS_PONDER, LAST_LINE},
    {"EVAL", CMD_EVAL, handleEval, REFUSED, ENDS_PONDER, READ_ON},
    // Settings change beside a ponder search; the keys that rebuild what a
    // search uses end it themselves.
    {"INFO", CMD_INFO, handleInfo, REFUSED, BESIDE_PONDER, READ_ON},
    {"PARAMS", CMD_PARAMS, handleParams, REFUSED, ENDS_PONDER, READ_ON},
    {"PLAY", CMD_PLAY, handlePlay, REFUSED, ENDS_PONDER, READ_ON},
    // Queued by the engine itself as it answers: it waits for that search.
    {"PONDER", CMD_PONDER, handlePonder, RUNS, ENDS_PONDER, READ_ON},
    {"RECTSTART", CMD_RECTSTART, handleRectStart, REFUSED, ENDS_PONDER, READ_ON},
    {"RESTART", CMD_RESTART, handleRestart, REFUSED, ENDS_PONDER, READ_ON},
    {"START", CMD_START, handleStart, REFUSED, ENDS_PONDER, READ_ON},
    {"SWAP2BOARD", CMD_SWAP2BOARD, handleSwap2Board, REFUSED, ENDS_PONDER, READ_ON},
    {"TAKEBACK", CMD_TAKEBACK, handleTakeback, REFUSED, ENDS_PONDER, READ_ON},
    {"TURN", CMD_TURN, handleTurn, REFUSED, PONDER_HIT, READ_ON},
    {"", CMD_UNKNOWN, handleUnknown, REFUSED, ENDS_PONDER, READ_ON},
    {"YXBLOCK", CMD_YXBLOCK, handleYxBlock, REFUSED, ENDS_PONDER, READ_ON},
    {"YXBLOCKRESET", CMD_YXBLOCKRESET, handleYxBlockReset, REFUSED, ENDS_PONDER, READ_ON},
    {"YXBLOCKUNDO", CMD_YXBLOCKUNDO, handleYxBlockUndo, REFUSED, ENDS_PONDER, READ_ON},
    {"YXBOARD", CMD_YXBOARD, handleYxBoard, REFUSED, ENDS_PONDER, READ_ON},
    {"YXHASHCLEAR", CMD_YXHASHCLEAR, handleYxHashClear, REFUSED, ENDS_PONDER, READ_ON},
    {"YXNBEST", CMD_YXNBEST, handleYxNBest, REFUSED, ENDS_PONDER, READ_ON},
    {"YXQUERYDATABASEALL", CMD_YXQUERYDATABASEALL, handleYxQueryDatabaseAll, RUNS, ENDS_PONDER, READ_ON},
    {"YXSETDATABASE", CMD_YXSETDATABASE, handleYxSetDatabase, REFUSED, ENDS_PONDER, READ_ON},
    {"YXSHOWFORBID", CMD_YXSHOWFORBID, handleYxShowForbid, REFUSED, ENDS_PONDER, READ_ON},
    {"YXSHOWINFO", CMD_YXSHOWINFO, handleYxShowInfo, REFUSED, ENDS_PONDER, READ_ON},
    // Runs during a search only to answer an ERROR line.
    {"YXSOLVE", CMD_YXSOLVE, handleYxSolve, RUNS, ENDS_PONDER, READ_ON},
    {"YXSTOP", CMD_YXSTOP, handleYxStop, STOPS, ENDS_PONDER, READ_ON},
    {"YXSWAP2STEP2", CMD_YXSWAP2STEP2, handleYxSwap2Step2, REFUSED, ENDS_PONDER, READ_ON},
};

// Every code has exactly one row, at its own index (each row names its handler,
// so a code without one does not compile); every name is unique, so the order
// of the rows does not decide any match. The handler is not compared with null
// here: a sanitizer build does not take a function's address as a constant.
constexpr bool tableIsComplete() {
    if (std::size(COMMANDS) != COMMAND_CODE_COUNT) return false;
    for (size_t i = 0; i < std::size(COMMANDS); ++i) {
        if (COMMANDS[i].code != CommandCode(i)) return false;
        for (size_t j = 0; j < i; ++j)
            if (COMMANDS[j].name == COMMANDS[i].name) return false;
    }
    return true;
}
static_assert(tableIsComplete());

bool namesCommand(std::string_view line, std::string_view name) {
    return line.starts_with(name) && (line.size() == name.size() || line[name.size()] == ' ');
}

}  // namespace

const Command& commandOf(CommandCode code) { return COMMANDS[code]; }

bool isGuiCommand(CommandCode code) { return commandOf(code).name.starts_with("YX"); }

ParsedCommand parseCommand(std::string_view line) {
    for (const Command& command : COMMANDS)
        if (!command.name.empty() && namesCommand(line, command.name))
            return {command.code, trimBlanks(line.substr(command.name.size()))};
    return {CMD_UNKNOWN, {}};
}

}  // namespace vostrel
