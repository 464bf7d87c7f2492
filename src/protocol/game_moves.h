// Moves on the Game's position as the manager gives them: coordinates read
// from text, stones placed and taken back with the protocol's error lines, the
// board block reader and the board dump written with an illegal move.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "protocol/game.h"

namespace vostrel {

struct Coordinates {
    uint32_t x;
    uint32_t y;
};

// Exactly two numbers separated by ",", each inside the board (0 .. size-1 as
// whole numbers). Otherwise writes "ERROR bad coordinates" and gives nothing.
std::optional<Coordinates> parseCoordinates(const Game& game, std::string_view text);
// The same without the error line, for a look at a command's text before its
// handler reads it.
std::optional<Coordinates> readCoordinates(const Game& game, std::string_view text);

// Place the engine's / the opponent's stone at x, y. When the square is off
// the board or occupied they write the DEBUG line, the board dump and the
// ERROR line, leave the position as it was and return false.
bool putOwnMove(Game& game, int64_t x, int64_t y);
bool putOpponentMove(Game& game, int64_t x, int64_t y);

// Takes back the stone at x, y, which must be the last move played. With the
// OWN flag (TAKEBACK) writes "OK"; with the OPPONENT flag (a pondered stone)
// writes nothing. Any other square: "ERROR takeback move [x,y]".
bool takeBack(Game& game, int64_t x, int64_t y, uint32_t stoneFlag);

// Makes `colour` Black, the side that laid the first stone (bound by the
// Renju restrictions); the position replays stones already down under the new tables.
void setBlackSide(Game& game, uint32_t colour);

// Makes the engine the side to move, whoever placed the last stone: every
// search the protocol starts is for the engine's stone.
void setEngineToMove(Game& game);

// Reads the "x,y,who" lines of a BOARD or YXBOARD block up to DONE and adds
// the stones; the first stone's side (or an empty block) decides the
// restricted side. The engine is to move afterwards: a GUI lists the stones
// in any order, and the block is followed by a request for the engine's move.
void readBoardBlock(Game& game);

// The diagnostic dump of the Game's board, every line starting "DEBUG ".
void writeBoardDump(const Game& game, std::string_view label);

}  // namespace vostrel
