// Positions drawn as text and move lists as readable coordinates, for the move
// generation tests.
#pragma once

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <random>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "board/pattern_table.h"
#include "board/position.h"
#include "movegen/generators.h"
#include "movegen/scored_move.h"

namespace vostrel::test {

inline void initTables() {
    initPatternTables();
    initComboTable();
}

// rows[y][x]: 'X' an OWN stone, 'O' an OPPONENT stone, '.' empty. Stones are
// played row by row, left to right; `toMove` is then set directly.
inline void setUpBoard(Position& pos, const std::vector<std::string>& rows, uint32_t restricted, uint32_t toMove) {
    const uint32_t ySize = uint32_t(rows.size());
    const uint32_t xSize = uint32_t(rows.at(0).size());
    pos.create(xSize, ySize);
    pos.setBlackSide(restricted);
    for (uint32_t y = 0; y < ySize; ++y) {
        if (rows[y].size() != xSize) throw std::invalid_argument("ragged board rows");
        for (uint32_t x = 0; x < xSize; ++x) {
            const char c = rows[y][x];
            if (c == 'X') pos.doMove(squareOf(x, y) | OWN);
            else if (c == 'O') pos.doMove(squareOf(x, y) | OPPONENT);
            else if (c != '.') throw std::invalid_argument("bad board cell");
        }
    }
    pos.ownToMove = toMove == OWN;
}

// Positions are large and slow to allocate: tests reuse these two.
inline Position& sharedPosition(int which) {
    static std::unique_ptr<Position> positions[2] = {std::make_unique<Position>(), std::make_unique<Position>()};
    return *positions[which];
}

// A shared position set up from rows (see setUpBoard).
inline Position& boardFromRows(const std::vector<std::string>& rows, uint32_t restricted, uint32_t toMove) {
    Position& pos = sharedPosition(0);
    setUpBoard(pos, rows, restricted, toMove);
    return pos;
}

// The same game with the colours exchanged, replayed into `mirror`: every stone
// in the same order but of the other colour, the other side restricted and the
// other side to move. Threat lists then come out in the same order.
inline void replayMirrored(const Position& pos, Position& mirror) {
    mirror.create(pos.xSize, pos.ySize);
    mirror.setBlackSide(otherColour(pos.restrictedColor));
    for (uint64_t k = 0; k < pos.moveCount; ++k) {
        const Move m = pos.history[k];
        mirror.doMove((m & SQUARE_MASK) | otherColour(m & COLOUR_MASK));
    }
    mirror.ownToMove = !pos.ownToMove;
}

inline Move mirroredMove(Move m) { return (m & ~COLOUR_MASK) | otherColour(m & COLOUR_MASK); }

inline std::string squareText(Square s) {
    return std::to_string(xOf(s)) + "," + std::to_string(yOf(s));
}

inline std::string movesText(const std::vector<Move>& moves) {
    std::string text;
    for (Move m : moves) {
        if (!text.empty()) text += ' ';
        text += squareText(m & SQUARE_MASK);
    }
    return text;
}

// "x,y x,y ..." as squares.
inline std::vector<Square> squaresFromText(const std::string& text) {
    std::vector<Square> squares;
    std::istringstream in(text);
    std::string item;
    while (in >> item) {
        const size_t comma = item.find(',');
        squares.push_back(squareOf(uint32_t(std::stoi(item.substr(0, comma))),
                                   uint32_t(std::stoi(item.substr(comma + 1)))));
    }
    return squares;
}

inline std::vector<Square> squaresOf(const std::vector<Move>& moves) {
    std::vector<Square> squares;
    for (Move m : moves) squares.push_back(m & SQUARE_MASK);
    return squares;
}

inline std::vector<Square> distinctSorted(std::vector<Square> squares) {
    std::sort(squares.begin(), squares.end());
    squares.erase(std::unique(squares.begin(), squares.end()), squares.end());
    return squares;
}

enum class Kind { Attack, Defence, Quiet };

inline const char* kindName(Kind k) {
    return k == Kind::Attack ? "attack" : k == Kind::Defence ? "defence" : "quiet";
}

// Room for any generator output in these tests; a test that fills it fails.
constexpr size_t TEST_BUFFER_RECORDS = 1 << 16;

// Runs one generator (the variant the Position selects) and returns what it wrote.
inline std::vector<Move> generate(const Position& pos, Kind kind) {
    static std::vector<ScoredMove> buffer(TEST_BUFFER_RECORDS);
    ScoredMove* const begin = buffer.data();
    ScoredMove* const limit = begin + buffer.size();
    ScoredMove* end = kind == Kind::Attack    ? generateAttack(pos, begin, limit)
                      : kind == Kind::Defence ? generateDefence(pos, begin, limit)
                                              : generateQuiet(pos, begin, limit);
    if (end == limit) throw std::length_error("test buffer full");
    std::vector<Move> moves;
    for (ScoredMove* p = begin; p < end; ++p) moves.push_back(p->move);
    return moves;
}

// The candidate area worked out from the stones alone: the empty squares that
// some stone reaches with |dx|, |dy| <= 2, or with dx, dy in {-3, 0, 3} (not
// both 0), listed by x then y.
inline std::vector<Square> candidateSquaresFromStones(const Position& pos) {
    std::vector<Square> squares;
    for (uint32_t x = 0; x < pos.xSize; ++x) {
        for (uint32_t y = 0; y < pos.ySize; ++y) {
            const Square s = squareOf(x, y);
            if (!pos.isEmpty(s)) continue;
            bool near = false;
            for (int dx = -3; dx <= 3 && !near; ++dx) {
                for (int dy = -3; dy <= 3 && !near; ++dy) {
                    const int ax = std::abs(dx), ay = std::abs(dy);
                    const bool inShape = (ax <= 2 && ay <= 2) || ((ax == 0 || ax == 3) && (ay == 0 || ay == 3));
                    const int sx = int(x) + dx, sy = int(y) + dy;
                    if (!inShape || (dx == 0 && dy == 0)) continue;
                    if (sx < 0 || sy < 0 || sx >= int(pos.xSize) || sy >= int(pos.ySize)) continue;
                    near = !pos.isEmpty(squareOf(uint32_t(sx), uint32_t(sy)));
                }
            }
            if (near) squares.push_back(s);
        }
    }
    return squares;
}

// Plays a random game on `pos` (already created, restricted side set) and calls
// visit(pos) before every move and once at the end. Moves are drawn from the
// threat moves of the side to move half of the time, else from all candidate
// squares; the restricted side never plays a forbidden square, and five points
// are mostly passed over so that threats pile up. The game ends at a five,
// when no move is left, or after maxMoves stones.
template <class Visit>
void playRandomGame(Position& pos, std::mt19937& rng, int maxMoves, Visit&& visit) {
    for (int ply = 0; ply < maxMoves; ++ply) {
        visit(pos);
        if (pos.count(OWN, CODE_FIVE_ON_BOARD) || pos.count(OPPONENT, CODE_FIVE_ON_BOARD)) return;
        const uint32_t us = pos.sideToMove();
        const bool takeFive = rng() % 50 == 0;
        auto playable = [&](Square s) {
            const uint32_t code = pos.squareCode(s, us);
            return pos.isEmpty(s) && !(us == pos.restrictedColor && code == CODE_FORBIDDEN) &&
                   (code != CODE_FIVE || takeFive);
        };
        std::vector<Square> choices;
        if (rng() % 2) {
            for (Kind kind : {Kind::Attack, Kind::Defence})
                for (Move m : generate(pos, kind))
                    if (playable(m & SQUARE_MASK)) choices.push_back(m & SQUARE_MASK);
        }
        if (choices.empty()) {
            const std::vector<Square> all =
                pos.moveCount == 0 ? std::vector<Square>{pos.centreSquare()} : candidateSquaresFromStones(pos);
            for (Square s : all)
                if (playable(s)) choices.push_back(s);
        }
        if (choices.empty()) return;
        pos.doMove(choices[rng() % choices.size()] | us);
    }
    visit(pos);
}

}  // namespace vostrel::test
