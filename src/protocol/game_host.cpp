#include "protocol/game_host.h"

#include <mutex>
#include <string>

#include "frame/logger.h"
#include "protocol/command_queue.h"
#include "protocol/database_use.h"
#include "protocol/game.h"
#include "protocol/game_moves.h"
#include "protocol/reply.h"
#include "search/report.h"
#include "search/thread.h"
#include "search/timeman.h"

namespace vostrel {

namespace {

// One INFO entry per answer, the first thing to read when a game was lost.
// answerReady runs on the main search thread, whose state is read here.
void logAnswer(Square s) {
    if (logLevel() > INFO_LEVEL) return;
    const SearchThread& main = threadPool.mainThread();
    const std::string score = formatScore(main.rootCandidates.empty() ? 0 : main.rootCandidates[0].score);
    VOSTREL_LOG(INFO_LEVEL, "answer %u,%u depth %d ev %s nodes %llu time %lld ms", xOf(s), yOf(s),
                main.iterationDepth, score.c_str(), static_cast<unsigned long long>(threadPool.nodesSearched()),
                static_cast<long long>(nowMs() - main.limits.startTime));
}

}  // namespace

void GameHost::setSearching(bool on) { game_.searching.exchange(on); }

bool GameHost::isPondering() const { return game_.pondering.load(); }

bool GameHost::showDetail() const { return game_.settings.showDetail.load(); }

void GameHost::writeLine(const std::string& line) { vostrel::writeLine(line); }

void GameHost::setRealtimeBest(Move move) { realtimeBest_.store(move); }

std::optional<DatabaseEntry> GameHost::findInDatabase(const DatabaseRecord& key) {
    return FindInDatabase(game_, key);
}

void GameHost::ponderSearchEnded() {
    // `searching` first: in between, the gate must not take the engine for a
    // thinking one and refuse the command that ended the ponder search.
    game_.searching.exchange(false);
    game_.pondering.exchange(false);
}

void GameHost::answerReady(Move move, Move expectedReply) {
    if (move == NO_MOVE) {
        game_.searching.exchange(false);
        writeReply("ERROR no empty square left to play");
        return;
    }
    const Square s = squareOfMove(move);
    {
        std::lock_guard lock(game_.positionMutex);
        putOwnMove(game_, xOf(s), yOf(s));
    }
    if (game_.settings.ponderingEnabled && expectedReply != NO_MOVE) {
        const Square reply = squareOfMove(expectedReply);
        injectLines(game_, "ponder " + std::to_string(xOf(reply)) + "," + std::to_string(yOf(reply)));
    }
    logAnswer(s);  // before `searching` falls: the next command may start a search
    game_.searching.exchange(false);
    writeReply(xOf(s), ",", yOf(s));
}

void GameHost::storeSearchResult(const SearchThread& main, int depth) { StoreSearchResult(game_, main, depth); }

}  // namespace vostrel
