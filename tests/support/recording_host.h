// A SearchHost that records what the search tells the protocol side.
#pragma once

#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "database/position_database.h"
#include "search/host.h"
#include "search/thread.h"

namespace vostrel::test {

class RecordingHost : public SearchHost {
public:
    void setSearching(bool on) override { record(on ? "searching on" : "searching off"); }
    bool isPondering() const override { return pondering; }
    bool showDetail() const override { return detail; }
    void writeLine(const std::string& line) override { record(line); }
    void setRealtimeBest(Move move) override { realtimeBest = move; }
    std::optional<DatabaseEntry> findInDatabase(const DatabaseRecord& key) override {
        ++lookups;
        if (!useDatabase) return std::nullopt;
        for (const auto& [stored, entry] : entries)
            if (sameKey(stored, key)) return entry;
        return DatabaseEntry{};
    }
    void ponderSearchEnded() override { record("ponder ended"); }
    void answerReady(Move move, Move expectedReply) override {
        answer = move;
        reply = expectedReply;
        record("answer");
    }
    void storeSearchResult(const SearchThread&, int depth) override {
        storedDepth = depth;
        record("store");
    }

    std::vector<std::string> events() {
        std::lock_guard lock(mutex);
        return log;
    }

    bool pondering = false;
    bool detail = false;
    bool useDatabase = false;
    std::vector<std::pair<DatabaseRecord, DatabaseEntry>> entries;
    int lookups = 0;
    Move realtimeBest = NO_MOVE;
    Move answer = 0xFFFFFFFF;
    Move reply = NO_MOVE;
    int storedDepth = -1;

private:
    void record(const std::string& event) {
        std::lock_guard lock(mutex);
        log.push_back(event);
    }
    std::mutex mutex;
    std::vector<std::string> log;
};

}  // namespace vostrel::test
