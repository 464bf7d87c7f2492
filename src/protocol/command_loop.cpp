#include "protocol/command_loop.h"

#include <utility>

#include "protocol/command_queue.h"
#include "protocol/game_moves.h"
#include "protocol/reply.h"
#include "protocol/search_control.h"

namespace vostrel {

bool handleWhilePondering(Game& game, CommandCode code, const CommandInput& input) {
    // Settings change beside the ponder search without disturbing it.
    if (code == CMD_INFO) {
        handleInfo(game, input);
        return true;
    }
    if (code == CMD_TURN) {
        // Only a look: the TURN handler answers a bad move once the ponder search has ended.
        const std::optional<Coordinates> move = readCoordinates(game, input.args);
        if (move && squareOf(move->x, move->y) == squareOfMove(game.ponderMove)) {
            acceptPonderHit(game);
            return true;
        }
    }
    // Any other command must not run beside the search or on its stone.
    endPonderSearch(game);
    return false;
}

bool dispatchLine(Game& game, std::string_view line) {
    CommandInput input;
    input.line = line;
    ParsedCommand parsed = parseCommand(line);
    input.args = std::move(parsed.args);
    const CommandCode code = parsed.code;

    if (game.searching && !game.pondering && !commandOf(code).passesSearch) {
        writeReply("MESSAGE : BAD COMMAND ", input.line, " IN SEARCH MODE");
        return true;
    }
    if (game.pondering && game.ponderMove != NO_MOVE && handleWhilePondering(game, code, input)) return true;
    if (isGuiCommand(code)) game.yxMode = true;

    commandOf(code).handler(game, input);
    return code != CMD_END;
}

void runLoop(Game& game) {
    while (std::optional<std::string> line = nextLine(game))
        if (!dispatchLine(game, *line)) return;
    dispatchLine(game, "END");
}

}  // namespace vostrel
