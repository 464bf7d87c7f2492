// Helpers for protocol tests that talk to the real engine: answers, board dumps
// and the moves they contain.
#pragma once

#include <charconv>
#include <optional>
#include <string>
#include <string_view>

#include "support/engine_process.h"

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

// The board as the engine's dump shows it.
struct BoardView {
    int ply = -1;        // the move count of the "DEBUG Dim" line
    int own = 0;         // X cells
    int opponent = 0;    // O cells
    Lines rows;          // the "DEBUG Row" lines
    char at(int x, int y) const { return rows.at(size_t(y)).at(rowPrefix(y) + 2 * size_t(x) + 1); }
    static size_t rowPrefix(int y) { return ("DEBUG Row " + std::to_string(y) + " ").size(); }
};

inline BoardView boardViewOf(const Lines& dump) {
    BoardView view;
    for (const std::string& line : dump) {
        if (line.starts_with("DEBUG Dim ")) view.ply = std::stoi(line.substr(line.rfind(' ') + 1));
        if (!line.starts_with("DEBUG Row ")) continue;
        view.rows.push_back(line);
        for (char c : line.substr(BoardView::rowPrefix(int(view.rows.size()) - 1))) {
            view.own += c == 'X';
            view.opponent += c == 'O';
        }
    }
    return view;
}

// Provokes the board dump by playing on `occupied`, a square that holds a stone.
inline BoardView viewBoard(EngineProcess& engine, MovePoint occupied) {
    return boardViewOf(engine.exchange({"PLAY " + moveText(occupied)}));
}

// The opponent's expected reply in a final information line outside the GUI
// mode ("... pv Xf6 Og7 ..."): the second move of the principal variation.
inline std::optional<MovePoint> expectedReplyOf(const Lines& lines) {
    const std::string info = lineStartingWith(lines, "MESSAGE depth ");
    const size_t pv = info.find(" pv ");
    if (pv == std::string::npos) return std::nullopt;
    const std::string rest = info.substr(pv + 4);
    const size_t blank = rest.find(' ');
    if (blank == std::string::npos) return std::nullopt;
    std::string second = rest.substr(blank + 1);
    second = second.substr(0, second.find(' '));
    if (second.size() < 3 || second[0] != 'O' || second[1] < 'a' || second[1] > 't') return std::nullopt;
    return MovePoint{second[1] - 'a', std::stoi(second.substr(2))};
}

// The depth of a final information line: "MESSAGE depth 12-20 ..." gives 12.
inline int depthOf(const Lines& lines) {
    const std::string info = lineStartingWith(lines, "MESSAGE depth ");
    if (info.empty()) return -1;
    return std::stoi(info.substr(std::string("MESSAGE depth ").size()));
}

}  // namespace vostrel::test
