// The command table: each command's name, code, handler and whether it runs
// while a search runs; and how a line becomes a command code.
#pragma once

#include <string>
#include <string_view>

namespace vostrel {

struct Game;

// In the order of the command table.
enum CommandCode : int {
    CMD_ABOUT,
    CMD_BEGIN,
    CMD_BOARD,
    CMD_END,
    CMD_EVAL,
    CMD_INFO,
    CMD_PARAMS,
    CMD_PLAY,
    CMD_PONDER,
    CMD_RECTSTART,
    CMD_RESTART,
    CMD_START,
    CMD_SWAP2BOARD,
    CMD_TAKEBACK,
    CMD_TURN,
    CMD_UNKNOWN,
    CMD_YXBLOCK,
    CMD_YXBLOCKRESET,
    CMD_YXBLOCKUNDO,
    CMD_YXBOARD,
    CMD_YXHASHCLEAR,
    CMD_YXNBEST,
    CMD_YXQUERYDATABASEALL,
    CMD_YXSETDATABASE,
    CMD_YXSHOWFORBID,
    CMD_YXSHOWINFO,
    CMD_YXSTOP,
    CMD_YXSWAP2STEP2,
    COMMAND_CODE_COUNT,
};

struct CommandInput {
    std::string line;  // the whole line as queued: trimmed and upper-cased
    std::string args;  // the trimmed text after the command name
};

using CommandHandler = void (*)(Game&, const CommandInput&);

struct Command {
    std::string_view name;  // empty for the unknown line
    CommandCode code;
    CommandHandler handler;
    bool passesSearch;  // handled while a search (not a ponder search) runs
};

const Command& commandOf(CommandCode code);

// The board GUI's commands, whose names begin with "YX".
bool isGuiCommand(CommandCode code);

struct ParsedCommand {
    CommandCode code;
    std::string args;  // trimmed text after the name; empty for an unknown line
};

// Finds the command a queued line (trimmed and upper-cased) names. A name
// matches when the line begins with it and it is followed by the end of the
// line or a space, so "YXBLOCKRESET" is not "YXBLOCK".
ParsedCommand parseCommand(std::string_view line);

}  // namespace vostrel
