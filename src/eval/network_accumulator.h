// A search thread's running state of the evaluation network for its
// Position: per square the feature rows of its four lines and their sum, and
// the pool of the squares' activations. It follows the Position by itself:
// before a value it compares the Position's stones with the ones it last saw
// and refreshes only the squares on the lines of the stones that differ, so
// the board needs no hook and a search may do and undo freely in between.
#pragma once

#include <cstdint>

#include "board/position.h"
#include "eval/network_weights.h"

namespace vostrel {

class NetworkAccumulator {
public:
    // Brings the state up to `pos` (which must have no deferred move pending).
    void sync(const Position& pos);
    // The network's value of `pos` for the side to move, on the search's score
    // scale (not clamped); syncs first.
    int value(const Position& pos);
    // The raw integer output (value times NETWORK_QA * NETWORK_QO) for the
    // side to move; syncs first. What the training tool's integer model gives.
    int32_t rawOutput(const Position& pos);
    // Forgets everything: the next sync computes from scratch.
    void clear() { valid = false; }

    // Whether this state equals one computed from scratch for `pos` (tests, verifier).
    bool matchesFullRecompute(const Position& pos) const;

private:
    void recomputeAll(const Position& pos);
    void replaceRow(Square s, int direction, uint16_t fresh);
    void refreshAround(const Position& pos, Square stone);

    bool valid = false;
    uint32_t xSize = 0, ySize = 0, blackColour = 0;
    uint64_t appliedCount = 0;
    uint32_t applied[HISTORY_CAPACITY];
    uint16_t rows[SLOT_CAPACITY][DIRECTION_COUNT];
    alignas(64) int16_t sums[SLOT_CAPACITY][NETWORK_FEATURES];
    alignas(64) int32_t pool[NETWORK_FEATURES];
    alignas(64) int32_t emptyPool[NETWORK_FEATURES];
};

// The raw pattern of the nine cells centred on `s` in `direction` (cells
// 0 empty, 1 Black, 2 White, 3 off the board), read from the Position's lines.
uint32_t networkPatternAt(const Position& pos, Square s, int direction);

}  // namespace vostrel
