// Hash keys of stones, of the side to move and of the rule.
#pragma once

#include <array>
#include <cstdint>

#include "board/geometry.h"
#include "board/rule.h"

namespace vostrel {

// Indexed by the low 11 bits of a move: Square + 1024 for an OWN stone,
// the Square alone for an OPPONENT stone.
constexpr int ZOBRIST_KEY_COUNT = 2048;

namespace detail {
constexpr uint64_t splitMix64(uint64_t& state) {
    uint64_t z = (state += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}
constexpr std::array<uint64_t, ZOBRIST_KEY_COUNT + 1> makeZobristKeys() {
    std::array<uint64_t, ZOBRIST_KEY_COUNT + 1> keys{};
    uint64_t state = 0x5665737472656C21ull;
    for (auto& k : keys) k = splitMix64(state);
    return keys;
}
}  // namespace detail

// The last key is the side key; the others are the stone keys.
inline constexpr std::array<uint64_t, ZOBRIST_KEY_COUNT + 1> ZOBRIST_KEYS = detail::makeZobristKeys();
inline constexpr uint64_t SIDE_KEY = ZOBRIST_KEYS[ZOBRIST_KEY_COUNT];

inline uint64_t stoneKey(Move move) { return ZOBRIST_KEYS[move & 0x7FF]; }

// Part of every key of a Position under the rule, so that a table entry found
// under one rule never answers for another. Renju's is zero: its keys are
// those of the stones and the side alone.
constexpr uint64_t ruleKey(Rule rule) {
    uint64_t state = 0x52756C654B657921ull;
    const uint64_t freestyle = detail::splitMix64(state);
    const uint64_t standard = detail::splitMix64(state);
    return rule.kind == RuleKind::FREESTYLE ? freestyle : rule.kind == RuleKind::STANDARD ? standard : 0;
}

}  // namespace vostrel
