/*
 * Turns the command line into StartupOptions and then starts the engine in a fixed order. Help,
 * version and the parameter list print and exit before anything is built. Otherwise it sets up
 * logging, parameter assignments, the rule check, the reduction tables, the evaluation, the
 * pattern tables, the thread pool and the transposition table. SOLVE or BENCH then run and exit;
 * failing those, a Game is built and the protocol loop runs until it returns. Parsing only records
 * choices, and every later step reads them.
 */
#include "frame/startup.h"

#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <new>

#include "board/pattern_table.h"
#include "board/random.h"
#include "board/rule.h"
#include "eval/network_weights.h"
#include "frame/bench.h"
#include "frame/build_target.h"
#include "frame/solve_run.h"
#include "protocol/command_loop.h"
#include "protocol/command_queue.h"
#include "protocol/database_use.h"
#include "protocol/game.h"
#include "protocol/reply.h"
#include "protocol/text.h"
#include "search/evaluate.h"
#include "search/parameters.h"
#include "search/reductions.h"
#include "search/thread.h"
#include "search/tt.h"

namespace vostrel {

namespace {

// Pairs an upper-case level word with its LogLevel; parseCommandLine compares each upper-cased
// argument against these names.
struct LevelOption {
    const char* name;
    int level;
};
constexpr LevelOption LEVEL_OPTIONS[] = {
    {"TRACE", TRACE_LEVEL}, {"DEBUG", DEBUG_LEVEL}, {"INFO", INFO_LEVEL}, {"WARN", WARN_LEVEL}, {"ERROR", ERROR_LEVEL},
};

// Decimal value as the C library reads it: leading number or 0, clamped to int.
int decimalValue(const std::string& text) {
    // Where long is 64 bits, "3000000000" exceeds INT_MAX and becomes 2147483647; "12abc" gives 12
    // and "abc" gives 0.
    const long value = std::strtol(text.c_str(), nullptr, 10);
    if (value > INT_MAX) return INT_MAX;
    if (value < INT_MIN) return INT_MIN;
    return int(value);
}

// The evaluation the command line asks for: the network unless EVAL
// CLASSICAL. A network that cannot be used is said so on standard output, as
// a MESSAGE line a manager shows, and the classical evaluation plays instead.
void chooseEvaluation(const StartupOptions& options) {
    const std::string kind = options.evaluation.value_or("NETWORK");
    // CLASSICAL returns before any network is loaded and without calling setEvaluationKind.
    if (kind == "CLASSICAL") return;
    if (kind != "NETWORK")
        std::fprintf(stderr, "EVAL %s: unknown evaluation (CLASSICAL or NETWORK); using NETWORK\n", kind.c_str());
    std::string error;
    // An EVALFILE path is used instead of the embedded weights; either loader puts its reason in
    // `error` when it fails.
    const bool ready = options.networkPath ? loadNetworkFile(*options.networkPath, error) : loadEmbeddedNetwork(error);
    if (!ready) {
        const std::string line = "MESSAGE evaluation network not usable (" + error + "); using the classical evaluation\n";
        // Flushed at once so the manager sees the line before any later protocol reply.
        std::fwrite(line.data(), 1, line.size(), stdout);
        std::fflush(stdout);
        return;
    }
    // Only a successful load switches the evaluation to the network.
    setEvaluationKind(EvaluationKind::Network);
}

}  // namespace

// Words are upper-cased only for matching. Values come from the original arguments, so paths keep
// their case, while EVAL's value is upper-cased and SOLVE's and RULE's are trimmed and
// lower-cased.
StartupOptions parseCommandLine(const std::vector<std::string>& args) {
    StartupOptions options;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string name = upperCase(args[i]);
        bool isLevel = false;
        // A level word sets the level and skips every other test; when several appear, the last
        // one wins.
        for (const LevelOption& option : LEVEL_OPTIONS)
            if (name == option.name) {
                options.logLevel = option.level;
                isLevel = true;
            }
        if (isLevel) continue;
        if (name == "--HELP" || name == "-H") {
            options.help = true;
        } else if (name == "--VERSION" || name == "-V") {
            options.version = true;
        } else if (name == "PARAMS") {
            options.listParameters = true;
        } else if (name == "PARAM") {
            // PARAM as the last argument pushes an empty assignment rather than an ignored word;
            // applyParameter judges it at start-up.
            options.parameterAssignments.push_back(i + 1 < args.size() ? args[++i] : "");
        } else if (name == "BENCH") {
            options.bench = true;
        } else if (name == "PONDERING") {
            options.pondering = true;
        } else if (name == "EVAL" && i + 1 < args.size()) {
            options.evaluation = upperCase(args[++i]);
        } else if (name == "SOLVE" && i + 1 < args.size()) {
            std::string record = trimBlanks(args[++i]);
            std::transform(record.begin(), record.end(), record.begin(), [](unsigned char c) { return char(std::tolower(c)); });
            options.solveRecord = record;
            // The milliseconds are taken only when the next argument is all digits. "SOLVE h8h9
            // 2000" sets 2000 ms, while "SOLVE h8h9 BENCH" leaves BENCH to be parsed next, and a
            // value of 0 is raised to 1.
            if (i + 1 < args.size() && !args[i + 1].empty() &&
                args[i + 1].find_first_not_of("0123456789") == std::string::npos)
                options.solveMs = std::max(1, decimalValue(args[++i]));
        } else if (name == "RULE" && i + 1 < args.size()) {
            std::string rule = trimBlanks(args[++i]);
            std::transform(rule.begin(), rule.end(), rule.begin(), [](unsigned char c) { return char(std::tolower(c)); });
            options.rule = rule;
        } else if (name == "EVALFILE" && i + 1 < args.size()) {
            options.networkPath = args[++i];
        } else if ((name == "THREADS" || name == "MULTIPV" || name == "DATABASE") && i + 1 < args.size()) {
            const std::string& value = args[++i];
            if (name == "DATABASE") {
                options.databasePath = trimBlanks(value);  // as YXSETDATABASE reads its path
            } else {
                // 0 means the default; negative values are passed on as they are.
                int& count = name == "THREADS" ? options.threads : options.multiPv;
                count = decimalValue(value);
                // "THREADS 0" and "THREADS abc" both read as 0 and so become 1.
                if (count == 0) count = 1;
            }
        } else {
            // A name that needs a value but comes last falls through to here along with truly
            // unknown words.
            options.ignoredWords.push_back(args[i]);
        }
    }
    return options;
}

const char* usageText() {
    return "Usage: vostrel [option ...]\n"
           "A Renju engine: it reads Gomocup protocol commands on standard input and\n"
           "answers on standard output, as a game manager or board GUI drives it.\n"
           "\n"
           "Options (any case):\n"
           "  TRACE | DEBUG | INFO | WARN | ERROR\n"
           "                   log level (default INFO). Entries go to ./log/<date>.txt\n"
           "                   under the working directory, made with the first entry:\n"
           "                   INFO has one line per game event and every ERROR line,\n"
           "                   DEBUG and TRACE add every protocol line in and out\n"
           "  THREADS n        search threads, 1 .. 4 per hardware thread (default 1)\n"
           "  MULTIPV n        principal variations (default 1)\n"
           "  PONDERING        start with pondering enabled\n"
           "  DATABASE path    open this position database at start-up\n"
           "  SOLVE record [ms] look for a forced win (continuous fours, then fours and\n"
           "                   threes) of the side to move after the record (Black\n"
           "                   first, 15 x 15, moves like h8h9j10) within ms (default\n"
           "                   5000); print the line or \"none found\" and exit\n"
           "  EVAL kind        static evaluation: NETWORK (default) or CLASSICAL\n"
           "  EVALFILE path    network weights to use instead of the built-in ones\n"
           "  BENCH            search the built-in positions, print \"Time (ms) .. Nodes N\n"
           "                   nps ..\" on standard error and exit; N identifies the build\n"
           "                   (on one thread; BENCH THREADS n searches on n)\n"
           "  RULE name        renju (default), freestyle or standard: the rule BENCH\n"
           "                   and SOLVE use, and the engine's rule until INFO RULE\n"
           "  --help, -h       this text\n"
           "  --version, -v    the identification line ABOUT answers with, and the\n"
           "                   instruction set the binary was built for\n"
           "\n"
           "Developer options, for tuning the search:\n"
           "  PARAM name=value set one search or time parameter (repeatable); an unknown\n"
           "                   name or a value out of range is an error on standard error\n"
           "                   and that parameter keeps its default\n"
           "  PARAMS           list the parameters, one \"name default min max step\" line\n"
           "                   each, and exit\n";
}

// Uses write and _Exit because neither allocates nor runs exit handlers or destructors, so nothing
// can request memory again on the way out.
void outOfMemory() {
    static constexpr char MESSAGE[] = "out of memory\n";
    // sizeof MESSAGE - 1 leaves out the terminating null, so 14 bytes are written.
    const ssize_t written = ::write(STDERR_FILENO, MESSAGE, sizeof MESSAGE - 1);
    (void)written;
    std::_Exit(EXIT_FAILURE);
}

int startEngine(int argc, char** argv) {
    // Installed first, so a failed allocation anywhere later, table building included, ends
    // through outOfMemory instead of throwing.
    std::set_new_handler(outOfMemory);
    seedFromClock();
    setLogEcho(false);
    // argv + (argc > 0) skips the program name when there is one. With argc 3 the vector holds
    // argv[1] and argv[2]; with argc 0 it is empty.
    const StartupOptions options = parseCommandLine(std::vector<std::string>(argv + (argc > 0), argv + argc));
    // Text requests are answered before the tables are built and without reading input.
    if (options.help || options.version || options.listParameters) {
        // When several are given, help comes before version and version before PARAMS.
        const std::string text = options.help      ? usageText()
                                 : options.version ? identificationLine() + "\n" + buildTargetLine() + "\n"
                                                   : parameterListing();
        std::fwrite(text.data(), 1, text.size(), stdout);
        // A failed flush, such as one into a closed pipe, turns into a failing exit status.
        return std::fflush(stdout) == 0 ? EXIT_SUCCESS : EXIT_FAILURE;
    }
    // Set only after the text requests, so --help and --version never create a log directory.
    initLogger(options.logLevel);

    // A word the engine does not act on is said, not silently dropped: a
    // tuning or test run would otherwise play with settings it did not get.
    for (const std::string& word : options.ignoredWords)
        std::fprintf(stderr, "%s: unknown option or missing value, ignored\n", word.c_str());
    // Before the reduction tables, which read them.
    for (const std::string& assignment : options.parameterAssignments)
        if (const std::optional<std::string> error = applyParameter(searchParams, assignment))
            std::fprintf(stderr, "%s\n", error->c_str());
    // No RULE word means DEFAULT_RULE; an unknown name ends start-up with failure before any table
    // is built.
    const std::optional<Rule> rule = options.rule ? ruleNamed(*options.rule) : DEFAULT_RULE;
    if (!rule) {
        std::fprintf(stderr, "unknown rule %s: renju, freestyle or standard\n", options.rule->c_str());
        return EXIT_FAILURE;
    }
    buildReductionTables(DEFAULT_CAUTION_FACTOR);
    chooseEvaluation(options);
    // The pattern tables every Position reads, then the combined square-code table.
    initPatternTables(*rule);
    initComboTable();
    // Counts beyond the pool's range are brought into it; negative ones count as one.
    threadPool.resizePool(options.threads);
    // A negative MULTIPV count is raised to 1 here, so -3 becomes 1.
    const uint64_t multiPV = uint64_t(std::max(options.multiPv, 1));
    // Sized before SOLVE and BENCH branch off, so both search with this table.
    transpositionTable.resize(TranspositionTable::STARTUP_BYTES);
    transpositionTable.faultIn();

    // A SOLVE record takes precedence over BENCH when both are given; solveMs 0 (no milliseconds
    // given) selects DEFAULT_SOLVE_MS.
    if (options.solveRecord)
        return runSolve(*options.solveRecord, options.solveMs > 0 ? options.solveMs : DEFAULT_SOLVE_MS, *rule);
    if (options.bench) {
        runBenchmark(multiPV, *rule);  // standard input is never read
        return EXIT_SUCCESS;
    }

    {
        // Scoped so the Game is destroyed as soon as runLoop returns, before the exit status goes
        // back to main.
        Game game;
        game.settings.multiPV = multiPV;
        game.settings.rule = *rule;
        game.position->setRule(*rule);
        // PONDERING is passed in as the protocol line "info pondering 1" rather than set on the
        // settings directly.
        if (options.pondering) injectLines(game, "info pondering 1");
        if (options.databasePath) openDatabase(game, *options.databasePath);
        runLoop(game);
    }
    return EXIT_SUCCESS;
}

}  // namespace vostrel
