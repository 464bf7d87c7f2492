// The command table: each command's name, code and handler, and how it
// behaves while a search runs, while the engine ponders and in the input
// reader; and how a line becomes a command code.
#pragma once

#include <cstdint>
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
    CMD_YXSOLVE,
    CMD_YXSTOP,
    CMD_YXSWAP2STEP2,
    COMMAND_CODE_COUNT,
};

struct CommandInput {
    std::string line;  // the whole line as queued: trimmed and upper-cased
    std::string args;  // the trimmed text after the command name
};

using CommandHandler = void (*)(Game&, const CommandInput&);

// What a command does while a search (not a ponder search) runs.
enum class DuringSearch : uint8_t {
    REFUSED,  // answered "MESSAGE : BAD COMMAND ... IN SEARCH MODE"; the handler does not run
    RUNS,     // the handler runs beside the search
    // The handler runs and stops the search. A command that waits for a search
    // (a swap answer, PONDER) stops it too when such a line waits behind it.
    STOPS,
};

// What a command does while the engine ponders.
enum class WhilePondering : uint8_t {
    ENDS_PONDER,    // the ponder search ends and its stone comes off; then the handler runs
    BESIDE_PONDER,  // the handler runs beside the ponder search
    // The pondered move is a hit: the ponder search goes on as this move's
    // search and the handler does not run. Anything else: ENDS_PONDER.
    PONDER_HIT,
};

// Whether the input reader reads on after the command's line.
enum class InputReading : uint8_t {
    READ_ON,
    // The bare name (any case, nothing trimmed off, nothing after it) is the
    // last line read; the name with anything more is read on from.
    LAST_LINE,
};

struct Command {
    std::string_view name;  // empty for the unknown line
    CommandCode code;
    CommandHandler handler;
    DuringSearch duringSearch;
    WhilePondering whilePondering;
    InputReading inputReading;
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
