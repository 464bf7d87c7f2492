// The protocol side as the search sees it: the flags it shares with the Game and
// the steps of answering. A search without a host (the benchmark, the swap-opening
// searches, tests) writes nothing and touches no database.
#pragma once

#include <optional>
#include <string>

#include "board/geometry.h"

namespace vostrel {

class SearchThread;
struct DatabaseRecord;
struct DatabaseEntry;

class SearchHost {
public:
    virtual ~SearchHost() = default;

    // The Game's `searching` flag: raised by beginSearch before the search thread
    // wakes, so that no command slips through the search-mode gate meanwhile.
    virtual void setSearching(bool on) = 0;
    // The Game's `pondering` flag.
    virtual bool isPondering() const = 0;
    // The live reports of each finished iteration are wanted.
    virtual bool showDetail() const = 0;

    // One complete output line (without the line end).
    virtual void writeLine(const std::string& line) = 0;
    // The move of the last "MESSAGE REALTIME BEST" line.
    virtual void setRealtimeBest(Move move) = 0;

    // The database entry of a position, or nothing when no database is in use.
    virtual std::optional<DatabaseEntry> findInDatabase(const DatabaseRecord& key) = 0;

    // A ponder search ended without a ponder hit: clear `pondering` and `searching`,
    // write nothing.
    virtual void ponderSearchEnded() = 0;
    // The search chose `move` (NO_MOVE when no empty square is left: the host
    // writes an ERROR line and no move); `expectedReply` is the
    // opponent's expected answer, 0 when unknown. The host plays the move on the
    // Game's position, writes "x,y", queues the ponder line when pondering is
    // enabled, and clears `searching`.
    virtual void answerReady(Move move, Move expectedReply) = 0;
    // After the answer: the host stores the result into its database if one is in
    // use. `depth` is the depth of the final information line.
    virtual void storeSearchResult(const SearchThread& main, int depth) = 0;
};

}  // namespace vostrel
