/*
 * Reads command lines and runs each through its handler. During a search it refuses commands
 * marked as refused. While pondering, it either accepts a ponder hit or ends the ponder search
 * before the command runs.
 */
#include "protocol/command_loop.h"

#include <utility>

#include "protocol/command_queue.h"
#include "protocol/game_moves.h"
#include "protocol/reply.h"
#include "protocol/search_control.h"

namespace vostrel {

bool handleWhilePondering(Game& game, CommandCode code, const CommandInput& input) {
    switch (commandOf(code).whilePondering) {
        case WhilePondering::BESIDE_PONDER: return false;
        case WhilePondering::PONDER_HIT: {
            // Only a look: the handler answers a bad move once the ponder search has ended.
            const std::optional<Coordinates> move = readCoordinates(game, input.args);
            // A hit needs the command's coordinates on the pondered square. Any other move ends
            // the ponder search, just as ENDS_PONDER commands do.
            if (move && squareOf(move->x, move->y) == squareOfMove(game.ponderMove)) {
                acceptPonderHit(game);
                return true;
            }
            break;
        }
        case WhilePondering::ENDS_PONDER: break;
    }
    // The command must not run beside the search or on its stone.
    endPonderSearch(game);
    return false;
}

bool dispatchLine(Game& game, std::string_view line) {
    CommandInput input;
    input.line = line;
    ParsedCommand parsed = parseCommand(line);
    input.args = std::move(parsed.args);
    const Command& command = commandOf(parsed.code);

    if (game.searching && !game.pondering && command.duringSearch == DuringSearch::REFUSED) {
        writeReply("MESSAGE : BAD COMMAND ", input.line, " IN SEARCH MODE");
        return true;
    }
    if (game.pondering && game.ponderMove != NO_MOVE && handleWhilePondering(game, command.code, input)) return true;
    if (isGuiCommand(command.code)) game.yxMode = true;

    command.handler(game, input);
    // Returning false after END is what makes runLoop stop.
    return command.code != CMD_END;
}

void runLoop(Game& game) {
    while (std::optional<std::string> line = nextLine(game))
        if (!dispatchLine(game, *line)) return;
    // When input runs out, an END line is dispatched so its handler still runs.
    dispatchLine(game, "END");
}

}  // namespace vostrel
