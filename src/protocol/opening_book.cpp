/*
 * Reads the compact board notation of the opening book into moves on the board of a given
 * Position, builds the centre opening used when a book line does not fit, and prints move lists as
 * x,y pairs. Moves carry their colour in their bits, alternating from an own stone.
 */
#include "protocol/opening_book.h"

namespace vostrel {

namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Index of a letter in the alphabet, or -1 for anything else.
int letterIndex(char c) {
    if (c >= 'a' && c <= 'z') return c - 'a';
    if (c >= 'A' && c <= 'Z') return c - 'A';
    return -1;
}

}  // namespace

std::vector<Move> parseBoardNotation(const Position& pos, std::string_view notation) {
    std::vector<Move> moves;
    size_t i = 0;
    while (i < notation.size()) {
        const int y = letterIndex(notation[i]);
        // A letter beyond ySize, or any non-letter, ends reading, and the moves parsed so far are
        // kept.
        if (y < 0 || uint32_t(y) >= pos.ySize) break;
        ++i;
        if (i >= notation.size() || !isDigit(notation[i])) break;
        uint32_t number = uint32_t(notation[i++] - '0');
        // At most two digits are read, so a third digit starts the next token and ends reading
        // there; "h15" gives y = 7, n = 15, and on a 15-wide board x = 0.
        if (i < notation.size() && isDigit(notation[i])) number = number * 10 + uint32_t(notation[i++] - '0');
        // Counted from the far edge: the number runs 1 .. xSize.
        if (number == 0 || number - 1 >= pos.xSize) break;
        const uint32_t colour = moves.size() % 2 == 0 ? OWN : OPPONENT;
        moves.push_back(squareOf(pos.xSize - number, uint32_t(y)) | colour);
    }
    return moves;
}

std::vector<Move> centreOpening(const Position& pos) {
    const uint32_t x = pos.xSize / 2, y = pos.ySize / 2;
    // On a 15x15 board the centre is (7,7), so the stones are (7,7) own, (7,8) opponent and (8,8)
    // own.
    return {squareOf(x, y) | OWN, squareOf(x, y + 1) | OPPONENT, squareOf(x + 1, y + 1) | OWN};
}

std::string movesText(const std::vector<Move>& moves) {
    std::string text;
    for (const Move m : moves) {
        if (!text.empty()) text += ' ';
        const Square s = squareOfMove(m);
        text += std::to_string(xOf(s)) + "," + std::to_string(yOf(s));
    }
    return text;
}

}  // namespace vostrel
