// Leveled diagnostic entries, one timestamped line each, in one file per day.
#pragma once

#include <string>

namespace vostrel {

enum LogLevel : int {
    TRACE_LEVEL = 0,
    DEBUG_LEVEL = 1,
    INFO_LEVEL = 2,
    WARN_LEVEL = 3,
    ERROR_LEVEL = 4,
    COMMON_LEVEL = 6,
};

constexpr const char* DEFAULT_LOG_DIRECTORY = "./log/";

// Stores the level and makes sure "./log/" exists; a directory given here
// replaces where the files go.
void initLogger(int level, const char* directory = nullptr);
int logLevel();
void setLogEcho(bool on);

// The six-character label of a level; unknown levels read "FATAL ".
const char* logLabel(int level);

// The full entry: "<file>:<line>, <routine>(): " then the formatted message.
void logEntry(int level, const char* file, unsigned line, const char* function, const char* format, ...)
    __attribute__((format(printf, 5, 6)));
// An entry without a source location; written whatever the level.
void logText(int level, const std::string& text);
// Appends a finished line to today's file (and echoes it when echo is on).
void appendToLogFile(const std::string& line);
// Today's log file: the directory followed by the local date and ".txt".
std::string logFilePath();

}  // namespace vostrel

#define VOSTREL_LOG(level, ...) ::vostrel::logEntry(level, __FILE__, __LINE__, __PRETTY_FUNCTION__, __VA_ARGS__)
