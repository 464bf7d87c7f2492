/*
 * Checks how command-line words become StartupOptions, how the random generator steps and seeds
 * itself, that the out-of-memory handler ends the process, and how a rule name is stored. Option
 * names match in any case. An option that takes a value consumes the next word, even when that
 * word is itself an option name. Words the parser does not know are collected in ignoredWords
 * rather than rejected. Rule names are stored without being checked.
 */
#include <gtest/gtest.h>

#include <new>

#include "board/random.h"
#include "frame/startup.h"

using namespace vostrel;

// Traced rows: "3x" reads its leading 3, while "abc" and "x7" read as 0, which becomes 1 just as
// an explicit "0" does. "-2" is kept as -2. "THREADS BENCH" consumes "BENCH" as the threads value,
// so bench stays false.
TEST(CommandLine, Options) {
    struct Case {
        const char* name;
        std::vector<std::string> args;
        int level, threads, multiPv;
        bool bench, pondering;
        std::optional<std::string> database;
        // help and version default to false, so most rows can leave them out.
        bool help = false, version = false;
    } cases[] = {
        {"no arguments", {}, INFO_LEVEL, 1, 1, false, false, {}},
        {"lower case with values", {"threads", "4", "multipv", "3"}, INFO_LEVEL, 4, 3, false, false, {}},
        {"mixed case", {"Threads", "5", "mULTIpv", "2"}, INFO_LEVEL, 5, 2, false, false, {}},
        {"zero threads means one", {"THREADS", "0"}, INFO_LEVEL, 1, 1, false, false, {}},
        {"no number reads as zero", {"THREADS", "abc", "MULTIPV", "x7"}, INFO_LEVEL, 1, 1, false, false, {}},
        {"leading number is read", {"THREADS", "3x"}, INFO_LEVEL, 3, 1, false, false, {}},
        {"negative passed on", {"THREADS", "-2"}, INFO_LEVEL, -2, 1, false, false, {}},
        {"value as last argument missing", {"threads", "8", "MULTIPV"}, INFO_LEVEL, 8, 1, false, false, {}},
        {"value is taken even if it is an option", {"THREADS", "BENCH"}, INFO_LEVEL, 1, 1, false, false, {}},
        {"unknown between known", {"threads", "2", "foo", "multipv", "3"}, INFO_LEVEL, 2, 3, false, false, {}},
        {"unknown first", {"foo", "threads", "2", "bar"}, INFO_LEVEL, 2, 1, false, false, {}},
        {"last level wins", {"DEBUG", "ERROR"}, ERROR_LEVEL, 1, 1, false, false, {}},
        {"trace", {"trace"}, TRACE_LEVEL, 1, 1, false, false, {}},
        {"warn", {"Warn"}, WARN_LEVEL, 1, 1, false, false, {}},
        {"info after debug", {"debug", "info"}, INFO_LEVEL, 1, 1, false, false, {}},
        {"switches", {"bench", "PONDERING"}, INFO_LEVEL, 1, 1, true, true, {}},
        {"database keeps case", {"database", "/Tmp/My.DB"}, INFO_LEVEL, 1, 1, false, false, "/Tmp/My.DB"},
        {"database path is trimmed", {"DATABASE", " \t/Tmp/My.DB \r"}, INFO_LEVEL, 1, 1, false, false, "/Tmp/My.DB"},
        {"database without path", {"DATABASE"}, INFO_LEVEL, 1, 1, false, false, {}},
        {"database path may look like an option", {"DATABASE", "threads", "2"}, INFO_LEVEL, 1, 1, false, false,
         "threads"},
        {"help", {"--help"}, INFO_LEVEL, 1, 1, false, false, {}, true, false},
        {"short help in capitals", {"-H"}, INFO_LEVEL, 1, 1, false, false, {}, true, false},
        {"version", {"--Version"}, INFO_LEVEL, 1, 1, false, false, {}, false, true},
        {"short version among options", {"threads", "2", "-v"}, INFO_LEVEL, 2, 1, false, false, {}, false, true},
        {"help is not a value's name", {"DATABASE", "--help"}, INFO_LEVEL, 1, 1, false, false, "--help"},
        {"single-dash words are not help", {"-help", "--h"}, INFO_LEVEL, 1, 1, false, false, {}},
    };
    // Each field is checked on its own, with the case name attached, so a failure names the row.
    for (const Case& c : cases) {
        const StartupOptions o = parseCommandLine(c.args);
        EXPECT_EQ(o.logLevel, c.level) << c.name;
        EXPECT_EQ(o.threads, c.threads) << c.name;
        EXPECT_EQ(o.multiPv, c.multiPv) << c.name;
        EXPECT_EQ(o.bench, c.bench) << c.name;
        EXPECT_EQ(o.pondering, c.pondering) << c.name;
        EXPECT_EQ(o.databasePath, c.database) << c.name;
        EXPECT_EQ(o.help, c.help) << c.name;
        EXPECT_EQ(o.version, c.version) << c.name;
    }
}

// PARAM appends its next word as it stands, in command-line order. A PARAM at the very end appends
// an empty string. PARAMS only switches listing on and does not take "a=1" as an assignment.
TEST(CommandLine, ParameterAssignmentsAndListing) {
    struct Case {
        const char* name;
        std::vector<std::string> args;
        std::vector<std::string> assignments;
        bool listParameters;
        int threads;
    } cases[] = {
        {"one", {"PARAM", "futilityMargin=300"}, {"futilityMargin=300"}, false, 1},
        {"in order, any case", {"param", "a=1", "Param", "b=2"}, {"a=1", "b=2"}, false, 1},
        {"the value is taken as it is", {"PARAM", "threads", "4"}, {"threads"}, false, 1},
        {"among other options", {"threads", "2", "PARAM", "x=-3", "bench"}, {"x=-3"}, false, 2},
        {"missing value", {"threads", "2", "PARAM"}, {""}, false, 2},
        {"listing", {"params"}, {}, true, 1},
        {"listing is not an assignment", {"PARAMS", "a=1"}, {}, true, 1},
    };
    for (const Case& c : cases) {
        const StartupOptions o = parseCommandLine(c.args);
        EXPECT_EQ(o.parameterAssignments, c.assignments) << c.name;
        EXPECT_EQ(o.listParameters, c.listParameters) << c.name;
        EXPECT_EQ(o.threads, c.threads) << c.name;
    }
}

// The values of known options are never reported. An unknown name loses its value as well:
// MAX_MEMORY_MB and 350 are both ignored. A known name left without its value is reported itself.
// SOLVE consumes two words, here "h8h9" and "500".
TEST(CommandLine, IgnoredWordsAreKept) {
    struct Case {
        std::vector<std::string> args;
        std::vector<std::string> ignored;
    } cases[] = {
        {{"threads", "2", "foo", "multipv", "3"}, {"foo"}},
        {{"MAX_MEMORY_MB", "350", "bench"}, {"MAX_MEMORY_MB", "350"}},
        {{"threads", "8", "MULTIPV"}, {"MULTIPV"}},  // a name without its value
        {{"DATABASE", "threads", "PARAM", "a=1", "debug", "EVALFILE", "w.nn"}, {}},
        {{"SOLVE", "h8h9", "500", "-help"}, {"-help"}},
    };
    // The first argument labels the failing case.
    for (const Case& c : cases) EXPECT_EQ(parseCommandLine(c.args).ignoredWords, c.ignored) << c.args[0];
}

// A default-constructed generator must give exactly these first five draws, so any change to its
// initial state or step function fails here.
TEST(RandomGeneratorTest, FollowsThePublishedXorshift128Sequence) {
    RandomGenerator random;
    for (uint32_t expected : {3701687786u, 458299110u, 2500872618u, 3633119408u, 516391518u})
        EXPECT_EQ(random.next(), expected);
}

// The cases cover the lowest and highest 32-bit clock values as well as two values in between.
TEST(RandomGeneratorTest, SeedFromClockSkipsAClockDependentNumberOfSteps) {
    // Step counts and the draws after seeding come from an independent
    // implementation; 100000 and 1700000123 overflow 32 bits when squared.
    struct Case {
        uint32_t clockSeconds;
        uint32_t firstDraw;
    } cases[] = {{0, 2516261122u}, {100000, 201223813u}, {1700000123, 315615772u}, {4294967295u, 1489954881u}};
    for (const Case& c : cases) {
        RandomGenerator random;
        random.seedFromClock(c.clockSeconds);
        EXPECT_EQ(random.next(), c.firstDraw) << c.clockSeconds;
    }
}

// Over 2000 rounds, chance(0) is never true and chance(1000) is always true. bit() gives only 0 or
// 1, and real() stays in the half-open range [0, 1).
TEST(RandomGeneratorTest, DerivedDrawsStayInRange) {
    RandomGenerator random;
    for (int i = 0; i < 2000; ++i) {
        EXPECT_FALSE(random.chance(0));
        EXPECT_TRUE(random.chance(1000));
        EXPECT_LE(random.bit(), 1u);
        const double r = random.real();
        EXPECT_GE(r, 0.0);
        EXPECT_LT(r, 1.0);
    }
}

TEST(OutOfMemoryDeathTest, HandlerWritesOneLineAndExitsWithFailure) {
    // The anchored pattern demands exactly one line on stderr, so any extra output fails the test.
    EXPECT_EXIT(outOfMemory(), testing::ExitedWithCode(1), "^out of memory\n$");
}

#if !defined(__SANITIZE_ADDRESS__)
// The sanitizer's allocator reports a huge request itself instead of failing it.
TEST(OutOfMemoryDeathTest, FailedAllocationReachesTheHandler) {
    // A request of 2^60 bytes cannot be met, so operator new calls the installed handler. The
    // volatile pointer keeps the allocation from being optimised away.
    EXPECT_EXIT(
        {
            std::set_new_handler(outOfMemory);
            volatile void* block = ::operator new(size_t(1) << 60);
            (void)block;
        },
        testing::ExitedWithCode(1), "out of memory");
}
#endif

// The value is trimmed and lower-cased but not validated. When "rule" is the last word, no rule is
// set.
TEST(CommandLine, RuleNameIsTakenInLowerCase) {
    struct Case {
        std::vector<std::string> args;
        std::optional<std::string> rule;
    } cases[] = {
        {{"bench", "rule", "Freestyle"}, "freestyle"},
        {{"RULE", " standard "}, "standard"},
        {{"rule", "caro", "bench"}, "caro"},  // refused at start-up, not here
        {{"bench", "rule"}, std::nullopt},
        {{"bench"}, std::nullopt},
    };
    // The last argument labels the case.
    for (const Case& c : cases) EXPECT_EQ(parseCommandLine(c.args).rule, c.rule) << c.args.back();
}
