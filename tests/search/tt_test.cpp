#include "search/tt.h"

#include <gtest/gtest.h>
#include <sys/mman.h>
#include <sys/resource.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <atomic>
#include <chrono>
#include <memory>
#include <thread>
#include <vector>
#include <unistd.h>

namespace vostrel {
namespace {

constexpr uint64_t KiB = 1024;
constexpr uint64_t MiB = 1024 * KiB;
constexpr uint64_t GiB = 1024 * MiB;

// Keys whose low bits pick cluster `cluster` and whose high half is `high`.
uint64_t keyFor(uint64_t cluster, uint32_t high) { return (uint64_t(high) << 32) | cluster; }

TEST(TranspositionTableSize, ClusterCountFollowsTheBudget) {
    struct Case {
        uint64_t bytes;
        uint64_t clusters;
    } cases[] = {
        {5242880, 131072},              // start-up size: 4 MiB of table
        {8192, 256},                    // smallest table
        {1, 256},
        {0, 4194304},                   // no budget: the default
        {4 * MiB, 65536},               // a power-of-two budget gives exactly half
        {4 * MiB + 1, 131072},
        {8 * GiB, uint64_t(1) << 27},   // first size whose byte count needs more than 32 bits
        {64 * GiB, uint64_t(1) << 30},  // largest HASH_SIZE
        {64 * GiB + 1, uint64_t(1) << 31},
        {~uint64_t(0), uint64_t(1) << 31},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TranspositionTable::clustersForBudget(c.bytes), c.clusters) << c.bytes;
}

TEST(TranspositionTableSize, LargeTableIndexesEveryCluster) {
    // 2^27 clusters take 4 GiB: the byte count and the index mask must not wrap
    // in 32 bits. Only the touched pages are ever committed.
    auto tt = std::make_unique<TranspositionTable>();
    tt->resize(8 * GiB);
    ASSERT_EQ(tt->clusterCount(), uint64_t(1) << 27);
    EXPECT_EQ(tt->sizeInBytes(), uint64_t(4) * GiB);
    HashSlot* first = tt->probe(keyFor(0, 7)).slot;
    uint64_t last = (uint64_t(1) << 27) - 1;
    HashSlot* top = tt->probe(keyFor(last, 7)).slot;
    EXPECT_EQ(top - first, ptrdiff_t(2 * last));
    tt->storeResult(top, keyFor(last, 7), 100, EXACT_BOUND, 3, 0x455, 10, 1);
    ProbeResult again = tt->probe(keyFor(last, 7));
    EXPECT_TRUE(again.found);
    EXPECT_EQ(again.entry.value, 100);
}

TEST(TranspositionTableSize, SameSizeKeepsContentsOtherSizeEmpties) {
    auto tt = std::make_unique<TranspositionTable>();
    tt->resize(TranspositionTable::STARTUP_BYTES);
    uint64_t key = keyFor(12345, 99);
    tt->storeResult(tt->probe(key).slot, key, 50, LOWER_BOUND, 4, 0x421, 7, 1);

    tt->resize(TranspositionTable::STARTUP_BYTES - 1000);  // same cluster count
    EXPECT_TRUE(tt->probe(key).found);

    tt->resize(2 * TranspositionTable::STARTUP_BYTES);
    EXPECT_EQ(tt->clusterCount(), 262144u);
    EXPECT_FALSE(tt->probe(key).found);

    tt->storeResult(tt->probe(key).slot, key, 50, LOWER_BOUND, 4, 0x421, 7, 1);
    tt->clear();
    ProbeResult after = tt->probe(key);
    EXPECT_FALSE(after.found);
    EXPECT_EQ(after.entry.move, 0u);
    EXPECT_EQ(after.entry.depth8, 0);
}

// Pages of the table that are resident, counted by mincore.
size_t residentPages(const TranspositionTable& tt) {
    const size_t page = size_t(::sysconf(_SC_PAGESIZE));
    std::vector<unsigned char> flags((tt.sizeInBytes() + page - 1) / page);
    // A slot of cluster 0, in the first page of the page-aligned block.
    const uintptr_t first = reinterpret_cast<uintptr_t>(tt.probe(0).slot) & ~uintptr_t(page - 1);
    if (::mincore(reinterpret_cast<void*>(first), tt.sizeInBytes(), flags.data()) != 0) return 0;
    size_t resident = 0;
    for (unsigned char f : flags) resident += f & 1;
    return resident;
}

TEST(TranspositionTableSize, FaultInMakesEveryPageResidentAndKeepsTheEntries) {
    auto tt = std::make_unique<TranspositionTable>();
    tt->resize(64 * MiB);  // 32 MiB of table
    const size_t pages = tt->sizeInBytes() / size_t(::sysconf(_SC_PAGESIZE));
    EXPECT_LT(residentPages(*tt), pages) << "a fresh mapping is not resident yet";
    // An entry at the start of a page, the byte faultIn writes.
    const uint64_t key = keyFor(0, 99);
    tt->storeResult(tt->probe(key).slot, key, 50, LOWER_BOUND, 4, 0x421, 7, 1);

    tt->faultIn();
    EXPECT_EQ(residentPages(*tt), pages);
    ASSERT_TRUE(tt->probe(key).found);
    EXPECT_EQ(tt->probe(key).entry.move, 0x421u);

    tt->clear();  // the pages stay
    EXPECT_FALSE(tt->probe(key).found);
    EXPECT_EQ(residentPages(*tt), pages);
}

bool pageResident(const void* at) {
    const uintptr_t page = uintptr_t(::sysconf(_SC_PAGESIZE));
    unsigned char flag = 0;
    void* start = reinterpret_cast<void*>(reinterpret_cast<uintptr_t>(at) & ~(page - 1));
    return ::mincore(start, size_t(page), &flag) == 0 && (flag & 1);
}

TEST(TranspositionTableSize, BackgroundFaultInKeepsProbesOnResidentPages) {
    // A probe of a page not yet resident would wait on the fault (and on the
    // kernel compacting memory for a huge page): the first search of a game
    // then starved. While the fault-in runs, probes reach only its prefix.
    auto tt = std::make_unique<TranspositionTable>();
    tt->resize(256 * MiB);
    const uint64_t clusters = tt->clusterCount();
    const uint64_t lastKey = keyFor(clusters - 1, 5);
    // Addresses only: a probe reads its cluster, and a read maps a page.
    const char* table = reinterpret_cast<const char*>(tt->probe(0).slot);
    const char* tableEnd = table + tt->sizeInBytes();
    tt->faultInBackground();
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!pageResident(tableEnd - 1) && std::chrono::steady_clock::now() < deadline) {
        const uint64_t reachable = tt->reachableClusters();
        EXPECT_EQ(reachable & (reachable - 1), 0u) << reachable;
        EXPECT_TRUE(pageResident(table + reachable * sizeof(HashBucket) - 1)) << "reachable " << reachable;
    }
    while (tt->reachableClusters() < clusters && std::chrono::steady_clock::now() < deadline) std::this_thread::yield();
    ASSERT_EQ(tt->reachableClusters(), clusters);
    // The whole table is reached once the fault-in ends; an entry stored
    // there reads back.
    tt->storeResult(tt->probe(lastKey).slot, lastKey, 70, EXACT_BOUND, 3, 0x455, 10, 1);
    EXPECT_TRUE(tt->probe(lastKey).found);
}

class TranspositionTableTest : public ::testing::Test {
protected:
    void SetUp() override {
        tt = std::make_unique<TranspositionTable>();
        tt->resize(8192);
    }
    std::unique_ptr<TranspositionTable> tt;
};

TEST_F(TranspositionTableTest, ProbePicksSlotsInOrderAndReplacesTheLeastWorth) {
    uint64_t a = keyFor(5, 1), b = keyFor(5, 2), c = keyFor(5, 3);
    ProbeResult pa = tt->probe(a);
    EXPECT_FALSE(pa.found);
    tt->storeResult(pa.slot, a, 10, EXACT_BOUND, 5, 0, 0, 1);  // depth8 11
    ProbeResult pb = tt->probe(b);
    EXPECT_FALSE(pb.found);
    EXPECT_EQ(pb.slot, pa.slot + 1);
    tt->storeResult(pb.slot, b, 20, EXACT_BOUND, 2, 0, 0, 1);  // depth8 8

    EXPECT_TRUE(tt->probe(a).found);
    EXPECT_TRUE(tt->probe(b).found);
    ProbeResult pc = tt->probe(c);
    EXPECT_FALSE(pc.found);
    EXPECT_EQ(pc.slot, pb.slot);  // smaller depth8 + generation

    // A newer generation outweighs depth: slot 0's old entry is now worth less.
    tt->nextGeneration();
    tt->storeResult(pb.slot, b, 20, EXACT_BOUND, 2, 0, 0, 1);  // 8 + 8 = 16 > 11
    EXPECT_EQ(tt->probe(c).slot, pa.slot);

    // Equal worth: slot 0.
    tt->storeResult(pa.slot, a, 10, EXACT_BOUND, 2, 0, 0, 1);
    EXPECT_EQ(tt->probe(c).slot, pa.slot);
}

TEST_F(TranspositionTableTest, EntryInSecondSlotIsMissedWhenFirstIsEmpty) {
    uint64_t a = keyFor(9, 1), b = keyFor(9, 2);
    HashSlot* slot0 = tt->probe(a).slot;
    tt->storeResult(slot0, a, 1, EXACT_BOUND, 1, 0, 0, 1);
    tt->storeResult(slot0 + 1, b, 2, EXACT_BOUND, 1, 0, 0, 1);
    slot0->store(HashEntry{});
    ProbeResult pb = tt->probe(b);
    EXPECT_FALSE(pb.found);
    EXPECT_EQ(pb.slot, slot0);
}

TEST_F(TranspositionTableTest, ResultStoreKeepsDeeperEntryOfSamePosition) {
    uint64_t key = keyFor(77, 5);
    HashSlot* e = tt->probe(key).slot;
    tt->storeResult(e, key, 300, LOWER_BOUND, 10, 0x433, 40, 1);  // depth8 16

    struct Case {
        const char* name;
        int depth;
        uint8_t bound;
        Move move;
        bool overwrites;
        Move expectedMove;
    } cases[] = {
        {"shallower bound, no move", 6, UPPER_BOUND, 0, false, 0x433},   // 12 <= 16 - 4
        {"shallower bound, new move", 6, LOWER_BOUND, 0x466, false, 0x466},
        {"shallower exact", 6, EXACT_BOUND, 0, true, 0x433},
        {"nearly as deep", 7, UPPER_BOUND, 0, true, 0x433},            // 13 > 12
    };
    for (const Case& c : cases) {
        tt->storeResult(e, key, 300, LOWER_BOUND, 10, 0x433, 40, 1);
        tt->storeResult(e, key, -5, c.bound, c.depth, c.move, 41, 1);
        EXPECT_EQ(e->load().move, c.expectedMove) << c.name;
        EXPECT_EQ(e->load().value, c.overwrites ? -5 : 300) << c.name;
        EXPECT_EQ(e->load().depth8, c.overwrites ? c.depth + 6 : 16) << c.name;
        EXPECT_EQ(e->load().eval, c.overwrites ? 41 : 40) << c.name;
    }

    // Another position taking the slot without a move clears the old move.
    uint64_t other = keyFor(77, 6);
    tt->storeResult(e, other, 1, UPPER_BOUND, 1, 0, 2, 1);
    EXPECT_EQ(e->load().move, 0u);
    EXPECT_EQ(e->load().key32, 6u);
}

TEST_F(TranspositionTableTest, EvaluationAndStandPatStoresYieldToSearchedEntries) {
    uint64_t key = keyFor(3, 8);
    HashSlot* e = tt->probe(key).slot;
    struct Case {
        const char* name;
        int depth;  // of the existing result entry
        bool evaluationWrites;
        bool standPatWrites;
    } cases[] = {
        {"tactic depth -3", -3, true, true},  // depth8 3
        {"depth -2", -2, false, false},       // depth8 4
        {"depth 3", 3, false, false},
    };
    for (const Case& c : cases) {
        tt->storeResult(e, key, 70, UPPER_BOUND, c.depth, 0x499, 9, 1);
        tt->storeEvaluation(e, key, 123);
        EXPECT_EQ(e->load().eval, c.evaluationWrites ? 123 : 9) << c.name;
        if (c.evaluationWrites) {
            EXPECT_EQ(e->load().value, SCORE_NONE) << c.name;
            EXPECT_EQ(e->load().bound, NO_BOUND) << c.name;
            EXPECT_EQ(e->load().depth8, 0) << c.name;
            EXPECT_EQ(e->load().move, 0x499u) << c.name;  // same position keeps its move
        }

        tt->storeResult(e, key, 70, UPPER_BOUND, c.depth, 0x499, 9, 1);
        tt->storeStandPat(e, key, 31750, 4);
        EXPECT_EQ(e->load().eval, c.standPatWrites ? 31750 : 9) << c.name;
        if (c.standPatWrites) {
            EXPECT_EQ(e->load().value, 31754) << c.name;  // a proven-range value is stored relative to the node
            EXPECT_EQ(e->load().bound, LOWER_BOUND) << c.name;
            EXPECT_EQ(e->load().depth8, 0) << c.name;
        }
    }
    // A new position in the slot drops the old move.
    tt->storeEvaluation(e, keyFor(3, 9), 5);
    EXPECT_EQ(e->load().move, 0u);
}

TEST_F(TranspositionTableTest, ProvenStoreAlwaysWritesAndSaturatesDepth) {
    uint64_t key = keyFor(44, 3);
    HashSlot* e = tt->probe(key).slot;
    tt->storeResult(e, key, 10, LOWER_BOUND, 60, 0x401, 2, 1);
    tt->storeProven(e, key, SCORE_WIN - 13, 118, 10);
    EXPECT_EQ(e->load().depth8, 127);
    EXPECT_EQ(e->load().value, SCORE_WIN - 3);
    EXPECT_EQ(e->load().eval, SCORE_NONE);
    EXPECT_EQ(e->load().bound, EXACT_BOUND);
    EXPECT_EQ(e->load().move, 0x401u);

    tt->storeProven(e, key, -SCORE_WIN + 12, 0, 10);
    EXPECT_EQ(e->load().depth8, 12);
    EXPECT_EQ(e->load().value, -SCORE_WIN + 2);

    // Ordinary result stores saturate too, in both directions.
    tt->storeResult(e, key, 0, EXACT_BOUND, 200, 0, 0, 1);
    EXPECT_EQ(e->load().depth8, 127);
    tt->storeResult(e, key, 0, EXACT_BOUND, -300, 0, 0, 1);
    EXPECT_EQ(e->load().depth8, -128);
}

TEST(ScoreConversion, ProvenScoresAreStoredRelativeToTheNode) {
    struct Case {
        int value, ply, stored, readPly, read;
    } cases[] = {
        {SCORE_WIN - 10, 5, SCORE_WIN - 5, 3, SCORE_WIN - 8},
        {-SCORE_WIN + 10, 5, -SCORE_WIN + 5, 3, -SCORE_WIN + 8},
        {SCORE_WIN_THRESHOLD, 2, SCORE_WIN_THRESHOLD + 2, 2, SCORE_WIN_THRESHOLD},
        {SCORE_WIN_THRESHOLD - 1, 9, SCORE_WIN_THRESHOLD - 1, 1, SCORE_WIN_THRESHOLD - 1},
        {-1234, 40, -1234, 7, -1234},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(toStoredScore(c.value, c.ply), c.stored) << c.value;
        EXPECT_EQ(fromStoredScore(c.stored, c.readPly), c.read) << c.value;
    }
    EXPECT_EQ(fromStoredScore(SCORE_NONE, 9), SCORE_NONE);
}

TEST_F(TranspositionTableTest, CutoffNeedsDepthRangeAndMatchingBound) {
    uint64_t key = keyFor(21, 4);
    struct Case {
        const char* name;
        int value;
        uint8_t bound;
        int storedDepth;
        int depth;
        int beta;
        int expected;
    } cases[] = {
        {"lower bound above beta", 200, LOWER_BOUND, 5, 5, 100, 200},
        {"upper bound above beta", 200, UPPER_BOUND, 5, 5, 100, SCORE_NONE},
        {"upper bound below beta", 50, UPPER_BOUND, 5, 4, 100, 50},
        {"lower bound below beta", 50, LOWER_BOUND, 5, 4, 100, SCORE_NONE},
        {"exact either side", 50, EXACT_BOUND, 5, 4, 10, 50},
        {"too shallow", 200, EXACT_BOUND, 4, 5, 100, SCORE_NONE},
        {"value equal to beta is a lower-bound case", 100, LOWER_BOUND, 1, 1, 100, 100},
    };
    for (const Case& c : cases) {
        ProbeResult p = tt->probe(key);
        tt->storeResult(p.slot, key, c.value, c.bound, c.storedDepth, 0, 0, 1);
        EXPECT_EQ(tableCutoffValue(tt->probe(key), c.depth, c.beta, 1), c.expected) << c.name;
    }
    // Out-of-range (torn) values never cut off.
    HashEntry torn = tt->probe(key).entry;
    torn.value = int16_t(SCORE_WIN + 1);
    torn.bound = EXACT_BOUND;
    tt->probe(key).slot->store(torn);
    EXPECT_EQ(tableCutoffValue(tt->probe(key), 0, 0, 0), SCORE_NONE);
    // A table without the position never cuts off.
    EXPECT_EQ(tableCutoffValue(tt->probe(keyFor(21, 5)), -10, -SCORE_INFINITE, 1), SCORE_NONE);
}

TEST_F(TranspositionTableTest, EntryTornBetweenTwoWritesFailsTheKeyCheck) {
    // Two positions of one cluster, written one after the other into the same
    // slot; a reader that saw the first write's data word and the second's
    // move-and-check word finds neither position.
    const uint64_t a = keyFor(17, 0x1234), b = keyFor(17, 0xBEEF);
    HashSlot* slot = tt->probe(a).slot;
    tt->storeResult(slot, a, 120, LOWER_BOUND, 6, squareOf(3, 4) | OWN, 33, 1);
    const uint64_t dataOfA = slot->data.load();
    const uint64_t keyMoveOfA = slot->keyMove.load();
    tt->storeResult(slot, b, -80, UPPER_BOUND, 9, squareOf(5, 6) | OPPONENT, -12, 1);
    const uint64_t dataOfB = slot->data.load();

    slot->data.store(dataOfA);  // B's move and check, A's data
    EXPECT_FALSE(tt->probe(a).found);
    EXPECT_FALSE(tt->probe(b).found);
    slot->data.store(dataOfB);
    slot->keyMove.store(keyMoveOfA);  // A's move and check, B's data
    EXPECT_FALSE(tt->probe(a).found);
    EXPECT_FALSE(tt->probe(b).found);
    slot->data.store(dataOfA);  // whole again
    ASSERT_TRUE(tt->probe(a).found);
    EXPECT_EQ(tt->probe(a).entry.value, 120);
    EXPECT_EQ(tt->probe(a).entry.move, squareOf(3, 4) | OWN);
}

TEST(TranspositionTableThreads, ConcurrentWritersNeverShowAnotherPositionsData) {
    // Four threads write and read the same few clusters as fast as they can;
    // every entry found must be whole: its value, evaluation and move all
    // belong to the probed key.
    auto tt = std::make_unique<TranspositionTable>();
    tt->resize(8192);  // 256 clusters
    constexpr int KEYS = 1024, ROUNDS = 1000000;
    std::vector<uint64_t> keys(KEYS);
    uint64_t x = 0x9E3779B97F4A7C15ull;
    for (uint64_t& k : keys) {
        x ^= x << 13, x ^= x >> 7, x ^= x << 17;
        k = x;
    }
    auto valueOf = [](uint64_t key) { return int(key % 2000) - 1000; };
    auto evalOf = [](uint64_t key) { return int((key >> 11) % 2000) - 1000; };
    auto moveOf = [](uint64_t key) { return Move(squareOf(uint32_t(key >> 20) % 15, uint32_t(key >> 24) % 15) | OWN); };
    std::atomic<int> found{0}, mixed{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&, t] {
            for (int i = 0; i < ROUNDS; ++i) {
                const uint64_t key = keys[(i * 7 + t * 131) % KEYS];
                const ProbeResult p = tt->probe(key);
                if (p.found) {
                    found.fetch_add(1, std::memory_order_relaxed);
                    if (p.entry.value != valueOf(key) || p.entry.eval != evalOf(key) || p.entry.move != moveOf(key))
                        mixed.fetch_add(1, std::memory_order_relaxed);
                } else {
                    tt->storeResult(p.slot, key, valueOf(key), EXACT_BOUND, 4, moveOf(key), evalOf(key), 1);
                }
            }
        });
    for (std::thread& t : threads) t.join();
    EXPECT_GT(found.load(), 0);
    EXPECT_EQ(mixed.load(), 0);
}

// Runs `body` in a child process whose address space is capped a little above
// its current size, and expects it to exit with `status`.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define SKIP_UNDER_SANITIZER() GTEST_SKIP() << "address-space limits break the sanitizer runtime"
#else
#define SKIP_UNDER_SANITIZER() (void)0
#endif

uint64_t currentAddressSpace() {
    std::ifstream statm("/proc/self/statm");
    uint64_t pages = 0;
    statm >> pages;
    return pages * uint64_t(sysconf(_SC_PAGESIZE));
}

void capAddressSpace(uint64_t extra) {
    rlimit limit{};
    limit.rlim_cur = limit.rlim_max = currentAddressSpace() + extra;
    setrlimit(RLIMIT_AS, &limit);
}

TEST(TranspositionTableMemoryDeathTest, StartupFailureEndsTheProcessWithOneLine) {
    SKIP_UNDER_SANITIZER();
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            auto tt = std::make_unique<TranspositionTable>();
            capAddressSpace(64 * MiB);
            tt->resize(4 * GiB);
        },
        ::testing::ExitedWithCode(1), "^cannot allocate a transposition table of [0-9]+ bytes\n$");
}

TEST(TranspositionTableMemoryDeathTest, LaterResizeFallsBackToTheLargestTableThatFits) {
    SKIP_UNDER_SANITIZER();
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            auto tt = std::make_unique<TranspositionTable>();
            tt->resize(TranspositionTable::STARTUP_BYTES);
            capAddressSpace(100 * MiB);
            tt->resize(64 * GiB);
            // 100 MiB of room (less the released 4 MiB table's share) holds a
            // 64 MiB table but not 128 MiB.
            uint64_t key = keyFor(1000, 3);
            tt->storeResult(tt->probe(key).slot, key, 42, EXACT_BOUND, 3, 0x400, 1, 1);
            bool works = tt->probe(key).found && tt->probe(key).entry.value == 42;
            std::exit(works && tt->sizeInBytes() == 64 * MiB ? 0 : 2);
        },
        ::testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace vostrel
