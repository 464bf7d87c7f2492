// What the threat solver reads off a Position: five points, fours, threes and
// the moves that leave an unstoppable four. The Renju rule comes from the
// board's SquareCodes (a restricted colour's forbidden squares are CODE_FORBIDDEN).
#pragma once

#include <cstdint>

#include "board/position.h"

namespace vostrel {

// A set of squares (every 10-bit Square), for de-duplicating move lists.
struct SquareSet {
    uint64_t words[BOARD_CAPACITY / 64] = {};
    // Adds s; false if it was there already.
    bool insert(Square s) {
        const uint64_t bit = uint64_t(1) << (s & 63);
        if (words[s >> 6] & bit) return false;
        words[s >> 6] |= bit;
        return true;
    }
};

inline bool isFourCode(uint32_t code) {
    return code == CODE_FOUR || code == CODE_FOUR_PLUS || code == CODE_FOUR_THREE || code == CODE_OPEN_FOUR;
}
inline bool isThreeCode(uint32_t code) {
    return code == CODE_THREE || code == CODE_THREE_PLUS || code == CODE_DOUBLE_THREE;
}

// The squares where `colour` completes a five, each once; writes at most two
// and returns how many there are, capped at two.
int fiveSquares(const Position& pos, uint32_t colour, Square out[2]);

// Whether `colour`, to move, has a move it may play after which it has two
// five squares (a straight four or a double four): the opponent, without a
// five of its own, cannot stop it. Plays and takes back moves.
bool hasUnstoppableFour(Position& pos, uint32_t colour);

}  // namespace vostrel
