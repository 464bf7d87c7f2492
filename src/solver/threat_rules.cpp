/*
 * Reads one colour's five points and unstoppable fours off the position's per-square threat lists.
 */
#include "solver/threat_rules.h"

namespace vostrel {

// A zero five count skips the list. A square listed twice is kept once by comparing it with the
// first one found, and the scan stops at two.
int fiveSquares(const Position& pos, uint32_t colour, Square out[2]) {
    if (pos.count(colour, CODE_FIVE) == 0) return 0;
    const ThreatList list = pos.threatsOf(colour);
    int n = 0;
    for (uint32_t k = 0; k < list.count && n < 2; ++k) {
        const ThreatEntry e = list.entries[k];
        const Square s = e & SQUARE_MASK;
        if (threatCode(e) != CODE_FIVE || (n == 1 && out[0] == s)) continue;
        out[n++] = s;
    }
    return n;
}

bool hasUnstoppableFour(Position& pos, uint32_t colour) {
    if (pos.count(colour, CODE_FOUR) + pos.count(colour, CODE_FOUR_PLUS) + pos.count(colour, CODE_FOUR_THREE) +
            pos.count(colour, CODE_OPEN_FOUR) == 0)
        return false;
    const ThreatList list = pos.threatsOf(colour);
    SquareSet tried;
    // undoMove flips the side to move back, which is right only for the side's own move.
    const uint8_t side = pos.ownToMove;
    // Each distinct four square is played and taken back. Two fives after it make it unstoppable,
    // and the side to move is restored by hand.
    for (uint32_t k = 0; k < list.count; ++k) {
        const ThreatEntry e = list.entries[k];
        const Square s = e & SQUARE_MASK;
        if (!isFourCode(threatCode(e)) || !tried.insert(s)) continue;
        const Move m = s | colour;
        pos.doMove(m);
        const bool two = pos.count(colour, CODE_FIVE) >= 2;
        pos.undoMove(m);
        pos.ownToMove = side;
        if (two) return true;
    }
    return false;
}

}  // namespace vostrel
