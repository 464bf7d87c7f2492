#include "protocol/game_host.h"

#include <mutex>
#include <string>

#include "logging/logger.h"
#include "protocol/command_queue.h"
#include "protocol/database_use.h"
#include "protocol/game.h"
#include "protocol/game_moves.h"
#include "protocol/reply.h"
#include "protocol/search_report_text.h"

namespace vostrel {

namespace {

// Mood comments only once the search went past its first plies.
constexpr int MOOD_MIN_DEPTH = 3;

// One INFO entry per answer, the first thing to read when a game was lost.
void logAnswer(Square s, const SearchAnswer& answer) {
    if (logLevel() > INFO_LEVEL) return;
    const std::string score = formatScore(answer.score);
    VOSTREL_LOG(INFO_LEVEL, "answer %u,%u depth %d ev %s nodes %llu time %lld ms", xOf(s), yOf(s), answer.depth,
                score.c_str(), static_cast<unsigned long long>(answer.report.nodes),
                static_cast<long long>(answer.report.elapsed));
}

}  // namespace

void GameHost::setSearching(bool on) { game_.searching.exchange(on); }

bool GameHost::isPondering() const { return game_.pondering.load(); }

KnownResult GameHost::knownResult(const Position& pos) {
    KnownResult known;
    if (std::optional<DatabaseEntry> entry = findInDatabase(game_, pos)) {
        known.value = entry->value;
        if (entry->label == LABEL_WIN) known.kind = KnownResult::Kind::WIN;
        if (entry->label == LABEL_LOSS) known.kind = KnownResult::Kind::LOSS;
    }
    return known;
}

void GameHost::iterationFinished(const IterationReport& report) {
    if (isPondering() || !yxMode_ || !game_.settings.showDetail.load()) return;
    writeLine("MESSAGE " + iterationText(report, yxMode_));
    writeLine("MESSAGE REALTIME REFRESH");
    const Square best = squareOfMove(report.bestMove);
    writeLine("MESSAGE REALTIME BEST " + std::to_string(xOf(best)) + "," + std::to_string(yOf(best)));
}

void GameHost::searchEnded(const SearchAnswer& answer) {
    if (answer.exclusionsIgnored) writeLine("MESSAGE every move is excluded: the exclusion list is ignored");
    if (isPondering()) {
        ponderSearchEnded();
        return;
    }
    if (answer.depth >= MOOD_MIN_DEPTH) {
        const std::string mood = moodMessage(game_.mood, answer.score);
        if (!mood.empty()) writeLine(mood);
    }
    writeLine("MESSAGE " + iterationText(answer.report, yxMode_));
    answerReady(answer);
    // A made-up answer has no search result behind it.
    if (answer.ranked) storeSearchResult(game_, answer);
}

void GameHost::ponderSearchEnded() {
    // `searching` first: in between, the gate must not take the engine for a
    // thinking one and refuse the command that ended the ponder search.
    game_.searching.exchange(false);
    game_.pondering.exchange(false);
}

void GameHost::answerReady(const SearchAnswer& answer) {
    const Move move = answer.move;
    const Move expectedReply = answer.expectedReply;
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
    logAnswer(s, answer);  // before `searching` falls: the next command may start a search
    game_.searching.exchange(false);
    writeReply(xOf(s), ",", yOf(s));
}

}  // namespace vostrel
