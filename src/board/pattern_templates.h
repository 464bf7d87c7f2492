// The ordered list of line templates that defines every LineCode and KeyInfo,
// and the plain row matcher that reads it.
#pragma once

#include <array>
#include <cstdint>

#include "board/rule.h"

namespace vostrel {

// Which colours a template row applies to: RESTRICTED rows read lines where
// only exactly five wins, UNRESTRICTED rows lines where an overline wins too.
enum class RuleSide : uint8_t { BOTH, RESTRICTED, UNRESTRICTED };

// A row is written with these letters:
//   x  a stone of the colour being rated
//   X  the centre, holding a stone of that colour (five-on-board rows only)
//   M  the centre, empty: the move being rated
//   k  an empty key point (where the opponent has to answer)
//   -  an empty cell that is not a key point
struct PatternTemplate {
    const char* row;
    RuleSide appliesTo;
    uint8_t lineCode;
    uint8_t level;
};

constexpr int PATTERN_ROW_COUNT = 143;
// The rows in the order they are tried, ending with the terminator "M".
extern const std::array<PatternTemplate, PATTERN_ROW_COUNT + 1> patternTemplates;

// Whether row `t` rates the lines of a colour read by `rule`. A colour for
// which only exactly five wins takes the RESTRICTED rows; without a
// restriction it drops the overline rows (an overline is then nothing).
bool appliesTo(const PatternTemplate& t, ColourRule rule);
// The LineCode row `t` gives that colour: a double four in one line is a
// win, an open four, for a colour that may play it.
uint8_t rowLineCode(const PatternTemplate& t, ColourRule rule);

// Window cell of the row's first letter: the row's M or X lies on window cell 5.
int rowStartCell(const PatternTemplate& t);
int rowLength(const PatternTemplate& t);

// Whether `t` matches `window` for the colour whose cells hold `stone` (1 or 2),
// including the overline guard of a colour for which only exactly five wins. On a match `keyPoints`
// receives the row's k cells as a mask of window cells.
bool rowMatches(const PatternTemplate& t, uint32_t window, uint32_t stone, ColourRule rule,
                uint32_t& keyPoints);

// LineCode and KeyInfo of one colour for one window.
struct LineRating {
    uint8_t lineCode;
    uint16_t keyInfo;
};

// The rating read straight off the template list: first matching row for an
// empty centre; the five-on-board rows for a centre holding `stone`; nothing
// for a centre holding the other colour. The table generator must agree with it.
LineRating rateLine(uint32_t window, uint32_t stone, ColourRule rule);

}  // namespace vostrel
