// INFO: the manager's settings, one key per line.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "protocol/game.h"
#include "protocol/memory_budget.h"

namespace vostrel {

enum class InfoKey {
    TIMEOUT_MATCH,
    TIMEOUT_TURN,
    TIME_LEFT,
    TIME_INCREMENT,
    GAME_TYPE,
    RULE,
    FOLDER,
    MAX_MEMORY,
    PARAMS,
    MATCH_MODE,
    PONDERING,
    MAX_DEPTH,
    MAX_NODE,
    HASH_SIZE,
    CAUTION_FACTOR,
    THREAD_NUM,
    SHOW_DETAIL,
    USEDATABASE,
};

struct InfoKeyName {
    std::string_view name;
    InfoKey key;
};

// One INFO line read: the key and the first number of its value.
struct InfoSetting {
    InfoKey key;
    int64_t value;
};

// The key the text begins with (no separator needed after it) and the value
// after it; nothing when no key matches or the value does not begin with a number.
std::optional<InfoSetting> parseInfo(std::string_view args);

// Applies one INFO line to the Game and, for the memory, thread and caution
// keys, to the transposition table, the thread pool and the reduction tables.
// A ponder search is ended before any of those is rebuilt.
void applyInfo(Game& game, std::string_view args);

// HASH_SIZE: the low 32 bits as KiB, clamped to 256 .. 2^26, in bytes;
// nothing for a value of 0 or below, which asks for no table at all.
std::optional<uint64_t> hashSizeBytes(int64_t kibibytes);
// CAUTION_FACTOR: the value as unsigned; above the largest factor it falls back to the default.
int cautionFactorFor(int64_t value);
// Sizes the table from a request of `wanted` bytes (none: as much as
// MAX_MEMORY leaves), cut so that the whole
// engine stays within MAX_MEMORY (once the manager has sent it) and within the
// machine's memory, and has its pages faulted in beside the command loop.
// Writes nothing; the grant's note tells the user when the request was cut.
TableGrant resizeTable(Game& game, std::optional<uint64_t> wanted);

}  // namespace vostrel
