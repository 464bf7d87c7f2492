/*
 * Converts squares to and from record text, a column letter followed by a 1-based row number.
 * Parsing repeats letter-then-digits until the text is used up.
 */
#include "board/move_record.h"

namespace vostrel {

std::string recordSquareText(Square s) { return std::string(1, char('a' + xOf(s))) + std::to_string(yOf(s) + 1); }

std::optional<std::vector<Square>> parseRecord(const std::string& text, uint32_t xSize, uint32_t ySize) {
    std::vector<Square> squares;
    for (size_t i = 0; i < text.size();) {
        const char letter = text[i++];
        // Only lowercase letters within the board's xSize columns are accepted.
        if (letter < 'a' || uint32_t(letter - 'a') >= xSize) return std::nullopt;
        uint32_t row = 0;
        size_t digits = 0;
        // At most three digits are read, and leading zeros are allowed ("a08" is row 8). A fourth
        // digit is then read as the next letter and is rejected.
        for (; i < text.size() && text[i] >= '0' && text[i] <= '9' && digits < 3; ++i, ++digits)
            row = row * 10 + uint32_t(text[i] - '0');
        // Empty text yields an empty vector, not nothing.
        if (digits == 0 || row == 0 || row > ySize) return std::nullopt;
        squares.push_back(squareOf(uint32_t(letter - 'a'), row - 1));
    }
    return squares;
}

}  // namespace vostrel
