// The Game as the search thread sees it: its flags, its stored results, and the
// reports it writes.
#pragma once

#include "search/host.h"

namespace vostrel {

struct Game;

class GameHost final : public SearchHost {
public:
    explicit GameHost(Game& game) : game_(game) {}

    void setSearching(bool on) override;
    bool isPondering() const override;
    KnownResult knownResult(const Position& pos) override;
    // The realtime lines, in board GUI mode with details on and not pondering.
    void iterationFinished(const IterationReport& report) override;
    // Writes the mood and information lines, plays the move on the Game's
    // position, queues the ponder line, clears `searching`, and only then writes
    // "x,y": a manager that answers at once finds the engine idle and the ponder
    // line already ahead of its command. Then stores the result.
    void searchEnded(const SearchAnswer& answer) override;

    // The notation of the next search's reports: set as it starts, since the
    // Game's own mode may change while it runs.
    void setYxMode(bool on) { yxMode_ = on; }

private:
    void ponderSearchEnded();
    void answerReady(const SearchAnswer& answer);

    Game& game_;
    bool yxMode_ = false;
};

}  // namespace vostrel
