// The Game as the search thread sees it: its flags, its output and the answer step.
#pragma once

#include <atomic>
#include <optional>
#include <string>

#include "search/host.h"

namespace vostrel {

struct Game;

class GameHost final : public SearchHost {
public:
    explicit GameHost(Game& game) : game_(game) {}

    void setSearching(bool on) override;
    bool isPondering() const override;
    bool showDetail() const override;
    void writeLine(const std::string& line) override;
    void setRealtimeBest(Move move) override;
    std::optional<DatabaseEntry> findInDatabase(const DatabaseRecord& key) override;
    void ponderSearchEnded() override;
    // Plays the move on the Game's position, queues the ponder line, clears
    // `searching`, and only then writes "x,y": a manager that answers at once
    // finds the engine idle and the ponder line already ahead of its command.
    void answerReady(Move move, Move expectedReply) override;
    void storeSearchResult(const SearchThread& main, int depth) override;

    // The move of the last "MESSAGE REALTIME BEST" line.
    Move realtimeBest() const { return realtimeBest_.load(); }

private:
    Game& game_;
    std::atomic<Move> realtimeBest_{NO_MOVE};
};

}  // namespace vostrel
