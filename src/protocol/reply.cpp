/*
 * Sends every protocol line through one mutex, so that lines from different threads come out whole
 * and in order, and builds the text that ABOUT answers with once.
 */
#include "protocol/reply.h"

#include <cstdio>
#include <mutex>

#include "logging/logger.h"

namespace vostrel {

namespace {

constexpr const char* PROGRAM_NAME = "Vostrel";
constexpr const char* VERSION_NUMBER = "1.0.5";
constexpr const char* BRANCH_WORD = "master";
constexpr const char* BUILD_ID = "b31f0c96";
constexpr const char* BUILD_VARIANT = "Brisko";
constexpr const char* RULE_NAME = "Renju";
constexpr const char* AUTHOR = "Quorvin Taleb";
constexpr const char* COUNTRY = "QZ";

std::mutex outputMutex;

}  // namespace

void writeLine(std::string_view line) {
    std::string text;
    // The line end is appended first so that the line goes out in a single fwrite.
    text.reserve(line.size() + 1);
    text += line;
    text += '\n';
    std::lock_guard<std::mutex> lock(outputMutex);
    // Under the same lock, so that the log has both threads' lines in the order written.
    logOutputLine(line);
    std::fwrite(text.data(), 1, text.size(), stdout);
    // Flushing at once lets the manager read each line without waiting for the buffer to fill.
    std::fflush(stdout);
}

const std::string& identificationLine() {
    // As a function-local static, the string is built only on the first call, and that
    // initialisation is thread-safe.
    static const std::string line = std::string("name=\"") + PROGRAM_NAME + "\", version=\"" +
                                    VERSION_NUMBER + "-" + BRANCH_WORD + "-" + BUILD_ID +
                                    "\", variant=\"" + BUILD_VARIANT + "\", rule=\"" + RULE_NAME +
                                    "\", author=\"" + AUTHOR + "\", country=\"" + COUNTRY + "\"";
    return line;
}

}  // namespace vostrel
