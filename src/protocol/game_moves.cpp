/*
 * Turns the manager's move text into changes to the Game's position. putStone places every stone
 * and refuses an off-board or occupied square with a DEBUG line, the board dump and an ERROR line.
 * takeBack lifts only the last stone of the position's history. readBoardBlock feeds each
 * "x,y,who" line to putStone, lets the first stone choose the Black side, and leaves the engine to
 * move. writeBoardDump prints the board row by row, one DEBUG line each.
 */
#include "protocol/game_moves.h"

#include <string>

#include "protocol/done_block.h"
#include "protocol/reply.h"
#include "protocol/text.h"

namespace vostrel {

namespace {

constexpr std::string_view PUT_ERROR_LABEL = "CmdPut ERR";
// The dump's column heads cover the largest board whatever the board's size.
constexpr std::string_view DUMP_COLUMN_LETTERS = "DEBUG        a b c d e f g h i j k l m n o p q r s t";
// Only the ones digit is shown, so the eleventh column reads 0 again under k.
constexpr std::string_view DUMP_COLUMN_DIGITS = "DEBUG        0 1 2 3 4 5 6 7 8 9 0 1 2 3 4 5 6 7 8 9";

// The comparison is done in int64_t so that negative or oversized numbers from text are refused
// before any cast to uint32_t.
bool onBoard(const Position& pos, int64_t x, int64_t y) {
    return x >= 0 && y >= 0 && x < int64_t(pos.xSize) && y < int64_t(pos.ySize);
}

// The colour flag is OR-ed into the square to form the move; on false the position is untouched.
bool putStone(Game& game, int64_t x, int64_t y, uint32_t colour) {
    Position& pos = *game.position;
    if (onBoard(pos, x, y)) {
        const Square s = squareOf(uint32_t(x), uint32_t(y));
        if (pos.isEmpty(s)) {
            pos.doMove(s | colour);
            return true;
        }
        // The square is taken, so the line shows the board content already there.
        writeReply("DEBUG make move [", x, ",", y, "] = ", pos.board[s]);
    } else {
        writeReply("DEBUG check move [", x, ",", y, "]");
    }
    // The dump comes before the ERROR line and carries the CmdPut ERR label.
    writeBoardDump(game, PUT_ERROR_LABEL);
    writeReply(colour == OWN ? "ERROR my move [" : "ERROR opponent's move [", x, ",", y, "]");
    return false;
}

}  // namespace

// Any count other than two is refused: "3,4,5" gives nothing, and so does "20,3" on a 20-wide
// board, since x must be below 20.
std::optional<Coordinates> readCoordinates(const Game& game, std::string_view text) {
    const std::vector<int64_t> numbers = splitNumbers(text, ",");
    if (numbers.size() == 2 && numbers[0] >= 0 && numbers[1] >= 0 &&
        numbers[0] < int64_t(game.position->xSize) && numbers[1] < int64_t(game.position->ySize))
        return Coordinates{uint32_t(numbers[0]), uint32_t(numbers[1])};
    return std::nullopt;
}

std::optional<Coordinates> parseCoordinates(const Game& game, std::string_view text) {
    const std::optional<Coordinates> coordinates = readCoordinates(game, text);
    if (!coordinates) writeReply("ERROR bad coordinates");
    return coordinates;
}

bool putOwnMove(Game& game, int64_t x, int64_t y) { return putStone(game, x, y, OWN); }
bool putOpponentMove(Game& game, int64_t x, int64_t y) { return putStone(game, x, y, OPPONENT); }

bool takeBack(Game& game, int64_t x, int64_t y, uint32_t stoneFlag) {
    Position& pos = *game.position;
    // The position keeps a stack of states: only its last stone can come off.
    if (onBoard(pos, x, y) && pos.moveCount > 0) {
        const Move last = pos.history[pos.moveCount - 1];
        // Only the last move's square is compared, so naming any earlier stone falls through to
        // the error line.
        if (squareOfMove(last) == squareOf(uint32_t(x), uint32_t(y))) {
            // Taking a stone back also hands the move back to the side that
            // played it, so the next search is for the right side.
            pos.undoMove(last);
            // With the OPPONENT flag the takeback succeeds silently.
            if (stoneFlag == OWN) writeReply("OK");
            return true;
        }
    }
    writeReply("ERROR takeback move [", x, ",", y, "]");
    return false;
}

void setBlackSide(Game& game, uint32_t colour) { game.position->setBlackSide(colour); }

void setEngineToMove(Game& game) { game.position->ownToMove = 1; }

void readBoardBlock(Game& game) {
    bool firstLine = true;
    constexpr std::string_view BAD_LINE = "ERROR x,y,who or DONE expected after BOARD";
    // Each line must give three numbers; the callback returning false ends the block at that line.
    const BlockEnd end = readDoneBlock(game, 3, BAD_LINE, [&](std::span<const int64_t> numbers) {
        const int64_t who = numbers[2];
        // Any other side ends the block; its remaining lines are read as commands.
        if (who != 1 && who != 2) return false;
        const uint32_t colour = who == 1 ? OWN : OPPONENT;
        // The Black side is set before the first stone is placed, so every stone goes down under
        // the chosen side's tables.
        if (firstLine) setBlackSide(game, colour);
        firstLine = false;
        putStone(game, numbers[0], numbers[1], colour);
        return true;
    });
    // An empty block (DONE with no stone) makes the engine Black and marks the game's start at the
    // current move count.
    if (end == BlockEnd::DONE && firstLine) {
        setBlackSide(game, OWN);
        game.gameStartCount = game.position->moveCount;
    }
    // A block cut short by a bad line also marks the game's start at the stones placed so far.
    if (end == BlockEnd::BAD_LINE) game.gameStartCount = game.position->moveCount;
    setEngineToMove(game);
}

void writeBoardDump(const Game& game, std::string_view label) {
    const Position& pos = *game.position;
    writeReply("DEBUG Board ", label, ", hash ", pos.key());
    writeReply("DEBUG Dim ", pos.xSize, ", ", pos.ySize, ", Ply ", pos.moveCount);
    writeReply(DUMP_COLUMN_LETTERS);
    writeReply(DUMP_COLUMN_DIGITS);
    for (uint32_t y = 0; y < pos.ySize; ++y) {
        std::string row;
        for (uint32_t x = 0; x < pos.xSize; ++x) {
            const uint32_t content = pos.board[squareOf(x, y)];
            // Every cell is two characters wide to line up with the column heads; any other
            // content ends the row early.
            if (content == 0) row += " .";
            else if (content == OWN) row += " X";
            else if (content == OPPONENT) row += " O";
            else if (content == WALL) row += "||";
            else break;
        }
        writeReply("DEBUG Row ", y, " ", row);
    }
}

}  // namespace vostrel
