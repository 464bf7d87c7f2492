// A SearchHost that records what the search hands to the protocol side.
#pragma once

#include <mutex>
#include <string>
#include <vector>

#include "database/position_database.h"
#include "search/host.h"
#include "search/thread.h"

namespace vostrel::test {

// Stands in for the protocol side in search tests: host callbacks become strings in one ordered
// log, iteration reports and the final answer go to public fields, and lookups are answered from
// the test's own entries. A test sets pondering, useDatabase and entries before the search;
// events() returns a copy of the mutex-guarded log.
class RecordingHost : public SearchHost {
public:
    void setSearching(bool on) override { record(on ? "searching on" : "searching off"); }
    bool isPondering() const override { return pondering; }
    KnownResult knownResult(const Position& pos) override {
        // Counted before the useDatabase check, so lookups made with the database off are counted
        // too.
        ++lookups;
        KnownResult known;
        if (!useDatabase) return known;
        const DatabaseRecord key = PositionDatabase::MakeKey(pos.history, pos.moveCount, pos.xSize, pos.ySize);
        // No break: with duplicate keys the last matching entry decides, and a label other than
        // win or loss still copies the value.
        for (const auto& [stored, entry] : entries)
            if (sameKey(stored, key)) {
                known.value = entry.value;
                if (entry.label == LABEL_WIN) known.kind = KnownResult::Kind::WIN;
                if (entry.label == LABEL_LOSS) known.kind = KnownResult::Kind::LOSS;
            }
        return known;
    }
    void iterationFinished(const IterationReport& report) override {
        std::lock_guard lock(mutex);
        iterations.push_back(report);
        log.push_back("iteration");
    }
    void searchEnded(const SearchAnswer& result) override {
        // While pondering, the answer fields keep their old values and only "ponder ended" is
        // logged.
        if (pondering) {
            record("ponder ended");
            return;
        }
        std::lock_guard lock(mutex);
        answer = result.move;
        reply = result.expectedReply;
        final = result;
        log.push_back("answer");
    }

    std::vector<std::string> events() {
        std::lock_guard lock(mutex);
        return log;
    }

    bool pondering = false;
    bool useDatabase = false;
    std::vector<std::pair<DatabaseRecord, DatabaseEntry>> entries;
    int lookups = 0;
    std::vector<IterationReport> iterations;
    SearchAnswer final;
    Move answer = 0xFFFFFFFF;
    Move reply = NO_MOVE;

private:
    void record(const std::string& event) {
        std::lock_guard lock(mutex);
        log.push_back(event);
    }
    std::mutex mutex;
    std::vector<std::string> log;
};

}  // namespace vostrel::test
