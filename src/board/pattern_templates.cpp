#include "board/pattern_templates.h"

#include <cstring>

#include "board/pattern_table.h"

namespace vostrel {

// Order matters: the first row that matches decides. Within a group the rows
// are the same shape shifted along the line.
const std::array<PatternTemplate, PATTERN_ROW_COUNT + 1> patternTemplates = {{
    // group 1
    {"xxxxX", RuleSide::BOTH, 13, 0},
    {"xxxXx", RuleSide::BOTH, 13, 0},
    {"xxXxx", RuleSide::BOTH, 13, 0},
    {"xXxxx", RuleSide::BOTH, 13, 0},
    {"Xxxxx", RuleSide::BOTH, 13, 0},
    // group 2
    {"xxxxMxxxx", RuleSide::RESTRICTED, 5, 0},
    {"xxxxMxxx", RuleSide::RESTRICTED, 5, 0},
    {"xxxMxxxx", RuleSide::RESTRICTED, 5, 0},
    {"xxxxMxx", RuleSide::RESTRICTED, 5, 0},
    {"xxxMxxx", RuleSide::RESTRICTED, 5, 0},
    {"xxMxxxx", RuleSide::RESTRICTED, 5, 0},
    {"xxxxxM", RuleSide::RESTRICTED, 5, 0},
    {"xxxxMx", RuleSide::RESTRICTED, 5, 0},
    {"xxxMxx", RuleSide::RESTRICTED, 5, 0},
    {"xxMxxx", RuleSide::RESTRICTED, 5, 0},
    {"xMxxxx", RuleSide::RESTRICTED, 5, 0},
    {"Mxxxxx", RuleSide::RESTRICTED, 5, 0},
    // group 3
    {"xxxxM", RuleSide::BOTH, 12, 1},
    {"xxxMx", RuleSide::BOTH, 12, 1},
    {"xxMxx", RuleSide::BOTH, 12, 1},
    {"xMxxx", RuleSide::BOTH, 12, 1},
    {"Mxxxx", RuleSide::BOTH, 12, 1},
    // group 4
    {"xxxkMkxxx", RuleSide::UNRESTRICTED, 11, 2},
    {"xxxkMxkxx", RuleSide::UNRESTRICTED, 11, 2},
    {"xxxkMxxkx", RuleSide::UNRESTRICTED, 11, 2},
    {"xxkxMkxxx", RuleSide::UNRESTRICTED, 11, 2},
    {"xkxxMkxxx", RuleSide::UNRESTRICTED, 11, 2},
    {"xxkxMxkxx", RuleSide::UNRESTRICTED, 11, 2},
    {"xxkMxkxx", RuleSide::UNRESTRICTED, 11, 2},
    {"xxkxMkxx", RuleSide::UNRESTRICTED, 11, 2},
    {"xxkMxxkx", RuleSide::UNRESTRICTED, 11, 2},
    {"xkxxMkxx", RuleSide::UNRESTRICTED, 11, 2},
    {"xkMxxkx", RuleSide::UNRESTRICTED, 11, 2},
    {"xkxMxkx", RuleSide::UNRESTRICTED, 11, 2},
    {"xkxxMkx", RuleSide::UNRESTRICTED, 11, 2},
    // group 5
    {"xxxkMkxxx", RuleSide::RESTRICTED, 6, 2},
    {"xxkMxkxx", RuleSide::RESTRICTED, 6, 2},
    {"xxkxMkxx", RuleSide::RESTRICTED, 6, 2},
    {"xkMxxkx", RuleSide::RESTRICTED, 6, 2},
    {"xkxMxkx", RuleSide::RESTRICTED, 6, 2},
    {"xkxxMkx", RuleSide::RESTRICTED, 6, 2},
    // group 6
    {"kxxxMk", RuleSide::BOTH, 11, 2},
    {"kxxMxk", RuleSide::BOTH, 11, 2},
    {"kxMxxk", RuleSide::BOTH, 11, 2},
    {"kMxxxk", RuleSide::BOTH, 11, 2},
    // group 7
    {"xx--Mkxxx", RuleSide::BOTH, 10, 2},
    {"x-x-Mkxxx", RuleSide::BOTH, 10, 2},
    {"xxxkM-x-x", RuleSide::BOTH, 10, 2},
    {"xxxkM--xx", RuleSide::BOTH, 10, 2},
    // group 8
    {"-xx-Mkxxx", RuleSide::UNRESTRICTED, 10, 2},
    {"-x-xMkxxx", RuleSide::UNRESTRICTED, 10, 2},
    {"--xxMkxxx", RuleSide::UNRESTRICTED, 10, 2},
    {"xxxkM-xx-", RuleSide::UNRESTRICTED, 10, 2},
    {"xxxkMx-x-", RuleSide::UNRESTRICTED, 10, 2},
    {"xxxkMxx--", RuleSide::UNRESTRICTED, 10, 2},
    {"xx--Mxkxx", RuleSide::UNRESTRICTED, 10, 2},
    {"xx--Mxxkx", RuleSide::UNRESTRICTED, 10, 2},
    {"xkxxM--xx", RuleSide::UNRESTRICTED, 10, 2},
    {"xxkxM--xx", RuleSide::UNRESTRICTED, 10, 2},
    {"x-x-Mxkxx", RuleSide::UNRESTRICTED, 10, 2},
    {"xxkxM-x-x", RuleSide::UNRESTRICTED, 10, 2},
    {"x--xMkxxx", RuleSide::UNRESTRICTED, 10, 2},
    {"x--xMxkxx", RuleSide::UNRESTRICTED, 10, 2},
    {"xxkxMx--x", RuleSide::UNRESTRICTED, 10, 2},
    {"xxxkMx--x", RuleSide::UNRESTRICTED, 10, 2},
    // group 9
    {"xxxkM", RuleSide::BOTH, 9, 2},
    {"xxxMk", RuleSide::BOTH, 9, 2},
    {"xxkxM", RuleSide::BOTH, 9, 2},
    {"xxMxk", RuleSide::BOTH, 9, 2},
    {"xkxxM", RuleSide::BOTH, 9, 2},
    {"xMxxk", RuleSide::BOTH, 9, 2},
    {"kxxxM", RuleSide::BOTH, 9, 2},
    {"Mxxxk", RuleSide::BOTH, 9, 2},
    {"xxkMx", RuleSide::BOTH, 9, 2},
    {"xxMkx", RuleSide::BOTH, 9, 2},
    {"xkxMx", RuleSide::BOTH, 9, 2},
    {"xMxkx", RuleSide::BOTH, 9, 2},
    {"kxxMx", RuleSide::BOTH, 9, 2},
    {"Mxxkx", RuleSide::BOTH, 9, 2},
    {"xkMxx", RuleSide::BOTH, 9, 2},
    {"xMkxx", RuleSide::BOTH, 9, 2},
    {"kxMxx", RuleSide::BOTH, 9, 2},
    {"Mxkxx", RuleSide::BOTH, 9, 2},
    {"kMxxx", RuleSide::BOTH, 9, 2},
    {"Mkxxx", RuleSide::BOTH, 9, 2},
    // group 10
    {"-kMxxk-", RuleSide::BOTH, 8, 3},
    {"-kxMxk-", RuleSide::BOTH, 8, 3},
    {"-kxxMk-", RuleSide::BOTH, 8, 3},
    {"kxxMkk", RuleSide::BOTH, 8, 3},
    {"kMxxkk", RuleSide::BOTH, 8, 3},
    {"kkxxMk", RuleSide::BOTH, 8, 3},
    {"kxMxkk", RuleSide::BOTH, 8, 3},
    {"kkxMxk", RuleSide::BOTH, 8, 3},
    {"kkMxxk", RuleSide::BOTH, 8, 3},
    // group 11
    {"kxxkMk", RuleSide::BOTH, 7, 3},
    {"kxkxMk", RuleSide::BOTH, 7, 3},
    {"kxkMxk", RuleSide::BOTH, 7, 3},
    {"kxMkxk", RuleSide::BOTH, 7, 3},
    {"kMxkxk", RuleSide::BOTH, 7, 3},
    {"kMkxxk", RuleSide::BOTH, 7, 3},
    // group 12
    {"xx-kMk-xx", RuleSide::BOTH, 3, 3},
    {"x-xkMkx-x", RuleSide::BOTH, 3, 3},
    {"x-xkMk-xx", RuleSide::BOTH, 3, 3},
    {"xx-kMkx-x", RuleSide::BOTH, 3, 3},
    // group 13
    {"x-kxMk-xx", RuleSide::UNRESTRICTED, 3, 3},
    {"xx-kMxk-x", RuleSide::UNRESTRICTED, 3, 3},
    // group 14
    {"xxkkMkxx", RuleSide::BOTH, 3, 3},
    {"xxkMkkxx", RuleSide::BOTH, 3, 3},
    // group 15
    {"xkxkMkxx", RuleSide::UNRESTRICTED, 3, 3},
    {"xxkkMxkx", RuleSide::UNRESTRICTED, 3, 3},
    {"xkxMkkxx", RuleSide::UNRESTRICTED, 3, 3},
    {"xxkMkxkx", RuleSide::UNRESTRICTED, 3, 3},
    {"xxkMkxx", RuleSide::UNRESTRICTED, 3, 3},
    // group 16
    {"xxMkk", RuleSide::BOTH, 2, 3},
    {"xxkMk", RuleSide::BOTH, 2, 3},
    {"xxkkM", RuleSide::BOTH, 2, 3},
    {"xMxkk", RuleSide::BOTH, 2, 3},
    {"xkxMk", RuleSide::BOTH, 2, 3},
    {"xkxkM", RuleSide::BOTH, 2, 3},
    {"xMkxk", RuleSide::BOTH, 2, 3},
    {"xkMxk", RuleSide::BOTH, 2, 3},
    {"xkkxM", RuleSide::BOTH, 2, 3},
    {"Mxxkk", RuleSide::BOTH, 2, 3},
    {"kxxMk", RuleSide::BOTH, 2, 3},
    {"kxxkM", RuleSide::BOTH, 2, 3},
    {"Mxkxk", RuleSide::BOTH, 2, 3},
    {"kxMxk", RuleSide::BOTH, 2, 3},
    {"kxkxM", RuleSide::BOTH, 2, 3},
    {"Mkxxk", RuleSide::BOTH, 2, 3},
    {"kMxxk", RuleSide::BOTH, 2, 3},
    {"kkxxM", RuleSide::BOTH, 2, 3},
    {"xMkkx", RuleSide::BOTH, 2, 3},
    {"xkMkx", RuleSide::BOTH, 2, 3},
    {"xkkMx", RuleSide::BOTH, 2, 3},
    {"Mxkkx", RuleSide::BOTH, 2, 3},
    {"kxMkx", RuleSide::BOTH, 2, 3},
    {"kxkMx", RuleSide::BOTH, 2, 3},
    {"Mkxkx", RuleSide::BOTH, 2, 3},
    {"kMxkx", RuleSide::BOTH, 2, 3},
    {"kkxMx", RuleSide::BOTH, 2, 3},
    {"kkMxx", RuleSide::BOTH, 2, 3},
    {"kMkxx", RuleSide::BOTH, 2, 3},
    {"Mkkxx", RuleSide::BOTH, 2, 3},
    // terminator: always matches
    {"M", RuleSide::BOTH, 1, 5},
}};

int rowLength(const PatternTemplate& t) { return int(std::strlen(t.row)); }

int rowStartCell(const PatternTemplate& t) {
    const int centre = int(std::strcspn(t.row, "MX"));
    return WINDOW_CENTRE - centre;
}

bool rowMatches(const PatternTemplate& t, uint32_t window, uint32_t stone, bool restricted,
                uint32_t& keyPoints) {
    const int start = rowStartCell(t);
    const int length = rowLength(t);
    uint32_t keys = 0;
    for (int p = 0; p < length; ++p) {
        const int cell = start + p;
        const uint32_t content = windowCell(window, cell);
        const char letter = t.row[p];
        const bool wantsStone = letter == 'x' || letter == 'X';
        if (content != (wantsStone ? stone : 0)) return false;
        if (letter == 'k') keys |= 1u << cell;
    }
    // A restricted row must not be extended by a stone of its own colour:
    // that would turn the shape into an overline. The terminator and the
    // row ending on the centre ("xxxxxM", itself an overline) are exempt.
    const bool guarded = restricted && length > 1 && start > 0;
    if (guarded) {
        const int before = start - 1;
        const int after = start + length;
        if (before >= 0 && windowCell(window, before) == stone) return false;
        if (after < WINDOW_CELLS && windowCell(window, after) == stone) return false;
    }
    keyPoints = keys;
    return true;
}

LineRating rateLine(uint32_t window, uint32_t stone, bool restricted) {
    const uint32_t centre = windowCell(window, WINDOW_CENTRE);
    uint32_t keys = 0;
    if (centre == 0) {
        for (const PatternTemplate& t : patternTemplates) {
            if (t.lineCode == LINE_FIVE_ON_BOARD || !appliesTo(t, restricted)) continue;
            if (rowMatches(t, window, stone, restricted, keys))
                return {t.lineCode, uint16_t(t.level << 11 | keys)};
        }
    }
    if (centre == stone) {
        for (const PatternTemplate& t : patternTemplates) {
            if (t.lineCode == LINE_FIVE_ON_BOARD && rowMatches(t, window, stone, restricted, keys))
                return {LINE_FIVE_ON_BOARD, uint16_t(LEVEL_ON_BOARD << 11)};
        }
    }
    return {LINE_OCCUPIED, uint16_t(LEVEL_NOTHING << 11)};
}

}  // namespace vostrel
