// An independent check of a claimed forced win: the attacker's moves are
// replayed against every reply the rules allow the defender, not only the
// replies a solver considers.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "board/position.h"

namespace vostrel {

// The attacker's move in a position off the claimed line (the defender
// deviated from it, or the line ended before the five), or SQUARE_MASK for none.
using AttackerAnswer = std::function<Square(Position&)>;

struct CheckResult {
    bool confirmed = false;
    std::string reason;  // why not, when not confirmed
};

// Whether the side to move wins by `line` (its moves and the defender's,
// alternating, the attacker first), answering other defences with `answer`.
// Every empty square the defender may play is tried after each attacker move;
// a reply is settled without `answer` only when the attacker then has a five,
// or (the defender having no five) a move that makes two five squares. More
// than `maxReplies` defender replies examined is no confirmation. The
// Position is unchanged afterwards.
CheckResult checkWin(Position& pos, const std::vector<Square>& line, const AttackerAnswer& answer,
                     uint64_t maxReplies = 2'000'000);

}  // namespace vostrel
