// The engine's memory seen from outside: the real binary's resident memory
// under MAX_MEMORY and HASH_SIZE, the table's pages faulted in when it is
// sized rather than during the first search, and an engine that answers
// while they are.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "search/root_solver.h"
#include "solver/threat_solver.h"
#include "support/engine_process.h"
#include "support/protocol_session.h"
#include "support/timing.h"

using namespace vostrel::test;

namespace {

constexpr uint64_t MIB = uint64_t(1) << 20;

// A sanitizer runtime's shadow memory is resident in the engine's process too,
// so its resident size says nothing about the engine's budget there.
constexpr bool RESIDENT_SIZE_IS_THE_ENGINES = !SANITIZED_BUILD;

// A line of /proc/<pid>/status in bytes ("VmRSS", "VmHWM"); 0 when missing.
uint64_t statusBytes(const EngineProcess& engine, const std::string& key) {
    std::ifstream status("/proc/" + std::to_string(engine.pid()) + "/status");
    for (std::string line; std::getline(status, line);)
        if (line.starts_with(key + ":")) return std::stoull(line.substr(key.size() + 1)) * 1024;
    return 0;
}

// The number after `prefix` in a line that begins with it; 0 otherwise.
uint64_t numberAfter(const std::string& line, const std::string& prefix) {
    return line.starts_with(prefix) ? std::stoull(line.substr(prefix.size())) : 0;
}

// Polls the resident size until it reaches `bytes`; false when the patience runs out.
bool becomesResident(const EngineProcess& engine, uint64_t bytes) {
    const auto deadline = std::chrono::steady_clock::now() + REPLY_PATIENCE;
    while (statusBytes(engine, "VmRSS") < bytes) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(10ms);
    }
    return true;
}

// One search, so that the table is used as a game uses it.
void playOneMove(EngineProcess& engine) {
    ASSERT_EQ(engine.exchange({"START 15", "INFO TIMEOUT_TURN 500"}), Lines{"OK"});
    engine.send("TURN 7,7");
    ASSERT_TRUE(readAnswer(engine).move);
}

}  // namespace

TEST(MemoryEngine, TheTableIsFaultedInWhenItIsSized) {
    EngineProcess engine;
    ASSERT_EQ(engine.exchange({"START 15"}), Lines{"OK"});
    const uint64_t before = statusBytes(engine, "VmRSS");
    // 256 MiB asked: a table of 128 MiB, made resident beside the command loop
    // without a search.
    ASSERT_EQ(engine.exchange({"INFO HASH_SIZE 262144"}), Lines{"MESSAGE INFO HASH_SIZE 268435456"});
    EXPECT_TRUE(becomesResident(engine, before + 120 * MIB)) << "the table's pages wait for the first search";
    // Emptying it keeps the pages too.
    EXPECT_EQ(engine.exchange({"YXHASHCLEAR"}), Lines{});
    EXPECT_GE(statusBytes(engine, "VmRSS"), before + 120 * MIB) << "YXHASHCLEAR gave the pages back";
    EXPECT_EQ(engine.finish(), 0);
}

// MAX_MEMORY is the limit for the whole engine, whatever HASH_SIZE asks later
// and however many search threads hold their own boards and statistics.
TEST(MemoryEngine, MaxMemoryHoldsEveryTableSize) {
    // Each thread beyond the first takes less than this.
    const uint64_t perThread = 32 * MIB, extraThreads = uint64_t(testSearchThreads() - 1);
    struct Case {
        uint64_t maxMemory;
        std::string hashSize;  // empty: none sent
        int threads;           // 0: as the tests run
    } cases[] = {
        {367001600, "", 0},
        {200 * MIB + extraThreads * perThread, "1048576", 0},
        {160 * MIB + extraThreads * perThread, "67108864", 0},  // the largest size
        {367001600, "524288", 0},
        {160 * MIB + 3 * perThread, "67108864", 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.maxMemory) + " " + c.hashSize + " threads " + std::to_string(c.threads));
        EngineProcess engine(c.threads == 0 ? EngineOptions{} : EngineOptions{.args = {"threads", std::to_string(c.threads)}});
        EXPECT_EQ(engine.exchange({"INFO MAX_MEMORY " + std::to_string(c.maxMemory)}), Lines{});
        if (!c.hashSize.empty()) {
            const Lines reply = engine.exchange({"INFO HASH_SIZE " + c.hashSize});
            ASSERT_EQ(reply.size(), 2u);
            const uint64_t granted = numberAfter(reply[0], "MESSAGE INFO HASH_SIZE ");
            EXPECT_GT(granted, 0u) << reply[0];
            EXPECT_LT(granted, c.maxMemory) << reply[0];
            EXPECT_TRUE(reply[1].starts_with("MESSAGE hash table budget cut to " + std::to_string(granted) +
                                             " bytes: what MAX_MEMORY " + std::to_string(c.maxMemory) + " bytes"))
                << reply[1];
        }
        playOneMove(engine);
        if (RESIDENT_SIZE_IS_THE_ENGINES) {
            EXPECT_LE(statusBytes(engine, "VmHWM"), c.maxMemory);
        }
        EXPECT_EQ(engine.finish(), 0);
    }
}

// The footprint the engine gives is honest: the engine stays within it. The
// root solver's table counts only when the search may use it.
TEST(MemoryEngine, ABudgetBelowTheEnginesOwnFootprintIsTold) {
    struct Case {
        const char* name;
        std::vector<std::string> args;
        bool solverTable;
    } cases[] = {
        {"root proofs off", {}, false},
        {"the win on", {"PARAM", "rootWinPermille=100"}, true},
        {"the refutation on", {"PARAM", "rootRefutePermille=100"}, true},
    };
    std::optional<uint64_t> withoutTable;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EngineProcess engine({.args = c.args});
        const Lines reply = engine.exchange({"INFO MAX_MEMORY 31457280"});
        ASSERT_EQ(reply.size(), 1u);
        const std::string prefix = "MESSAGE MAX_MEMORY 31457280 bytes cannot hold the engine's own ";
        const uint64_t own = numberAfter(reply[0], prefix);
        ASSERT_GT(own, 31457280u) << reply[0];
        EXPECT_TRUE(reply[0].ends_with(" bytes: the hash table is at its smallest")) << reply[0];
        if (!c.solverTable) withoutTable = own;
        ASSERT_TRUE(withoutTable);
        EXPECT_EQ(own, *withoutTable + (c.solverTable ? vostrel::ThreatSolver::memoryBytes(vostrel::ROOT_SOLVER_TABLE_BITS) : 0));
        playOneMove(engine);
        if (RESIDENT_SIZE_IS_THE_ENGINES) {
            EXPECT_LE(statusBytes(engine, "VmHWM"), own);
        }
        EXPECT_EQ(engine.finish(), 0);
    }
}

// Without MAX_MEMORY, absurd requests are cut to what the machine gives the
// engine less a margin. The engine runs under an address-space limit here, so
// that the cut is small enough to fault in on a shared test machine.
TEST(MemoryEngine, AbsurdMemoryRequestsAreCutToTheMachinesMemory) {
    if (!ADDRESS_SPACE_LIMITS_WORK) GTEST_SKIP() << "address-space limits break the sanitizer runtime";
    constexpr uint64_t LIMIT = 640 * MIB;
    const std::string cut = "MESSAGE hash table budget cut to ";
    struct Case {
        const char* request;
        bool hashSizeReply;  // MAX_MEMORY has no reply of its own, only the line about the cut
    } cases[] = {
        {"HASH_SIZE 67108864", true},    {"HASH_SIZE 4294967295", true},
        {"HASH_SIZE 99999999999", true}, {"HASH_SIZE 4194304", true},
        {"MAX_MEMORY 99999999999999999999", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.request);
        EngineProcess engine(underAddressSpaceLimit(LIMIT));
        const Lines reply = engine.exchange({std::string("INFO ") + c.request});
        ASSERT_EQ(reply.size(), c.hashSizeReply ? 2u : 1u);
        const std::string& note = reply.back();
        const uint64_t granted = numberAfter(note, cut);
        if (c.hashSizeReply) {
            EXPECT_EQ(reply[0], "MESSAGE INFO HASH_SIZE " + std::to_string(granted));
        }
        EXPECT_GT(granted, 0u) << note;
        EXPECT_TRUE(note.starts_with(cut + std::to_string(granted) + " bytes: what " +
                                     std::to_string(LIMIT / 2) + " bytes usable of this machine's " +
                                     std::to_string(LIMIT)))
            << note;
        playOneMove(engine);
        EXPECT_LE(statusBytes(engine, "VmHWM"), LIMIT / 2);
        EXPECT_EQ(engine.finish(), 0);
    }
}

// No table at all is not a size: one error line, and the table stays. Under an
// address-space limit, so that a request read as "everything" stays small.
TEST(MemoryEngine, AHashSizeOfZeroOrBelowIsRefused) {
    const EngineOptions options = ADDRESS_SPACE_LIMITS_WORK ? underAddressSpaceLimit(640 * MIB) : EngineOptions{};
    EngineProcess engine(options);
    ASSERT_EQ(engine.exchange({"INFO HASH_SIZE 1024"}), Lines{"MESSAGE INFO HASH_SIZE 1048576"});
    for (const char* value : {"-1", "0", "-2147483648", "-99999999999"}) {
        EXPECT_EQ(engine.exchange({std::string("INFO HASH_SIZE ") + value}),
                  Lines{"ERROR HASH_SIZE must be a positive number of KiB"})
            << value;
    }
    playOneMove(engine);
    EXPECT_EQ(engine.finish(), 0);
}

// A large table takes seconds to fault in on some machines; meanwhile the
// engine reads its commands: it answers its move, stops and ends on time.
TEST(MemoryEngine, ALargeTableKeepsTheEngineResponsive) {
    using Clock = std::chrono::steady_clock;
    // A move is due within this turn time; a search stopped at once is not later.
    constexpr Milliseconds TURN = 300ms;
    struct Case {
        const char* name;
        Lines after;      // sent at once after the table's size
        bool closeInput;  // then
        bool answers;     // a move is due; otherwise the engine's exit
    } cases[] = {
        {"a move", {"INFO TIMEOUT_TURN " + std::to_string(TURN.count()), "BEGIN"}, false, true},
        {"a stopped search", {"INFO TIMEOUT_TURN 100000000", "BEGIN", "YXSTOP"}, false, true},
        {"END", {"END"}, false, false},
        {"the end of the input", {}, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EngineProcess engine;
        ASSERT_EQ(engine.exchange({"START 15"}), Lines{"OK"});
        const auto sent = Clock::now();
        // 8 GiB asked: a table of 4 GiB, or what the machine spares. Faulted
        // in at once it held the engine up for 1.6 to 14 s on a test machine.
        engine.send("INFO HASH_SIZE 8388608");
        for (const std::string& line : c.after) engine.send(line);
        if (c.closeInput) engine.closeInput();
        if (c.answers) {
            ASSERT_TRUE(readAnswer(engine).move);
            EXPECT_LE(Clock::now() - sent, TURN + ANSWER_LATENESS);
        } else {
            ASSERT_EQ(engine.waitExit(), 0);
            EXPECT_LE(Clock::now() - sent, EXIT_TIME);
        }
        EXPECT_EQ(engine.finish(), 0);
    }
}
