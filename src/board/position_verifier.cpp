/*
 * Checks a Position's incrementally kept state against values rebuilt from its stones and tables,
 * and compares two Positions field by field. verifyPosition makes three passes over the board. The
 * first covers stones, keys and empty rows, the second line cells and their links, and the third
 * slots, SquareCodes, code counts and expected threat entries. It then checks the forbidden-test
 * list and the threat stores against what it rebuilt. Both functions only read the Positions and
 * return one text line per mismatch through report, so an empty vector means nothing was found.
 * When the top record holds a deferred move, the record below it supplies the candidate rows, code
 * counts and forbidden-test list being checked.
 */
#include "board/position_verifier.h"

#include <algorithm>
#include <cstring>
#include <sstream>

#include "board/threats.h"
#include "board/zobrist.h"

namespace vostrel {

namespace {

// LineCodes and KeyInfo of both colours; score bytes left out.
constexpr PatternEntry CODES_AND_KEYS = 0xFFFFFFFF0000FFFFull;

// Formats a square as its (x,y) coordinates for messages.
std::string squareName(Square s) {
    std::ostringstream text;
    text << '(' << xOf(s) << ',' << yOf(s) << ')';
    return text.str();
}

// Streams every part into one string with a fold expression, so a stream manipulator such as
// std::hex among the parts takes effect on the parts after it.
template <typename... Parts>
void report(std::vector<std::string>& out, const Parts&... parts) {
    std::ostringstream text;
    (text << ... << parts);
    out.push_back(text.str());
}

// The entries as the search reads them, with their squares' codes.
std::vector<ThreatEntry> sortedEntries(const ThreatList& list) {
    // Copies the first count entries and sorts them, so two lists compare equal regardless of the
    // order the store keeps them in.
    std::vector<ThreatEntry> v;
    for (uint32_t k = 0; k < list.count; ++k) v.push_back(list.entries[k]);
    std::sort(v.begin(), v.end());
    return v;
}

// Every board square with the neighbourhood a stone adds to the candidate area.
bool candidatesCover(const StateRecord& st, Square s) {
    static constexpr uint32_t SHAPE[7] = {0x49, 0x3E, 0x3E, 0x77, 0x3E, 0x3E, 0x49};
    for (uint32_t row = 0; row < 7; ++row) {
        // Row `row` of SHAPE, shifted up by yOf(s), must be wholly set in candidateRows[xOf(s) +
        // row]; the first row with a missing bit gives false.
        const uint32_t need = SHAPE[row] << yOf(s);
        if ((st.candidateRows[xOf(s) + row] & need) != need) return false;
    }
    return true;
}

}  // namespace

// Most checks go on after a failure, so one call can report several inconsistent fields.
std::vector<std::string> verifyPosition(const Position& pos) {
    std::vector<std::string> diffs;
    // A move pushed but not yet applied leaves the board and its bookkeeping
    // as they were: they are read from the record below it.
    const StateRecord& st = pos.current->deferredMove ? *(pos.current - 1) : *pos.current;

    // The pattern and update-mask tables in use must be the ones the rule and Black's colour
    // select.
    if (pos.patterns != patternTableFor(pos.gameRule, pos.blackColor) || pos.masks != updateMaskTable())
        report(diffs, "pattern tables do not match the rule and Black");
    if (pos.restrictedColor != (pos.gameRule.restrictsBlack() ? pos.blackColor : NO_COLOUR))
        report(diffs, "restrictedColor does not follow the rule and Black");

    // Stones, history and empty rows.
    uint64_t stones = 0;
    // XOR of the stone keys of every stone, checked against the position key below.
    uint64_t stoneKeys = 0;
    // Walks the whole capacity, not just the board, so stray values on squares off the board are
    // reported too.
    for (Square s = 0; s < Square(BOARD_CAPACITY); ++s) {
        const uint32_t c = pos.board[s];
        if (!pos.onBoard(s)) {
            if (c != 0) report(diffs, "stone off the board at ", s);
            continue;
        }
        // A board value other than empty, OWN and OPPONENT is reported but still counted as a
        // stone below.
        if (c != 0 && c != OWN && c != OPPONENT) report(diffs, "bad board value at ", squareName(s));
        if (c) {
            ++stones;
            stoneKeys ^= stoneKey(s | c);
            if (!candidatesCover(st, s)) report(diffs, "candidate area misses the neighbourhood of ", squareName(s));
        }
        // emptyRows keeps one bit per square, word x, bit y, which must be set exactly when the
        // square is empty.
        const bool emptyBit = (pos.emptyRows[xOf(s)] >> yOf(s)) & 1;
        if (emptyBit != (c == 0)) report(diffs, "emptyRows wrong at ", squareName(s));
    }
    if (stones != pos.moveCount) report(diffs, "moveCount ", pos.moveCount, " but ", stones, " stones");
    // Bounded by HISTORY_CAPACITY as well, so a moveCount larger than the history is not read past
    // its end.
    for (uint64_t k = 0; k < pos.moveCount && k < uint64_t(HISTORY_CAPACITY); ++k) {
        const Move m = pos.history[k];
        // Each recorded move must still have its own colour on its square.
        if (pos.board[m & SQUARE_MASK] != colourOf(m)) report(diffs, "history move ", k, " not on the board");
    }

    // Key: the rule, the stones and the moves pushed but not placed, up to the side key.
    for (const StateRecord* r = pos.states + 1; r <= pos.current; ++r)
        if (r->deferredMove) stoneKeys ^= stoneKey(r->deferredMove);
    // Deferred moves are XORed in as if placed; after removing the stones and the rule, only 0 or
    // SIDE_KEY may remain, so which side is to move is not checked here.
    const uint64_t keyDiff = pos.current->key ^ stoneKeys ^ ruleKey(pos.gameRule);
    if (keyDiff != 0 && keyDiff != SIDE_KEY) report(diffs, "key does not match the stones");

    // Lines.
    for (uint32_t x = 0; x < pos.xSize; ++x) {
        for (uint32_t y = 0; y < pos.ySize; ++y) {
            const Square s = squareOf(x, y);
            for (int d = 0; d < DIRECTION_COUNT; ++d) {
                const SquareLink& link = pos.links[s][d];
                // Each line word keeps two bits per cell, and the cell's bits must equal the code
                // of the square's board value.
                const uint32_t cell = uint32_t(link.line->word >> (2 * link.index + 10)) & 3;
                if (cell != cellCode(pos.board[s])) report(diffs, "line cell of ", squareName(s), " direction ", d);
                if (link.index > 0) {
                    // Cell t of a line is t steps of the direction from cell 0.
                    const SquareLink& back = pos.links[stepFrom(s, -1, uint32_t(d))][d];
                    // The previous cell must lie on the same line at an index one lower, so a
                    // broken link inside a line is caught at the next cell.
                    if (back.line != link.line || back.index + 1 != link.index)
                        report(diffs, "line cell links of ", squareName(s), " direction ", d);
                }
            }
        }
    }

    // Slots of empty squares, SquareCodes, counts and threat lists.
    uint16_t counts[2][SQUARE_CODE_COUNT] = {};
    std::vector<ThreatEntry> expected[2];
    std::vector<uint16_t> tested;
    for (uint32_t x = 0; x < pos.xSize; ++x) {
        for (uint32_t y = 0; y < pos.ySize; ++y) {
            const Square s = squareOf(x, y);
            // Every board square is counted, stones included, to match codeCount at the end.
            ++counts[0][pos.squareCodes[s][0]];
            ++counts[1][pos.squareCodes[s][1]];
            if (pos.board[s] == 0) {
                bool slotsRight = true;
                for (int d = 0; d < DIRECTION_COUNT; ++d) {
                    // The entry the pattern table gives for the square's current window in this
                    // direction.
                    const PatternEntry fresh = pos.patterns[patternIndex(pos.windowOf(s, d))];
                    // Only LineCodes and KeyInfo are compared; the score bytes are masked off.
                    if ((fresh ^ pos.slots[s][d]) & CODES_AND_KEYS) {
                        slotsRight = false;
                        report(diffs, "slot of ", squareName(s), " direction ", d, ": 0x", std::hex,
                               pos.slots[s][d], " expected 0x", fresh, std::dec);
                    }
                }
                // SquareCodes and threat entries are built from these slots, so at a square with a
                // wrong slot they are not checked.
                if (!slotsRight) continue;
                uint8_t fresh[2];
                // A true result marks a square that belongs on the list of squares awaiting the
                // forbidden test.
                if (computeSquareCodes(pos, s, fresh)) tested.push_back(uint16_t(s));
                for (int c = 0; c < 2; ++c)
                    if (fresh[c] != pos.squareCodes[s][c])
                        report(diffs, "SquareCode of ", squareName(s), " colour ", c, ": ", int(pos.squareCodes[s][c]),
                               " expected ", int(fresh[c]));
                for (int d = 0; d < DIRECTION_COUNT; ++d) {
                    for (uint32_t colour : {OWN, OPPONENT}) {
                        const int c = colourIndex(colour);
                        // Only lines with a code above 4 produce a threat entry, and the entry
                        // carries the fresh SquareCode in its code bits.
                        if (lineCode(pos.slots[s][d], colour) <= 4) continue;
                        expected[c].push_back(threatEntryOf(s, colour, d, keyInfo(pos.slots[s][d], colour)) |
                                              uint32_t(fresh[c]) << THREAT_CODE_SHIFT);
                    }
                }
            } else {
                const int stone = colourIndex(pos.board[s]);
                const uint8_t code = pos.squareCodes[s][stone];
                // On a stone, the other colour's code must be 0 and its own code 0 or
                // CODE_FIVE_ON_BOARD.
                if (pos.squareCodes[s][1 - stone] != 0 || (code != 0 && code != CODE_FIVE_ON_BOARD))
                    report(diffs, "SquareCodes of the stone at ", squareName(s));
            }
        }
    }
    // A listed test's reach is what the test examines now.
    for (uint32_t k = 0; k < st.testedCount; ++k) {
        const Square s = st.forbiddenTested[k];
        uint8_t fresh[2];
        TestReach reach{};
        const TestReach& listedReach = st.testedReach[k];
        // Squares now occupied, or no longer needing the test, are left to the list comparison
        // after this loop.
        if (pos.board[s] != 0 || !computeSquareCodes(pos, s, fresh, &reach)) continue;  // reported below
        // The counts must match, and the squares too unless the count is UNKNOWN.
        if (reach.count != listedReach.count ||
            (reach.count != TestReach::UNKNOWN &&
             !std::equal(reach.squares, reach.squares + reach.count, listedReach.squares)))
            report(diffs, "reach of the forbidden test of ", squareName(s));
    }
    // Sorted copy of the listed squares, compared whole with the squares the scan found needing
    // the test.
    std::vector<uint16_t> listed(st.forbiddenTested, st.forbiddenTested + st.testedCount);
    std::sort(listed.begin(), listed.end());
    if (listed != tested) report(diffs, "squares awaiting the forbidden test: ", listed.size(), " expected ", tested.size());
    // Bytewise comparison, so counts must have exactly codeCount's element type and layout.
    if (std::memcmp(counts, st.codeCount, sizeof(counts)) != 0) report(diffs, "codeCount differs from the codes");
    for (int c = 0; c < 2; ++c) {
        uint8_t four = 0;
        // hasFour must be set exactly when any of these codes is counted for the colour.
        for (int code : {CODE_FOUR, CODE_FOUR_PLUS, CODE_FOUR_THREE, CODE_OPEN_FOUR, CODE_FIVE})
            four |= st.codeCount[c][code] != 0;
        if (four != st.hasFour[c]) report(diffs, "hasFour of colour ", c);
        std::sort(expected[c].begin(), expected[c].end());
        const ThreatStore& list = pos.threats[c];
        // Both sides are sorted first, so only the set of entries matters here.
        if (expected[c] != sortedEntries(pos.threatsOf(c == 0 ? OWN : OPPONENT)))
            report(diffs, "threat list of colour ", c, ": ", list.count, " entries, expected ",
                   expected[c].size());
        for (uint32_t k = 0; k < list.count; ++k) {
            const ThreatEntry e = list.entries[k];
            // threatIndex, keyed by colour, square and direction, must point back to each entry's
            // place k in the store.
            if (pos.threatIndex[Position::threatIndexSlot(c, e & SQUARE_MASK, int(threatDirection(e)))] != k)
                report(diffs, "threat index of colour ", c, " at ", squareName(e & SQUARE_MASK), " direction ",
                       threatDirection(e));
        }
    }
    return diffs;
}

std::vector<std::string> comparePositions(const Position& a, const Position& b) {
    std::vector<std::string> diffs;
    // Unequal extents end the comparison, since the per-square loops below use a's extents.
    if (a.xSize != b.xSize || a.ySize != b.ySize) {
        report(diffs, "extents differ");
        return diffs;
    }
    if (a.moveCount != b.moveCount) report(diffs, "moveCount");
    if (a.ownToMove != b.ownToMove) report(diffs, "ownToMove");
    if (a.restrictedColor != b.restrictedColor) report(diffs, "restrictedColor");
    if (a.blackColor != b.blackColor) report(diffs, "blackColor");
    if (a.gameRule != b.gameRule) report(diffs, "rule");
    if (a.patterns != b.patterns || a.masks != b.masks) report(diffs, "table copy");
    if (a.stackDepth() != b.stackDepth()) report(diffs, "stack depth");
    // Whole arrays are compared bytewise, squares off the board included.
    if (std::memcmp(a.board, b.board, sizeof(a.board)) != 0) report(diffs, "board");
    if (std::memcmp(a.emptyRows, b.emptyRows, sizeof(a.emptyRows)) != 0) report(diffs, "emptyRows");
    if (std::memcmp(a.squareCodes, b.squareCodes, sizeof(a.squareCodes)) != 0) report(diffs, "squareCodes");
    if (std::memcmp(a.bonus, b.bonus, sizeof(a.bonus)) != 0) report(diffs, "bonus");
    for (int k = 0; k < LINE_CAPACITY; ++k)
        if (a.lines[k].word != b.lines[k].word || a.lines[k].length != b.lines[k].length)
            report(diffs, "line ", k);
    for (uint32_t x = 0; x < a.xSize; ++x)
        for (uint32_t y = 0; y < a.ySize; ++y)
            for (int d = 0; d < DIRECTION_COUNT; ++d)
                if (a.slots[squareOf(x, y)][d] != b.slots[squareOf(x, y)][d])
                    report(diffs, "slot of ", squareName(squareOf(x, y)), " direction ", d);
    // Only the top records are compared; deeper records enter only through the depth check above.
    const StateRecord& sa = *a.current;
    const StateRecord& sb = *b.current;
    if (std::memcmp(sa.candidateRows, sb.candidateRows, sizeof(sa.candidateRows)) != 0) report(diffs, "candidateRows");
    if (std::memcmp(sa.codeCount, sb.codeCount, sizeof(sa.codeCount)) != 0) report(diffs, "codeCount");
    if (sa.evalSum != sb.evalSum) report(diffs, "evalSum ", sa.evalSum, " vs ", sb.evalSum);
    if (sa.hasFour[0] != sb.hasFour[0] || sa.hasFour[1] != sb.hasFour[1]) report(diffs, "hasFour");
    if (sa.key != sb.key) report(diffs, "key");
    // The count is checked first, so std::equal and memcmp read b's list only once the counts
    // agree.
    if (sa.testedCount != sb.testedCount ||
        !std::equal(sa.forbiddenTested, sa.forbiddenTested + sa.testedCount, sb.forbiddenTested) ||
        std::memcmp(sa.testedReach, sb.testedReach, sa.testedCount * sizeof(TestReach)) != 0)
        report(diffs, "squares awaiting the forbidden test");
    // Threat lists must match in order as well as content, unlike the sorted comparison in
    // verifyPosition.
    for (int c = 0; c < 2; ++c)
        if (a.threats[c].count != b.threats[c].count ||
            !std::equal(a.threats[c].entries, a.threats[c].entries + a.threats[c].count, b.threats[c].entries))
            report(diffs, "threat list ", c);
    return diffs;
}

}  // namespace vostrel
