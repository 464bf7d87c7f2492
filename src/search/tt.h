// The process-wide transposition table: a lock-free cache of search results,
// shared by all search threads.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <thread>

#include "board/geometry.h"
#include "search/score.h"

namespace vostrel {

constexpr uint8_t NO_BOUND = 0;
constexpr uint8_t UPPER_BOUND = 1;  // bit 0: the value is an upper bound
constexpr uint8_t LOWER_BOUND = 2;  // bit 1: the value is a lower bound
constexpr uint8_t EXACT_BOUND = 3;

// A proven result counts as this many plies deeper than the search that found it.
constexpr int PROVEN_DEPTH_BONUS = 12;

struct HashEntry {
    Move move;          // best or refuting move; 0 = none
    uint32_t key32;     // bits 32-63 of the position key; 0 = empty slot
    int16_t value;      // table form (toStoredScore) or SCORE_NONE
    int16_t eval;       // static evaluation or SCORE_NONE
    uint16_t generation;
    uint8_t bound;
    int8_t depth8;      // depth + DEPTH_BIAS; 0 for evaluation-only entries

    int storedDepth() const { return depth8 - DEPTH_BIAS; }
    bool isLowerBound() const { return bound & LOWER_BOUND; }
    bool isUpperBound() const { return bound & UPPER_BOUND; }
};
static_assert(sizeof(HashEntry) == 16);

// An entry as the table holds it: two words that threads read and write
// without a lock, each one whole (relaxed atomics are plain moves), but the
// pair not. `data` holds value, eval, generation, bound and depth; `keyMove`
// the move and the key check, which is key32 XOR both halves of `data`. An
// entry torn between two writes (data of one, move and check of the other)
// thus fails the key check unless both writes had the same data.
struct HashSlot {
    std::atomic<uint64_t> keyMove{0};  // bytes 0-7 of HashEntry, key32 folded with data
    std::atomic<uint64_t> data{0};     // bytes 8-15 of HashEntry

    static uint32_t fold(uint64_t d) { return uint32_t(d) ^ uint32_t(d >> 32); }

    HashEntry load() const {
        const uint64_t words[2] = {keyMove.load(std::memory_order_relaxed), data.load(std::memory_order_relaxed)};
        HashEntry e;
        std::memcpy(static_cast<void*>(&e), words, sizeof(e));
        e.key32 ^= fold(words[1]);
        return e;
    }
    void store(HashEntry e) {
        uint64_t words[2];
        std::memcpy(&words[1], reinterpret_cast<const char*>(&e) + 8, 8);
        e.key32 ^= fold(words[1]);
        std::memcpy(&words[0], &e, 8);
        data.store(words[1], std::memory_order_relaxed);
        keyMove.store(words[0], std::memory_order_relaxed);
    }
};
static_assert(sizeof(HashSlot) == 16);

struct HashBucket {
    HashSlot slots[2];
};
static_assert(sizeof(HashBucket) == 32);

struct ProbeResult {
    HashSlot* slot;   // the slot to store into
    HashEntry entry;  // its contents when probed; another position's when not found
    bool found;
};

// A win reached at a deeper node is stored relative to that node, so that it
// reads back as a distance from whichever root later finds it.
inline int toStoredScore(int v, int ply) {
    if (v >= SCORE_WIN_THRESHOLD) return v + ply;
    if (v <= -SCORE_WIN_THRESHOLD) return v - ply;
    return v;
}
inline int fromStoredScore(int v, int ply) {
    if (v == SCORE_NONE) return SCORE_NONE;
    if (v >= SCORE_WIN_THRESHOLD) return v - ply;
    if (v <= -SCORE_WIN_THRESHOLD) return v + ply;
    return v;
}

// Depth byte of an entry: biased and saturated into the signed byte.
inline int8_t depthByte(int biasedDepth) {
    if (biasedDepth > 127) return 127;
    if (biasedDepth < -128) return -128;
    return int8_t(biasedDepth);
}

// The searches' table cut-off: a found entry at least `depth` deep whose bound
// proves the value on the right side of beta. Returns the usable value or
// SCORE_NONE. Callers with an excluded move must not use it.
inline int tableCutoffValue(const ProbeResult& probe, int depth, int beta, int ply) {
    if (!probe.found) return SCORE_NONE;
    const HashEntry& e = probe.entry;
    if (e.value == SCORE_NONE || e.storedDepth() < depth) return SCORE_NONE;
    int v = fromStoredScore(e.value, ply);
    if (v < -SCORE_WIN || v > SCORE_WIN) return SCORE_NONE;
    bool usable = v >= beta ? e.isLowerBound() : e.isUpperBound();
    return usable ? v : SCORE_NONE;
}

class TranspositionTable {
public:
    // Table size used at start-up, before any INFO setting.
    static constexpr uint64_t STARTUP_BYTES = 5242880;
    static constexpr uint64_t MIN_CLUSTERS = uint64_t(1) << 8;
    static constexpr uint64_t MAX_CLUSTERS = uint64_t(1) << 31;
    static constexpr uint64_t DEFAULT_CLUSTERS = uint64_t(1) << 22;  // for a budget of 0

    TranspositionTable() = default;
    TranspositionTable(const TranspositionTable&) = delete;
    TranspositionTable& operator=(const TranspositionTable&) = delete;
    ~TranspositionTable();

    // Cluster count for a memory budget: the largest power-of-two table below it.
    static uint64_t clustersForBudget(uint64_t bytes);

    // Sizes the table from a budget in bytes and empties it; the same cluster
    // count keeps the table and its contents. The first allocation ends the
    // process (status 1, one line on standard error) when it cannot be made;
    // a later one falls back to the largest power of two the machine gives.
    void resize(uint64_t bytes);
    // Makes every page of the table resident now: a fresh table otherwise
    // faults its pages in (and has them compacted into huge pages) during the
    // first searches, which stalls a timed search for hundreds of milliseconds.
    void faultIn();
    // The same on a thread of its own, a stretch at a time; returns at once,
    // since a table of gigabytes takes seconds, and more where the kernel must
    // compact memory for huge pages. Meanwhile the searches use only the
    // clusters already resident (the largest power of two of them), so that
    // none of their probes waits on a page fault; entries stored then are
    // mostly out of reach once the table grows, which costs only those
    // entries. Where the kernel cannot fault pages in ahead, the whole table
    // is used at once and the searches fault its pages in. Does nothing when
    // this table's pages are resident or on their way already; the next
    // resize and the table's end stop the thread.
    void faultInBackground();
    // Empties the table; its pages stay resident.
    void clear();
    void nextGeneration() { generation_ = uint16_t(generation_ + 8); }

    ProbeResult probe(uint64_t key) const;
    void prefetch(uint64_t key) const { __builtin_prefetch(&table_[key & indexMask_.load(std::memory_order_relaxed)]); }

    // The four store operations, on the slot probe returned for `key`. Each
    // reads the slot as it is now (another thread may have written it since
    // the probe) and writes it whole.
    void storeResult(HashSlot* slot, uint64_t key, int value, uint8_t bound, int depth, Move move, int eval,
                     int ply);
    void storeEvaluation(HashSlot* slot, uint64_t key, int eval);
    void storeStandPat(HashSlot* slot, uint64_t key, int eval, int ply);
    void storeProven(HashSlot* slot, uint64_t key, int score, int depth, int ply);

    uint64_t clusterCount() const { return clusterCount_; }
    // The clusters probes reach now: all of them but during a background fault-in.
    uint64_t reachableClusters() const { return indexMask_.load(std::memory_order_relaxed) + 1; }
    uint64_t sizeInBytes() const { return clusterCount_ * sizeof(HashBucket); }
    // A budget that resize() turns into the present size.
    uint64_t budgetBytes() const { return 2 * sizeInBytes(); }
    uint16_t generation() const { return generation_; }

private:
    bool allocate(uint64_t clusters);
    void release();
    void stopFaultingIn();
    void faultInSteps();
    // Lets the probes reach the largest power of two of clusters within the
    // first `residentBytes` of the table.
    void reachResident(size_t residentBytes);

    // A last-resort table that needs no allocation, so that a failed resize
    // after start-up always leaves a working table.
    static constexpr uint64_t RESERVE_CLUSTERS = MIN_CLUSTERS;

    uint64_t clusterCount_ = 0;
    // Cluster index mask of probes: clusterCount_ - 1, or less while a
    // background fault-in has made only part of the table resident.
    std::atomic<uint64_t> indexMask_{0};
    HashBucket* table_ = nullptr;
    void* block_ = nullptr;  // mapping that holds the table; null when the reserve is used
    size_t blockBytes_ = 0;
    uint16_t generation_ = 0;
    bool faultedIn_ = false;  // faultIn or faultInBackground has run on this mapping
    std::thread faulter_;     // faultInBackground's thread, for the mapping block_
    std::atomic<bool> faulterStop_{false};
    alignas(64) HashBucket reserve_[RESERVE_CLUSTERS] = {};
};

extern TranspositionTable transpositionTable;

}  // namespace vostrel
