// Command names and how a line becomes a command code.
#pragma once

#include <string>
#include <string_view>

namespace vostrel {

enum CommandCode : int {
    CMD_ABOUT = 0,
    CMD_BEGIN = 1,
    CMD_BOARD = 2,
    CMD_END = 3,
    CMD_EVAL = 4,
    CMD_INFO = 5,
    CMD_PARAMS = 6,
    CMD_PLAY = 7,
    CMD_PONDER = 8,
    CMD_RECTSTART = 9,
    CMD_RESTART = 10,
    CMD_START = 11,
    CMD_SWAP2BOARD = 12,
    CMD_TAKEBACK = 13,
    CMD_TURN = 14,
    CMD_UNKNOWN = 15,
    CMD_YXBLOCK = 16,
    CMD_YXBLOCKRESET = 17,
    CMD_YXBLOCKUNDO = 18,
    CMD_YXBOARD = 19,
    CMD_YXHASHCLEAR = 20,
    CMD_YXNBEST = 21,
    CMD_YXQUERYDATABASEALL = 22,
    CMD_YXSETDATABASE = 23,
    CMD_YXSHOWFORBID = 24,
    CMD_YXSHOWINFO = 25,
    CMD_YXSTOP = 26,
    CMD_YXSWAP2STEP2 = 27,
    COMMAND_CODE_COUNT = 28,
};

// Every command whose name begins with "YX" has a code in this range.
constexpr bool isGuiCommand(CommandCode code) { return code >= CMD_YXBLOCK && code <= CMD_YXSWAP2STEP2; }

struct ParsedCommand {
    CommandCode code;
    std::string args;  // trimmed text after the name; empty for an unknown line
};

// Matches the line against the command table from the top. A name matches when
// the line begins with it and it is followed by the end of the line or a space,
// so "YXBLOCKRESET" is not "YXBLOCK".
ParsedCommand parseCommand(std::string_view line);

}  // namespace vostrel
