/*
 * Formats search output for the manager: scores, short node counts, one information line per
 * principal variation, and mood comments. moodMessage carries a MoodState from move to move. It
 * tracks the best score and whether a win was seen, and speaks once for each turn for the worse.
 * After it speaks, the best score is forgotten.
 */
#include "protocol/search_report_text.h"

#include <algorithm>

#include "search/score.h"

namespace vostrel {

namespace {

constexpr int MOOD_GOOD_SCORE = 100;      // a position worth gloating about...
constexpr int MOOD_BAD_SCORE = -50;       // ...that has turned sour
constexpr int MOOD_HIGH_SCORE = 150;
constexpr int MOOD_FALL = 300;            // drop from the best score that deserves a frown
// Setting maxScore to this lets the next score become the new maximum, so one fall is commented
// only once.
constexpr int MOOD_FORGET = -SCORE_INFINITE;

std::string moodLine(const char* face, int from, int to) {
    return std::string("MESSAGE ") + face + " " + formatScore(from) + " -> " + formatScore(to);
}

}  // namespace

std::string formatScore(int score) {
    // A score of SCORE_WIN - 5 prints "+M5", the distance in plies.
    if (score >= SCORE_WIN_THRESHOLD) return "+M" + std::to_string(SCORE_WIN - score);
    // Clamped at 0, so a score below -SCORE_WIN still prints "-M0".
    if (score <= -SCORE_WIN_THRESHOLD) return "-M" + std::to_string(std::max(score + SCORE_WIN, 0));
    // Integer division truncates toward zero: 403 prints "100" and -7 prints "-1".
    return std::to_string(score / 4);
}

std::string nodeCountText(uint64_t nodes) {
    // The limits are inclusive: 10000 prints "10000", 10001 prints "10k" and 12345678 prints
    // "12M".
    if (nodes <= 10000) return std::to_string(nodes);
    if (nodes <= 10000000) return std::to_string(nodes / 1000) + "k";
    if (nodes <= 10000000000ull) return std::to_string(nodes / 1000000) + "M";
    return std::to_string(nodes / 1000000000) + "G";
}

std::string iterationText(const IterationReport& report, bool yxMode) {
    const uint64_t nodes = report.nodes;
    const int64_t elapsed = report.elapsed;
    std::string text;
    for (size_t i = 0; i < report.lines.size(); ++i) {
        const PVLineReport& line = report.lines[i];
        // Each further variation becomes its own output line through the embedded line break.
        if (i > 0) text += "\nMESSAGE ";
        text += "depth " + std::to_string(line.depth) + "-" + std::to_string(report.selectiveDepth);
        if (report.lineCount > 1) text += " multipv " + std::to_string(i + 1);
        text += " ev " + formatScore(line.score);
        if (line.bound == ScoreBound::LOWER) text += " lowerbound";
        else if (line.bound == ScoreBound::UPPER) text += " upperbound";
        text += " n " + nodeCountText(nodes);
        // Elapsed time is clamped to at least 1 ms, so 5000 nodes in 0 ms report 5000 rather than
        // dividing by zero.
        text += " n/ms " + std::to_string(nodes / uint64_t(std::max<int64_t>(elapsed, 1)));
        text += " tm " + std::to_string(elapsed + 1);
        text += " pv";
        for (Move m : line.pv) {
            text += ' ';
            text += moveText(m, report.boardWidth, yxMode);
        }
    }
    return text;
}

std::string moodMessage(MoodState& mood, int score) {
    std::string line;
    mood.maxScore = std::max(mood.maxScore, score);
    // A score above the win threshold marks a proven win, to be watched until it is lost.
    if (!mood.winSeen && mood.maxScore > SCORE_WIN_THRESHOLD) mood.winSeen = true;

    if (mood.winSeen) {
        // A proven win that slipped away: lost outright, or merely no longer won.
        // A score that still wins says nothing.
        if (score < SCORE_WIN_THRESHOLD) {
            line = moodLine(score < -SCORE_WIN_THRESHOLD ? ":-O" : ":-{", mood.maxScore, score);
            mood.winSeen = false;
            mood.maxScore = MOOD_FORGET;
        }
    } else if (mood.lastScore > MOOD_GOOD_SCORE && score < MOOD_BAD_SCORE) {
        line = moodLine(":-[", mood.lastScore, score);
        mood.maxScore = MOOD_FORGET;
    } else if (mood.maxScore > MOOD_HIGH_SCORE && score < 0 && mood.maxScore - score > MOOD_FALL) {
        line = moodLine(":-/", mood.maxScore, score);
        mood.maxScore = MOOD_FORGET;
    }
    // Updated on every call, whether or not a line was produced.
    mood.lastScore = score;
    return line;
}

}  // namespace vostrel
