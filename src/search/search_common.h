// Pieces shared by the main search and the tactic search.
#pragma once

#include "board/geometry.h"
#include "board/threats.h"
#include "board/zobrist.h"
#include "search/score.h"

namespace vostrel {

// Score of a win (distance > 0) or loss that the threat check proved
// `distance` plies away, at a node of ply `ply`.
inline int provenScore(int distance, int ply) {
    return distance > 0 ? SCORE_NONE - ply - distance : ply - SCORE_NONE - distance;
}

// dst = first, then the zero-terminated rest (which may be null).
inline void copyPv(Move* dst, Move first, const Move* rest) {
    if (!dst) return;
    *dst++ = first;
    if (rest)
        while (*rest) *dst++ = *rest++;
    *dst = 0;
}

}  // namespace vostrel
