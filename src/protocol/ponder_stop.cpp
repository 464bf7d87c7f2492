/*
 * Ends a ponder search and takes its pondered stone back under the position lock.
 */
#include "protocol/ponder_stop.h"

#include "search/thread.h"

namespace vostrel {

void endPonderSearch(Game& game) {
    threadPool.requestStop();
    threadPool.awaitSearchEnd();
    const Move pondered = game.ponderMove;
    game.ponderMove = NO_MOVE;
    if (pondered == NO_MOVE) return;
    std::lock_guard lock(game.positionMutex);
    Position& pos = *game.position;
    // The stone is undone only while it is still the last one on the board.
    if (pos.moveCount > 0 && (pos.history[pos.moveCount - 1] & PLAIN_MOVE_MASK) == (pondered & PLAIN_MOVE_MASK))
        pos.undoMove(pondered & PLAIN_MOVE_MASK);
}

}  // namespace vostrel
