// A search thread's running state of the evaluation network for its
// Position: per square the patterns and feature rows of its four lines and
// their sum, and the pool of the squares' activations. It follows the
// Position by itself: before a value it compares the Position's stones with
// the ones it last saw, takes back the stones that went and adds the ones that
// came, one at a time, so the board needs no hook and a search may do and
// undo freely in between. Each added stone leaves a checkpoint (the rows it
// replaced and the pool before it): taking it back restores instead of
// reading patterns again.
#pragma once

#include <cstdint>

#include "board/position.h"
#include "eval/network_patterns.h"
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
    // Puts `cell` (a network cell code; NETWORK_EMPTY takes a stone away) on
    // `stone` in the patterns of the squares around it; when `record`, each
    // replaced row is saved for the newest checkpoint.
    void setCell(Square stone, uint32_t cell, bool record);
    // Calls visit(square, direction, shift) for each on-board pattern that
    // holds `stone`, with the bit position of its cell there.
    template <class Visit>
    void forPatternsHolding(Square stone, Visit&& visit) const;
    void addStone(Move move);
    void takeBackStone();
    // Keeps the newer half of the checkpoints when they are all in use.
    void dropOldCheckpoints();

    struct SavedRow {
        uint16_t square;
        uint8_t direction;
        uint16_t row;
    };
    struct Checkpoint {
        uint64_t stonesAfter;  // the applied stones with its own
        uint32_t firstSaved;   // its rows in `saved`
        alignas(64) int32_t pool[NETWORK_FEATURES];
    };
    // Deeper than a search's line.
    static constexpr int MAX_CHECKPOINTS = 128;
    // A stone changes at most the rows of the nine squares around it per direction.
    static constexpr int ROWS_PER_STONE = DIRECTION_COUNT * NETWORK_CELLS;
    static constexpr int MAX_SAVED_ROWS = MAX_CHECKPOINTS * ROWS_PER_STONE;

    bool valid = false;
    uint32_t xSize = 0, ySize = 0, blackColour = 0;
    uint64_t appliedCount = 0;
    uint32_t applied[HISTORY_CAPACITY];
    uint32_t patterns[SLOT_CAPACITY][DIRECTION_COUNT];  // raw, in the network's cell codes
    uint16_t rows[SLOT_CAPACITY][DIRECTION_COUNT];
    alignas(64) int16_t sums[SLOT_CAPACITY][NETWORK_FEATURES];
    alignas(64) int32_t pool[NETWORK_FEATURES];
    alignas(64) int32_t emptyPool[NETWORK_FEATURES];
    int checkpointCount = 0;
    uint32_t savedCount = 0;
    Checkpoint checkpoints[MAX_CHECKPOINTS];
    SavedRow saved[MAX_SAVED_ROWS];
};

// The raw pattern of the nine cells centred on `s` in `direction` (cells
// 0 empty, 1 Black, 2 White, 3 off the board), read from the Position's lines.
uint32_t networkPatternAt(const Position& pos, Square s, int direction);

}  // namespace vostrel
