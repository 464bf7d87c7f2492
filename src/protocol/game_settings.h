// The settings the manager gives the Game (clock, limits, switches, the rule
// of the next game; the board size and the current game's rule are the Position's own).
#pragma once

#include <atomic>
#include <cstdint>
#include <limits>
#include <vector>

#include "board/geometry.h"
#include "board/rule.h"

namespace vostrel {

constexpr uint32_t DEFAULT_BOARD_SIDE = 20;
constexpr uint64_t DEFAULT_MAX_MEMORY = 5'242'880;
constexpr int32_t DEFAULT_MAX_DEPTH = 28;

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

    std::vector<Square> blockList;  // excluded root moves; duplicates allowed

    // What INFO RULE chose: a game takes it when it starts (START, RECTSTART,
    // RESTART), or at once while its board is still empty.
    Rule rule = DEFAULT_RULE;
};

// The game clock a search starts from: until the manager has sent TIME_LEFT
// there is no match clock, so the turn time alone bounds the search.
inline int32_t effectiveTimeLeft(const GameSettings& settings) {
    return settings.timeLeftReceived ? settings.timeLeft : std::numeric_limits<int32_t>::max();
}

}  // namespace vostrel
