// The one way a line reaches standard output.
#pragma once

#include <concepts>
#include <string>
#include <string_view>

namespace vostrel {

// Writes one finished line, its line end and a flush as a single write.
// Lines from the main thread and the search thread never interleave. At
// DEBUG the line is logged too (and an ERROR line at every level).
void writeLine(std::string_view line);

namespace detail {

inline void appendPiece(std::string& line, std::string_view piece) { line += piece; }
inline void appendPiece(std::string& line, char piece) { line += piece; }
template <std::integral T>
    requires(!std::same_as<T, char> && !std::same_as<T, bool>)
void appendPiece(std::string& line, T piece) {
    line += std::to_string(piece);
}

}  // namespace detail

// Concatenates the pieces (text as is, integers in plain decimal) into one line and writes it.
template <typename... Pieces>
void writeReply(const Pieces&... pieces) {
    std::string line;
    (detail::appendPiece(line, pieces), ...);
    writeLine(line);
}

// The line ABOUT answers with.
const std::string& identificationLine();

}  // namespace vostrel
