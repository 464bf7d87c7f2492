#include "board/pattern_table.h"

#include <bit>
#include <mutex>
#include <stdexcept>
#include <vector>

#include "board/pattern_score.h"
#include "board/pattern_templates.h"
#include "board/window_cells.h"

namespace vostrel {

namespace {

// [colourIndex(restricted colour)][patternIndex(window)] -> entry number, and
// [colourIndex(restricted colour)][entry number] -> entry. Both copies number
// their entries alike: entry n of one copy is the colour mirror of entry n of the other.
// They stay on ordinary pages: each table is shorter than a large page, and
// large pages measured no faster (lookups hit the second-level cache).
uint16_t entryNumbers[2][REACHABLE_WINDOW_COUNT];
UpdateMask updateMasks[REACHABLE_WINDOW_COUNT];
PatternEntry distinctEntries[2][MAX_DISTINCT_ENTRIES];

// Numbers the distinct entries of the copy where OWN is restricted as they come
// (open addressing over twice the room, so a probe ends soon).
class EntryNumbering {
public:
    EntryNumbering() : slots(2 * MAX_DISTINCT_ENTRIES, EMPTY) {}

    uint16_t numberOf(PatternEntry entry) {
        for (uint32_t h = uint32_t((entry * 0x9E3779B97F4A7C15ull) >> 51);; h = (h + 1) % slots.size()) {
            if (slots[h] == EMPTY) {
                if (count == MAX_DISTINCT_ENTRIES)
                    throw std::length_error("more distinct pattern entries than MAX_DISTINCT_ENTRIES");
                slots[h] = uint16_t(count);
                distinctEntries[colourIndex(OWN)][count] = entry;
                distinctEntries[colourIndex(OPPONENT)][count] = mirrorEntry(entry);
                return uint16_t(count++);
            }
            if (distinctEntries[colourIndex(OWN)][slots[h]] == entry) return slots[h];
        }
    }

private:
    static constexpr uint16_t EMPTY = 0xFFFF;
    static_assert(MAX_DISTINCT_ENTRIES < EMPTY);
    std::vector<uint16_t> slots;
    uint32_t count = 0;
};

constexpr uint32_t LOW_BITS = 0x155555;  // the low bit of every cell
constexpr uint32_t NOTHING_INFO = LEVEL_NOTHING << 11;

// Bit 2j set when window cell j holds cell code 1.
constexpr uint32_t ownCells(uint32_t window) { return window & ~(window >> 1) & LOW_BITS; }

// One template row compiled for the rated colour as cell code 1: the row
// matches when (window & mask) == value and no guard cell holds that colour.
struct CompiledRow {
    uint32_t mask;
    uint32_t value;
    uint32_t guard;  // low cell bits of the overline guard cells
    uint16_t keyInfo;
    uint8_t lineCode;
    uint8_t stones;  // a window with fewer own stones cannot match
};

CompiledRow compileRow(const PatternTemplate& t, bool restricted) {
    CompiledRow row{};
    const int start = rowStartCell(t);
    const int length = rowLength(t);
    uint32_t keys = 0;
    for (int p = 0; p < length; ++p) {
        const int cell = start + p;
        row.mask |= 3u << (2 * cell);
        if (t.row[p] == 'x' || t.row[p] == 'X') {
            row.value |= 1u << (2 * cell);
            if (cell != WINDOW_CENTRE) ++row.stones;
        }
        if (t.row[p] == 'k') keys |= 1u << cell;
    }
    if (restricted && length > 1 && start > 0) {
        if (start - 1 >= 0) row.guard |= 1u << (2 * (start - 1));
        if (start + length < WINDOW_CELLS) row.guard |= 1u << (2 * (start + length));
    }
    row.keyInfo = uint16_t(t.level << 11 | keys);
    row.lineCode = t.lineCode;
    return row;
}

constexpr int MAX_SIDE_STONES = WINDOW_CELLS - 1;

// The rows of one rule side, compiled. emptyCentre[n] holds, in list order,
// the empty-centre rows a window with n own stones can match.
struct RowSet {
    std::vector<CompiledRow> emptyCentre[MAX_SIDE_STONES + 1];
    std::vector<CompiledRow> fiveOnBoard;
};

RowSet compileRows(bool restricted) {
    RowSet set;
    for (const PatternTemplate& t : patternTemplates) {
        if (!appliesTo(t, restricted)) continue;
        const CompiledRow row = compileRow(t, restricted);
        if (t.lineCode == LINE_FIVE_ON_BOARD) {
            set.fiveOnBoard.push_back(row);
            continue;
        }
        for (int n = row.stones; n <= MAX_SIDE_STONES; ++n) set.emptyCentre[n].push_back(row);
    }
    return set;
}

// Rating of the colour with cell code 1 for a window with an empty centre.
LineRating rateEmptyCentre(const RowSet& rows, uint32_t window) {
    const uint32_t own = ownCells(window);
    for (const CompiledRow& row : rows.emptyCentre[std::popcount(own)]) {
        if ((window & row.mask) == row.value && (own & row.guard) == 0)
            return {row.lineCode, row.keyInfo};
    }
    return {LINE_NONE, NOTHING_INFO};  // not reached: the terminator matches
}

// Whether the stone of cell code 1 on the centre is part of a five.
bool isFiveOnBoard(const RowSet& rows, uint32_t window) {
    const uint32_t own = ownCells(window);
    for (const CompiledRow& row : rows.fiveOnBoard) {
        if ((window & row.mask) == row.value && (own & row.guard) == 0) return true;
    }
    return false;
}

PatternEntry packEntry(uint32_t ownCode, uint32_t opponentCode, uint32_t ownScore,
                       uint32_t opponentScore, uint32_t ownInfo, uint32_t opponentInfo) {
    return PatternEntry(ownCode) | PatternEntry(opponentCode) << 8 | PatternEntry(ownScore) << 16 |
           PatternEntry(opponentScore) << 24 | PatternEntry(ownInfo) << 32 |
           PatternEntry(opponentInfo) << 48;
}

// The slot rule: cells whose patterns can change when a stone of cell code 1
// comes to or leaves the centre of `window` (the centre is read as empty).
UpdateMask updateMaskOfOwnStone(uint32_t window) {
    const WindowCells cells = windowCells(window & ~(3u << (2 * WINDOW_CENTRE)));
    constexpr uint32_t STRETCH = 0x1F;
    uint32_t marked = 0;
    for (int first = 0; first + 5 <= WINDOW_CELLS; ++first) {
        const uint32_t stretch = STRETCH << first;
        if (stretch & cells.wall) continue;
        const bool ownChance = !(stretch & cells.other) && (stretch & cells.own);
        const bool otherChance = !(stretch & cells.own) && std::popcount(stretch & cells.other) >= 2;
        if (ownChance || otherChance) marked |= stretch;
    }
    return UpdateMask(marked & cells.empty & ~(1u << WINDOW_CENTRE));
}

// Writes the entries of one window in the copy where OWN is restricted and,
// through the colour mirror, of the swapped window in the other copy.
void storeEntry(EntryNumbering& numbering, uint32_t window, PatternEntry entry) {
    const uint16_t number = numbering.numberOf(entry);
    entryNumbers[colourIndex(OWN)][patternIndex(window)] = number;
    entryNumbers[colourIndex(OPPONENT)][patternIndex(swapWindowColours(window))] = number;
}

// Fills the three windows (centre empty, OWN, OPPONENT) around one reachable
// surrounding. OWN is rated as restricted; OPPONENT is rated as code 1 of the
// colour-swapped window.
void generateAround(EntryNumbering& numbering, const RowSet& restrictedRows, const RowSet& freeRows,
                    uint32_t emptyWindow) {
    const uint32_t swapped = swapWindowColours(emptyWindow);
    const LineRating own = rateEmptyCentre(restrictedRows, emptyWindow);
    const LineRating opponent = rateEmptyCentre(freeRows, swapped);
    const uint32_t ownScore = cellScore(emptyWindow, true, own.lineCode);
    const uint32_t opponentScore = cellScore(swapped, false, opponent.lineCode);
    storeEntry(numbering, emptyWindow,
               packEntry(own.lineCode, opponent.lineCode, ownScore, opponentScore, own.keyInfo,
                         opponent.keyInfo));

    constexpr uint32_t CENTRE_SHIFT = 2 * WINDOW_CENTRE;
    const uint32_t ownWindow = emptyWindow | cellCode(OWN) << CENTRE_SHIFT;
    const bool ownFive = isFiveOnBoard(restrictedRows, ownWindow);
    storeEntry(numbering, ownWindow, packEntry(ownFive ? LINE_FIVE_ON_BOARD : LINE_OCCUPIED, LINE_OCCUPIED,
                                    ownScore, opponentScore,
                                    ownFive ? LEVEL_ON_BOARD << 11 : NOTHING_INFO, NOTHING_INFO));
    updateMasks[patternIndex(ownWindow)] = updateMaskOfOwnStone(ownWindow);

    const uint32_t opponentWindow = emptyWindow | cellCode(OPPONENT) << CENTRE_SHIFT;
    const bool opponentFive = isFiveOnBoard(freeRows, swapWindowColours(opponentWindow));
    storeEntry(numbering, opponentWindow,
               packEntry(LINE_OCCUPIED, opponentFive ? LINE_FIVE_ON_BOARD : LINE_OCCUPIED,
                         ownScore, opponentScore, NOTHING_INFO,
                         opponentFive ? LEVEL_ON_BOARD << 11 : NOTHING_INFO));
    updateMasks[patternIndex(opponentWindow)] = updateMaskOfOwnStone(swapWindowColours(opponentWindow));
}

std::once_flag patternTablesBuilt;

}  // namespace

void generatePatternTables() {
    const RowSet restrictedRows = compileRows(true);
    const RowSet freeRows = compileRows(false);
    EntryNumbering numbering;
    forEachEmptyCentreWindow(
        [&](uint32_t window) { generateAround(numbering, restrictedRows, freeRows, window); });
}

void initPatternTables() {
    std::call_once(patternTablesBuilt, [] { generatePatternTables(); });
}

PatternTable patternTableFor(uint32_t restrictedColor) {
    const int c = colourIndex(restrictedColor);
    return {entryNumbers[c], distinctEntries[c]};
}

const UpdateMask* updateMaskTable() { return updateMasks; }

PatternEntry computePatternEntry(uint32_t window, uint32_t restrictedColor) {
    const uint32_t centre = windowCell(window, WINDOW_CENTRE);
    const uint32_t emptyWindow = window & ~(3u << (2 * WINDOW_CENTRE));
    LineRating ratings[2];
    uint32_t scores[2];
    for (const uint32_t colour : {OWN, OPPONENT}) {
        const bool restricted = colour == restrictedColor;
        const uint32_t stone = cellCode(colour);
        const int i = colourIndex(colour);
        ratings[i] = rateLine(window, stone, restricted);
        // Scores read the centre as empty, so a stone placed there keeps them.
        const LineRating empty = centre == 0 ? ratings[i] : rateLine(emptyWindow, stone, restricted);
        const uint32_t asCodeOne = stone == 1 ? emptyWindow : swapWindowColours(emptyWindow);
        scores[i] = cellScore(asCodeOne, restricted, empty.lineCode);
    }
    return packEntry(ratings[0].lineCode, ratings[1].lineCode, scores[0], scores[1],
                     ratings[0].keyInfo, ratings[1].keyInfo);
}

UpdateMask computeUpdateMask(uint32_t window) {
    const uint32_t centre = windowCell(window, WINDOW_CENTRE);
    if (centre == 0) return 0;
    return updateMaskOfOwnStone(centre == 1 ? window : swapWindowColours(window));
}

}  // namespace vostrel
