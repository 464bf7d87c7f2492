// Runs the real engine binary as a child process for protocol tests.
//
//   EngineProcess engine;                       // or EngineProcess({.args = {"threads", "2"}})
//   engine.send("ABOUT");
//   EXPECT_EQ(engine.readLine(), identification);
//   EXPECT_EQ(engine.exchange({"START 15", "TURN 7,7"}), (Lines{"OK", "8,8"}));
//   EXPECT_EQ(engine.finish(), 0);              // closes stdin, waits for the exit status
//
// exchange() sends its lines and then a line no command answers except with
// UNKNOWN; everything the engine writes before that answer is the reply, so a
// case that expects no output at all is checked without waiting for a timeout.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <system_error>
#include <thread>
#include <vector>

#include "support/timing.h"

namespace vostrel::test {

using namespace std::chrono_literals;
using Lines = std::vector<std::string>;
using Milliseconds = std::chrono::milliseconds;

// Generous, so that sanitizer builds on a busy machine do not fail spuriously.
constexpr Milliseconds REPLY_TIMEOUT = REPLY_PATIENCE;
constexpr std::string_view SYNC_LINE = "VOSTREL-TEST-SYNC";
// What exchange() returns in place of the missing lines when the engine falls silent.
constexpr std::string_view NO_REPLY = "<no reply before the timeout or the end of output>";

// A fresh empty directory, removed with everything in it at the end of the scope.
class TempDir {
public:
    TempDir() {
        std::string pattern = (std::filesystem::temp_directory_path() / "vostrel-test-XXXXXX").string();
        if (!::mkdtemp(pattern.data())) throw std::system_error(errno, std::generic_category(), "mkdtemp");
        path_ = pattern;
    }
    ~TempDir() {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

struct EngineOptions {
    std::vector<std::string> args = {};       // after the program name
    std::filesystem::path workingDirectory = {};  // empty: the test's own
    std::string binary = VOSTREL_BINARY;
};

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool ADDRESS_SPACE_LIMITS_WORK = false;  // the sanitizer runtimes reserve terabytes of address space
#else
constexpr bool ADDRESS_SPACE_LIMITS_WORK = true;
#endif

// Options that start the engine under an address-space limit (the shell's
// ulimit). The engine takes the limit for the machine's memory, so requests for
// "all there is" stay small on a shared test machine. Only where
// ADDRESS_SPACE_LIMITS_WORK.
inline EngineOptions underAddressSpaceLimit(uint64_t bytes, EngineOptions options = {}) {
    std::vector<std::string> args = {"-c", "ulimit -v " + std::to_string(bytes / 1024) + " && exec \"$0\" \"$@\"",
                                     options.binary};
    args.insert(args.end(), options.args.begin(), options.args.end());
    options.args = std::move(args);
    options.binary = "/bin/sh";
    return options;
}

// VOSTREL_TEST_THREADS=n starts every engine binary of the tests with n search
// threads (CI's ThreadSanitizer stage sets 4); a test's own THREADS argument,
// placed after it, still wins. 1 when unset.
inline int testSearchThreads() {
    const char* text = std::getenv("VOSTREL_TEST_THREADS");
    const int n = text ? std::atoi(text) : 0;
    return n > 0 ? n : 1;
}

// What YXSHOWINFO reports as MAX_THREAD_NUM on this machine: four per hardware thread.
inline const std::string MOST_THREADS = std::to_string(4 * std::max(1u, std::thread::hardware_concurrency()));

class EngineProcess {
public:
    EngineProcess() : EngineProcess(EngineOptions{}) {}
    explicit EngineProcess(const EngineOptions& options) {
        ::signal(SIGPIPE, SIG_IGN);  // writing to an engine that has ended must not end the test
        int in[2], out[2], err[2];
        if (::pipe2(in, O_CLOEXEC) || ::pipe2(out, O_CLOEXEC) || ::pipe2(err, O_CLOEXEC))
            throw std::system_error(errno, std::generic_category(), "pipe2");

        // Everything the child needs is prepared before fork: after it only
        // async-signal-safe calls are allowed.
        std::vector<std::string> argStrings = {options.binary};
        if (options.binary == VOSTREL_BINARY && testSearchThreads() > 1)
            argStrings.insert(argStrings.end(), {"threads", std::to_string(testSearchThreads())});
        argStrings.insert(argStrings.end(), options.args.begin(), options.args.end());
        std::vector<char*> argv;
        for (std::string& a : argStrings) argv.push_back(a.data());
        argv.push_back(nullptr);
        const std::string directory = options.workingDirectory.string();

        pid_ = ::fork();
        if (pid_ < 0) throw std::system_error(errno, std::generic_category(), "fork");
        if (pid_ == 0) {
            ::dup2(in[0], STDIN_FILENO);
            ::dup2(out[1], STDOUT_FILENO);
            ::dup2(err[1], STDERR_FILENO);
            if (!directory.empty() && ::chdir(directory.c_str()) != 0) ::_exit(126);
            ::execv(argv[0], argv.data());
            ::_exit(127);
        }
        ::close(in[0]);
        ::close(out[1]);
        ::close(err[1]);
        input_ = in[1];
        output_ = out[0];
        errors_ = err[0];
    }

    ~EngineProcess() {
        closeInput();
        if (!status_) {
            ::kill(pid_, SIGKILL);
            int raw = 0;
            ::waitpid(pid_, &raw, 0);
        }
        closeFd(output_);
        closeFd(errors_);
    }
    EngineProcess(const EngineProcess&) = delete;
    EngineProcess& operator=(const EngineProcess&) = delete;

    // Writes one line and its line feed.
    void send(std::string_view line) { sendRaw(std::string(line) + "\n"); }

    // Writes bytes as they are (for lines without a line feed, or with "\r\n").
    void sendRaw(std::string_view bytes) {
        while (!bytes.empty() && input_ >= 0) {
            const ssize_t n = ::write(input_, bytes.data(), bytes.size());
            if (n < 0) {
                if (errno == EINTR) continue;
                return;  // the engine has gone; the reads will show it
            }
            bytes.remove_prefix(size_t(n));
        }
    }

    // The next line of standard output, without its line feed; nullopt on a
    // timeout or when the output has ended.
    std::optional<std::string> readLine(Milliseconds timeout = REPLY_TIMEOUT) {
        const auto deadline = std::chrono::steady_clock::now() + timeout;
        while (true) {
            const size_t end = stdout_.find('\n');
            if (end != std::string::npos) {
                std::string line = stdout_.substr(0, end);
                stdout_.erase(0, end + 1);
                return line;
            }
            if (output_ < 0 || !pump(deadline)) return std::nullopt;
        }
    }

    // True when no line arrives within the time.
    bool silentFor(Milliseconds time) { return !readLine(time); }

    // Sends the lines, then a line only UNKNOWN answers, and returns every line
    // written before that answer. Missing output shows as a NO_REPLY line.
    Lines exchange(const Lines& lines, Milliseconds timeout = REPLY_TIMEOUT) {
        for (const std::string& line : lines) send(line);
        send(SYNC_LINE);
        const std::string idleAnswer = "UNKNOWN " + std::string(SYNC_LINE);
        const std::string busyAnswer = "MESSAGE : BAD COMMAND " + std::string(SYNC_LINE) + " IN SEARCH MODE";
        Lines replies;
        while (true) {
            std::optional<std::string> line = readLine(timeout);
            if (!line) {
                replies.emplace_back(NO_REPLY);
                return replies;
            }
            if (*line == idleAnswer || *line == busyAnswer) return replies;
            replies.push_back(std::move(*line));
        }
    }

    // Ends the engine's input, as a manager closing the pipe does.
    void closeInput() { closeFd(input_); }

    // Waits for the engine to end; its exit status (128 + signal when killed),
    // or nullopt when it is still running after the time.
    std::optional<int> waitExit(Milliseconds timeout = REPLY_TIMEOUT) {
        const auto deadline = std::chrono::steady_clock::now() + timeout;
        while (!status_) {
            int raw = 0;
            const pid_t done = ::waitpid(pid_, &raw, WNOHANG);
            if (done == pid_) {
                status_ = WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw);
                break;
            }
            if (std::chrono::steady_clock::now() >= deadline) return std::nullopt;
            // Keep draining, so that a full pipe never holds the engine up.
            if (!pump(std::min(deadline, std::chrono::steady_clock::now() + 10ms)))
                std::this_thread::sleep_for(1ms);
        }
        return status_;
    }

    // closeInput, then waitExit.
    std::optional<int> finish(Milliseconds timeout = REPLY_TIMEOUT) {
        closeInput();
        return waitExit(timeout);
    }

    // The child's process id, for reading its /proc entries.
    pid_t pid() const { return pid_; }

    // Everything read from standard output but not yet returned as a line,
    // after the engine has ended and the pipes are drained.
    std::string remainingOutput() {
        drain();
        std::string rest = std::move(stdout_);
        stdout_.clear();
        return rest;
    }

    // Standard error so far.
    const std::string& errorOutput() {
        drain();
        return stderr_;
    }

private:
    static void closeFd(int& fd) {
        if (fd >= 0) ::close(fd);
        fd = -1;
    }

    void drain() {
        while ((output_ >= 0 || errors_ >= 0) && pump(std::chrono::steady_clock::now())) {
        }
    }

    // Reads whatever arrives on either pipe before the deadline; false when
    // nothing came (timeout, or both pipes closed).
    bool pump(std::chrono::steady_clock::time_point deadline) {
        pollfd fds[2] = {{output_, POLLIN, 0}, {errors_, POLLIN, 0}};
        const auto left = std::chrono::duration_cast<Milliseconds>(deadline - std::chrono::steady_clock::now());
        const int ready = ::poll(fds, 2, int(std::max<int64_t>(0, left.count())));
        if (ready <= 0) return false;
        bool progressed = false;
        progressed |= readInto(fds[0], output_, stdout_);
        progressed |= readInto(fds[1], errors_, stderr_);
        return progressed;
    }

    // Returns true when the pipe had data or has just closed.
    static bool readInto(const pollfd& entry, int& fd, std::string& buffer) {
        if (fd < 0 || !(entry.revents & (POLLIN | POLLHUP | POLLERR))) return false;
        char chunk[4096];
        const ssize_t n = ::read(fd, chunk, sizeof chunk);
        if (n > 0) {
            buffer.append(chunk, size_t(n));
        } else if (n == 0 || errno != EINTR) {
            closeFd(fd);
        }
        return true;
    }

    pid_t pid_ = -1;
    int input_ = -1;
    int output_ = -1;
    int errors_ = -1;
    std::string stdout_;
    std::string stderr_;
    std::optional<int> status_;
};

}  // namespace vostrel::test
