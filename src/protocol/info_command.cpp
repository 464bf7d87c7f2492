// INFO: one setting per line.
#include "protocol/info_command.h"

#include <algorithm>
#include <iterator>
#include <mutex>
#include <vector>

#include "protocol/database_use.h"
#include "protocol/handlers.h"
#include "protocol/memory_budget.h"
#include "protocol/search_control.h"
#include "protocol/reply.h"
#include "protocol/text.h"
#include "search/reductions.h"
#include "search/thread.h"
#include "search/tt.h"

namespace vostrel {

namespace {

// Walked in order; the first key the text begins with wins.
constexpr InfoKeyName INFO_KEYS[] = {
    {"TIMEOUT_MATCH", InfoKey::TIMEOUT_MATCH},   {"TIMEOUT_TURN", InfoKey::TIMEOUT_TURN},
    {"TIME_LEFT", InfoKey::TIME_LEFT},           {"TIME_INCREMENT", InfoKey::TIME_INCREMENT},
    {"GAME_TYPE", InfoKey::GAME_TYPE},           {"RULE", InfoKey::RULE},
    {"FOLDER", InfoKey::FOLDER},                 {"MAX_MEMORY", InfoKey::MAX_MEMORY},
    {"PARAMS", InfoKey::PARAMS},                 {"MATCH_MODE", InfoKey::MATCH_MODE},
    {"PONDERING", InfoKey::PONDERING},           {"MAX_DEPTH", InfoKey::MAX_DEPTH},
    {"MAX_NODE", InfoKey::MAX_NODE},             {"HASH_SIZE", InfoKey::HASH_SIZE},
    {"CAUTION_FACTOR", InfoKey::CAUTION_FACTOR}, {"THREAD_NUM", InfoKey::THREAD_NUM},
    {"SHOW_DETAIL", InfoKey::SHOW_DETAIL},       {"USEDATABASE", InfoKey::USEDATABASE},
};

constexpr uint32_t MIN_HASH_KIB = 256;
constexpr uint32_t MAX_HASH_KIB = 1u << 26;

// The low 32 bits of a number, as the manager's 32-bit settings keep it.
int32_t low32(int64_t v) { return int32_t(uint32_t(uint64_t(v))); }

// The keys that rebuild what a running search uses. A ponder search may still
// run (INFO passes the search gate while pondering): end it first.
bool rebuildsSearchState(const InfoSetting& setting) {
    switch (setting.key) {
        // A value below 1 is refused and changes nothing.
        case InfoKey::MAX_MEMORY:
        case InfoKey::HASH_SIZE: return setting.value >= 1;
        case InfoKey::CAUTION_FACTOR:
        case InfoKey::THREAD_NUM: return true;
        default: return false;
    }
}

}  // namespace

std::optional<InfoSetting> parseInfo(std::string_view args) {
    const auto match = std::find_if(std::begin(INFO_KEYS), std::end(INFO_KEYS),
                                    [&](const InfoKeyName& k) { return args.starts_with(k.name); });
    if (match == std::end(INFO_KEYS)) return std::nullopt;
    const std::vector<int64_t> numbers = splitNumbers(trimBlanks(args.substr(match->name.size())), ",");
    if (numbers.empty()) return std::nullopt;
    return InfoSetting{match->key, numbers.front()};
}

std::optional<uint64_t> hashSizeBytes(int64_t kibibytes) {
    if (kibibytes < 1) return std::nullopt;
    const uint32_t k = std::clamp(uint32_t(uint64_t(kibibytes)), MIN_HASH_KIB, MAX_HASH_KIB);
    return uint64_t(k) * 1024;
}

int cautionFactorFor(int64_t value) {
    const uint64_t factor = uint64_t(value);
    return factor > uint64_t(MAX_CAUTION_FACTOR) ? DEFAULT_CAUTION_FACTOR : int(factor);
}

TableGrant resizeTable(Game& game, std::optional<uint64_t> wanted) {
    uint64_t footprint;
    {
        std::lock_guard lock(game.databaseMutex);
        footprint = engineFootprintBytes(game.database.get());
    }
    const GameSettings& settings = game.settings;
    const std::optional<uint64_t> maxMemory =
        settings.maxMemoryReceived ? std::optional(settings.maxMemory) : std::nullopt;
    const TableGrant grant = grantTableBudget(wanted, maxMemory, footprint, machineMemoryBytes());
    transpositionTable.resize(grant.bytes);
    // Before the next timed search where time allows, but never holding up the
    // commands: a large table takes seconds to fault in.
    transpositionTable.faultInBackground();
    return grant;
}

void applyInfo(Game& game, std::string_view args) {
    const std::optional<InfoSetting> setting = parseInfo(args);
    if (!setting) return;
    if (rebuildsSearchState(*setting)) {
        if (game.pondering) endPonderSearch(game);
        // A search that has answered may still be storing its result.
        threadPool.awaitSearchEnd();
    }

    GameSettings& settings = game.settings;
    const int64_t v = setting->value;
    switch (setting->key) {
        case InfoKey::TIMEOUT_MATCH: settings.timeoutMatch = uint32_t(uint64_t(v)); break;
        case InfoKey::TIMEOUT_TURN: settings.timeoutTurn = low32(v); break;
        case InfoKey::TIME_LEFT:
            settings.timeLeft = low32(v);
            settings.timeLeftReceived = true;
            break;
        case InfoKey::TIME_INCREMENT: settings.timeIncrement = low32(v); break;
        case InfoKey::RULE: {
            const std::optional<Rule> rule = ruleFromManagerValue(v);
            if (!rule) {
                writeReply("ERROR rule ", v, " is not played: INFO RULE 0 (freestyle), 1 (standard) or 4 (Renju)");
                break;
            }
            settings.rule = *rule;
            // A game in progress keeps its rule; one with no stone yet has not begun.
            std::lock_guard lock(game.positionMutex);
            if (game.position->moveCount == 0) game.position->setRule(*rule);
            break;
        }
        // Accepted and not kept: nothing here depends on them.
        case InfoKey::GAME_TYPE:
        case InfoKey::FOLDER:
        case InfoKey::MATCH_MODE:
        case InfoKey::PARAMS: break;
        case InfoKey::MAX_MEMORY:
            if (v < 1) break;
            settings.maxMemory = uint64_t(v);
            settings.maxMemoryReceived = true;
            if (const TableGrant grant = resizeTable(game, std::nullopt); !grant.note.empty()) writeReply(grant.note);
            break;
        case InfoKey::PONDERING: settings.ponderingEnabled = low32(v) != 0; break;
        case InfoKey::MAX_DEPTH: settings.maxDepth = low32(v); break;
        case InfoKey::MAX_NODE: settings.maxNodes = uint64_t(v); break;
        case InfoKey::HASH_SIZE: {
            const std::optional<uint64_t> wanted = hashSizeBytes(v);
            if (!wanted) {
                writeReply("ERROR HASH_SIZE must be a positive number of KiB");
                break;
            }
            const TableGrant grant = resizeTable(game, wanted);
            writeReply("MESSAGE INFO HASH_SIZE ", grant.bytes);
            if (!grant.note.empty()) writeReply(grant.note);
            break;
        }
        case InfoKey::CAUTION_FACTOR: buildReductionTables(cautionFactorFor(v)); break;
        case InfoKey::THREAD_NUM: {
            threadPool.resizePool(int(std::clamp<int64_t>(v, 1, ThreadPool::maxThreadCount())));
            // A fresh search thread has always come with a fresh score trend.
            game.mood.reset();
            // Each thread holds a position and statistics: the table gives way to them.
            const TableGrant grant = resizeTable(game, transpositionTable.budgetBytes());
            if (!grant.note.empty()) writeReply(grant.note);
            break;
        }
        case InfoKey::SHOW_DETAIL: settings.showDetail = v > 0; break;
        case InfoKey::USEDATABASE:
            // A search that has just answered may still be storing; its result
            // belongs to the time before the switch. A ponder search stores nothing.
            if (!game.pondering) threadPool.awaitSearchEnd();
            setDatabaseUse(game, v > 0);
            break;
    }
}

void handleInfo(Game& game, const CommandInput& input) { applyInfo(game, input.args); }

}  // namespace vostrel
