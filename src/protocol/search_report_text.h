// The text of the search's reports: information lines, realtime lines and the
// mood comments on how the game turns.
#pragma once

#include <cstdint>
#include <string>

#include "search/report.h"

namespace vostrel {

// Proven results as "+M"/"-M" and the distance in plies; other scores divided by 4.
std::string formatScore(int score);

// Node count in a short form: 9999, 12k, 25M, 3G.
std::string nodeCountText(uint64_t nodes);

// The body of the information line(s) of a report, one line per principal
// variation; lines after the first start with "\nMESSAGE ". `yxMode` selects
// the board GUI's move notation.
std::string iterationText(const IterationReport& report, bool yxMode);

// What the Game remembers of its scores across the moves of one game, to
// comment on how the game turns.
struct MoodState {
    int maxScore = -32001;
    bool winSeen = false;
    int lastScore = -32001;  // score of the previous move

    void reset() { *this = MoodState{}; }
};

// Updates the mood with this move's score and returns the comment line to write
// ("MESSAGE :-..."), or an empty string when there is nothing to say.
std::string moodMessage(MoodState& mood, int score);

}  // namespace vostrel
