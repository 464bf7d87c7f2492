#include "board/position.h"

#include <algorithm>
#include <cassert>
#include <cstddef>
#include <cstring>

#include "board/threats.h"
#include "board/zobrist.h"

namespace vostrel {

namespace {

constexpr PatternEntry EMPTY_SLOT = 0x0101;  // LineCode 1 for both colours
constexpr PatternEntry OWN_LINE_CODE_BITS = 0xFF;
constexpr PatternEntry OPPONENT_LINE_CODE_BITS = 0xFF00;
constexpr size_t RECORD_HEADER_BYTES = offsetof(StateRecord, changedCount);

// Lines of each family in Position::lines.
constexpr int FIRST_COLUMN_LINE = 0;                                   // family 1, one per x
constexpr int FIRST_ROW_LINE = STRAIGHT_LINE_CAPACITY;                 // family 0, one per y
constexpr int FIRST_DIAGONAL_LINE = 2 * STRAIGHT_LINE_CAPACITY;        // family 2, x + y
constexpr int FIRST_ANTI_LINE = FIRST_DIAGONAL_LINE + DIAGONAL_LINE_CAPACITY;  // family 3

// Candidate area added around a stone: rows dx = -3..3, bit dy + 3.
constexpr uint32_t CANDIDATE_SHAPE[7] = {0x49, 0x3E, 0x3E, 0x77, 0x3E, 0x3E, 0x49};

// SquareCodes that mean the colour can make a four (or five) somewhere.
constexpr int FOUR_CODES[] = {CODE_FOUR, CODE_FOUR_PLUS, CODE_FOUR_THREE, CODE_OPEN_FOUR, CODE_FIVE};

uint8_t hasFourFrom(const uint16_t* counts) {
    for (int code : FOUR_CODES)
        if (counts[code]) return 1;
    return 0;
}

}  // namespace

void Position::create(uint32_t x, uint32_t y) {
    xSize = x;
    ySize = y;
    moveCount = 0;
    reset();
}

void Position::reset() {
    blackColor = OWN;
    clearBoard();
}

void Position::setBlackSide(uint32_t colour) {
    const bool changed = colour != blackColor;
    blackColor = colour;
    selectTables(changed, ruleKey(gameRule));
}

void Position::setRule(Rule rule) {
    const Rule previous = gameRule;
    gameRule = rule;
    selectTables(rule != previous, ruleKey(previous));
}

void Position::selectTables(bool changed, uint64_t previousRuleKey) {
    restrictedColor = gameRule.restrictsBlack() ? blackColor : NO_COLOUR;
    patterns = patternTableFor(gameRule, blackColor);
    masks = updateMaskTable();
    if (changed && xSize > 0) replayUnderCurrentTables(previousRuleKey);  // a board exists
}

void Position::replayUnderCurrentTables(uint64_t previousRuleKey) {
    uint32_t moves[HISTORY_CAPACITY];
    const uint64_t count = moveCount;
    std::memcpy(moves, history, count * sizeof(uint32_t));
    uint32_t area[26];
    std::memcpy(area, current->candidateRows, sizeof(area));
    const uint8_t side = ownToMove;
    const uint64_t sideKey = current->key ^ stonesKey() ^ previousRuleKey;
    const uint64_t nodeCount = nodes;
    clearBoard();
    for (uint64_t k = 0; k < count; ++k) playStone(moves[k]);
    for (int row = 0; row < 26; ++row) current->candidateRows[row] |= area[row];
    current->key ^= sideKey;
    ownToMove = side;
    nodes = nodeCount;
}

uint64_t Position::stonesKey() const {
    uint64_t key = 0;
    for (uint64_t k = 0; k < moveCount; ++k) key ^= stoneKey(history[k]);
    return key;
}

void Position::clearBoard() {
    selectTables(false, ruleKey(gameRule));
    moveCount = 0;
    nodes = 0;
    ownToMove = 1;
    current = states;
    replayTop = states;
    StateRecord& root = states[0];
    std::memset(&root, 0, RECORD_HEADER_BYTES);
    root.key = ruleKey(gameRule);
    threats[0].count = 0;
    threats[1].count = 0;
    std::memset(threatIndex, 0, sizeof(threatIndex));
    root.changedCount[0] = root.changedCount[1] = 0;
    root.deferredMove = 0;

    std::memset(board, 0, sizeof(board));
    for (auto& perSquare : slots)
        for (PatternEntry& e : perSquare) e = EMPTY_SLOT;
    initLines();

    std::memset(squareCodes, 0, sizeof(squareCodes));
    for (uint32_t x = 0; x < xSize; ++x) {
        for (uint32_t y = 0; y < ySize; ++y) {
            const Square s = squareOf(x, y);
            for (int d = 0; d < DIRECTION_COUNT; ++d) slots[s][d] = patterns[patternIndex(windowOf(s, d))];
        }
    }
    for (uint32_t x = 0; x < xSize; ++x) {
        for (uint32_t y = 0; y < ySize; ++y) {
            const Square s = squareOf(x, y);
            computeSquareCodes(*this, s, squareCodes[s]);
            ++root.codeCount[0][squareCodes[s][0]];
            ++root.codeCount[1][squareCodes[s][1]];
        }
    }
    root.hasFour[0] = hasFourFrom(root.codeCount[0]);
    root.hasFour[1] = hasFourFrom(root.codeCount[1]);
    computeBonus();
}

void Position::initLines() {
    for (Line& line : lines) {
        line.length = 0;
        line.word = emptyLineWord(0);
    }
    std::memset(emptyRows, 0, sizeof(emptyRows));
    static_assert(MAX_BOARD_SIDE < 32, "a column's empty squares fit one word");
    const uint32_t columnBits = (1u << ySize) - 1;
    for (uint32_t x = 0; x < xSize; ++x) emptyRows[x] = columnBits;

    for (uint32_t x = 0; x < xSize; ++x) {
        for (uint32_t y = 0; y < ySize; ++y) {
            const Square s = squareOf(x, y);
            const uint32_t diagonal = x + y;
            const uint32_t anti = ySize - 1 - y + x;
            const uint32_t lineNumber[DIRECTION_COUNT] = {
                uint32_t(FIRST_ROW_LINE) + y, uint32_t(FIRST_COLUMN_LINE) + x,
                uint32_t(FIRST_DIAGONAL_LINE) + diagonal, uint32_t(FIRST_ANTI_LINE) + anti};
            const uint32_t index[DIRECTION_COUNT] = {x, y, diagonal < ySize ? x : ySize - 1 - y,
                                                     anti < ySize ? x : y};
            for (int d = 0; d < DIRECTION_COUNT; ++d) {
                Line& line = lines[lineNumber[d]];
                const uint32_t i = index[d];
                links[s][d] = {&line, i};
                if (i + 1 > line.length) line.length = i + 1;
            }
        }
    }
    for (Line& line : lines) line.word = emptyLineWord(line.length);
}

void Position::computeBonus() {
    std::memset(bonus, 0, sizeof(bonus));
    int32_t stretches[SLOT_CAPACITY] = {};
    const int xs = int(xSize), ys = int(ySize);
    static constexpr int DX[DIRECTION_COUNT] = {1, 0, 1, 1};
    static constexpr int DY[DIRECTION_COUNT] = {0, 1, -1, 1};
    auto inside = [&](int x, int y) { return x >= 0 && x < xs && y >= 0 && y < ys; };
    for (int x = 0; x < xs; ++x) {
        for (int y = 0; y < ys; ++y) {
            int n = 0;
            for (int d = 0; d < DIRECTION_COUNT; ++d) {
                n += inside(x - 4 * DX[d], y - 4 * DY[d]) && inside(x + DX[d], y + DY[d]);
                n += inside(x - DX[d], y - DY[d]) && inside(x + 4 * DX[d], y + 4 * DY[d]);
            }
            stretches[squareOf(x, y)] = n;
        }
    }
    int64_t total = 0;
    for (int x = 0; x < xs; ++x) {
        for (int y = 0; y < ys; ++y) {
            int32_t raw = 0;
            for (int bx = x - 3; bx <= x + 3; ++bx)
                for (int by = y - 3; by <= y + 3; ++by)
                    if (inside(bx, by)) raw += stretches[squareOf(bx, by)];
            bonus[squareOf(x, y)] = 4 * raw;
            total += 4 * raw;
        }
    }
    const int32_t mean = int32_t(total / (xs * ys));
    for (int x = 0; x < xs; ++x)
        for (int y = 0; y < ys; ++y) bonus[squareOf(x, y)] -= mean;
}

void Position::playStone(Move move) {
    const uint64_t key = current->key ^ stoneKey(move);
    pushRecord(0);
    current->key = key;
    placeStone(move);
}

void Position::pushRecord(Move deferred) {
    assert(current->deferredMove == 0);
    const StateRecord& from = *current;
    StateRecord& to = *(current + 1);
    std::memcpy(&to, &from, RECORD_HEADER_BYTES);
    // Most records have no retests; a library call costs more than the test.
    if (const uint32_t n = from.testedCount) {
        std::memcpy(to.forbiddenTested, from.forbiddenTested, n * sizeof(uint16_t));
        std::memcpy(to.testedReach, from.testedReach, n * sizeof(TestReach));
    }
    to.changedCount[0] = to.changedCount[1] = 0;
    to.deferredMove = deferred;
    current = &to;
    replayTop = current;
}

void Position::doMove(Move move) {
    ++nodes;
    if (move == replayMove())
        replayStone();
    else
        playStone(move);
    ownToMove = colourOf(move) == OWN ? 0 : 1;
}

void Position::placeStone(Move move) {
    StateRecord& st = *current;
    const Square s = move & SQUARE_MASK;
    const uint32_t colour = colourOf(move);
    history[moveCount++] = move & PLAIN_MOVE_MASK;
    board[s] = colour;
    emptyRows[xOf(s)] &= ~(1u << yOf(s));

    uint32_t changed[2] = {0, 0};  // [colourIndex]
    int savedSlots = 0;
    st.threatCounts[0] = uint16_t(threats[0].count);
    st.threatCounts[1] = uint16_t(threats[1].count);
    st.threatWriteCount = 0;

    // The table reads dominate: set all four lines first and prefetch the
    // entries and masks, then the masked cells' entries, so that the misses
    // overlap instead of following one another.
    // The masked cells' table indices are kept, in mask order, for the update below.
    uint32_t indices[DIRECTION_COUNT];
    UpdateMask updateMasks[DIRECTION_COUNT];
    uint32_t cellIndices[DIRECTION_COUNT * (WINDOW_CELLS - 1)];
    for (int d = 0; d < DIRECTION_COUNT; ++d) {
        const SquareLink link = links[s][d];
        link.line->word |= cellMasks[link.index].value[cellCode(colour)];
        indices[d] = patternIndex(windowAt(link.line->word, link.index));
        __builtin_prefetch(&patterns.numbers[indices[d]]);
        __builtin_prefetch(&masks[indices[d]]);
    }
    uint32_t cellCount = 0;
    for (int d = 0; d < DIRECTION_COUNT; ++d) {
        const SquareLink link = links[s][d];
        const uint32_t mask = masks[indices[d]];
        updateMasks[d] = UpdateMask(mask);
        for (uint32_t m = mask; m; m &= m - 1) {
            const uint32_t cell = link.index + uint32_t(__builtin_ctz(m)) - WINDOW_CENTRE;
            const uint32_t index = patternIndex(windowAt(link.line->word, cell));
            __builtin_prefetch(&patterns.numbers[index]);
            cellIndices[cellCount++] = index;
        }
    }
    cellCount = 0;

    for (int d = 0; d < DIRECTION_COUNT; ++d) {
        const PatternEntry old = slots[s][d];
        st.savedSlotPlaces[savedSlots] = &slots[s][d];
        st.savedSlots[savedSlots++] = old;
        if (isThreatLine(lineCode(old, OWN))) dropThreat(st, 0, s, d);
        if (isThreatLine(lineCode(old, OPPONENT))) dropThreat(st, 1, s, d);
        slots[s][d] = patterns[indices[d]];

        for (uint32_t mask = updateMasks[d]; mask; mask &= mask - 1) {
            const Square q = stepFrom(s, __builtin_ctz(mask) - WINDOW_CENTRE, uint32_t(d));
            PatternEntry& slot = slots[q][d];
            const PatternEntry e = patterns[cellIndices[cellCount++]];
            const PatternEntry before = slot;
            // A colour's SquareCode follows from its LineCodes (and the four
            // level, which follows the LineCode): a new score or key points alone
            // leave it. Two lines through the stone share no other square, so no
            // square comes here twice: it is written always and kept when the colour's LineCode changed.
            const PatternEntry diff = e ^ before;
            st.changedSquares[0][changed[0]] = uint16_t(q);
            changed[0] += (diff & OWN_LINE_CODE_BITS) != 0;
            st.changedSquares[1][changed[1]] = uint16_t(q);
            changed[1] += (diff & OPPONENT_LINE_CODE_BITS) != 0;
            st.savedSlotPlaces[savedSlots] = &slot;
            st.savedSlots[savedSlots++] = before;
            if (isThreatLine(lineCode(before, OWN))) dropThreat(st, 0, q, d);
            if (isThreatLine(lineCode(e, OWN))) addThreat(0, q, d, threatEntryOf(q, OWN, d, keyInfo(e, OWN)));
            if (isThreatLine(lineCode(before, OPPONENT))) dropThreat(st, 1, q, d);
            if (isThreatLine(lineCode(e, OPPONENT)))
                addThreat(1, q, d, threatEntryOf(q, OPPONENT, d, keyInfo(e, OPPONENT)));
            slot = e;
        }
    }
    st.changedSquares[0][changed[0]++] = uint16_t(s);
    st.changedSquares[1][changed[1]++] = uint16_t(s);

    // The restricted colour's codes that hang on other squares' lines (is a
    // three's straight-four point itself playable?) can change although their
    // own lines did not: a stone within a test's reach retests it, whoever
    // played it. The others keep their place on the list; whether a code hangs
    // on others changes only with its own lines, so the collected squares come
    // back onto the list below if they still do.
    // Every square collected so far lies on a line through the stone, so it is
    // within the reach of its own test; a tested square already collected is not taken twice.
    // Only a restricted colour's codes are tested; without one the list is empty.
    const int r = hasRestrictedSide() ? colourIndex(restrictedColor) : 0;
    uint16_t* const restrictedList = st.changedSquares[r];
    uint16_t* const collectedEnd = restrictedList + changed[r];
    uint32_t keptTests = 0;
    for (uint32_t k = 0; k < st.testedCount; ++k) {
        const Square q = st.forbiddenTested[k];
        if (stoneReaches(s, q, st.testedReach[k])) {
            if (std::find(restrictedList, collectedEnd, q) == collectedEnd) restrictedList[changed[r]++] = uint16_t(q);
        } else {
            st.forbiddenTested[keptTests] = uint16_t(q);
            st.testedReach[keptTests++] = st.testedReach[k];
        }
    }
    st.testedCount = keptTests;
    st.changedCount[0] = changed[0];
    st.changedCount[1] = changed[1];
    refreshSquareCodes(st, 0);
    refreshSquareCodes(st, 1);
    st.savedSlotCount = uint32_t(savedSlots);

    const PatternEntry* own = slots[s];
    const int32_t scores = int32_t(patternScore(own[0], colour) + patternScore(own[1], colour) +
                                   patternScore(own[2], colour) + patternScore(own[3], colour));
    const int32_t value = 7 * scores + bonus[s];
    st.evalSum += colour == OWN ? value : -value;

    st.hasFour[0] = hasFourFrom(st.codeCount[0]);
    st.hasFour[1] = hasFourFrom(st.codeCount[1]);

    const uint32_t x = xOf(s), y = yOf(s);
    for (int row = 0; row < 7; ++row) st.candidateRows[x + row] |= CANDIDATE_SHAPE[row] << y;
    st.deferredMove = 0;
}

void Position::refreshSquareCodes(StateRecord& st, int c) {
    uint16_t* counts = st.codeCount[c];
    // Read once: for the compiler the code stores below could change them.
    const uint32_t changedCount = st.changedCount[c];
    const bool restricted = c == colourIndex(restrictedColor);
    for (uint32_t k = 0; k < changedCount; ++k) {
        const Square q = st.changedSquares[c][k];
        uint8_t& code = squareCodes[q][c];
        st.savedCodes[c][k] = code;
        bool dependsOnOthers = false;
        const uint8_t fresh = squareCodeOf(*this, q, c, restricted, dependsOnOthers, &st.testedReach[st.testedCount]);
        if (dependsOnOthers) st.forbiddenTested[st.testedCount++] = uint16_t(q);
        --counts[code];
        ++counts[fresh];
        code = fresh;
    }
}

void Position::undoMove(Move move) {
    StateRecord& st = *current;
    ownToMove ^= 1;
    if (st.deferredMove == 0) takeBackStone<false>(st, move);
    --current;
    replayTop = current;
}

void Position::undoMoveForReplay(Move move) {
    // A placed or replayed stone's record is never above replayTop, so the
    // chain now starts with this stone and goes on with what was kept above it.
    assert(current->deferredMove == 0 && replayTop >= current);
    ownToMove ^= 1;
    takeBackStone<true>(*current, move);
    --current;
}

template <bool KeepForReplay>
void Position::takeBackStone(StateRecord& st, Move move) {
    auto putBack = [](auto& place, auto& saved) {
        if constexpr (KeepForReplay)
            std::swap(place, saved);
        else
            place = saved;
    };
    const Square s = move & SQUARE_MASK;
    board[s] = 0;
    emptyRows[xOf(s)] |= 1u << yOf(s);
    for (int d = 0; d < DIRECTION_COUNT; ++d) {
        const SquareLink link = links[s][d];
        link.line->word &= cellMasks[link.index].clear;
    }
    for (uint32_t k = 0; k < st.savedSlotCount; ++k) putBack(*st.savedSlotPlaces[k], st.savedSlots[k]);
    --moveCount;
    if constexpr (KeepForReplay) {
        st.threatCountsAfter[0] = uint16_t(threats[0].count);
        st.threatCountsAfter[1] = uint16_t(threats[1].count);
    }
    threats[0].count = st.threatCounts[0];
    threats[1].count = st.threatCounts[1];
    for (uint32_t k = st.threatWriteCount; k-- > 0;) {
        ThreatWrite& w = st.threatWrites[k];
        putBack(threats[w.colour()].entries[w.position()], w.old);
        threatIndex[w.indexSlot] = uint16_t(w.position());
    }
    for (int c = 0; c < 2; ++c)
        for (uint32_t k = 0; k < st.changedCount[c]; ++k) putBack(squareCodes[st.changedSquares[c][k]][c], st.savedCodes[c][k]);
}

// Every swap of takeBackStone<true> again, in the opposite order, so that each
// place and each saved value is as the stone left it. The threat index is not
// saved: the entries the stone wrote, at the list positions it recorded and
// past the old end of the list, get theirs from where they sit. Taking the
// stone back pointed the index at the entries it overwrote, and taking back an
// earlier stone of the chain may have pointed it at where that stone dropped
// an entry that this one listed again past the end.
void Position::replayStone() {
    StateRecord& st = *++current;
    const Move move = history[moveCount++];
    const Square s = move & SQUARE_MASK;
    const uint32_t colour = colourOf(move);
    board[s] = colour;
    emptyRows[xOf(s)] &= ~(1u << yOf(s));
    for (int d = 0; d < DIRECTION_COUNT; ++d) {
        const SquareLink link = links[s][d];
        link.line->word |= cellMasks[link.index].value[cellCode(colour)];
    }
    for (uint32_t k = 0; k < st.savedSlotCount; ++k) std::swap(*st.savedSlotPlaces[k], st.savedSlots[k]);
    for (int c = 0; c < 2; ++c)
        for (uint32_t k = 0; k < st.changedCount[c]; ++k) std::swap(squareCodes[st.changedSquares[c][k]][c], st.savedCodes[c][k]);
    auto pointIndexAt = [this](int c, uint32_t position) {
        const ThreatEntry e = threats[c].entries[position];
        threatIndex[threatIndexSlot(c, e & SQUARE_MASK, int(threatDirection(e)))] = uint16_t(position);
    };
    for (uint32_t k = 0; k < st.threatWriteCount; ++k) {
        ThreatWrite& w = st.threatWrites[k];
        std::swap(threats[w.colour()].entries[w.position()], w.old);
    }
    for (int c = 0; c < 2; ++c) threats[c].count = st.threatCountsAfter[c];
    for (uint32_t k = 0; k < st.threatWriteCount; ++k) {
        const ThreatWrite& w = st.threatWrites[k];
        if (w.position() < threats[w.colour()].count) pointIndexAt(w.colour(), w.position());
    }
    for (int c = 0; c < 2; ++c)
        for (uint32_t p = st.threatCounts[c]; p < threats[c].count; ++p) pointIndexAt(c, p);
    st.deferredMove = 0;
}

void Position::addThreat(int colour, Square q, int direction, ThreatEntry entry) {
    ThreatStore& list = threats[colour];
    threatIndex[threatIndexSlot(colour, q, direction)] = uint16_t(list.count);
    list.entries[list.count++] = entry;
}

// Moves the last entry into the hole, the order the search has always read.
void Position::dropThreat(StateRecord& st, int colour, Square q, int direction) {
    ThreatStore& list = threats[colour];
    const uint32_t slot = threatIndexSlot(colour, q, direction);
    const uint32_t k = threatIndex[slot];
    const uint32_t last = list.count - 1;
    const uint32_t colourPlace = uint32_t(colour) << THREAT_PLACE_COLOUR_SHIFT;
    st.threatWrites[st.threatWriteCount++] = {uint16_t(colourPlace | k), uint16_t(slot), list.entries[k]};
    if (k != last) {
        const ThreatEntry moved = list.entries[last];
        const uint32_t movedSlot = threatIndexSlot(colour, moved & SQUARE_MASK, int(threatDirection(moved)));
        st.threatWrites[st.threatWriteCount++] = {uint16_t(colourPlace | last), uint16_t(movedSlot), moved};
        list.entries[k] = moved;
        threatIndex[movedSlot] = uint16_t(k);
    }
    list.count = last;
}

void Position::doNullMove() {
    const uint64_t key = current->key ^ SIDE_KEY;
    pushRecord(0);
    current->key = key;
    ownToMove ^= 1;
}

void Position::undoNullMove() {
    --current;
    replayTop = current;
    ownToMove ^= 1;
}

void Position::pushDeferredMove(Move move) {
    assert(current->deferredMove == 0);
    if (move != replayMove()) replayTop = current;
    StateRecord& next = *(current + 1);
    next.key = current->key ^ stoneKey(move);
    next.deferredMove = move;
    current = &next;
    ownToMove ^= 1;
    ++nodes;
}

void Position::applyDeferredMove() {
    const Move move = current->deferredMove;
    if (move == 0) return;
    // pushDeferredMove kept the record above replayable only for this move.
    if (replayTop >= current) {
        --current;
        replayStone();
        return;
    }
    const uint64_t key = current->key;
    --current;
    pushRecord(move);
    current->key = key;
    placeStone(move);
}

void Position::copyFrom(const Position& other) {
    xSize = other.xSize;
    ySize = other.ySize;
    blackColor = other.blackColor;
    gameRule = other.gameRule;
    clearBoard();
    std::memcpy(states[0].candidateRows, other.current->candidateRows, sizeof(states[0].candidateRows));
    for (uint64_t k = 0; k < other.moveCount; ++k) {
        const Move move = other.history[k];
        playStone(move);
        ownToMove = colourOf(move) == OWN ? 0 : 1;
    }
    ownToMove = other.ownToMove;
    current->evalSum = 0;
    if (ownToMove == 0) current->key ^= SIDE_KEY;
}

void Position::rebuild() {
    uint32_t stones[SLOT_CAPACITY];
    static_assert(sizeof(stones) <= sizeof(board));
    std::memcpy(stones, board, sizeof(stones));
    const uint8_t sideBefore = ownToMove;
    clearBoard();
    for (uint32_t x = 0; x < xSize; ++x) {
        for (uint32_t y = 0; y < ySize; ++y) {
            const Square s = squareOf(x, y);
            if (stones[s] != 0) playStone(s | stones[s]);
        }
    }
    ownToMove = sideBefore;
}

void Position::refreshArea() {
    replayTop = current;  // the records above grew their areas from the old one
    if (moveCount == 0) return;
    const Square centre = centreSquare();
    uint32_t minX = xOf(centre), maxX = minX, minY = yOf(centre), maxY = minY;
    for (uint64_t k = 0; k < moveCount; ++k) {
        const Square s = history[k] & SQUARE_MASK;
        minX = std::min(minX, xOf(s));
        maxX = std::max(maxX, xOf(s));
        minY = std::min(minY, yOf(s));
        maxY = std::max(maxY, yOf(s));
    }
    const uint32_t columns = ((1u << (maxY - minY + 1)) - 1) << (minY + 3);
    for (uint32_t x = minX; x <= maxX; ++x) current->candidateRows[x + 3] |= columns;
}

}  // namespace vostrel
