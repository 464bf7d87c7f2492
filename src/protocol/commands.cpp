#include "protocol/commands.h"

#include <array>
#include <utility>

#include "protocol/text.h"

namespace vostrel {

namespace {

// Searched from the top; the order is part of the behaviour.
constexpr std::array<std::pair<std::string_view, CommandCode>, 28> COMMAND_TABLE = {{
    {"ABOUT", CMD_ABOUT},
    {"BEGIN", CMD_BEGIN},
    {"END", CMD_END},
    {"EVAL", CMD_EVAL},
    {"TURN", CMD_TURN},
    {"TAKEBACK", CMD_TAKEBACK},
    {"BOARD", CMD_BOARD},
    {"PLAY", CMD_PLAY},
    {"START", CMD_START},
    {"RECTSTART", CMD_RECTSTART},
    {"RESTART", CMD_RESTART},
    {"INFO", CMD_INFO},
    {"PARAMS", CMD_PARAMS},
    {"PONDER", CMD_PONDER},
    {"SWAP2BOARD", CMD_SWAP2BOARD},
    {"SWAP2BOARD", CMD_SWAP2BOARD},
    {"YXBLOCK", CMD_YXBLOCK},
    {"YXBLOCKRESET", CMD_YXBLOCKRESET},
    {"YXBLOCKUNDO", CMD_YXBLOCKUNDO},
    {"YXBOARD", CMD_YXBOARD},
    {"YXHASHCLEAR", CMD_YXHASHCLEAR},
    {"YXNBEST", CMD_YXNBEST},
    {"YXQUERYDATABASEALL", CMD_YXQUERYDATABASEALL},
    {"YXSETDATABASE", CMD_YXSETDATABASE},
    {"YXSHOWFORBID", CMD_YXSHOWFORBID},
    {"YXSHOWINFO", CMD_YXSHOWINFO},
    {"YXSTOP", CMD_YXSTOP},
    {"YXSWAP2STEP2", CMD_YXSWAP2STEP2},
}};

bool namesCommand(std::string_view line, std::string_view name) {
    return line.starts_with(name) && (line.size() == name.size() || line[name.size()] == ' ');
}

}  // namespace

ParsedCommand parseCommand(std::string_view line) {
    const std::string upper = upperCase(line);
    for (const auto& [name, code] : COMMAND_TABLE)
        if (namesCommand(upper, name)) return {code, trimBlanks(std::string_view(upper).substr(name.size()))};
    return {CMD_UNKNOWN, {}};
}

}  // namespace vostrel
