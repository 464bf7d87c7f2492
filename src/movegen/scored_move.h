// The record the generators write and the selector orders, and the buffers that hold them.
#pragma once

#include <cstdint>

#include "board/geometry.h"

namespace vostrel {

struct ScoredMove {
    Move move;      // generator output, see the Move layout in board/geometry.h
    int32_t score;  // filled by the selector; the generators leave it alone
};
static_assert(sizeof(ScoredMove) == 8, "ScoredMove is two 32-bit words");

// Board squares of the largest (20 x 20) board.
constexpr int MAX_BOARD_SQUARES = int(MAX_BOARD_SIDE * MAX_BOARD_SIDE);

// The quiet generator writes each empty candidate square at most once, or the
// centre on an empty board: never more than the number of board squares.
constexpr int MAX_QUIET_MOVES = MAX_BOARD_SQUARES;  // 400

// Provable bound for the attack generator. Per empty square it writes at most
// its own 4 threat entries, and, for an unrestricted mover, for each of the
// square's 4 opponent entries when the square is forbidden to the opponent:
// the square plus the mover's key points in 4 directions (a pattern has at
// most 3 key points): 4 + 4 * (1 + 4 * 3) = 56 records per square.
constexpr int MAX_KEY_POINTS_PER_LINE = 3;
constexpr int MAX_ATTACK_RECORDS_PER_SQUARE =
    DIRECTION_COUNT + DIRECTION_COUNT * (1 + DIRECTION_COUNT * MAX_KEY_POINTS_PER_LINE);
constexpr int MAX_ATTACK_MOVES = MAX_ATTACK_RECORDS_PER_SQUARE * MAX_BOARD_SQUARES;  // 22,400

// The selector's per-node buffer. No small bound holds for every position the
// protocol can set up (the defence generator's line walks and trap points can
// emit dozens of records per threat square), so the generators append through a
// checked writer and stop at the end of the buffer. The size leaves a wide margin
// over the largest output measured on positions from random games (see the
// generator tests), so the check never cuts a list in play.
constexpr int MAX_GENERATED_MOVES = 1024;

// Checked append: records past the limit are dropped, never written.
struct MoveWriter {
    ScoredMove* cur;
    ScoredMove* limit;
    void push(Move m) {
        if (cur < limit) {
            cur->move = m;
            ++cur;
        }
    }
};

}  // namespace vostrel
