// Score constants shared by every search component.
#pragma once

namespace vostrel {

// Scores are from the side to move. A win reached at ply p scores SCORE_WIN - p.
constexpr int SCORE_WIN = 32000;
constexpr int SCORE_INFINITE = 32001;
constexpr int SCORE_NONE = 32002;
constexpr int SCORE_WIN_THRESHOLD = 31744;  // |score| >= this is a proven result
constexpr int MAX_SEARCH_PLY = 128;
constexpr int DEPTH_BIAS = 6;

}  // namespace vostrel
