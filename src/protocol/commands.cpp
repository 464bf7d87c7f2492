#include "protocol/commands.h"

#include <iterator>

#include "protocol/handlers.h"
#include "protocol/text.h"

namespace vostrel {

namespace {

// Indexed by command code.
constexpr Command COMMANDS[] = {
    {"ABOUT", CMD_ABOUT, handleAbout, false},
    {"BEGIN", CMD_BEGIN, handleBegin, false},
    {"BOARD", CMD_BOARD, handleBoard, false},
    {"END", CMD_END, handleEnd, true},
    {"EVAL", CMD_EVAL, handleEval, false},
    {"INFO", CMD_INFO, handleInfo, false},
    {"PARAMS", CMD_PARAMS, handleParams, false},
    {"PLAY", CMD_PLAY, handlePlay, false},
    {"PONDER", CMD_PONDER, handlePonder, true},
    {"RECTSTART", CMD_RECTSTART, handleRectStart, false},
    {"RESTART", CMD_RESTART, handleRestart, false},
    {"START", CMD_START, handleStart, false},
    {"SWAP2BOARD", CMD_SWAP2BOARD, handleSwap2Board, false},
    {"TAKEBACK", CMD_TAKEBACK, handleTakeback, false},
    {"TURN", CMD_TURN, handleTurn, false},
    {"", CMD_UNKNOWN, handleUnknown, false},
    {"YXBLOCK", CMD_YXBLOCK, handleYxBlock, false},
    {"YXBLOCKRESET", CMD_YXBLOCKRESET, handleYxBlockReset, false},
    {"YXBLOCKUNDO", CMD_YXBLOCKUNDO, handleYxBlockUndo, false},
    {"YXBOARD", CMD_YXBOARD, handleYxBoard, false},
    {"YXHASHCLEAR", CMD_YXHASHCLEAR, handleYxHashClear, false},
    {"YXNBEST", CMD_YXNBEST, handleYxNBest, false},
    {"YXQUERYDATABASEALL", CMD_YXQUERYDATABASEALL, handleYxQueryDatabaseAll, true},
    {"YXSETDATABASE", CMD_YXSETDATABASE, handleYxSetDatabase, false},
    {"YXSHOWFORBID", CMD_YXSHOWFORBID, handleYxShowForbid, false},
    {"YXSHOWINFO", CMD_YXSHOWINFO, handleYxShowInfo, false},
    {"YXSTOP", CMD_YXSTOP, handleYxStop, true},
    {"YXSWAP2STEP2", CMD_YXSWAP2STEP2, handleYxSwap2Step2, false},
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
