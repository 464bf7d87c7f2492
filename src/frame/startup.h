// The command line and the start-up order of the engine.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "logging/logger.h"

namespace vostrel {

// The choices made on the command line; the later start-up steps read them.
struct StartupOptions {
    int logLevel = INFO_LEVEL;
    bool bench = false;
    bool help = false;     // --help, -h: the usage, then exit
    bool version = false;  // --version, -v: the identification line, then exit
    bool listParameters = false;  // PARAMS: the search parameters, then exit
    bool pondering = false;
    int threads = 1;
    int multiPv = 1;
    std::optional<std::string> databasePath;
    std::optional<std::string> evaluation;      // EVAL: "CLASSICAL" or "NETWORK"
    std::optional<std::string> networkPath;     // EVALFILE: weights to use instead of the built-in ones
    std::vector<std::string> parameterAssignments;  // PARAM: "name=value" as given, checked at start-up
    std::optional<std::string> solveRecord;     // SOLVE: the record to look for a forced win in
    int64_t solveMs = 0;                        // SOLVE's time limit; 0 for the default
    std::optional<std::string> rule;            // RULE: the rule's name, lower case, as given
    std::vector<std::string> ignoredWords;      // unknown words, and names whose value is missing
};

// Parses the arguments after the program name. Names match without regard to
// case; THREADS, MULTIPV, DATABASE, EVAL and EVALFILE take the next argument
// as their value; PARAM takes the next argument as a "name=value" assignment (an
// empty one when none follows); SOLVE takes a record and, when a number follows,
// milliseconds; --help / -h, --version / -v and PARAMS ask for text instead of
// the engine; anything else is skipped and kept in `ignoredWords`.
StartupOptions parseCommandLine(const std::vector<std::string>& args);

// What --help prints.
const char* usageText();

// On a failed memory request: one line on standard error, exit status 1.
[[noreturn]] void outOfMemory();

// Runs the whole program after the process starts; returns the exit status.
int startEngine(int argc, char** argv);

}  // namespace vostrel
