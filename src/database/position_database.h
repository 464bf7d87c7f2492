// The persistent store of evaluated positions, kept in memory sorted by key
// and written back to one binary file with a ".bak" copy of the previous one.
#pragma once

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <span>
#include <string>
#include <vector>

#include "board/geometry.h"
#include "database/database_record.h"

namespace vostrel {

// What find reports for a position; all zero when it is not stored.
struct DatabaseEntry {
    uint8_t label = 0;
    int16_t value = 0;
    uint16_t depth = 0;
};

// Every member takes an internal lock, so a database query on the protocol
// thread may run while the search thread merges its result.
class PositionDatabase {
public:
    PositionDatabase() = default;
    PositionDatabase(const PositionDatabase&) = delete;
    PositionDatabase& operator=(const PositionDatabase&) = delete;

    // Names the database file (used as given) and loads it; returns load's
    // result. The database is usable, possibly empty, either way.
    bool open(const std::string& fileName);
    // Replaces the records by the file's. True when every announced record was
    // read; a damaged or truncated file keeps the whole records before the
    // damage. Records end up in key order, equal keys combined as by merge.
    bool load();
    // Writes the records when something changed since the last load or save.
    // The old file becomes fileName + ".bak" only once the new contents are
    // safely on disk. False on failure; the database then stays dirty and
    // saveError says why.
    bool save();

    DatabaseEntry find(const DatabaseRecord& record) const;  // key must be canonical
    void merge(const DatabaseRecord& record);                 // key must be canonical

    // A record for the position after `moves` (even indices are the first
    // player's stones; only the square bits count) on an xSize by ySize board
    // under `rule`, with a canonical key and five zero data bytes.
    static DatabaseRecord makeKey(std::span<const Move> moves, uint32_t xSize, uint32_t ySize,
                                  Rule rule = DEFAULT_RULE);
    static DatabaseRecord makeKey(const Move* moves, size_t count, uint32_t xSize, uint32_t ySize,
                                  Rule rule = DEFAULT_RULE) {
        return makeKey(std::span<const Move>(moves, count), xSize, ySize, rule);
    }
    // Replaces the key by the first, in key order, of its symmetric images.
    static void canonicalise(DatabaseRecord& record);
    // Data shorter than five bytes is first replaced by five zero bytes.
    static void setLabel(DatabaseRecord& record, uint8_t label);
    static void setValue(DatabaseRecord& record, int16_t value);
    static void setDepth(DatabaseRecord& record, uint16_t depth);

    size_t count() const;
    // Memory the records take (buffers and the array), for the engine's memory budget.
    size_t memoryBytes() const;
    bool isDirty() const;
    // Why the last save failed, for a message to the user; empty after a success.
    std::string saveError() const;
    const std::string& fileName() const { return fileName_; }

private:
    bool loadLocked();
    bool saveLocked();
    // Empty on success, otherwise what went wrong.
    std::string writeFile() const;

    std::string fileName_;
    std::vector<DatabaseRecord> records_;  // sorted by key order
    bool dirty_ = false;
    std::string saveError_;
    mutable std::mutex mutex_;
};

}  // namespace vostrel
