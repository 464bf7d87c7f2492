// The protocol side as the search sees it: the flags it shares with the Game,
// what it knows of positions, and where the reports go. The search hands over
// data only; the host decides what to write and how. A search without a host
// (the benchmark, the swap-opening searches, tests) reports nothing and reads
// no stored results.
#pragma once

#include "search/report.h"

namespace vostrel {

class Position;

// A proven result the host has stored for a position, for the side to move there.
struct KnownResult {
    enum class Kind : uint8_t { NONE, WIN, LOSS };
    Kind kind = Kind::NONE;
    int value = 0;
};

class SearchHost {
public:
    virtual ~SearchHost() = default;

    // The Game's `searching` flag: raised by beginSearch before the search thread
    // wakes, so that no command slips through the search-mode gate meanwhile.
    virtual void setSearching(bool on) = 0;
    // The Game's `pondering` flag.
    virtual bool isPondering() const = 0;

    // What the host has stored about `pos` (its database), if anything.
    virtual KnownResult knownResult(const Position& pos) = 0;

    // The main thread finished an iteration.
    virtual void iterationFinished(const IterationReport& report) = 0;
    // The search has stopped. A ponder search that was not hit ends silently;
    // otherwise the host plays and writes the move (or an error when
    // answer.move is NO_MOVE), clears `searching`, and keeps the result.
    virtual void searchEnded(const SearchAnswer& answer) = 0;
};

}  // namespace vostrel
