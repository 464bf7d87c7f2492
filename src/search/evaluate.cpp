#include "search/evaluate.h"

#include <algorithm>
#include <bit>

namespace vostrel {

namespace {

// Fitted by tools/tune to 8000 datagen games (seeds 11-14); codes 2..8. CODE_FIVE
// (last) is kept from before: quiet positions have no five point to fit it on.
// The opponent's threats count for far more than the old 1/4.2.
constexpr CodeWeights RENJU_CODE_WEIGHTS = {
    {1665, 1461, 2668, 5500, 0, 22815, 26042, 2419},
    {1507, 525, 1897, 3809, 1129, 7457, 5106, 576},
};
// Fitted with the stretch weights of the same rule (see pattern_score.cpp);
// CODE_FIVE again kept from Renju's.
constexpr CodeWeights FREESTYLE_CODE_WEIGHTS = {
    {1224, 1111, 2165, 4747, 144, 31338, 64297, 2419},
    {1093, 138, 1452, 3861, 1938, 9191, 4145, 576},
};
constexpr CodeWeights STANDARD_CODE_WEIGHTS = {
    {1006, 998, 2157, 4558, 138, 28357, 64406, 2419},
    {948, 52, 1467, 3537, 1566, 8555, 4042, 576},
};

}  // namespace

const CodeWeights& codeWeights(RuleKind kind) {
    switch (kind) {
        case RuleKind::FREESTYLE: return FREESTYLE_CODE_WEIGHTS;
        case RuleKind::STANDARD: return STANDARD_CODE_WEIGHTS;
        case RuleKind::RENJU: break;
    }
    return RENJU_CODE_WEIGHTS;
}

const int FORBIDDEN_UNDER_FOUR = 0;      // fitted (tools/tune); was 485
const int FORBIDDEN_UNDER_THREE = 3419;  // fitted (tools/tune); was 243
const int FORBIDDEN_PLAIN = 1002;        // fitted (tools/tune); was 116

namespace {

int weightedCounts(const Position& pos, uint32_t colour, const int (&weight)[WEIGHTED_CODES]) {
    const uint16_t* counts = pos.current->codeCount[colourIndex(colour)] + FIRST_WEIGHTED_CODE;
    int sum = 0;
    for (int k = 0; k < WEIGHTED_CODES; ++k) sum += counts[k] * weight[k];
    return sum;
}

bool hasForbiddenSquare(const Position& pos) {
    return pos.count(OWN, CODE_FORBIDDEN) + pos.count(OPPONENT, CODE_FORBIDDEN) != 0;
}

// Bits 11-12 of a KeyInfo: the level with the "nothing" level's high bit dropped.
uint32_t levelBits(uint32_t info) { return (info >> 11) & 3; }

// Bit k-7 set when `colour` has a square of SquareCode k, k = 7..10.
uint32_t topCodes(const Position& pos, uint32_t colour) {
    uint32_t mask = 0;
    for (uint32_t k = CODE_FOUR_THREE; k <= CODE_FIVE_ON_BOARD; ++k)
        if (pos.count(colour, k)) mask |= 1u << (k - CODE_FOUR_THREE);
    return mask;
}

// p outranks q: p's strongest code among 7..10 is above everything q has there.
bool outranks(uint32_t p, uint32_t q) { return p != 0 && std::bit_width(p) > std::bit_width(q); }

bool canMakeFour(const Position& pos, uint32_t colour) { return pos.current->hasFour[colourIndex(colour)]; }

// The unrestricted side has a four through a forbidden square of the
// restricted side, which cannot block it there.
bool unstoppableFour(const Position& pos, uint32_t colour) {
    uint32_t restricted = pos.restrictedColor;
    if (colour == restricted || !hasForbiddenSquare(pos) || !canMakeFour(pos, colour)) return false;
    const ThreatList list = pos.threatsOf(restricted);
    for (uint32_t i = 0; i < list.count; ++i) {
        ThreatEntry t = list.entries[i];
        if (threatCode(t) != CODE_FORBIDDEN) continue;
        Square q = t & SQUARE_MASK;
        for (int d = 0; d < DIRECTION_COUNT; ++d)
            if (levelBits(keyInfo(pos.slot(q, d), colour)) == LEVEL_FOUR) return true;
    }
    return false;
}

}  // namespace

ForbiddenLines forbiddenLines(const Position& pos) {
    ForbiddenLines lines{};
    if (!hasForbiddenSquare(pos)) return lines;
    uint32_t restricted = pos.restrictedColor;
    if (pos.sideToMove() == restricted) return lines;
    uint32_t unrestricted = otherColour(restricted);
    const ThreatList list = pos.threatsOf(restricted);
    for (uint32_t i = 0; i < list.count; ++i) {
        ThreatEntry t = list.entries[i];
        if (threatCode(t) != CODE_FORBIDDEN) continue;
        Square q = t & SQUARE_MASK;
        for (int d = 0; d < DIRECTION_COUNT; ++d) {
            PatternEntry e = pos.slot(q, d);
            if (lineCode(e, restricted) > LINE_DOUBLE_FOUR) continue;
            uint32_t unrestrictedLine = lineCode(e, unrestricted);
            if (levelBits(keyInfo(e, unrestricted)) != LEVEL_THREE)
                ++lines.underFour;
            else if (isThreeLine(unrestrictedLine))
                ++lines.underThree;
            else
                ++lines.plain;
        }
    }
    lines.sign = unrestricted == OWN ? 1 : -1;
    return lines;
}

int forbiddenPointTerm(const Position& pos) {
    const ForbiddenLines lines = forbiddenLines(pos);
    return lines.sign * (lines.underFour * FORBIDDEN_UNDER_FOUR + lines.underThree * FORBIDDEN_UNDER_THREE +
                         lines.plain * FORBIDDEN_PLAIN);
}

int evaluate(const Position& pos, int32_t offset) {
    bool ownToMove = pos.sideToMove() == OWN;
    const CodeWeights& w = codeWeights(pos.rule().kind);
    int patterns = ownToMove ? weightedCounts(pos, OWN, w.mover) - weightedCounts(pos, OPPONENT, w.opponent)
                             : weightedCounts(pos, OWN, w.opponent) - weightedCounts(pos, OPPONENT, w.mover);
    int64_t sum = int64_t(patterns) + pos.current->evalSum + forbiddenPointTerm(pos) - offset;
    int r = int(std::clamp<int64_t>(sum / 8, -EVAL_LIMIT, EVAL_LIMIT));
    return ownToMove ? r : -r;
}

namespace {
EvaluationKind chosenKind = EvaluationKind::Classical;
}

void setEvaluationKind(EvaluationKind kind) { chosenKind = kind; }

EvaluationKind evaluationKind() { return chosenKind; }

int evaluate(const Position& pos, int32_t offset, NetworkAccumulator& network) {
    // The network knows Renju games only; other rules keep their fitted classical weights.
    if (chosenKind == EvaluationKind::Classical || pos.rule().kind != RuleKind::RENJU) return evaluate(pos, offset);
    const bool ownToMove = pos.sideToMove() == OWN;
    // The offset is OWN's, on the classical sum's scale (eight times the score's).
    const int64_t own = int64_t(ownToMove ? network.value(pos) : -network.value(pos)) - offset / 8;
    const int r = int(std::clamp<int64_t>(own, -EVAL_LIMIT, EVAL_LIMIT));
    return ownToMove ? r : -r;
}

bool mustDefend(const Position& pos, uint32_t mover) {
    uint32_t other = otherColour(mover);
    uint32_t moverTop = topCodes(pos, mover);
    uint32_t otherTop = topCodes(pos, other);
    if (!outranks(otherTop, moverTop)) {
        if (moverTop) return false;
        if (pos.count(mover, CODE_DOUBLE_THREE) && !canMakeFour(pos, other)) return false;
        if (unstoppableFour(pos, mover)) return false;
    }
    if (outranks(moverTop, otherTop)) return false;
    if (otherTop) return true;
    if (pos.count(other, CODE_DOUBLE_THREE) && !canMakeFour(pos, mover) && !pos.count(mover, CODE_DOUBLE_THREE))
        return true;
    return unstoppableFour(pos, other);
}

}  // namespace vostrel
