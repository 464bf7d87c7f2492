// Whatever arrives on standard input, the engine stays alive and keeps answering.
#include <gtest/gtest.h>

#include <chrono>
#include <random>
#include <string>
#include <vector>

#include "protocol/commands.h"
#include "support/engine_process.h"
#include "protocol/reply.h"
#include "protocol/text.h"

using namespace vostrel;
using namespace vostrel::test;

namespace {

// Every command but END (which ends the engine) and YXSETDATABASE (which would
// write its file wherever the next random line points).
const std::vector<std::string> COMMANDS = {
    "ABOUT", "BEGIN", "BOARD", "EVAL", "INFO", "PARAMS", "PLAY", "PONDER", "RECTSTART", "RESTART", "START",
    "SWAP2BOARD", "TAKEBACK", "TURN", "YXBLOCK", "YXBLOCKRESET", "YXBLOCKUNDO", "YXBOARD", "YXHASHCLEAR",
    "YXNBEST", "YXQUERYDATABASEALL", "YXSHOWFORBID", "YXSHOWINFO", "YXSTOP", "YXSWAP2STEP2"};
// Commands followed by a block of lines up to DONE.
const std::vector<std::string> BLOCK_COMMANDS = {"BOARD", "YXBOARD", "SWAP2BOARD", "YXBLOCK", "YXBLOCKUNDO",
                                                 "YXQUERYDATABASEALL"};
const std::vector<std::string> INFO_KEYS = {
    "TIMEOUT_MATCH", "TIMEOUT_TURN", "TIME_LEFT", "TIME_INCREMENT", "GAME_TYPE", "RULE", "FOLDER", "MAX_MEMORY",
    "PARAMS", "MATCH_MODE", "PONDERING", "MAX_DEPTH", "MAX_NODE", "HASH_SIZE", "CAUTION_FACTOR", "THREAD_NUM",
    "SHOW_DETAIL", "USEDATABASE"};
constexpr uint64_t FUZZ_ADDRESS_SPACE = uint64_t(1) << 30;
const std::vector<std::string> NUMBERS = {
    "0", "1", "2", "3", "5", "7", "14", "15", "19", "20", "21", "-1", "-7", "+5", " 3", "031", "1e9", "0x10",
    "2147483647", "-2147483648", "2147483648", "4294967295", "4294967296", "4294967303", "-4294967296",
    "9223372036854775807", "-9223372036854775808", "99999999999999999999999", "-99999999999999999999999"};
const std::vector<std::string> SEPARATORS = {",", ",", ",", " ", ", ", ",,", ";", "", "\t"};

class BadInput {
public:
    BadInput(uint32_t seed, std::vector<std::string> infoKeys) : random_(seed), infoKeys_(std::move(infoKeys)) {}

    // One piece of input: one line, or a command with the lines of its block.
    std::vector<std::string> next() {
        switch (pick(8)) {
            case 0: return {randomBytes(pick(200))};
            case 1: return {overlongLine()};
            case 2: return {"INFO " + pickFrom(infoKeys_) + " " + numbers(1 + pick(2))};
            case 3: return block();
            default: {
                std::string line = pickFrom(COMMANDS);
                if (pick(4)) line.append(" ").append(numbers(pick(4)));
                return {line};
            }
        }
    }

private:
    size_t pick(size_t n) { return n == 0 ? 0 : std::uniform_int_distribution<size_t>(0, n - 1)(random_); }
    const std::string& pickFrom(const std::vector<std::string>& list) { return list[pick(list.size())]; }

    std::string numbers(size_t count) {
        std::string text;
        for (size_t i = 0; i < count; ++i) text += (i ? pickFrom(SEPARATORS) : "") + pickFrom(NUMBERS);
        return text;
    }

    std::string randomBytes(size_t length) {
        std::string text;
        for (size_t i = 0; i < length; ++i) {
            const char c = char(pick(256));
            if (c != '\n') text += c;
        }
        return text;
    }

    std::string overlongLine() {
        const size_t length = 10000 + pick(300000);
        switch (pick(3)) {
            case 0: return std::string(length, 'A');
            case 1: {
                std::string text = "TURN ";
                while (text.size() < length) text += "7,";
                return text;
            }
            default: return pickFrom(COMMANDS) + " " + std::string(length, '9');
        }
    }

    // A block with stone or square lines, some malformed, cut short half the time.
    std::vector<std::string> block() {
        std::vector<std::string> lines = {pickFrom(BLOCK_COMMANDS)};
        const size_t count = pick(8);
        for (size_t i = 0; i < count; ++i) lines.push_back(numbers(1 + pick(4)));
        if (pick(2)) lines.push_back(pick(4) ? "DONE" : "xDONEx");
        return lines;
    }

    std::mt19937 random_;
    std::vector<std::string> infoKeys_;
};

// END in any spelling the loop accepts would end the engine; YXSETDATABASE
// would write a file.
bool safeToSend(const std::string& line) {
    const CommandCode code = parseCommand(trimBlanks(upperCase(line))).code;
    return code != CMD_END && code != CMD_YXSETDATABASE;
}

// Stops whatever runs and asks ABOUT until it answers.
bool answersAbout(EngineProcess& engine, Milliseconds patience) {
    const auto deadline = std::chrono::steady_clock::now() + patience;
    while (std::chrono::steady_clock::now() < deadline) {
        engine.send("YXSTOP");
        engine.send("ABOUT");
        while (std::optional<std::string> line = engine.readLine(200ms))
            if (*line == identificationLine()) return true;
    }
    return false;
}

}  // namespace

TEST(BadInput, RandomLinesBlocksAndNumbersNeverEndTheEngine) {
    constexpr int PIECES = 600;
    for (uint32_t seed : {1u, 2u, 3u}) {
        TempDir directory;  // the engine's log directory goes here
        // The engine faults in whatever table it is given, up to most of the
        // machine's memory for an absurd HASH_SIZE: an address-space limit
        // keeps that small. Where the limit cannot be set, the memory keys are
        // left to the memory tests.
        std::vector<std::string> infoKeys = INFO_KEYS;
        if (!ADDRESS_SPACE_LIMITS_WORK)
            std::erase_if(infoKeys, [](const std::string& key) { return key == "HASH_SIZE" || key == "MAX_MEMORY"; });
        const EngineOptions options{.workingDirectory = directory.path()};
        EngineProcess engine(ADDRESS_SPACE_LIMITS_WORK ? underAddressSpaceLimit(FUZZ_ADDRESS_SPACE, options) : options);
        // Short searches, so that most commands find the engine idle.
        ASSERT_EQ(engine.exchange({"INFO TIMEOUT_TURN 30", "INFO TIME_LEFT 100000"}), Lines{});
        BadInput input(seed, infoKeys);
        for (int i = 0; i < PIECES; ++i) {
            for (const std::string& line : input.next())
                if (safeToSend(line)) engine.send(line);
            // Drain now and then, so that the engine never waits on a full pipe for long.
            while (engine.readLine(0ms)) {
            }
        }
        EXPECT_TRUE(answersAbout(engine, 30000ms)) << "seed " << seed;
        EXPECT_EQ(engine.finish(30000ms), 0) << "seed " << seed;
        EXPECT_EQ(engine.errorOutput(), "") << "seed " << seed;
    }
}

TEST(BadInput, TruncatedBlocksAtTheEndOfInput) {
    for (const std::string& command : BLOCK_COMMANDS) {
        for (const char* tail : {"", "7,7,1\n8,8"}) {
            EngineProcess engine;
            engine.sendRaw(command + "\n" + tail);  // the last line has no line end
            EXPECT_EQ(engine.finish(), 0) << command << " / " << tail;
        }
    }
}
