#include "protocol/search_control.h"

#include <algorithm>
#include <chrono>

#include "protocol/command_queue.h"
#include "protocol/game_moves.h"
#include "search/thread.h"
#include "search/timeman.h"

namespace vostrel {

namespace {

constexpr auto STOP_WATCH_INTERVAL = std::chrono::milliseconds(1);

}  // namespace

SearchLimits searchLimitsFor(const GameSettings& settings, int64_t now) {
    SearchLimits limits;
    limits.excludedSquares = settings.blockList;
    limits.time = clockLessMargin(effectiveTimeLeft(settings));
    limits.increment = settings.timeIncrement;
    // The depth setting is for games without a match clock.
    limits.depth = limits.time != 0 ? 0 : settings.maxDepth;
    limits.turnTime = clockLessMargin(settings.timeoutTurn);
    limits.overhead = int32_t(settings.timeoutMatch / 1024);
    limits.expectedLength = EXPECTED_GAME_LENGTH;
    limits.nodes = settings.maxNodes;
    limits.multiPV = settings.multiPV;
    limits.startTime = now;
    // The turn time and the clock bind every search, depth- or node-limited too.
    limits.clocked = true;
    limits.answerColour = OWN;
    return limits;
}

void beginSearch(Game& game, bool ponder) {
    // An illegal TURN places no stone, so the last one on the board may be the
    // engine's own; the search is still for the engine's move.
    setEngineToMove(game);
    SearchLimits limits = searchLimitsFor(game.settings, nowMs());
    limits.gameStartCount = int32_t(game.gameStartCount);
    game.host.setYxMode(game.yxMode);
    threadPool.beginSearch(*game.position, limits, &game.host, ponder);
}

void endPonderSearch(Game& game) {
    if (!game.pondering) return;
    threadPool.requestStop();
    threadPool.awaitSearchEnd();  // the search thread clears `pondering` as it ends
    const Move pondered = game.ponderMove;
    game.ponderMove = NO_MOVE;
    // The pondered stone is the last one on the board.
    const Position& pos = *game.position;
    if (pondered != NO_MOVE && pos.moveCount > 0 && pos.history[pos.moveCount - 1] == pondered) {
        const Square s = squareOfMove(pondered);
        takeBack(game, xOf(s), yOf(s), OPPONENT);
    }
}

void acceptPonderHit(Game& game) {
    game.ponderMove = NO_MOVE;
    // `pondering` goes down before the thread's ponder flag: the search thread
    // looks at `pondering` only once its own flag is down, so it always sees
    // the hit and answers.
    game.pondering.exchange(false);
    threadPool.mainThread().ponder.exchange(false);
}

void awaitSearchIdle() { threadPool.awaitSearchEnd(); }

bool awaitSearchIdleUnlessStopped(Game& game) {
    bool stopped = false;
    while (!threadPool.awaitSearchEndFor(STOP_WATCH_INTERVAL)) {
        if (stopped || !searchStopQueued(game)) continue;
        threadPool.requestStop();
        stopped = true;
    }
    return stopped || searchStopQueued(game);
}

void resetScoreTrend(Game& game) {
    threadPool.awaitSearchEnd();
    game.mood.reset();
}

}  // namespace vostrel
