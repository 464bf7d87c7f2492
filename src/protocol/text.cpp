/*
 * String helpers for protocol text: trimming blanks at both ends, upper-casing ASCII letters, and
 * reading a list of decimal numbers cut at separator characters.
 */
#include "protocol/text.h"

#include <cstdlib>

namespace vostrel {

namespace {

constexpr std::string_view BLANKS = " \t\v\r\n";

}  // namespace

std::string trimBlanks(std::string_view text) {
    const size_t first = text.find_first_not_of(BLANKS);
    // Empty or all-blank text finds no first non-blank character and yields an empty string.
    if (first == std::string_view::npos) return {};
    const size_t last = text.find_last_not_of(BLANKS);
    // For "  ab \n", first is 2 and last is 3, so the substring starting at 2 with length 2 is
    // "ab".
    return std::string(text.substr(first, last - first + 1));
}

std::string upperCase(std::string_view text) {
    std::string upper(text);
    for (char& c : upper)
        if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
    return upper;
}

std::vector<int64_t> splitNumbers(std::string_view text, std::string_view separators) {
    std::vector<int64_t> numbers;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find_first_of(separators, start);
        if (end == std::string_view::npos) end = text.size();
        // Separators that follow one another give an empty piece here, which is skipped.
        if (end > start) {
            const std::string piece(text.substr(start, end - start));  // strtoll needs the terminator
            char* after = nullptr;
            const long long value = std::strtoll(piece.c_str(), &after, 10);
            // A piece with no digits ends the whole parse, and the numbers read so far are kept:
            // "3,x,5" with separator "," gives {3}.
            if (after == piece.c_str()) break;
            numbers.push_back(int64_t(value));
        }
        // This steps past the separator; when end equals the text size, start goes beyond it and
        // the loop ends.
        start = end + 1;
    }
    return numbers;
}

}  // namespace vostrel
