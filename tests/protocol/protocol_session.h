// Helpers for protocol tests that talk to the real engine: answers, board dumps
// and the moves they contain.
#pragma once

#include <charconv>
#include <optional>
#include <string>
#include <string_view>

#include "protocol/engine_process.h"

namespace vostrel::test {

struct MovePoint {
    int x = 0;
    int y = 0;
    bool operator==(const MovePoint&) const = default;
};

// "x,y" with two unsigned decimal numbers and nothing else.
inline std::optional<MovePoint> parseMoveLine(std::string_view line) {
    const size_t comma = line.find(',');
    if (comma == std::string_view::npos || comma == 0 || comma + 1 == line.size()) return std::nullopt;
    MovePoint m;
    const char* end = line.data() + line.size();
    auto [xEnd, xError] = std::from_chars(line.data(), line.data() + comma, m.x);
    auto [yEnd, yError] = std::from_chars(line.data() + comma + 1, end, m.y);
    if (xError != std::errc() || yError != std::errc() || xEnd != line.data() + comma || yEnd != end)
        return std::nullopt;
    return m;
}

inline std::string moveText(MovePoint m) { return std::to_string(m.x) + "," + std::to_string(m.y); }

// Everything the engine wrote up to and including its answer move.
struct Answer {
    Lines before;                  // the lines before the move line
    std::optional<MovePoint> move;  // none when no move came before the timeout
};

inline Answer readAnswer(EngineProcess& engine, Milliseconds timeout = REPLY_TIMEOUT) {
    Answer answer;
    while (std::optional<std::string> line = engine.readLine(timeout)) {
        if ((answer.move = parseMoveLine(*line))) return answer;
        answer.before.push_back(std::move(*line));
    }
    return answer;
}

// The line of `lines` that begins with `prefix`, or "" when there is none.
inline std::string lineStartingWith(const Lines& lines, std::string_view prefix) {
    for (const std::string& line : lines)
        if (line.starts_with(prefix)) return line;
    return {};
}

}  // namespace vostrel::test
