// The three-stone openings the engine proposes when it is asked to open a swap
// game, and the board notation they are written in.
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "board/geometry.h"
#include "board/position.h"

namespace vostrel {

// Tokens of a letter and a one- or two-digit number, alternating own and
// opponent stones, starting with an own stone.
constexpr std::array<std::string_view, 3> OPENING_BOOK = {"h1h15i1", "g3h3i3", "h8h5h3"};
constexpr size_t OPENING_STONES = 3;

// An opening that fits every board size: own stones on the centre and its
// lower-right diagonal neighbour, the opponent's stone beside the centre.
std::vector<Move> centreOpening(const Position& pos);

// The moves of a board-notation text on `pos`'s board: the letter (either case)
// gives y (a = 0), the number n gives x = xSize - n. Reading stops at the
// first token that is not a letter or that falls off the board.
std::vector<Move> parseBoardNotation(const Position& pos, std::string_view notation);

// The moves as "x,y" pairs separated by single blanks.
std::string movesText(const std::vector<Move>& moves);

}  // namespace vostrel
