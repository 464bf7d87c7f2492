// Leveled diagnostic entries, one timestamped line each, in one file per day.
// The directory is made only when the first entry is written; when it cannot
// be made, entries are dropped without a word (standard output belongs to the
// protocol).
#pragma once

#include <string>
#include <string_view>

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

// Stores the level and, when one is given, the directory the files go to.
// Touches no file: the directory is made with the first entry.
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
// Appends a finished line to today's file (and echoes it to standard error when
// echo is on).
void appendToLogFile(const std::string& line);
// Today's log file: the directory followed by the local date and ".txt".
std::string logFilePath();

// The protocol as it passes, so that a game can be replayed from the log:
// "in <line>" as read, "out <line>" as written, at DEBUG and below. ERROR
// lines the engine writes are entries of their own at ERROR whatever the level.
void logInputLine(std::string_view line);
void logOutputLine(std::string_view line);

}  // namespace vostrel

#define VOSTREL_LOG(level, ...) ::vostrel::logEntry(level, __FILE__, __LINE__, __PRETTY_FUNCTION__, __VA_ARGS__)
