// What the caller of a search hands down: the clock, the limits and the root move filter.
#pragma once

#include <cstdint>
#include <vector>

#include "board/geometry.h"

namespace vostrel {

struct SearchLimits {
    std::vector<Move> allowedMoves;       // if not empty, only these root moves (low 12 bits)
    std::vector<Square> excludedSquares;  // root moves on these squares are not searched
    int32_t time = 0;            // ms left for the game
    int32_t increment = 0;       // ms added per move
    int32_t movesRemaining = 0;  // moves to plan for, set when the search starts
    int32_t depth = 0;           // depth limit, 0 = none
    int32_t fixedMoveTime = 0;   // ms per move, 0 = none
    int32_t turnTime = 0;        // ms allowed for this move
    int32_t overhead = 0;        // ms lost per move outside the search
    int32_t expectedLength = 0;  // game length in stones that the plan aims at
    uint64_t nodes = 0;          // node limit, 0 = none
    uint64_t multiPV = 1;        // principal variations to search
    int32_t winLimit = 0;        // stop once a win within this many own moves is proven
    int32_t untimed = 0;         // search until stopped
    int64_t startTime = 0;       // ms on the monotonic clock; all elapsed times count from here
    int32_t gameStartCount = 0;  // stones that stood when the game began (a BOARD block's)
    // The search answers to a clock: its hard time ends it even under a depth
    // or node limit.
    bool clocked = false;
    uint32_t answerColour = 0;   // colour that plays the answer, 0: the side to move

    // Only a search without any of these limits is time-managed.
    bool hasLimit() const {
        return depth != 0 || fixedMoveTime != 0 || winLimit != 0 || untimed != 0 || nodes != 0;
    }
};

}  // namespace vostrel
