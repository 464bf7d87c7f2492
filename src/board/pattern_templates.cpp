/*
 * Rates one colour's line through the centre of an eleven-cell window using an ordered list of
 * text rows, each laid over the window with its M or X on cell 5. rateLine walks patternTemplates
 * in order and skips rows that appliesTo rejects for the colour's ColourRule. It tests each
 * remaining row with rowMatches and returns the first match's LineCode, after rowLineCode,
 * together with its level and key-point mask packed as KeyInfo. For an empty centre the terminator
 * row ends every scan; a centre holding the rated stone is checked against the five-on-board rows
 * alone. Reordering or editing rows changes every answer derived from this list.
 */
#include "board/pattern_templates.h"

#include <cstring>

#include "board/pattern_table.h"

namespace vostrel {

// Order matters: the first row that matches decides. Within a group the rows
// are the same shape shifted along the line; each group's comment names its
// LineCode and the colours its rows apply to.
const std::array<PatternTemplate, PATTERN_ROW_COUNT + 1> patternTemplates = {{
    // five on board, both colours
    {"xxxxX", RuleSide::BOTH, LINE_FIVE_ON_BOARD, LEVEL_ON_BOARD},
    {"xxxXx", RuleSide::BOTH, LINE_FIVE_ON_BOARD, LEVEL_ON_BOARD},
    {"xxXxx", RuleSide::BOTH, LINE_FIVE_ON_BOARD, LEVEL_ON_BOARD},
    {"xXxxx", RuleSide::BOTH, LINE_FIVE_ON_BOARD, LEVEL_ON_BOARD},
    {"Xxxxx", RuleSide::BOTH, LINE_FIVE_ON_BOARD, LEVEL_ON_BOARD},
    // overline, restricted colour
    {"xxxxMxxxx", RuleSide::RESTRICTED, LINE_OVERLINE, LEVEL_ON_BOARD},
    {"xxxxMxxx", RuleSide::RESTRICTED, LINE_OVERLINE, LEVEL_ON_BOARD},
    {"xxxMxxxx", RuleSide::RESTRICTED, LINE_OVERLINE, LEVEL_ON_BOARD},
    {"xxxxMxx", RuleSide::RESTRICTED, LINE_OVERLINE, LEVEL_ON_BOARD},
    {"xxxMxxx", RuleSide::RESTRICTED, LINE_OVERLINE, LEVEL_ON_BOARD},
    {"xxMxxxx", RuleSide::RESTRICTED, LINE_OVERLINE, LEVEL_ON_BOARD},
    {"xxxxxM", RuleSide::RESTRICTED, LINE_OVERLINE, LEVEL_ON_BOARD},
    {"xxxxMx", RuleSide::RESTRICTED, LINE_OVERLINE, LEVEL_ON_BOARD},
    {"xxxMxx", RuleSide::RESTRICTED, LINE_OVERLINE, LEVEL_ON_BOARD},
    {"xxMxxx", RuleSide::RESTRICTED, LINE_OVERLINE, LEVEL_ON_BOARD},
    {"xMxxxx", RuleSide::RESTRICTED, LINE_OVERLINE, LEVEL_ON_BOARD},
    {"Mxxxxx", RuleSide::RESTRICTED, LINE_OVERLINE, LEVEL_ON_BOARD},
    // five, both colours
    {"xxxxM", RuleSide::BOTH, LINE_FIVE, LEVEL_FIVE},
    {"xxxMx", RuleSide::BOTH, LINE_FIVE, LEVEL_FIVE},
    {"xxMxx", RuleSide::BOTH, LINE_FIVE, LEVEL_FIVE},
    {"xMxxx", RuleSide::BOTH, LINE_FIVE, LEVEL_FIVE},
    {"Mxxxx", RuleSide::BOTH, LINE_FIVE, LEVEL_FIVE},
    // open four, unrestricted colour
    {"xxxkMkxxx", RuleSide::UNRESTRICTED, LINE_OPEN_FOUR, LEVEL_FOUR},
    {"xxxkMxkxx", RuleSide::UNRESTRICTED, LINE_OPEN_FOUR, LEVEL_FOUR},
    {"xxxkMxxkx", RuleSide::UNRESTRICTED, LINE_OPEN_FOUR, LEVEL_FOUR},
    {"xxkxMkxxx", RuleSide::UNRESTRICTED, LINE_OPEN_FOUR, LEVEL_FOUR},
    {"xkxxMkxxx", RuleSide::UNRESTRICTED, LINE_OPEN_FOUR, LEVEL_FOUR},
    {"xxkxMxkxx", RuleSide::UNRESTRICTED, LINE_OPEN_FOUR, LEVEL_FOUR},
    {"xxkMxkxx", RuleSide::UNRESTRICTED, LINE_OPEN_FOUR, LEVEL_FOUR},
    {"xxkxMkxx", RuleSide::UNRESTRICTED, LINE_OPEN_FOUR, LEVEL_FOUR},
    {"xxkMxxkx", RuleSide::UNRESTRICTED, LINE_OPEN_FOUR, LEVEL_FOUR},
    {"xkxxMkxx", RuleSide::UNRESTRICTED, LINE_OPEN_FOUR, LEVEL_FOUR},
    {"xkMxxkx", RuleSide::UNRESTRICTED, LINE_OPEN_FOUR, LEVEL_FOUR},
    {"xkxMxkx", RuleSide::UNRESTRICTED, LINE_OPEN_FOUR, LEVEL_FOUR},
    {"xkxxMkx", RuleSide::UNRESTRICTED, LINE_OPEN_FOUR, LEVEL_FOUR},
    // double four, restricted colour
    {"xxxkMkxxx", RuleSide::RESTRICTED, LINE_DOUBLE_FOUR, LEVEL_FOUR},
    {"xxkMxkxx", RuleSide::RESTRICTED, LINE_DOUBLE_FOUR, LEVEL_FOUR},
    {"xxkxMkxx", RuleSide::RESTRICTED, LINE_DOUBLE_FOUR, LEVEL_FOUR},
    {"xkMxxkx", RuleSide::RESTRICTED, LINE_DOUBLE_FOUR, LEVEL_FOUR},
    {"xkxMxkx", RuleSide::RESTRICTED, LINE_DOUBLE_FOUR, LEVEL_FOUR},
    {"xkxxMkx", RuleSide::RESTRICTED, LINE_DOUBLE_FOUR, LEVEL_FOUR},
    // open four, both colours
    {"kxxxMk", RuleSide::BOTH, LINE_OPEN_FOUR, LEVEL_FOUR},
    {"kxxMxk", RuleSide::BOTH, LINE_OPEN_FOUR, LEVEL_FOUR},
    {"kxMxxk", RuleSide::BOTH, LINE_OPEN_FOUR, LEVEL_FOUR},
    {"kMxxxk", RuleSide::BOTH, LINE_OPEN_FOUR, LEVEL_FOUR},
    // four closed three, both colours
    {"xx--Mkxxx", RuleSide::BOTH, LINE_FOUR_CLOSED_THREE, LEVEL_FOUR},
    {"x-x-Mkxxx", RuleSide::BOTH, LINE_FOUR_CLOSED_THREE, LEVEL_FOUR},
    {"xxxkM-x-x", RuleSide::BOTH, LINE_FOUR_CLOSED_THREE, LEVEL_FOUR},
    {"xxxkM--xx", RuleSide::BOTH, LINE_FOUR_CLOSED_THREE, LEVEL_FOUR},
    // four closed three, unrestricted colour
    {"-xx-Mkxxx", RuleSide::UNRESTRICTED, LINE_FOUR_CLOSED_THREE, LEVEL_FOUR},
    {"-x-xMkxxx", RuleSide::UNRESTRICTED, LINE_FOUR_CLOSED_THREE, LEVEL_FOUR},
    {"--xxMkxxx", RuleSide::UNRESTRICTED, LINE_FOUR_CLOSED_THREE, LEVEL_FOUR},
    {"xxxkM-xx-", RuleSide::UNRESTRICTED, LINE_FOUR_CLOSED_THREE, LEVEL_FOUR},
    {"xxxkMx-x-", RuleSide::UNRESTRICTED, LINE_FOUR_CLOSED_THREE, LEVEL_FOUR},
    {"xxxkMxx--", RuleSide::UNRESTRICTED, LINE_FOUR_CLOSED_THREE, LEVEL_FOUR},
    {"xx--Mxkxx", RuleSide::UNRESTRICTED, LINE_FOUR_CLOSED_THREE, LEVEL_FOUR},
    {"xx--Mxxkx", RuleSide::UNRESTRICTED, LINE_FOUR_CLOSED_THREE, LEVEL_FOUR},
    {"xkxxM--xx", RuleSide::UNRESTRICTED, LINE_FOUR_CLOSED_THREE, LEVEL_FOUR},
    {"xxkxM--xx", RuleSide::UNRESTRICTED, LINE_FOUR_CLOSED_THREE, LEVEL_FOUR},
    {"x-x-Mxkxx", RuleSide::UNRESTRICTED, LINE_FOUR_CLOSED_THREE, LEVEL_FOUR},
    {"xxkxM-x-x", RuleSide::UNRESTRICTED, LINE_FOUR_CLOSED_THREE, LEVEL_FOUR},
    {"x--xMkxxx", RuleSide::UNRESTRICTED, LINE_FOUR_CLOSED_THREE, LEVEL_FOUR},
    {"x--xMxkxx", RuleSide::UNRESTRICTED, LINE_FOUR_CLOSED_THREE, LEVEL_FOUR},
    {"xxkxMx--x", RuleSide::UNRESTRICTED, LINE_FOUR_CLOSED_THREE, LEVEL_FOUR},
    {"xxxkMx--x", RuleSide::UNRESTRICTED, LINE_FOUR_CLOSED_THREE, LEVEL_FOUR},
    // four, both colours
    {"xxxkM", RuleSide::BOTH, LINE_FOUR, LEVEL_FOUR},
    {"xxxMk", RuleSide::BOTH, LINE_FOUR, LEVEL_FOUR},
    {"xxkxM", RuleSide::BOTH, LINE_FOUR, LEVEL_FOUR},
    {"xxMxk", RuleSide::BOTH, LINE_FOUR, LEVEL_FOUR},
    {"xkxxM", RuleSide::BOTH, LINE_FOUR, LEVEL_FOUR},
    {"xMxxk", RuleSide::BOTH, LINE_FOUR, LEVEL_FOUR},
    {"kxxxM", RuleSide::BOTH, LINE_FOUR, LEVEL_FOUR},
    {"Mxxxk", RuleSide::BOTH, LINE_FOUR, LEVEL_FOUR},
    {"xxkMx", RuleSide::BOTH, LINE_FOUR, LEVEL_FOUR},
    {"xxMkx", RuleSide::BOTH, LINE_FOUR, LEVEL_FOUR},
    {"xkxMx", RuleSide::BOTH, LINE_FOUR, LEVEL_FOUR},
    {"xMxkx", RuleSide::BOTH, LINE_FOUR, LEVEL_FOUR},
    {"kxxMx", RuleSide::BOTH, LINE_FOUR, LEVEL_FOUR},
    {"Mxxkx", RuleSide::BOTH, LINE_FOUR, LEVEL_FOUR},
    {"xkMxx", RuleSide::BOTH, LINE_FOUR, LEVEL_FOUR},
    {"xMkxx", RuleSide::BOTH, LINE_FOUR, LEVEL_FOUR},
    {"kxMxx", RuleSide::BOTH, LINE_FOUR, LEVEL_FOUR},
    {"Mxkxx", RuleSide::BOTH, LINE_FOUR, LEVEL_FOUR},
    {"kMxxx", RuleSide::BOTH, LINE_FOUR, LEVEL_FOUR},
    {"Mkxxx", RuleSide::BOTH, LINE_FOUR, LEVEL_FOUR},
    // solid three, both colours
    {"-kMxxk-", RuleSide::BOTH, LINE_SOLID_THREE, LEVEL_THREE},
    {"-kxMxk-", RuleSide::BOTH, LINE_SOLID_THREE, LEVEL_THREE},
    {"-kxxMk-", RuleSide::BOTH, LINE_SOLID_THREE, LEVEL_THREE},
    {"kxxMkk", RuleSide::BOTH, LINE_SOLID_THREE, LEVEL_THREE},
    {"kMxxkk", RuleSide::BOTH, LINE_SOLID_THREE, LEVEL_THREE},
    {"kkxxMk", RuleSide::BOTH, LINE_SOLID_THREE, LEVEL_THREE},
    {"kxMxkk", RuleSide::BOTH, LINE_SOLID_THREE, LEVEL_THREE},
    {"kkxMxk", RuleSide::BOTH, LINE_SOLID_THREE, LEVEL_THREE},
    {"kkMxxk", RuleSide::BOTH, LINE_SOLID_THREE, LEVEL_THREE},
    // split three, both colours
    {"kxxkMk", RuleSide::BOTH, LINE_SPLIT_THREE, LEVEL_THREE},
    {"kxkxMk", RuleSide::BOTH, LINE_SPLIT_THREE, LEVEL_THREE},
    {"kxkMxk", RuleSide::BOTH, LINE_SPLIT_THREE, LEVEL_THREE},
    {"kxMkxk", RuleSide::BOTH, LINE_SPLIT_THREE, LEVEL_THREE},
    {"kMxkxk", RuleSide::BOTH, LINE_SPLIT_THREE, LEVEL_THREE},
    {"kMkxxk", RuleSide::BOTH, LINE_SPLIT_THREE, LEVEL_THREE},
    // two closed threes, both colours
    {"xx-kMk-xx", RuleSide::BOTH, LINE_TWO_CLOSED_THREES, LEVEL_THREE},
    {"x-xkMkx-x", RuleSide::BOTH, LINE_TWO_CLOSED_THREES, LEVEL_THREE},
    {"x-xkMk-xx", RuleSide::BOTH, LINE_TWO_CLOSED_THREES, LEVEL_THREE},
    {"xx-kMkx-x", RuleSide::BOTH, LINE_TWO_CLOSED_THREES, LEVEL_THREE},
    // two closed threes, unrestricted colour
    {"x-kxMk-xx", RuleSide::UNRESTRICTED, LINE_TWO_CLOSED_THREES, LEVEL_THREE},
    {"xx-kMxk-x", RuleSide::UNRESTRICTED, LINE_TWO_CLOSED_THREES, LEVEL_THREE},
    // two closed threes, both colours
    {"xxkkMkxx", RuleSide::BOTH, LINE_TWO_CLOSED_THREES, LEVEL_THREE},
    {"xxkMkkxx", RuleSide::BOTH, LINE_TWO_CLOSED_THREES, LEVEL_THREE},
    // two closed threes, unrestricted colour
    {"xkxkMkxx", RuleSide::UNRESTRICTED, LINE_TWO_CLOSED_THREES, LEVEL_THREE},
    {"xxkkMxkx", RuleSide::UNRESTRICTED, LINE_TWO_CLOSED_THREES, LEVEL_THREE},
    {"xkxMkkxx", RuleSide::UNRESTRICTED, LINE_TWO_CLOSED_THREES, LEVEL_THREE},
    {"xxkMkxkx", RuleSide::UNRESTRICTED, LINE_TWO_CLOSED_THREES, LEVEL_THREE},
    {"xxkMkxx", RuleSide::UNRESTRICTED, LINE_TWO_CLOSED_THREES, LEVEL_THREE},
    // closed three, both colours
    {"xxMkk", RuleSide::BOTH, LINE_CLOSED_THREE, LEVEL_THREE},
    {"xxkMk", RuleSide::BOTH, LINE_CLOSED_THREE, LEVEL_THREE},
    {"xxkkM", RuleSide::BOTH, LINE_CLOSED_THREE, LEVEL_THREE},
    {"xMxkk", RuleSide::BOTH, LINE_CLOSED_THREE, LEVEL_THREE},
    {"xkxMk", RuleSide::BOTH, LINE_CLOSED_THREE, LEVEL_THREE},
    {"xkxkM", RuleSide::BOTH, LINE_CLOSED_THREE, LEVEL_THREE},
    {"xMkxk", RuleSide::BOTH, LINE_CLOSED_THREE, LEVEL_THREE},
    {"xkMxk", RuleSide::BOTH, LINE_CLOSED_THREE, LEVEL_THREE},
    {"xkkxM", RuleSide::BOTH, LINE_CLOSED_THREE, LEVEL_THREE},
    {"Mxxkk", RuleSide::BOTH, LINE_CLOSED_THREE, LEVEL_THREE},
    {"kxxMk", RuleSide::BOTH, LINE_CLOSED_THREE, LEVEL_THREE},
    {"kxxkM", RuleSide::BOTH, LINE_CLOSED_THREE, LEVEL_THREE},
    {"Mxkxk", RuleSide::BOTH, LINE_CLOSED_THREE, LEVEL_THREE},
    {"kxMxk", RuleSide::BOTH, LINE_CLOSED_THREE, LEVEL_THREE},
    {"kxkxM", RuleSide::BOTH, LINE_CLOSED_THREE, LEVEL_THREE},
    {"Mkxxk", RuleSide::BOTH, LINE_CLOSED_THREE, LEVEL_THREE},
    {"kMxxk", RuleSide::BOTH, LINE_CLOSED_THREE, LEVEL_THREE},
    {"kkxxM", RuleSide::BOTH, LINE_CLOSED_THREE, LEVEL_THREE},
    {"xMkkx", RuleSide::BOTH, LINE_CLOSED_THREE, LEVEL_THREE},
    {"xkMkx", RuleSide::BOTH, LINE_CLOSED_THREE, LEVEL_THREE},
    {"xkkMx", RuleSide::BOTH, LINE_CLOSED_THREE, LEVEL_THREE},
    {"Mxkkx", RuleSide::BOTH, LINE_CLOSED_THREE, LEVEL_THREE},
    {"kxMkx", RuleSide::BOTH, LINE_CLOSED_THREE, LEVEL_THREE},
    {"kxkMx", RuleSide::BOTH, LINE_CLOSED_THREE, LEVEL_THREE},
    {"Mkxkx", RuleSide::BOTH, LINE_CLOSED_THREE, LEVEL_THREE},
    {"kMxkx", RuleSide::BOTH, LINE_CLOSED_THREE, LEVEL_THREE},
    {"kkxMx", RuleSide::BOTH, LINE_CLOSED_THREE, LEVEL_THREE},
    {"kkMxx", RuleSide::BOTH, LINE_CLOSED_THREE, LEVEL_THREE},
    {"kMkxx", RuleSide::BOTH, LINE_CLOSED_THREE, LEVEL_THREE},
    {"Mkkxx", RuleSide::BOTH, LINE_CLOSED_THREE, LEVEL_THREE},
    // terminator: always matches
    {"M", RuleSide::BOTH, LINE_NONE, LEVEL_NOTHING},
}};

// A colour for which an overline wins takes only the UNRESTRICTED rows besides the BOTH rows. Any
// other colour takes the RESTRICTED rows, and the overline rows among them only when
// rule.restricted is set. So a colour that needs exactly five but is not restricted keeps the
// double-four rows and never gets LINE_OVERLINE.
bool appliesTo(const PatternTemplate& t, ColourRule rule) {
    if (t.appliesTo == RuleSide::BOTH) return true;
    if (rule.overlineWins) return t.appliesTo == RuleSide::UNRESTRICTED;
    return t.appliesTo == RuleSide::RESTRICTED && (rule.restricted || t.lineCode != LINE_OVERLINE);
}

// Only LINE_DOUBLE_FOUR is remapped. A non-restricted colour that reads the RESTRICTED double-four
// rows thus gets the same LINE_OPEN_FOUR that the UNRESTRICTED rows of that shape give.
uint8_t rowLineCode(const PatternTemplate& t, ColourRule rule) {
    return t.lineCode == LINE_DOUBLE_FOUR && !rule.restricted ? LINE_OPEN_FOUR : t.lineCode;
}

// One window cell per letter: a row of length n covers cells rowStartCell through rowStartCell + n
// - 1.
int rowLength(const PatternTemplate& t) { return int(std::strlen(t.row)); }

// The first M or X marks the centre. For example, "xxxkM" has M at index 4, so it starts on cell 1
// and covers cells 1-5. "xxxxxM" starts on cell 0, "Mxxxxx" on cell 5 and reaches cell 10, and "M"
// covers cell 5 only.
int rowStartCell(const PatternTemplate& t) {
    const int centre = int(std::strcspn(t.row, "MX"));
    return WINDOW_CENTRE - centre;
}

// Cells outside the row are ignored except for the two neighbours the guard reads. Example for
// stone 1: "xxxkM" matches when cells 1-3 hold 1 and cells 4 and 5 are empty, and it yields keys =
// 1 << 4 = 0x10.
bool rowMatches(const PatternTemplate& t, uint32_t window, uint32_t stone, ColourRule rule,
                uint32_t& keyPoints) {
    const int start = rowStartCell(t);
    const int length = rowLength(t);
    uint32_t keys = 0;
    for (int p = 0; p < length; ++p) {
        const int cell = start + p;
        const uint32_t content = windowCell(window, cell);
        const char letter = t.row[p];
        const bool wantsStone = letter == 'x' || letter == 'X';
        // Every letter other than x and X demands an empty cell. An opposing stone or a wall under
        // any letter therefore breaks the match, and so does an empty cell under x.
        if (content != (wantsStone ? stone : 0)) return false;
        if (letter == 'k') keys |= 1u << cell;
    }
    // Where only exactly five wins, a row must not be extended by a stone of
    // its own colour: that would turn the shape into an overline. The
    // terminator and the row ending on the centre ("xxxxxM", itself an
    // overline) are exempt.
    const bool guarded = !rule.overlineWins && length > 1 && start > 0;
    if (guarded) {
        const int before = start - 1;
        const int after = start + length;
        // Only the rated colour's own stone beside the row rejects it; a wall or an opposing stone
        // there is allowed. For example, "xxxxM" on cells 1-5 fails when cell 0 or cell 6 holds
        // the stone, because the line would be six long. For a row such as "Mxxxxx", after is 11
        // and the right-hand check is skipped.
        if (before >= 0 && windowCell(window, before) == stone) return false;
        if (after < WINDOW_CELLS && windowCell(window, after) == stone) return false;
    }
    // keyPoints is written only on a match, so after a failed row the caller's variable keeps
    // whatever it held before.
    keyPoints = keys;
    return true;
}

// The same window gives different answers for stone 1 and stone 2, and for different ColourRules,
// so a table entry needs one rating per colour.
LineRating rateLine(uint32_t window, uint32_t stone, ColourRule rule) {
    const uint32_t centre = windowCell(window, WINDOW_CENTRE);
    uint32_t keys = 0;
    if (centre == 0) {
        // Five-on-board rows need a stone on the centre (X) and cannot match an empty one, so they
        // are skipped without calling rowMatches. The terminator "M" applies to every colour, is
        // never guarded and matches any empty centre, so this loop always returns.
        for (const PatternTemplate& t : patternTemplates) {
            if (t.lineCode == LINE_FIVE_ON_BOARD || !appliesTo(t, rule)) continue;
            // The level sits above bit 11 and the k-cell mask below it. If "xxxkM" (LEVEL_FOUR) is
            // the first match, the result is 2 << 11 | 0x10 = 0x1010.
            if (rowMatches(t, window, stone, rule, keys))
                return {rowLineCode(t, rule), uint16_t(t.level << 11 | keys)};
        }
    }
    if (centre == stone) {
        for (const PatternTemplate& t : patternTemplates) {
            // appliesTo is not consulted because every five-on-board row is BOTH. rowMatches still
            // applies its guard, so for a colour needing exactly five, six stones through the
            // centre are not a five on board. The KeyInfo carries no key points, and since
            // LEVEL_ON_BOARD is 0 the whole value is 0.
            if (t.lineCode == LINE_FIVE_ON_BOARD && rowMatches(t, window, stone, rule, keys))
                return {LINE_FIVE_ON_BOARD, uint16_t(LEVEL_ON_BOARD << 11)};
        }
    }
    // This is reached for a centre holding the other colour, and for a centre holding the rated
    // stone that completes no five-on-board row, such as four in a row or a guarded six.
    return {LINE_OCCUPIED, uint16_t(LEVEL_NOTHING << 11)};
}

}  // namespace vostrel
