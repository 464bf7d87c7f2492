#include "board/pattern_table.h"

#include <bit>
#include <iterator>
#include <mutex>
#include <stdexcept>
#include <vector>

#include "board/pattern_score.h"
#include "board/pattern_templates.h"
#include "board/window_cells.h"

namespace vostrel {

namespace {

// The table copies: Renju with OWN as Black, Renju with OPPONENT as Black
// (entry n of one is the colour mirror of entry n of the other), freestyle and
// standard (both colours read alike, so one copy each serves either Black).
enum TableCopy { RENJU_OWN_BLACK, RENJU_OPPONENT_BLACK, FREESTYLE_COPY, STANDARD_COPY, TABLE_COPY_COUNT };

// [copy][patternIndex(window)] -> entry number, and [copy][entry number] -> entry.
// They stay on ordinary pages: each table is shorter than a large page, and
// large pages measured no faster (lookups hit the second-level cache).
uint16_t entryNumbers[TABLE_COPY_COUNT][REACHABLE_WINDOW_COUNT];
UpdateMask updateMasks[REACHABLE_WINDOW_COUNT];
PatternEntry distinctEntries[TABLE_COPY_COUNT][MAX_DISTINCT_ENTRIES];

// Numbers the distinct entries of one copy as they come (open addressing over
// twice the room, so a probe ends soon), writing each entry's colour mirror
// under the same number into the mirror copy when there is one.
class EntryNumbering {
public:
    EntryNumbering(int copy, int mirrorCopy)
        : slots(2 * MAX_DISTINCT_ENTRIES, EMPTY), copy(copy), mirrorCopy(mirrorCopy) {}

    uint16_t numberOf(PatternEntry entry) {
        for (uint32_t h = uint32_t((entry * 0x9E3779B97F4A7C15ull) >> 51);; h = (h + 1) % slots.size()) {
            if (slots[h] == EMPTY) {
                if (count == MAX_DISTINCT_ENTRIES)
                    throw std::length_error("more distinct pattern entries than MAX_DISTINCT_ENTRIES");
                slots[h] = uint16_t(count);
                distinctEntries[copy][count] = entry;
                if (mirrorCopy != NO_MIRROR) distinctEntries[mirrorCopy][count] = mirrorEntry(entry);
                return uint16_t(count++);
            }
            if (distinctEntries[copy][slots[h]] == entry) return slots[h];
        }
    }

    // Where the entry of a window goes, and that of its colour swap.
    void store(uint32_t window, PatternEntry entry) {
        const uint16_t number = numberOf(entry);
        entryNumbers[copy][patternIndex(window)] = number;
        if (mirrorCopy != NO_MIRROR) entryNumbers[mirrorCopy][patternIndex(swapWindowColours(window))] = number;
    }

    static constexpr int NO_MIRROR = -1;

private:
    static constexpr uint16_t EMPTY = 0xFFFF;
    static_assert(MAX_DISTINCT_ENTRIES < EMPTY);
    std::vector<uint16_t> slots;
    uint32_t count = 0;
    const int copy;
    const int mirrorCopy;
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

CompiledRow compileRow(const PatternTemplate& t, ColourRule rule) {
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
    if (!rule.overlineWins && length > 1 && start > 0) {
        if (start - 1 >= 0) row.guard |= 1u << (2 * (start - 1));
        if (start + length < WINDOW_CELLS) row.guard |= 1u << (2 * (start + length));
    }
    row.keyInfo = uint16_t(t.level << 11 | keys);
    row.lineCode = rowLineCode(t, rule);
    return row;
}

constexpr int MAX_SIDE_STONES = WINDOW_CELLS - 1;

// The rows of one colour rule, compiled. emptyCentre[n] holds, in list order,
// the empty-centre rows a window with n own stones can match.
struct RowSet {
    std::vector<CompiledRow> emptyCentre[MAX_SIDE_STONES + 1];
    std::vector<CompiledRow> fiveOnBoard;
};

RowSet compileRows(ColourRule rule) {
    RowSet set;
    for (const PatternTemplate& t : patternTemplates) {
        if (!appliesTo(t, rule)) continue;
        const CompiledRow row = compileRow(t, rule);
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

// How the colours of one copy read their lines, compiled: OWN as cell code 1
// of a window, OPPONENT as cell code 1 of the colour-swapped window.
struct CopyRows {
    RuleKind kind;
    ColourRule ownRule;
    ColourRule opponentRule;
    RowSet own;
    RowSet opponent;
};

// Fills the three windows (centre empty, OWN, OPPONENT) around one reachable surrounding.
void generateAround(EntryNumbering& numbering, const CopyRows& rows, uint32_t emptyWindow) {
    const uint32_t swapped = swapWindowColours(emptyWindow);
    const LineRating own = rateEmptyCentre(rows.own, emptyWindow);
    const LineRating opponent = rateEmptyCentre(rows.opponent, swapped);
    const uint32_t ownScore = cellScore(emptyWindow, rows.kind, rows.ownRule, rows.opponentRule, own.lineCode);
    const uint32_t opponentScore = cellScore(swapped, rows.kind, rows.opponentRule, rows.ownRule, opponent.lineCode);
    numbering.store(emptyWindow, packEntry(own.lineCode, opponent.lineCode, ownScore, opponentScore,
                                           own.keyInfo, opponent.keyInfo));

    constexpr uint32_t CENTRE_SHIFT = 2 * WINDOW_CENTRE;
    const uint32_t ownWindow = emptyWindow | cellCode(OWN) << CENTRE_SHIFT;
    const bool ownFive = isFiveOnBoard(rows.own, ownWindow);
    numbering.store(ownWindow, packEntry(ownFive ? LINE_FIVE_ON_BOARD : LINE_OCCUPIED, LINE_OCCUPIED,
                                         ownScore, opponentScore,
                                         ownFive ? LEVEL_ON_BOARD << 11 : NOTHING_INFO, NOTHING_INFO));

    const uint32_t opponentWindow = emptyWindow | cellCode(OPPONENT) << CENTRE_SHIFT;
    const bool opponentFive = isFiveOnBoard(rows.opponent, swapWindowColours(opponentWindow));
    numbering.store(opponentWindow,
                    packEntry(LINE_OCCUPIED, opponentFive ? LINE_FIVE_ON_BOARD : LINE_OCCUPIED,
                              ownScore, opponentScore, NOTHING_INFO,
                              opponentFive ? LEVEL_ON_BOARD << 11 : NOTHING_INFO));
}

void generateUpdateMasks() {
    forEachEmptyCentreWindow([](uint32_t emptyWindow) {
        constexpr uint32_t CENTRE_SHIFT = 2 * WINDOW_CENTRE;
        const uint32_t ownWindow = emptyWindow | cellCode(OWN) << CENTRE_SHIFT;
        updateMasks[patternIndex(ownWindow)] = updateMaskOfOwnStone(ownWindow);
        const uint32_t opponentWindow = emptyWindow | cellCode(OPPONENT) << CENTRE_SHIFT;
        updateMasks[patternIndex(opponentWindow)] = updateMaskOfOwnStone(swapWindowColours(opponentWindow));
    });
}

// Fills `copy`, in which OWN is read by `ownRule` and OPPONENT by `opponentRule`.
void generateCopy(int copy, int mirrorCopy, RuleKind kind, ColourRule ownRule, ColourRule opponentRule) {
    const CopyRows rows{kind, ownRule, opponentRule, compileRows(ownRule), compileRows(opponentRule)};
    EntryNumbering numbering(copy, mirrorCopy);
    forEachEmptyCentreWindow([&](uint32_t window) { generateAround(numbering, rows, window); });
}

int copyIndex(Rule rule, uint32_t blackColour) {
    switch (rule.kind) {
        case RuleKind::FREESTYLE: return FREESTYLE_COPY;
        case RuleKind::STANDARD: return STANDARD_COPY;
        case RuleKind::RENJU: break;
    }
    return blackColour == OWN ? RENJU_OWN_BLACK : RENJU_OPPONENT_BLACK;
}

std::once_flag updateMasksBuilt;
std::once_flag patternTablesBuilt[std::size(ALL_RULES)];

int ruleSlot(Rule rule) { return int(rule.kind); }

}  // namespace

void generatePatternTables(Rule rule) {
    std::call_once(updateMasksBuilt, generateUpdateMasks);
    // A Renju copy is generated with OWN as Black; its mirror is the other one.
    const int copy = copyIndex(rule, OWN);
    const int mirror = rule.kind == RuleKind::RENJU ? int(RENJU_OPPONENT_BLACK) : EntryNumbering::NO_MIRROR;
    generateCopy(copy, mirror, rule.kind, rule.black, rule.white);
}

void initPatternTables(Rule rule) {
    std::call_once(patternTablesBuilt[ruleSlot(rule)], [rule] { generatePatternTables(rule); });
}

PatternTable patternTableFor(Rule rule, uint32_t blackColour) {
    initPatternTables(rule);
    const int c = copyIndex(rule, blackColour);
    return {entryNumbers[c], distinctEntries[c]};
}

const UpdateMask* updateMaskTable() {
    std::call_once(updateMasksBuilt, generateUpdateMasks);
    return updateMasks;
}

PatternEntry computePatternEntry(uint32_t window, Rule rule, uint32_t blackColour) {
    const uint32_t centre = windowCell(window, WINDOW_CENTRE);
    const uint32_t emptyWindow = window & ~(3u << (2 * WINDOW_CENTRE));
    LineRating ratings[2];
    uint32_t scores[2];
    for (const uint32_t colour : {OWN, OPPONENT}) {
        const ColourRule own = colour == blackColour ? rule.black : rule.white;
        const ColourRule other = colour == blackColour ? rule.white : rule.black;
        const uint32_t stone = cellCode(colour);
        const int i = colourIndex(colour);
        ratings[i] = rateLine(window, stone, own);
        // Scores read the centre as empty, so a stone placed there keeps them.
        const LineRating empty = centre == 0 ? ratings[i] : rateLine(emptyWindow, stone, own);
        const uint32_t asCodeOne = stone == 1 ? emptyWindow : swapWindowColours(emptyWindow);
        scores[i] = cellScore(asCodeOne, rule.kind, own, other, empty.lineCode);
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
