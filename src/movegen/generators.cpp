#include "movegen/generators.h"

#include <array>
#include <bit>

#include "board/threats.h"

namespace vostrel {

namespace {

inline uint32_t levelAt(const Position& pos, Square s, uint32_t d, uint32_t colour) {
    return keyLevel(keyInfo(pos.slot(s, int(d)), colour));
}

// Directions in which `colour` would make a three (split or solid) at s.
inline int threeLinesAt(const Position& pos, Square s, uint32_t colour) {
    int n = 0;
    for (int d = 0; d < DIRECTION_COUNT; ++d) n += isThreeLine(lineCode(pos.slot(s, d), colour));
    return n;
}

// Whether `colour` has a threat entry at s whose level is not three, i.e. a line
// through s that makes a four or five there (or a restricted overline). An entry
// exists exactly for the empty square's directions with a threat line.
inline bool hasEntryAboveThree(const Position& pos, Square s, uint32_t colour) {
    if (!pos.isEmpty(s)) return false;
    for (int d = 0; d < DIRECTION_COUNT; ++d) {
        const PatternEntry e = pos.slot(s, d);
        if (isThreatLine(lineCode(e, colour)) && keyLevel(keyInfo(e, colour)) != LEVEL_THREE)
            return true;
    }
    return false;
}

void expandKeyPoints(Move record, MoveWriter& w) {
    const Square s = record & SQUARE_MASK;
    const uint32_t d = threatDirection(record);
    const Move rest = record & ~SQUARE_MASK;
    for (uint32_t mask = threatKeyPoints(record); mask; mask &= mask - 1) {
        const int b = std::countr_zero(mask);
        w.push(rest | (stepFrom(s, b - WINDOW_CENTRE, d) & SQUARE_MASK));
    }
}

// The key points of a KeyInfo mask read at square p in direction d, as plain
// mover moves carrying only the direction.
inline void pushMaskKeyPoints(MoveWriter& w, Square p, uint32_t d, uint32_t mask, uint32_t us) {
    for (; mask; mask &= mask - 1) {
        const int b = std::countr_zero(mask);
        w.push((stepFrom(p, b - WINDOW_CENTRE, d) & SQUARE_MASK) | directionBits(d) | us);
    }
}

void pushCandidates(const Position& pos, MoveWriter& w, uint32_t us) {
    forEachCandidate(pos, [&](Square s) { w.push(s | us); });
}

// Every candidate square, or the centre on an empty board.
void pushCandidatesOrCentre(const Position& pos, MoveWriter& w, uint32_t us) {
    if (pos.moveCount == 0)
        w.push(pos.centreSquare() | us);
    else
        pushCandidates(pos, w, us);
}

// Drops, in place and keeping order, every move on a square the restricted
// mover `us` may not play.
ScoredMove* dropForbidden(const Position& pos, ScoredMove* begin, ScoredMove* end, uint32_t us) {
    ScoredMove* kept = begin;
    for (ScoredMove* p = begin; p < end; ++p)
        if (pos.mayPlay(p->move & SQUARE_MASK, us, true)) *kept++ = *p;
    return kept;
}

// A point P next to the opponent's three at the trap square, examined in the
// three's direction d: if P extends the same three, its fours in other
// directions are answered at their key points, and at a forbidden P its threes
// in other directions too.
template <uint32_t Us>
void examineTrapPoint(const Position& pos, Square p, uint32_t d, MoveWriter& w) {
    constexpr uint32_t Them = otherColour(Us);
    if (!pos.onBoard(p) || !isThreeLine(lineCode(pos.slot(p, int(d)), Them))) return;
    for (uint32_t e = 0; e < DIRECTION_COUNT; ++e) {
        if (e == d) continue;
        const uint32_t info = keyInfo(pos.slot(p, int(e)), Them);
        if (keyLevel(info) == LEVEL_FOUR) pushMaskKeyPoints(w, p, e, keyPoints(info), Us);
    }
    if (pos.squareCode(p, Them) != CODE_FORBIDDEN) return;
    for (uint32_t e = 0; e < DIRECTION_COUNT; ++e) {
        if (e == d) continue;
        const uint32_t info = keyInfo(pos.slot(p, int(e)), Them);
        if (keyLevel(info) == LEVEL_THREE) pushMaskKeyPoints(w, p, e, keyPoints(info), Us);
    }
}

template <uint32_t Us>
void trapPoints(const Position& pos, Square s, MoveWriter& w) {
    constexpr uint32_t Them = otherColour(Us);
    for (uint32_t d = 0; d < DIRECTION_COUNT; ++d) {
        if (!isThreeLine(lineCode(pos.slot(s, int(d)), Them))) continue;
        // The points examined are the straight-four points of the opponent's three.
        const ThreeShape& shape = threeShapeOf(pos.windowOf(s, int(d)), cellCode(Them));
        for (int k = 0; k < shape.candidateCount; ++k)
            examineTrapPoint<Us>(pos, stepFrom(s, shape.candidates[k], d), d, w);
    }
}

// An entry followed, for an unrestricted mover, by the trap points of its square
// when the restricted opponent would make threes in two directions there.
template <uint32_t Us, bool Restricted>
void pushWithExtras(const Position& pos, MoveWriter& w, Move m, bool withKeyPoints) {
    w.push(m);
    if (withKeyPoints) expandKeyPoints(m, w);
    if constexpr (!Restricted) {
        const Square s = m & SQUARE_MASK;
        if (threeLinesAt(pos, s, otherColour(Us)) >= 2) trapPoints<Us>(pos, s, w);
    }
}

// A four-three whose forced block gives the opponent a four or five is unsound.
// For an unrestricted mover, opponent lines on the opponent's forbidden points
// do not count. A four without key points counts as sound.
template <uint32_t Us, bool Restricted>
bool hasSoundFourThree(const Position& pos) {
    constexpr uint32_t Them = otherColour(Us);
    const ThreatList mine = pos.threatsOf(Us);
    for (uint32_t i = 0; i < mine.count; ++i) {
        const ThreatEntry e = mine.entries[i];
        if (threatCode(e) != CODE_FOUR_THREE || threatLevel(e) != LEVEL_FOUR) continue;
        const Square s = e & SQUARE_MASK;
        const uint32_t d = threatDirection(e);
        bool sound = true;
        for (uint32_t mask = threatKeyPoints(e); mask && sound; mask &= mask - 1) {
            const Square q = stepFrom(s, std::countr_zero(mask) - WINDOW_CENTRE, d);
            if (!pos.mayPlay(q, Them, !Restricted)) continue;
            if (hasEntryAboveThree(pos, q, Them)) sound = false;
        }
        if (sound) return true;
    }
    return false;
}

// Squares up to four steps from a key point K of an opponent four, in every
// direction, at which the mover would make a three in that direction: counter
// threes that also cover K's line. Each side stops at the edge or an opponent
// stone and passes over the mover's stones; the fourth step is examined on its own.
template <uint32_t Us>
void walkLinesFrom(const Position& pos, Square k, MoveWriter& w) {
    constexpr uint32_t Them = otherColour(Us);
    for (uint32_t d = 0; d < DIRECTION_COUNT; ++d) {
        for (int side : {1, -1}) {
            for (int i = 1; i <= 3; ++i) {
                const Square p = stepFrom(k, side * i, d);
                if (!pos.onBoard(p) || pos.board[p] == Them) break;
                if (pos.board[p] == Us) continue;
                if (levelAt(pos, p, d, Us) == LEVEL_THREE) w.push(p | directionBits(d) | Us);
            }
            const Square p = stepFrom(k, side * 4, d);
            if (pos.onBoard(p) && pos.isEmpty(p) && levelAt(pos, p, d, Us) == LEVEL_THREE)
                w.push(p | directionBits(d) | Us);
        }
    }
}

// The key points K (on the board) of a record that carries an opponent
// four-three's four, read relative to the record's own square.
template <class F>
void forEachFourKeyPoint(const Position& pos, Move r, F&& f) {
    const Square s = r & SQUARE_MASK;
    const uint32_t d = threatDirection(r);
    for (uint32_t mask = threatKeyPoints(r); mask; mask &= mask - 1) {
        const Square k = stepFrom(s, std::countr_zero(mask) - WINDOW_CENTRE, d);
        if (pos.onBoard(k)) f(k);
    }
}

inline bool isFourThreeFour(Move r) { return threatCode(r) == CODE_FOUR_THREE && threatLevel(r) == LEVEL_FOUR; }
inline bool isFourThreeThree(Move r) { return threatCode(r) == CODE_FOUR_THREE && threatLevel(r) == LEVEL_THREE; }

// Unrestricted mover: an opponent four-three's three at r. Where the opponent
// could make a four i steps away, the square mirrored across the three's far
// end (2i - 6 sign(i) steps from r) takes the room that four-three needs.
template <uint32_t Us>
void pushThreeRoomBlocks(const Position& pos, Move r, MoveWriter& w) {
    constexpr uint32_t Them = otherColour(Us);
    const Square s = r & SQUARE_MASK;
    const uint32_t d = threatDirection(r);
    for (int i : {-3, -2, -1, 1, 2, 3}) {
        const Square p = stepFrom(s, i, d);
        if (!pos.onBoard(p) || !pos.isEmpty(p)) continue;
        const uint32_t code = pos.squareCode(p, Them);
        if (code != CODE_FOUR && code != CODE_FOUR_PLUS && code != CODE_FOUR_THREE && code != CODE_OPEN_FOUR)
            continue;
        const Square t = stepFrom(s, 2 * i - (i > 0 ? 6 : -6), d);
        if (pos.onBoard(t) && pos.isEmpty(t)) w.push(t | Us);
    }
}

// The opponent's forbidden point comes from fours: a double four in one line,
// or fours in two directions.
template <uint32_t Them>
bool forbiddenByFours(const Position& pos, Square s) {
    int fours = 0;
    for (int d = 0; d < DIRECTION_COUNT; ++d) {
        const uint32_t code = lineCode(pos.slot(s, d), Them);
        if (code == LINE_DOUBLE_FOUR) return true;
        fours += code >= LINE_FOUR && code <= LINE_OPEN_FOUR;
    }
    return fours >= 2;
}

}  // namespace

ScoredMove* expandKeyPoints(Move record, ScoredMove* out, ScoredMove* limit) {
    MoveWriter w{out, limit};
    expandKeyPoints(record, w);
    return w.cur;
}

template <uint32_t Us>
ScoredMove* trapPoints(const Position& pos, Square square, ScoredMove* out, ScoredMove* limit) {
    MoveWriter w{out, limit};
    trapPoints<Us>(pos, square, w);
    return w.cur;
}

template <uint32_t Us, bool Restricted>
ScoredMove* generateAttack(const Position& pos, ScoredMove* out, ScoredMove* limit) {
    constexpr uint32_t Them = otherColour(Us);
    MoveWriter w{out, limit};
    const ThreatList mine = pos.threatsOf(Us);
    auto pushMine = [&](auto keep) {
        for (uint32_t i = 0; i < mine.count; ++i)
            if (keep(mine.entries[i])) w.push(withColour(mine.entries[i], Us));
    };

    // The first step whose count is not zero decides, even if it emits nothing.
    if (pos.count(Us, CODE_FIVE)) {
        pushMine([](ThreatEntry e) { return threatCode(e) == CODE_FIVE && threatLevel(e) == LEVEL_FIVE; });
    } else if (pos.count(Us, CODE_OPEN_FOUR)) {
        pushMine([](ThreatEntry e) { return threatCode(e) == CODE_OPEN_FOUR; });
    } else if (pos.count(Us, CODE_FOUR_THREE) && hasSoundFourThree<Us, Restricted>(pos)) {
        pushMine([](ThreatEntry e) { return threatCode(e) == CODE_FOUR_THREE; });
    } else {
        pushMine([](ThreatEntry) { return true; });
        if constexpr (!Restricted) {
            // The restricted opponent's forbidden points: the point itself, and
            // the mover's key points there, which keep the opponent off it.
            const ThreatList theirs = pos.threatsOf(Them);
            for (uint32_t i = 0; i < theirs.count; ++i) {
                const ThreatEntry e = theirs.entries[i];
                if (threatCode(e) != CODE_FORBIDDEN) continue;
                const Square s = e & SQUARE_MASK;
                w.push(s | Us);
                for (uint32_t d = 0; d < DIRECTION_COUNT; ++d)
                    pushMaskKeyPoints(w, s, d, keyPoints(keyInfo(pos.slot(s, int(d)), Us)), Us);
            }
        }
    }
    if constexpr (Restricted) return dropForbidden(pos, out, w.cur, Us);
    return w.cur;
}

template <uint32_t Us, bool Restricted>
ScoredMove* generateDefence(const Position& pos, ScoredMove* out, ScoredMove* limit) {
    constexpr uint32_t Them = otherColour(Us);
    MoveWriter w{out, limit};
    const ThreatList mine = pos.threatsOf(Us);
    const ThreatList theirs = pos.threatsOf(Them);
    const bool moverHasFour = pos.hasFourOf(Us);

    // A restricted mover loses its forbidden squares; if nothing is left it
    // falls back on every candidate square.
    auto finish = [&]() -> ScoredMove* {
        if constexpr (Restricted) {
            ScoredMove* end = dropForbidden(pos, out, w.cur, Us);
            if (end != out) return end;
            MoveWriter all{out, limit};
            pushCandidatesOrCentre(pos, all, Us);
            return dropForbidden(pos, out, all.cur, Us);
        }
        return w.cur;
    };
    auto emitted = [&] { return w.cur != out; };

    // Fives: make one, or block the opponent's.
    if (pos.count(Us, CODE_FIVE)) {
        for (uint32_t i = 0; i < mine.count; ++i) {
            const ThreatEntry e = mine.entries[i];
            if (threatCode(e) == CODE_FIVE && threatLevel(e) == LEVEL_FIVE) w.push(withColour(e, Us) | FIVE_FLAG);
        }
        if (emitted()) return finish();
    }
    if (pos.count(Them, CODE_FIVE)) {
        for (uint32_t i = 0; i < theirs.count; ++i) {
            const ThreatEntry e = theirs.entries[i];
            if (threatCode(e) == CODE_FIVE && threatLevel(e) == LEVEL_FIVE) w.push(withColour(e, Us) | FIVE_FLAG);
        }
        if (emitted()) return finish();
    }

    // Open fours and double fours: play one, or take the opponent's point.
    if (const uint32_t n = pos.count(Us, CODE_OPEN_FOUR)) {
        for (uint32_t i = 0; i < mine.count; ++i) {
            const ThreatEntry e = mine.entries[i];
            if (threatCode(e) == CODE_OPEN_FOUR && threatLevel(e) == LEVEL_FOUR)
                pushWithExtras<Us, Restricted>(pos, w, withColour(e, Us), n == 1);
        }
        if (emitted()) return finish();
    }
    if (const uint32_t n = pos.count(Them, CODE_OPEN_FOUR)) {
        for (uint32_t i = 0; i < theirs.count; ++i) {
            const ThreatEntry e = theirs.entries[i];
            if (threatCode(e) == CODE_OPEN_FOUR && threatLevel(e) == LEVEL_FOUR)
                pushWithExtras<Us, Restricted>(pos, w, withColour(e, Us), n == 1);
        }
        for (uint32_t i = 0; i < mine.count; ++i)
            if (threatLevel(mine.entries[i]) != LEVEL_THREE) w.push((mine.entries[i] & SQUARE_MASK) | Us);
        if constexpr (!Restricted) {
            for (uint32_t i = 0; i < theirs.count; ++i) {
                const Square s = theirs.entries[i] & SQUARE_MASK;
                if (threatCode(theirs.entries[i]) == CODE_FORBIDDEN && forbiddenByFours<Them>(pos, s))
                    w.push(s | Us);
            }
        }
        if (emitted()) return finish();
    }

    // The mover's own four-three.
    if (const uint32_t n = pos.count(Us, CODE_FOUR_THREE)) {
        for (uint32_t i = 0; i < mine.count; ++i) {
            const ThreatEntry e = mine.entries[i];
            if (threatCode(e) == CODE_FOUR_THREE) pushWithExtras<Us, Restricted>(pos, w, withColour(e, Us), n == 1);
        }
        if (emitted()) return finish();
    }

    // The opponent's four-three.
    if (pos.count(Them, CODE_FOUR_THREE)) {
        ScoredMove* const blocks = w.cur;
        for (uint32_t i = 0; i < theirs.count; ++i) {
            const ThreatEntry e = theirs.entries[i];
            if (threatCode(e) == CODE_FOUR_THREE) pushWithExtras<Us, Restricted>(pos, w, withColour(e, Us), true);
        }
        ScoredMove* const blocksEnd = w.cur;

        // When the mover's own four or five lands on the square the opponent's
        // four needs, the position is too sharp to narrow down.
        if (moverHasFour) {
            bool sharp = false;
            for (ScoredMove* r = blocks; r < blocksEnd && !sharp; ++r) {
                if (!isFourThreeFour(r->move)) continue;
                forEachFourKeyPoint(pos, r->move, [&](Square k) {
                    if (hasEntryAboveThree(pos, k, Us) && pos.mayPlay(k, Us, Restricted))
                        sharp = true;
                });
            }
            if (sharp) {
                for (uint32_t i = 0; i < mine.count; ++i) w.push((mine.entries[i] & SQUARE_MASK) | Us);
                pushCandidatesOrCentre(pos, w, Us);
                return finish();
            }
        }

        for (uint32_t i = 0; i < mine.count; ++i)
            if (threatLevel(mine.entries[i]) != LEVEL_THREE) w.push((mine.entries[i] & SQUARE_MASK) | Us);

        ScoredMove* const walked = w.cur;
        for (ScoredMove* r = blocks; r < walked; ++r) {
            const Move m = r->move;
            if (!Restricted && isFourThreeThree(m)) pushThreeRoomBlocks<Us>(pos, m, w);
            if (isFourThreeFour(m)) forEachFourKeyPoint(pos, m, [&](Square k) { walkLinesFrom<Us>(pos, k, w); });
        }
        if (emitted()) return finish();
    }

    // The mover's double three.
    if (const uint32_t n = pos.count(Us, CODE_DOUBLE_THREE)) {
        for (uint32_t i = 0; i < mine.count; ++i) {
            const ThreatEntry e = mine.entries[i];
            if (threatCode(e) == CODE_DOUBLE_THREE) pushWithExtras<Us, Restricted>(pos, w, withColour(e, Us), n == 1);
        }
        if (emitted()) return finish();
    }

    // The opponent's double three, when the mover has no four to answer with.
    if (!moverHasFour && pos.count(Them, CODE_DOUBLE_THREE)) {
        for (uint32_t i = 0; i < theirs.count; ++i) {
            const ThreatEntry e = theirs.entries[i];
            if (threatCode(e) == CODE_DOUBLE_THREE) pushWithExtras<Us, Restricted>(pos, w, withColour(e, Us), true);
        }
        for (uint32_t i = 0; i < mine.count; ++i) w.push((mine.entries[i] & SQUARE_MASK) | Us);
        forEachCandidate(pos, [&](Square s) {
            for (uint32_t d = 0; d < DIRECTION_COUNT; ++d) {
                if (levelAt(pos, s, d, Us) == LEVEL_THREE) {
                    w.push(s | Us);
                    return;
                }
            }
        });
        return finish();
    }

    // Nothing to answer: a restricted mover takes every candidate square, an
    // unrestricted one has no defence move.
    if constexpr (Restricted) {
        pushCandidatesOrCentre(pos, w, Us);
        return finish();
    }
    return w.cur;
}

template <uint32_t Us, bool Restricted>
ScoredMove* generateQuiet(const Position& pos, ScoredMove* out, ScoredMove* limit) {
    MoveWriter w{out, limit};
    if (pos.moveCount == 0) {
        w.push(pos.centreSquare() | Us);
        return w.cur;
    }
    // Codes 0..2; code 1 (forbidden) only exists for the restricted colour and is dropped for it.
    forEachCandidate(pos, [&](Square s) {
        const uint32_t code = pos.squareCode(s, Us);
        if (code <= CODE_THREE_PLUS && pos.mayPlay(s, Us, Restricted)) w.push(s | Us);
    });
    return w.cur;
}

namespace {

// The variant for the Position's side to move and restricted colour.
template <template <uint32_t, bool> class Kind>
ScoredMove* dispatch(const Position& pos, ScoredMove* out, ScoredMove* limit) {
    const bool ownMoves = pos.ownToMove != 0;
    const bool restricted = pos.restrictedColor == pos.sideToMove();
    if (ownMoves)
        return restricted ? Kind<OWN, true>::run(pos, out, limit) : Kind<OWN, false>::run(pos, out, limit);
    return restricted ? Kind<OPPONENT, true>::run(pos, out, limit) : Kind<OPPONENT, false>::run(pos, out, limit);
}

template <uint32_t Us, bool R>
struct AttackKind {
    static ScoredMove* run(const Position& p, ScoredMove* o, ScoredMove* l) { return generateAttack<Us, R>(p, o, l); }
};
template <uint32_t Us, bool R>
struct DefenceKind {
    static ScoredMove* run(const Position& p, ScoredMove* o, ScoredMove* l) { return generateDefence<Us, R>(p, o, l); }
};
template <uint32_t Us, bool R>
struct QuietKind {
    static ScoredMove* run(const Position& p, ScoredMove* o, ScoredMove* l) { return generateQuiet<Us, R>(p, o, l); }
};

}  // namespace

ScoredMove* generateAttack(const Position& pos, ScoredMove* out, ScoredMove* limit) {
    return dispatch<AttackKind>(pos, out, limit);
}
ScoredMove* generateDefence(const Position& pos, ScoredMove* out, ScoredMove* limit) {
    return dispatch<DefenceKind>(pos, out, limit);
}
ScoredMove* generateQuiet(const Position& pos, ScoredMove* out, ScoredMove* limit) {
    return dispatch<QuietKind>(pos, out, limit);
}

#define VOSTREL_INSTANTIATE_GENERATORS(US, RESTRICTED)                                           \
    template ScoredMove* generateAttack<US, RESTRICTED>(const Position&, ScoredMove*, ScoredMove*);  \
    template ScoredMove* generateDefence<US, RESTRICTED>(const Position&, ScoredMove*, ScoredMove*); \
    template ScoredMove* generateQuiet<US, RESTRICTED>(const Position&, ScoredMove*, ScoredMove*);
VOSTREL_INSTANTIATE_GENERATORS(OWN, true)
VOSTREL_INSTANTIATE_GENERATORS(OWN, false)
VOSTREL_INSTANTIATE_GENERATORS(OPPONENT, true)
VOSTREL_INSTANTIATE_GENERATORS(OPPONENT, false)
#undef VOSTREL_INSTANTIATE_GENERATORS

template ScoredMove* trapPoints<OWN>(const Position&, Square, ScoredMove*, ScoredMove*);
template ScoredMove* trapPoints<OPPONENT>(const Position&, Square, ScoredMove*, ScoredMove*);

}  // namespace vostrel
