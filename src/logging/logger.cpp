/*
 * Writes leveled, timestamped entries, opening today's file, appending one line and closing it for
 * each entry. One mutex guards the directory and the unusable flag. logEntry adds the source
 * location and hands off to logText, which adds the stamp and label before appendToLogFile. The
 * level and echo switch are atomics read without the lock.
 */
#include "logging/logger.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <mutex>


namespace vostrel {

namespace {

// A directory given to initLogger is cut to this many characters before the closing slash is
// added.
constexpr size_t MAX_DIRECTORY_LENGTH = 127;
constexpr size_t ENTRY_BUFFER_SIZE = 1024;

std::atomic<int> currentLevel{INFO_LEVEL};
std::atomic<bool> echoOn{false};
std::mutex fileMutex;
// Guarded by fileMutex.
std::string logDirectory = DEFAULT_LOG_DIRECTORY;
bool directoryUnusable = false;  // making it failed once: entries are dropped from then on

// Milliseconds come from the same clock reading as the seconds, so the two always belong to one
// instant; localtime_r avoids the shared buffer of localtime.
std::tm localNow(long* millis) {
    const auto now = std::chrono::system_clock::now();
    const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
    if (millis)
        *millis = long(std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000);
    std::tm local{};
    localtime_r(&seconds, &local);
    return local;
}

std::string filePathIn(const std::string& directory) {
    char date[16];
    const std::tm local = localNow(nullptr);
    // The date is read on every call, so entries move to a new file at local midnight.
    std::strftime(date, sizeof date, "%Y-%m-%d", &local);
    return directory + date + ".txt";
}

int openLogFile(const std::string& path) {
    // O_APPEND keeps each write at the file's end even when several handles write at once; a new
    // file is readable by its owner only.
    return ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
}

}  // namespace

void initLogger(int level, const char* directory) {
    currentLevel = level;
    std::lock_guard<std::mutex> lock(fileMutex);
    if (directory) {
        logDirectory = std::string(directory).substr(0, MAX_DIRECTORY_LENGTH);
        // An empty directory becomes ".", so files go to "./" rather than to "/".
        if (logDirectory.empty()) logDirectory.assign(1, '.');
        if (logDirectory.back() != '/') logDirectory += '/';
    }
    // Clearing the flag lets a new directory, or a repeated call, try again after a failure.
    directoryUnusable = false;
}

int logLevel() { return currentLevel; }

void setLogEcho(bool on) { echoOn = on; }

const char* logLabel(int level) {
    switch (level) {
    case TRACE_LEVEL: return "TRACE ";
    case DEBUG_LEVEL: return "DEBUG ";
    case INFO_LEVEL: return "INFO  ";
    case WARN_LEVEL: return "WARN  ";
    case ERROR_LEVEL: return "ERROR ";
    case COMMON_LEVEL: return "COMMON";
    default: return "FATAL ";
    }
}

std::string logFilePath() {
    std::lock_guard<std::mutex> lock(fileMutex);
    return filePathIn(logDirectory);
}

void logEntry(int level, const char* file, unsigned line, const char* function, const char* format, ...) {
    if (level < currentLevel) return;
    char text[ENTRY_BUFFER_SIZE];
    const char* slash = std::strrchr(file, '/');
    std::snprintf(text, sizeof text, "%s:%u, %s", slash ? slash + 1 : file, line, function);
    // Cutting at the first '(' drops the parameter list before "(): " is added: "logger.cpp:12,
    // int vostrel::logLevel()" ends as "logger.cpp:12, int vostrel::logLevel(): ".
    if (char* paren = std::strchr(text, '(')) *paren = '\0';
    size_t used = std::strlen(text);
    std::snprintf(text + used, sizeof text - used, "(): ");
    used = std::strlen(text);
    va_list args;
    va_start(args, format);
    std::vsnprintf(text + used, sizeof text - used, format, args);
    va_end(args);
    logText(level, text);
}

void logText(int level, const std::string& text) {
    long millis = 0;
    const std::tm local = localNow(&millis);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y-%m-%dT%H:%M:%S", &local);
    char prefix[64];
    std::snprintf(prefix, sizeof prefix, "%s.%03ld [%s]: ", stamp, millis, logLabel(level));
    appendToLogFile(prefix + text + "\n");
}

void appendToLogFile(const std::string& line) {
    // The echo goes to standard error: standard output carries the protocol,
    // and an entry may be written while a reply holds the output lock.
    if (echoOn) {
        const ssize_t echoed = ::write(STDERR_FILENO, line.data(), line.size());
        (void)echoed;
    }
    std::lock_guard<std::mutex> lock(fileMutex);
    if (directoryUnusable) return;
    const std::string path = filePathIn(logDirectory);
    int fd = openLogFile(path);
    // Only a missing path leads to creating the directory; any other open error marks it unusable
    // straight away.
    if (fd < 0 && errno == ENOENT) {
        // The first entry makes the directory; an engine that logs nothing leaves no trace.
        std::error_code error;
        std::filesystem::create_directories(logDirectory, error);
        fd = openLogFile(path);
    }
    if (fd < 0) {
        directoryUnusable = true;  // no retry for every later entry
        return;
    }
    const ssize_t written = ::write(fd, line.data(), line.size());
    (void)written;  // a lost entry is not reported
    ::close(fd);
}

void logInputLine(std::string_view line) {
    // Checked before the string is built, so above DEBUG an input line costs only this test.
    if (currentLevel > DEBUG_LEVEL) return;
    logText(DEBUG_LEVEL, "in " + std::string(line));
}

void logOutputLine(std::string_view text) {
    if (currentLevel > ERROR_LEVEL) return;
    // A multi-line reply (several principal variations) gets one entry per line.
    while (!text.empty()) {
        const size_t end = text.find('\n');
        const std::string_view line = text.substr(0, end);
        const bool error = line.starts_with("ERROR");
        // At INFO only lines beginning "ERROR" are logged, at ERROR level; other lines need DEBUG
        // or below.
        if (currentLevel <= (error ? ERROR_LEVEL : DEBUG_LEVEL))
            logText(error ? ERROR_LEVEL : DEBUG_LEVEL, "out " + std::string(line));
        // A reply without a final newline still logs its last line; a trailing newline leaves the
        // view empty and ends the loop.
        if (end == std::string_view::npos) break;
        text.remove_prefix(end + 1);
    }
}

}  // namespace vostrel
