/*
 * Tests the INFO command inside the test process, with no engine binary. parseInfo turns argument
 * text into a key and a 64-bit value, and applyInfo narrows that value to each setting's width and
 * stores it in the Game. Some keys also rebuild shared global state: the transposition table, the
 * thread pool and the reduction tables. The memory helpers (hashSizeBytes, usableMemoryBytes,
 * grantTableBudget, engineFootprintBytes) are checked one by one and then through applyInfo. Tests
 * that change the global table or pool set them back at the end, so later tests start from startup
 * sizes.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "board/pattern_table.h"
#include "protocol/game.h"
#include "protocol/info_command.h"
#include "protocol/memory_budget.h"
#include "search/reductions.h"
#include "search/thread.h"
#include "search/tt.h"

using namespace vostrel;

namespace {

// The pattern and combo tables are built before the Game is made, and every test that needs a game
// gets it from here.
std::unique_ptr<Game> newGame() {
    initPatternTables();
    initComboTable();
    return std::make_unique<Game>(InputSource::NONE);
}

}  // namespace

// A case with parsed false expects nullopt, and its key and value are not checked. The value is
// the first integer after the key: "TIME_LEFT 1,2" gives 1, "PARAMS 01111" loses its leading zero
// and gives 1111, and an overflowing number saturates to INT64_MAX. Keys are matched as prefixes,
// so "MAX_NODES 1000" matches MAX_NODE and then fails on the value "S 1000".
TEST(ParseInfo, KeysValuesAndIgnoredLines) {
    struct Case {
        const char* args;
        bool parsed;
        InfoKey key;
        int64_t value;
    } cases[] = {
        {"TIMEOUT_TURN 5000", true, InfoKey::TIMEOUT_TURN, 5000},
        {"TIMEOUT_TURN5000", true, InfoKey::TIMEOUT_TURN, 5000},  // no blank needed
        {"TIMEOUT_MATCH 180000", true, InfoKey::TIMEOUT_MATCH, 180000},
        {"TIME_LEFT 1,2", true, InfoKey::TIME_LEFT, 1},  // later numbers ignored
        {"TIME_INCREMENT -3", true, InfoKey::TIME_INCREMENT, -3},
        {"MAX_MEMORY 367001600", true, InfoKey::MAX_MEMORY, 367001600},
        {"MAX_NODE 1000", true, InfoKey::MAX_NODE, 1000},
        {"MAX_NODES 1000", false, {}, 0},  // key MAX_NODE, value "S 1000"
        {"MAX_DEPTH 9", true, InfoKey::MAX_DEPTH, 9},
        {"PARAMS 01111 0 0101", true, InfoKey::PARAMS, 1111},
        {"PARAMS A1111", false, {}, 0},
        {"RULE 4", true, InfoKey::RULE, 4},
        {"FOLDER /tmp/x", false, {}, 0},
        {"GAME_TYPE 1", true, InfoKey::GAME_TYPE, 1},
        {"MATCH_MODE 1", true, InfoKey::MATCH_MODE, 1},
        {"PONDERING 1", true, InfoKey::PONDERING, 1},
        {"HASH_SIZE 99999999999999999999", true, InfoKey::HASH_SIZE, INT64_MAX},
        {"CAUTION_FACTOR 7", true, InfoKey::CAUTION_FACTOR, 7},
        {"THREAD_NUM 8", true, InfoKey::THREAD_NUM, 8},
        {"SHOW_DETAIL 1", true, InfoKey::SHOW_DETAIL, 1},
        {"USEDATABASE 0", true, InfoKey::USEDATABASE, 0},
        {"TIMEOUT_TURN", false, {}, 0},
        {"TIMEOUT_TURN   ", false, {}, 0},
        {"TIMEOUT_TURN X", false, {}, 0},
        {"UNKNOWN_KEY 5", false, {}, 0},
        {"", false, {}, 0},
        {"TIMEOUT", false, {}, 0},
    };
    for (const Case& c : cases) {
        const std::optional<InfoSetting> setting = parseInfo(c.args);
        // ASSERT stops the test at the first case whose parse result differs, so the next lines
        // never read the key of an empty optional.
        ASSERT_EQ(setting.has_value(), c.parsed) << c.args;
        if (!setting) continue;
        EXPECT_EQ(setting->key, c.key) << c.args;
        EXPECT_EQ(setting->value, c.value) << c.args;
    }
}

// The steps run in order on one game, and each predicate sees the state left by all earlier steps.
// For example, the PARAMS and RULE steps check the maxDepth of 12 set several steps before. Worked
// widths: 4294967303 is 2^32 + 7, so timeoutTurn keeps 7. TIMEOUT_MATCH -1 is stored as the
// unsigned 4294967295, and TIME_LEFT 2^31 wraps to INT32_MIN. MAX_NODE -1 becomes UINT64_MAX.
TEST(ApplyInfo, SettingsTakeTheValueTheirWidthKeeps) {
    auto game = newGame();
    const GameSettings& s = game->settings;
    EXPECT_FALSE(s.timeLeftReceived);
    EXPECT_EQ(effectiveTimeLeft(s), INT32_MAX);  // no clock yet: the turn time bounds the search

    struct Step {
        const char* args;
        std::function<bool(const GameSettings&)> holds;
    } steps[] = {
        {"TIMEOUT_TURN 4294967303", [](const GameSettings& g) { return g.timeoutTurn == 7; }},
        {"TIMEOUT_TURN -20", [](const GameSettings& g) { return g.timeoutTurn == -20; }},
        {"TIMEOUT_MATCH -1", [](const GameSettings& g) { return g.timeoutMatch == 4294967295u; }},
        {"TIME_INCREMENT 300", [](const GameSettings& g) { return g.timeIncrement == 300; }},
        {"TIME_LEFT 0", [](const GameSettings& g) { return g.timeLeftReceived && effectiveTimeLeft(g) == 0; }},
        {"TIME_LEFT 2147483648", [](const GameSettings& g) { return g.timeLeft == INT32_MIN; }},
        {"TIME_LEFT 90000", [](const GameSettings& g) { return effectiveTimeLeft(g) == 90000; }},
        {"MAX_DEPTH 12", [](const GameSettings& g) { return g.maxDepth == 12; }},
        {"MAX_NODE -1", [](const GameSettings& g) { return g.maxNodes == UINT64_MAX; }},
        {"MAX_NODE 5000000000", [](const GameSettings& g) { return g.maxNodes == 5000000000u; }},
        {"PONDERING 1", [](const GameSettings& g) { return g.ponderingEnabled.load(); }},
        {"PONDERING 4294967296", [](const GameSettings& g) { return !g.ponderingEnabled.load(); }},  // low bits 0
        {"PONDERING -1", [](const GameSettings& g) { return g.ponderingEnabled.load(); }},
        {"SHOW_DETAIL 1", [](const GameSettings& g) { return g.showDetail.load(); }},
        {"SHOW_DETAIL -1", [](const GameSettings& g) { return !g.showDetail.load(); }},
        {"USEDATABASE 2", [](const GameSettings& g) { return g.useDatabase.load(); }},
        {"USEDATABASE 0", [](const GameSettings& g) { return !g.useDatabase.load(); }},
        {"MAX_MEMORY 0", [](const GameSettings& g) { return g.maxMemory == DEFAULT_MAX_MEMORY; }},
        {"MAX_MEMORY -100", [](const GameSettings& g) { return g.maxMemory == DEFAULT_MAX_MEMORY; }},
        // Accepted and kept nowhere: the other settings stay as they were.
        {"PARAMS 11111 1 1111 1111 1 11 1 111111 ", [](const GameSettings& g) { return g.maxDepth == 12; }},
        {"RULE 4", [](const GameSettings& g) { return g.maxDepth == 12; }},
        {"TIMEOUT_TURN junk", [](const GameSettings& g) { return g.timeoutTurn == -20; }},
    };
    // applyInfo returns nothing that is checked here; only the settings it leaves behind are
    // tested.
    for (const Step& step : steps) {
        applyInfo(*game, step.args);
        EXPECT_TRUE(step.holds(s)) << step.args;
    }
}

TEST(ApplyInfo, NewGameStartsWithTheDefaultSettings) {
    auto game = newGame();
    // 5'242'880 bytes is 5 MiB.
    EXPECT_EQ(game->settings.maxDepth, 28);
    EXPECT_EQ(game->settings.maxMemory, 5'242'880u);
}

// The value is in KiB and the result in bytes, between 256 KiB (262144) and 64 GiB (68719476736).
// For example, 100 KiB rises to 262144 and 67108865 KiB falls to 64 GiB. 2^32 + 300 keeps its low
// 32 bits, 300, giving 307200 bytes. INT64_MAX has low bits 4294967295 and is clamped to the
// maximum.
TEST(HashSize, ClampedKibibytesFromTheLow32Bits) {
    struct Case {
        int64_t value;
        std::optional<uint64_t> bytes;
    } cases[] = {
        {100, 262144},           {256, 262144},         {1024, 1048576},
        {67108864, 68719476736}, {67108865, 68719476736},
        {4294967296LL + 300, 307200},
        {INT64_MAX, 68719476736},
        // No table at all is no size: refused, not read as its low 32 bits.
        {0, std::nullopt},       {-1, std::nullopt},    {-5, std::nullopt},
        {INT64_MIN, std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(hashSizeBytes(c.value), c.bytes) << c.value;
}

// The table is first set to a known size so that any change is visible. -4294967296 has zero low
// 32 bits, like "0", and must be refused by the same rule.
TEST(ApplyInfo, HashSizeOfZeroOrBelowLeavesTheTableAsItIs) {
    auto game = newGame();
    applyInfo(*game, "HASH_SIZE 1024");
    const uint64_t table = transpositionTable.sizeInBytes();
    for (const char* value : {"-1", "0", "-2147483648", "-4294967296"}) {
        applyInfo(*game, std::string("HASH_SIZE ") + value);
        EXPECT_EQ(transpositionTable.sizeInBytes(), table) << value;
    }
    // Puts the global table back to its startup size for the tests that follow.
    transpositionTable.resize(TranspositionTable::STARTUP_BYTES);
}

// Factors 0 to 4 are kept as given; anything above 4, or any negative value, gives 2.
TEST(CautionFactor, AboveTheLargestFallsBackToTheDefault) {
    struct Case {
        int64_t value;
        int factor;
    } cases[] = {{0, 0}, {1, 1}, {4, 4}, {5, 2}, {7, 2}, {-1, 2}, {INT64_MAX, 2}};
    for (const Case& c : cases) EXPECT_EQ(cautionFactorFor(c.value), c.factor) << c.value;
}

// snapshot copies both reduction tables into one byte vector, so a single comparison covers
// reductionZW and reductionPV.
TEST(ApplyInfo, CautionFactorRebuildsTheReductionTables) {
    auto game = newGame();
    auto snapshot = [] {
        std::vector<int8_t> bytes(sizeof(reductionZW) + sizeof(reductionPV));
        std::memcpy(bytes.data(), reductionZW, sizeof(reductionZW));
        std::memcpy(bytes.data() + sizeof(reductionZW), reductionPV, sizeof(reductionPV));
        return bytes;
    };
    // The reference tables are built directly for factor 0 and for the default. The ASSERT_NE
    // proves these factors give different tables, so a later equality really tells which factor
    // applyInfo used.
    buildReductionTables(0);
    const auto factor0 = snapshot();
    buildReductionTables(DEFAULT_CAUTION_FACTOR);
    const auto factor2 = snapshot();
    ASSERT_NE(factor0, factor2);

    applyInfo(*game, "CAUTION_FACTOR 0");
    EXPECT_EQ(snapshot(), factor0);
    applyInfo(*game, "CAUTION_FACTOR 7");
    EXPECT_EQ(snapshot(), factor2);
    // Factor 0 is set first so that the check after -1 shows a rebuild back to the default tables,
    // not tables left unchanged.
    applyInfo(*game, "CAUTION_FACTOR 0");
    applyInfo(*game, "CAUTION_FACTOR -1");
    EXPECT_EQ(snapshot(), factor2);
}

TEST(ApplyInfo, ThreadNumSetsTheThreadCountWithinOneToFourPerHardwareThread) {
    auto game = newGame();
    // Starting from one thread makes the first case, 3, a real resize.
    threadPool.resizePool(1);
    // multiPV is set to a value other than the default so the final check shows that a resize
    // leaves it alone.
    game->settings.multiPV = 3;
    // hardware_concurrency may return 0; the max with 1 keeps the limit at 4 or more.
    const int most = 4 * int(std::max(1u, std::thread::hardware_concurrency()));
    struct Case {
        const char* value;
        int threads;
    } cases[] = {{"3", 3}, {"0", 1}, {"-5", 1}, {"2", 2}, {"100000", most}, {"99999999999999", most}, {"1", 1}};
    for (const Case& c : cases) {
        applyInfo(*game, std::string("THREAD_NUM ") + c.value);
        EXPECT_EQ(threadPool.count(), size_t(c.threads)) << c.value;
    }
    EXPECT_EQ(game->settings.multiPV, 3u);  // kept
    threadPool.resizePool(1);
}

TEST(MaxMemory, EverySearchThreadCountsAndTheTableMakesRoom) {
    auto game = newGame();
    constexpr uint64_t MIB = uint64_t(1) << 20;
    threadPool.resizePool(1);
    // Passing nullptr leaves out any database, so the footprint depends on the thread count alone.
    const uint64_t oneThread = engineFootprintBytes(nullptr);
    threadPool.resizePool(3);
    const uint64_t threeThreads = engineFootprintBytes(nullptr);
    // Each thread has its own position (several MiB) and statistics (8 MiB).
    EXPECT_GE(threeThreads - oneThread, 2 * (sizeof(Position) + sizeof(SearchStatistics)));
    threadPool.resizePool(1);

    // A budget whose table halves once two more threads come.
    const uint64_t budget = oneThread + 64 * MIB + 1;
    applyInfo(*game, "MAX_MEMORY " + std::to_string(budget));
    EXPECT_EQ(transpositionTable.sizeInBytes(), 64 * MIB);
    applyInfo(*game, "THREAD_NUM 3");
    EXPECT_EQ(transpositionTable.sizeInBytes(), 32 * MIB);
    EXPECT_LT(transpositionTable.sizeInBytes() + engineFootprintBytes(nullptr), budget);
    // Going back to one thread frees room, but the table is not enlarged again.
    applyInfo(*game, "THREAD_NUM 1");  // the smaller table stays
    EXPECT_EQ(transpositionTable.sizeInBytes(), 32 * MIB);
    threadPool.resizePool(1);
    transpositionTable.resize(TranspositionTable::STARTUP_BYTES);
}

TEST(MaxMemory, TableAndEngineTogetherStayWithinTheBudget) {
    auto game = newGame();
    const uint64_t footprint = engineFootprintBytes(nullptr);
    // The program's allowance, the pattern tables and three Positions take more than 32 MiB.
    EXPECT_GT(footprint, uint64_t(32) << 20);

    constexpr uint64_t MIB = uint64_t(1) << 20;
    // Each budget gives the largest power-of-two table that stays strictly below the budget
    // together with the footprint. At footprint + 64 MiB a 64 MiB table would reach the budget
    // exactly, so 32 MiB is chosen. At footprint + 64 MiB + 1 it is 64 MiB.
    for (uint64_t budget : std::initializer_list<uint64_t>{350 * MIB, uint64_t(367001600), 200 * MIB, footprint + 64 * MIB, footprint + 64 * MIB + 1}) {
        applyInfo(*game, "MAX_MEMORY " + std::to_string(budget));
        EXPECT_EQ(game->settings.maxMemory, budget);
        const uint64_t table = transpositionTable.sizeInBytes();
        EXPECT_LT(table + footprint, budget) << budget;
        // The largest power of two below what is left: twice the table would not fit.
        EXPECT_GE(2 * table + footprint, budget) << budget;
        EXPECT_EQ(table & (table - 1), 0u);
    }
    // A budget the engine alone exceeds leaves the smallest table.
    applyInfo(*game, "MAX_MEMORY " + std::to_string(32 * MIB));
    EXPECT_EQ(transpositionTable.clusterCount(), TranspositionTable::MIN_CLUSTERS);
    // Zero is not read as a new limit, so the 32 MiB budget and the smallest table both stay.
    applyInfo(*game, "MAX_MEMORY 0");  // changes nothing
    EXPECT_EQ(transpositionTable.clusterCount(), TranspositionTable::MIN_CLUSTERS);
    EXPECT_EQ(game->settings.maxMemory, 32 * MIB);

    // A later HASH_SIZE stays within MAX_MEMORY too; a smaller one is taken as it is.
    applyInfo(*game, "HASH_SIZE 1024");
    EXPECT_EQ(transpositionTable.clusterCount(), TranspositionTable::MIN_CLUSTERS);
    applyInfo(*game, "MAX_MEMORY " + std::to_string(350 * MIB));
    // 1024 KiB is 1 MiB as reported, but the table built from it is 512 KiB, which fits well
    // within 350 MiB.
    applyInfo(*game, "HASH_SIZE 1024");
    EXPECT_EQ(transpositionTable.sizeInBytes(), 512u * 1024);
    applyInfo(*game, "HASH_SIZE 1048576");
    EXPECT_LT(transpositionTable.sizeInBytes() + footprint, 350 * MIB);
    transpositionTable.resize(TranspositionTable::STARTUP_BYTES);
}

// The usable memory is half the machine, unless that leaves a margin under 256 MiB; then it is the
// machine less 256 MiB, and never below 0. For 400 MiB, half would leave 200 MiB, so 400 − 256 =
// 144 MiB. For UINT64_MAX the result is half rounded up.
TEST(MaxMemory, UsableMemoryLeavesAMarginOfHalfOrAtLeast256MiB) {
    constexpr uint64_t MIB = uint64_t(1) << 20, GIB = MIB << 10;
    struct Case {
        uint64_t machine, usable;
    } cases[] = {{24 * GIB, 12 * GIB}, {2 * GIB, 1 * GIB}, {1 * GIB, 512 * MIB}, {640 * MIB, 320 * MIB},
                 {512 * MIB, 256 * MIB}, {400 * MIB, 144 * MIB}, {256 * MIB, 0}, {0, 0},
                 {UINT64_MAX, UINT64_MAX - UINT64_MAX / 2}};
    for (const Case& c : cases) EXPECT_EQ(usableMemoryBytes(c.machine), c.usable) << c.machine;
}

// The grant is the least of the request, MAX_MEMORY less the engine's own bytes, and usable memory
// less the engine's own bytes. For 64 GiB on a 24 GiB machine, 12884901888 − 104857600 =
// 12780044288. A note comes only when a HASH_SIZE is cut, or when MAX_MEMORY is cut to the machine
// or cannot hold the engine. A limit that leaves nothing gives 8192 bytes.
TEST(MaxMemory, GrantTakesTheLeastOfRequestManagerAndMachine) {
    constexpr uint64_t MIB = uint64_t(1) << 20, GIB = MIB << 10;
    constexpr uint64_t OWN = 100 * MIB;  // the engine's own footprint in these cases
    struct Case {
        const char* name;
        std::optional<uint64_t> wanted, maxMemory;
        uint64_t machine;
        uint64_t bytes;
        const char* note;  // the beginning of the note; empty: none
    } cases[] = {
        {"a request within every limit", 64 * MIB, std::nullopt, 24 * GIB, 64 * MIB, ""},
        {"64 GiB on a 24 GiB machine", 64 * GIB, std::nullopt, 24 * GIB, 12 * GIB - OWN,
         "MESSAGE hash table budget cut to 12780044288 bytes: what 12884901888 bytes usable of this machine's "
         "25769803776 leave beside the engine's own 104857600 bytes"},
        {"HASH_SIZE under MAX_MEMORY", 1 * GIB, 367001600, 24 * GIB, 367001600 - OWN,
         "MESSAGE hash table budget cut to 262144000 bytes: what MAX_MEMORY 367001600 bytes leave beside the "
         "engine's own 104857600 bytes"},
        {"a small HASH_SIZE under MAX_MEMORY", 1 * MIB, 367001600, 24 * GIB, 1 * MIB, ""},
        {"MAX_MEMORY alone", std::nullopt, 367001600, 24 * GIB, 367001600 - OWN, ""},
        {"MAX_MEMORY beyond the machine", std::nullopt, 64 * GIB, 8 * GIB, 4 * GIB - OWN,
         "MESSAGE hash table budget cut to 4190109696 bytes: what 4294967296 bytes usable of this machine's"},
        {"MAX_MEMORY below the engine's own", std::nullopt, 50 * MIB, 24 * GIB, 8192,
         "MESSAGE MAX_MEMORY 52428800 bytes cannot hold the engine's own 104857600 bytes: the hash table is at its "
         "smallest"},
        {"HASH_SIZE under a MAX_MEMORY that cannot hold the engine", 1 * MIB, OWN, 24 * GIB, 8192,
         "MESSAGE MAX_MEMORY 104857600 bytes cannot hold"},
        {"a machine too small for the margin", 1 * MIB, std::nullopt, 256 * MIB, 8192,
         "MESSAGE hash table budget cut to 8192 bytes"},
    };
    for (const Case& c : cases) {
        const TableGrant grant = grantTableBudget(c.wanted, c.maxMemory, OWN, c.machine);
        EXPECT_EQ(grant.bytes, c.bytes) << c.name;
        // *c.note is false only for an empty note string.
        if (*c.note) {
            EXPECT_TRUE(grant.note.starts_with(c.note)) << c.name << ": " << grant.note;
        } else {
            EXPECT_EQ(grant.note, "") << c.name;
        }
    }
}

// The database's memory is expected to add to the engine footprint exactly, with at least 12 bytes
// for each record.
TEST(MaxMemory, AnOpenDatabaseCountsAgainstTheBudget) {
    auto game = newGame();
    PositionDatabase database;
    const uint64_t empty = engineFootprintBytes(&database);
    // Each key is made from one move on one of the first 200 squares of a 15 by 15 board, row i /
    // 15 and column i % 15.
    for (uint32_t i = 0; i < 200; ++i) {
        const Move moves[] = {squareOf(i / 15, i % 15) | OWN};
        database.merge(PositionDatabase::makeKey(moves, 1, 15, 15));
    }
    ASSERT_GT(database.count(), 20u);  // symmetric single stones share records
    EXPECT_GE(engineFootprintBytes(&database), empty + database.count() * 12);
    EXPECT_EQ(engineFootprintBytes(nullptr) + database.memoryBytes(), engineFootprintBytes(&database));
}
