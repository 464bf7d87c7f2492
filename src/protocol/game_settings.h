// The settings the manager gives the Game (clock, limits, switches; the board
// size is the Position's own)
// and the parameter set of INFO PARAMS.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <limits>
#include <vector>

#include "board/geometry.h"

namespace vostrel {

constexpr uint32_t DEFAULT_BOARD_SIDE = 20;
constexpr uint64_t DEFAULT_MAX_MEMORY = 5'242'880;
constexpr int32_t DEFAULT_MAX_DEPTH = 28;

// One tunable parameter of the parameter string: its name and its width in bits.
struct ParameterSpec {
    const char* name;
    uint32_t width;
};

constexpr std::array<ParameterSpec, 8> PARAMETER_TABLE = {{
    {"Search depth", 5},
    {"Use tactic", 1},
    {"Tactic depth", 4},
    {"Tactic refute", 4},
    {"Use tactic cache", 1},
    {"Tactic depth offset", 2},
    {"Put TT move", 1},
    {"Gen count moves", 6},
}};
constexpr size_t PARAMETER_COUNT = PARAMETER_TABLE.size();
constexpr uint32_t PARAMETER_BITS = [] {
    uint32_t bits = 0;
    for (const ParameterSpec& parameter : PARAMETER_TABLE) bits += parameter.width;
    return bits;
}();
static_assert(PARAMETER_BITS == 24);

// Each group of binary digits is followed by one separator character.
constexpr const char* DEFAULT_PARAMETER_STRING = "01111 0 0101 0100 1 00 1 010100 ";

// Filled by INFO PARAMS; kept for the manager's sake, the search does not read it.
struct ParameterSet {
    uint32_t bits = 0;  // bit b + w - 1 - k is character k of the entry at bit offset b
    std::array<uint32_t, PARAMETER_COUNT> values{};  // in PARAMETER_TABLE order
};

// Everything INFO and the game commands set. They persist for the life of the
// process; new games do not reset them.
struct GameSettings {
    int32_t timeoutTurn = 0;     // ms
    uint32_t timeoutMatch = 0;   // ms
    int32_t timeLeft = 0;        // ms; meaningful only once timeLeftReceived
    bool timeLeftReceived = false;  // until a TIME_LEFT arrives the game clock counts as unlimited
    int32_t timeIncrement = 0;   // ms

    uint64_t maxMemory = DEFAULT_MAX_MEMORY;  // bytes, the manager's limit for the whole engine
    bool maxMemoryReceived = false;  // until MAX_MEMORY arrives only the machine limits the table
    int32_t maxDepth = DEFAULT_MAX_DEPTH;
    uint64_t maxNodes = 0;  // 0: no limit
    uint64_t multiPV = 1;   // principal variations to search and report (YXNBEST)

    // Read by the search thread (the answer step, the live reports, the store
    // after the answer) while INFO may change them.
    std::atomic<bool> ponderingEnabled{false};
    std::atomic<bool> showDetail{false};
    std::atomic<bool> useDatabase{false};

    ParameterSet parameterSet;

    std::vector<Square> blockList;  // excluded root moves; duplicates allowed
};

// The game clock a search starts from: until the manager has sent TIME_LEFT
// there is no match clock, so the turn time alone bounds the search.
inline int32_t effectiveTimeLeft(const GameSettings& settings) {
    return settings.timeLeftReceived ? settings.timeLeft : std::numeric_limits<int32_t>::max();
}

}  // namespace vostrel
