// The protocol-side state of the one game this process plays.
#pragma once

#include <atomic>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "board/geometry.h"
#include "board/position.h"
#include "database/position_database.h"
#include "protocol/game_host.h"
#include "protocol/game_settings.h"
#include "protocol/search_report_text.h"

namespace vostrel {

// One input line: upper-cased for the command code, and as it arrived, because
// database paths keep their case.
struct QueuedLine {
    std::string text;
    std::string original;
};

// The lines on their way from the input reader (and injected lines) to the main
// thread. The detached reader holds its own reference, so the channel outlives
// the Game if the reader is still blocked on input when the Game goes.
struct CommandChannel {
    std::deque<QueuedLine> commandQueue;  // guarded by queueMutex
    std::mutex queueMutex;
    std::condition_variable queueSignal;  // signalled once per pushed line
    std::atomic<bool> readerStop{false};
    bool inputEnded = false;  // guarded by queueMutex; the reader has left its loop
};

enum class InputSource {
    STANDARD_INPUT,  // the normal engine: an InputReader thread reads standard input
    NONE,            // lines arrive only through injectLines
};

struct Game {
    explicit Game(InputSource input = InputSource::STANDARD_INPUT);
    ~Game();
    Game(const Game&) = delete;
    Game& operator=(const Game&) = delete;

    std::shared_ptr<CommandChannel> channel = std::make_shared<CommandChannel>();

    // Single-byte flags shared with the search thread, read without a lock.
    std::atomic<bool> searching{false};
    std::atomic<bool> pondering{false};
    std::atomic<bool> ponderAllowed{true};
    Move ponderMove = NO_MOVE;  // opponent move a running ponder search assumes; main thread only

    std::unique_ptr<Position> position;
    // Stones on the board when this game began (a BOARD or SWAP2BOARD block); the
    // time plan spends more on the first moves after it.
    uint64_t gameStartCount = 0;
    // A board GUI command has come: the GUI's move notation and its realtime lines.
    bool yxMode = false;
    // The scores of this game's answers, for the mood comments; written by the
    // search thread's answer step, reset (with no search running) when a game starts.
    MoodState mood;

    GameSettings settings;

    // Held for a few operations only, never during a search: positionMutex while
    // the position is read or changed where the search thread's answer step may
    // play on it; databaseMutex while the database pointer is read, replaced or
    // used (query, store, save). Take positionMutex first when both are needed.
    std::mutex positionMutex;
    std::mutex databaseMutex;

    // The open position database, if any, and the path it was opened with.
    std::unique_ptr<PositionDatabase> database;
    std::string databasePath;
    std::vector<Move> querySequence;  // moves of the last YXQUERYDATABASEALL

    // What the search thread talks to: flags, output, the answer step.
    GameHost host{*this};
};

}  // namespace vostrel
