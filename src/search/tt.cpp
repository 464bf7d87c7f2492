#include "search/tt.h"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace vostrel {

TranspositionTable transpositionTable;

namespace {

// Transparent huge pages cover aligned 2 MiB stretches; larger tables are
// aligned to that so the kernel can back them with huge pages.
constexpr size_t HUGE_PAGE_BYTES = size_t(2) << 20;

// A private anonymous mapping: page-aligned and zero-filled on first touch,
// so a fresh table needs no clearing pass.
void* mapZeroed(size_t bytes) {
    if (bytes < HUGE_PAGE_BYTES) {
        void* p = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        return p == MAP_FAILED ? nullptr : p;
    }
    size_t padded = bytes + HUGE_PAGE_BYTES;
    void* raw = mmap(nullptr, padded, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (raw == MAP_FAILED) return nullptr;
    uintptr_t start = reinterpret_cast<uintptr_t>(raw);
    uintptr_t aligned = (start + HUGE_PAGE_BYTES - 1) & ~uintptr_t(HUGE_PAGE_BYTES - 1);
    if (aligned > start) munmap(raw, aligned - start);
    uintptr_t tail = aligned + bytes;
    if (start + padded > tail) munmap(reinterpret_cast<void*>(tail), start + padded - tail);
#ifdef MADV_HUGEPAGE
    madvise(reinterpret_cast<void*>(aligned), bytes, MADV_HUGEPAGE);  // a hint: failure is harmless
#endif
    return reinterpret_cast<void*>(aligned);
}

// One step of the background fault-in, one huge page: a step holds the
// process's memory map, so any thread that maps memory meanwhile (a search
// growing the heap, a thread starting) waits for it, and so do the page
// faults queued behind that one. Steps of 8 MiB held the first answer of a
// game up by over 100 ms when several engines started at once.
constexpr size_t FAULT_IN_STEP_BYTES = size_t(2) << 20;

// Every store ends alike: the entry (its move already settled) takes the
// position's fields and goes into the slot in one write.
void writeEntry(HashSlot* slot, HashEntry e, uint32_t key32, int value, int eval, uint16_t generation,
                uint8_t bound, int8_t depth8) {
    e.key32 = key32;
    e.value = int16_t(value);
    e.eval = int16_t(eval);
    e.generation = generation;
    e.bound = bound;
    e.depth8 = depth8;
    slot->store(e);
}

}  // namespace

TranspositionTable::~TranspositionTable() { release(); }

uint64_t TranspositionTable::clustersForBudget(uint64_t bytes) {
    if (bytes == 0) return DEFAULT_CLUSTERS;
    for (uint64_t n = MIN_CLUSTERS; n < MAX_CLUSTERS; n <<= 1)
        if (2 * sizeof(HashBucket) * n >= bytes) return n;
    return MAX_CLUSTERS;
}

void TranspositionTable::resize(uint64_t bytes) {
    uint64_t wanted = clustersForBudget(bytes);
    if (wanted == clusterCount_) return;
    bool startup = table_ == nullptr;
    release();
    if (allocate(wanted)) return;
    if (startup) {
        std::fprintf(stderr, "cannot allocate a transposition table of %llu bytes\n",
                     static_cast<unsigned long long>(wanted * sizeof(HashBucket)));
        std::exit(1);
    }
    for (uint64_t n = wanted / 2; n >= MIN_CLUSTERS; n /= 2)
        if (allocate(n)) return;
    std::memset(static_cast<void*>(reserve_), 0, sizeof(reserve_));
    table_ = reserve_;
    clusterCount_ = RESERVE_CLUSTERS;
    indexMask_.store(RESERVE_CLUSTERS - 1, std::memory_order_relaxed);
}

bool TranspositionTable::allocate(uint64_t clusters) {
    uint64_t bytes = clusters * sizeof(HashBucket);
    void* block = mapZeroed(size_t(bytes));
    if (!block) return false;
    block_ = block;
    blockBytes_ = size_t(bytes);
    faultedIn_ = false;
    table_ = static_cast<HashBucket*>(block);
    clusterCount_ = clusters;
    indexMask_.store(clusters - 1, std::memory_order_relaxed);
    return true;
}

void TranspositionTable::release() {
    stopFaultingIn();
    if (block_) munmap(block_, blockBytes_);
    block_ = nullptr;
    blockBytes_ = 0;
    table_ = nullptr;
    clusterCount_ = 0;
    indexMask_.store(0, std::memory_order_relaxed);
}

void TranspositionTable::faultIn() {
    if (!block_) return;
    faultedIn_ = true;
    // One write per page, of the byte already there: a table kept by a resize
    // to the same size keeps its entries. The kernel backs each aligned 2 MiB
    // with a huge page where it can.
    const size_t page = size_t(::sysconf(_SC_PAGESIZE));
    volatile char* bytes = static_cast<char*>(block_);
    for (size_t at = 0; at < blockBytes_; at += page) bytes[at] = bytes[at];
}

void TranspositionTable::faultInBackground() {
    if (!block_ || faultedIn_) return;
    faultedIn_ = true;
#ifdef MADV_POPULATE_WRITE
    reachResident(FAULT_IN_STEP_BYTES);  // the first step, faulted in by the first probes or the thread
    faulter_ = std::thread(&TranspositionTable::faultInSteps, this);
#endif
}

// Makes the pages of the table resident a step at a time, until done or told
// to stop, and lets the probes reach each power of two of clusters as soon as
// it is resident. A kernel without the request (before Linux 5.14) leaves
// the pages to the searches.
void TranspositionTable::faultInSteps() {
#ifdef MADV_POPULATE_WRITE
    char* block = static_cast<char*>(block_);
    for (size_t at = 0; at < blockBytes_ && !faulterStop_.load(std::memory_order_relaxed);) {
        const size_t step = std::min(FAULT_IN_STEP_BYTES, blockBytes_ - at);
        if (madvise(block + at, step, MADV_POPULATE_WRITE) != 0) break;
        at += step;
        reachResident(at);
    }
    indexMask_.store(clusterCount_ - 1, std::memory_order_relaxed);
#endif
}

void TranspositionTable::reachResident(size_t residentBytes) {
    const uint64_t clusters = std::min<uint64_t>(clusterCount_, residentBytes / sizeof(HashBucket));
    indexMask_.store(std::bit_floor(clusters) - 1, std::memory_order_relaxed);
}

void TranspositionTable::stopFaultingIn() {
    if (!faulter_.joinable()) return;
    faulterStop_.store(true, std::memory_order_relaxed);
    faulter_.join();
    faulterStop_.store(false, std::memory_order_relaxed);
}

void TranspositionTable::clear() {
    // Written over rather than dropped: the pages stay resident, so the next
    // search does not fault them in again.
    if (table_) std::memset(static_cast<void*>(table_), 0, clusterCount_ * sizeof(HashBucket));
}

ProbeResult TranspositionTable::probe(uint64_t key) const {
    HashBucket& bucket = table_[key & indexMask_.load(std::memory_order_relaxed)];
    const uint32_t k = uint32_t(key >> 32);
    const HashEntry entries[2] = {bucket.slots[0].load(), bucket.slots[1].load()};
    for (int i = 0; i < 2; ++i)
        if (entries[i].key32 == 0 || entries[i].key32 == k) return {&bucket.slots[i], entries[i], entries[i].key32 != 0};
    auto worth = [](const HashEntry& e) { return int(e.depth8) + int(e.generation); };
    const int victim = worth(entries[1]) < worth(entries[0]) ? 1 : 0;
    return {&bucket.slots[victim], entries[victim], false};
}

void TranspositionTable::storeResult(HashSlot* slot, uint64_t key, int value, uint8_t bound, int depth, Move move,
                                     int eval, int ply) {
    HashEntry e = slot->load();
    uint32_t k = uint32_t(key >> 32);
    if (move != 0)
        e.move = move;
    else if (e.key32 != k)
        e.move = 0;
    // A clearly deeper entry of the same position keeps its value.
    if (e.key32 == k && e.depth8 - 4 >= depth + DEPTH_BIAS && bound != EXACT_BOUND) {
        if (move != 0) slot->store(e);
        return;
    }
    writeEntry(slot, e, k, toStoredScore(value, ply), eval, generation_, bound, depthByte(depth + DEPTH_BIAS));
}

void TranspositionTable::storeEvaluation(HashSlot* slot, uint64_t key, int eval) {
    HashEntry e = slot->load();
    uint32_t k = uint32_t(key >> 32);
    if (e.key32 == k && e.depth8 >= 4) return;
    if (e.key32 != k) e.move = 0;
    writeEntry(slot, e, k, SCORE_NONE, eval, generation_, NO_BOUND, 0);
}

void TranspositionTable::storeStandPat(HashSlot* slot, uint64_t key, int eval, int ply) {
    HashEntry e = slot->load();
    uint32_t k = uint32_t(key >> 32);
    if (e.key32 == k && e.depth8 > 3) return;
    if (e.key32 != k) e.move = 0;
    writeEntry(slot, e, k, toStoredScore(eval, ply), eval, generation_, LOWER_BOUND, 0);
}

void TranspositionTable::storeProven(HashSlot* slot, uint64_t key, int score, int depth, int ply) {
    HashEntry e = slot->load();
    uint32_t k = uint32_t(key >> 32);
    if (e.key32 != k) e.move = 0;
    writeEntry(slot, e, k, toStoredScore(score, ply), SCORE_NONE, generation_, EXACT_BOUND,
               depthByte(depth + PROVEN_DEPTH_BONUS));
}

}  // namespace vostrel
