// The board the engine plays and searches on, with its incremental bookkeeping.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "board/geometry.h"
#include "board/pattern_table.h"
#include "board/rule.h"

namespace vostrel {

// ThreatEntry layout (32 bits):
//   bits 0-9 Square, 10-11 colour code, 12-13 direction,
//   bits 14-24 key points, 25-26 level, 27-30 SquareCode, 31 zero.
// The Position stores entries with the SquareCode bits zero; threatsOf joins
// the square's current code on reading.
// Moves that come from an entry keep its layout (see Move in geometry.h).
using ThreatEntry = uint32_t;
constexpr int THREAT_DIRECTION_SHIFT = 12;
constexpr int THREAT_KEY_INFO_SHIFT = 14;  // the line's KeyInfo: key points, then level
constexpr int THREAT_LEVEL_SHIFT = 25;
constexpr int THREAT_CODE_SHIFT = 27;
inline uint32_t threatDirection(ThreatEntry t) { return (t >> THREAT_DIRECTION_SHIFT) & 3; }
inline uint32_t threatKeyPoints(ThreatEntry t) { return (t >> THREAT_KEY_INFO_SHIFT) & 0x7FF; }
inline uint32_t threatLevel(ThreatEntry t) { return (t >> THREAT_LEVEL_SHIFT) & 3; }
inline uint32_t threatCode(ThreatEntry t) { return (t >> THREAT_CODE_SHIFT) & 15; }
// The direction field of an entry, or of a move that names the line it comes from.
inline uint32_t directionBits(uint32_t direction) { return direction << THREAT_DIRECTION_SHIFT; }
// A stored entry (SquareCode bits zero) for `colour`'s line through q in
// `direction`, from the KeyInfo of q's slot.
inline ThreatEntry threatEntryOf(Square q, uint32_t colour, int direction, uint32_t info) {
    return q | colour | directionBits(uint32_t(direction)) | (info & 0x1FFF) << THREAT_KEY_INFO_SHIFT;
}

// An entry (square q, direction d, colour c) needs at least two stones of c on
// d's line within four cells of q (every threat line, LINE_OVERLINE and up,
// spans at most nine cells around q). A stone is within four cells of at most 8
// squares per direction, so n stones of c carry at most 4 * 8 * n / 2 = 16n
// entries; there are also at most 4 per empty square, 4 * (400 - n). The
// larger of min(16n, 1600 - 4n) is 1280, at n = 80.
constexpr int MAX_THREATS = 1280;
static_assert(16 * 80 == MAX_THREATS && 4 * (MAX_BOARD_SIDE * MAX_BOARD_SIDE - 80) == MAX_THREATS);
// List writes one stone records for undo: per colour, each slot it rewrites
// drops at most one entry, and a drop writes two list positions (the hole and
// the last entry moved into it). Entries added go past the old end and need no record.
constexpr int MAX_THREAT_WRITES = 2 * 2 * (DIRECTION_COUNT * 11);
// Squares whose SquareCodes one stone recomputes. The refresh collects every
// square at most once, so no list is longer than the number of board squares.
constexpr int MAX_CHANGED_SQUARES = MAX_BOARD_SIDE * MAX_BOARD_SIDE;
// Slots one stone rewrites: per direction its own slot and at most the ten
// other cells of its window.
constexpr int MAX_SAVED_SLOTS = DIRECTION_COUNT * 11;
// Records on the stack: the root, one per stone (at most 400), and the null
// and not yet applied deferred moves of a search, at most one per search ply
// (MAX_SEARCH_PLY = 128).
constexpr int MAX_PENDING_RECORDS = 128;
constexpr int STATE_STACK_CAPACITY = 1 + MAX_BOARD_SIDE * MAX_BOARD_SIDE + MAX_PENDING_RECORDS;

// A colour's threat entries as the Position keeps them: their SquareCode bits
// are zero, the code lives in squareCodes alone, so a stone that changes a
// square's code rewrites no entry.
struct ThreatStore {
    uint32_t count;
    ThreatEntry entries[MAX_THREATS];
};

// A colour's threat list as it is read: entries[i] is the stored entry with its
// square's current SquareCode.
struct ThreatList {
    struct Entries {
        const ThreatEntry* stored;
        const uint8_t (*codes)[2];
        int colour;  // colourIndex
        ThreatEntry operator[](uint32_t i) const {
            const ThreatEntry e = stored[i];
            return e | uint32_t(codes[e & SQUARE_MASK][colour]) << THREAT_CODE_SHIFT;
        }
    };
    uint32_t count;
    Entries entries;
};

constexpr int THREAT_PLACE_COLOUR_SHIFT = 11;
static_assert(MAX_THREATS <= 1 << THREAT_PLACE_COLOUR_SHIFT);

// A list position as it was before a stone overwrote it, and where the index
// of the entry it held sits, so that undo puts both back without decoding the entry.
struct ThreatWrite {
    uint16_t place;      // colourIndex << THREAT_PLACE_COLOUR_SHIFT | list position
    uint16_t indexSlot;  // of the old entry in Position::threatIndex
    ThreatEntry old;
    int colour() const { return place >> THREAT_PLACE_COLOUR_SHIFT; }
    uint32_t position() const { return place & ((1u << THREAT_PLACE_COLOUR_SHIFT) - 1); }
};

// The squares a forbidden-move test examined besides its own (the
// straight-four points it looked at), when they are few. The test read only
// cells within eight steps along a line through its square or one of these,
// so a stone anywhere else leaves its answer as it was.
struct TestReach {
    static constexpr uint16_t UNKNOWN = 0xFFFF;  // count when they did not fit: every stone retests
    static constexpr int CAPACITY = 3;
    uint16_t count;
    uint16_t squares[CAPACITY];
};
constexpr int TEST_READ_DISTANCE = 8;

// A line's cells as a word; cell t of a line is t steps of its direction's
// DIRECTION_STEP from its cell 0.
struct Line {
    LineWord word;
    uint32_t length;
};

struct SquareLink {
    Line* line;
    uint32_t index;
};

struct StateRecord {
    uint32_t candidateRows[26];  // row x+3, bit y+3: squares near stones
    uint16_t codeCount[2][SQUARE_CODE_COUNT];  // [colourIndex][SquareCode]
    int32_t evalSum;
    uint8_t hasFour[2];
    uint64_t key;
    uint32_t testedCount;  // entries in forbiddenTested
    // Everything above is copied as one block when a record is pushed; the
    // lists below only up to their counts. The small per-stone arrays come
    // before the long lists of tested squares so that a move touches few pages.
    uint32_t changedCount[2];  // [colourIndex]: entries in changedSquares and savedCodes
    Move deferredMove;
    // The threat lists live in the Position; undo puts back the counts and,
    // latest first, the positions the stone overwrote.
    uint16_t threatCounts[2];
    uint16_t threatCountsAfter[2];  // the stone's own, kept by undoMoveForReplay
    uint32_t threatWriteCount;
    ThreatWrite threatWrites[MAX_THREAT_WRITES];
    // The slots the stone overwrote, in the order of the stone's own slot and
    // its masked cells per direction 0..3, and their places; undo writes them back.
    PatternEntry savedSlots[MAX_SAVED_SLOTS];
    PatternEntry* savedSlotPlaces[MAX_SAVED_SLOTS];  // where each saved slot goes back
    uint32_t savedSlotCount;
    // Per colour [colourIndex], the squares whose SquareCode of that colour the
    // stone recomputed, and their codes before it. A code follows its colour's
    // LineCodes alone, and a stone seldom changes both colours' LineCodes of a square.
    uint16_t changedSquares[2][MAX_CHANGED_SQUARES];
    uint8_t savedCodes[2][MAX_CHANGED_SQUARES];
    // The restricted colour's empty squares whose SquareCodes hang on other
    // squares' lines (a combined code of CODE_DOUBLE_THREE or CODE_FOUR_THREE,
    // or CODE_OPEN_FOUR with two threes and at most one four): a stone retests
    // those within its reach, testedReach[k] for forbiddenTested[k].
    uint16_t forbiddenTested[MAX_BOARD_SIDE * MAX_BOARD_SIDE];
    TestReach testedReach[MAX_BOARD_SIDE * MAX_BOARD_SIDE];
};

// No colour: what restrictedColor holds under a rule that restricts nobody.
constexpr uint32_t NO_COLOUR = 0;

class Position {
public:
    Position() = default;
    Position(const Position&) = delete;
    Position& operator=(const Position&) = delete;

    // Sets the extents, clears the game counters and resets.
    void create(uint32_t xSize, uint32_t ySize);
    // Empty board, OWN to move and Black; the rule stays.
    void reset();
    // `colour` is Black, the side that laid the first stone (Renju restricts
    // it); this Position reads the table copy of its rule and Black. A change
    // rebuilds the slots from that copy, replaying the stones already down in
    // their order (there must be no passes or deferred moves on the stack).
    void setBlackSide(uint32_t colour);
    // The rule this game is played under; a change rebuilds the slots as
    // setBlackSide does.
    void setRule(Rule rule);
    Rule rule() const { return gameRule; }
    // The square must be empty and on the board; the colour bits name the mover.
    void doMove(Move move);
    // Takes back the last move, passed again with the same value.
    void undoMove(Move move);
    // Takes back the last move, a placed stone, and keeps what placing it
    // wrote: when the next stones played (by doMove or applyDeferredMove) are
    // the ones taken back this way, latest first, each is put back by swapping
    // instead of being placed again. The threat check plays a forced reply
    // and takes it back, and the search then often plays that same reply.
    void undoMoveForReplay(Move move);
    // The move whose stone, kept by undoMoveForReplay, doMove would put back
    // now rather than place, or 0.
    Move replayMove() const { return replayTop > current ? history[moveCount] : 0; }
    void doNullMove();
    void undoNullMove();
    // Records a move (key and side) without placing it; undoMove takes it back
    // whether or not it was applied. Until applyDeferredMove only the key and
    // the side to move are valid: nothing may be pushed on top of it, and the
    // counts, threat lists and candidate area must not be read.
    void pushDeferredMove(Move move);
    void applyDeferredMove();
    // Makes this Position play the same game as `other` (for a search thread).
    void copyFrom(const Position& other);
    // Replays the stones onto a fresh board (column by column, not in the order
    // played), keeping the restricted side and the side to move.
    void rebuild();
    // Adds the bounding rectangle of all stones and the centre to the candidate area.
    void refreshArea();

    Square centreSquare() const { return squareOf(xSize / 2, ySize / 2); }
    uint32_t sideToMove() const { return ownToMove ? OWN : OPPONENT; }
    uint64_t key() const { return current->key; }
    bool isEmpty(Square s) const { return board[s] == 0; }
    bool onBoard(Square s) const { return xOf(s) < xSize && yOf(s) < ySize; }
    uint32_t squareCode(Square s, uint32_t colour) const { return squareCodes[s][colourIndex(colour)]; }
    uint32_t count(uint32_t colour, uint32_t code) const { return current->codeCount[colourIndex(colour)][code]; }
    ThreatList threatsOf(uint32_t colour) const {
        const int c = colourIndex(colour);
        return {threats[c].count, {threats[c].entries, squareCodes, c}};
    }
    PatternEntry slot(Square s, int direction) const { return slots[s][direction]; }
    bool hasFourOf(uint32_t colour) const { return current->hasFour[colourIndex(colour)] != 0; }
    int32_t evalSum() const { return current->evalSum; }
    bool isRestricted(uint32_t colour) const { return colour == restrictedColor; }
    // Whether the rule forbids some squares to a colour (Renju's Black).
    bool hasRestrictedSide() const { return restrictedColor != NO_COLOUR; }
    // Whether `colour` may play the empty square s under the rule: only the
    // restricted colour has squares it may not play, those of CODE_FORBIDDEN.
    bool mayPlay(Square s, uint32_t colour) const { return mayPlay(s, colour, isRestricted(colour)); }
    // The same, told whether `colour` is the restricted one (known at compile
    // time in the generators, once per node in the searches).
    bool mayPlay(Square s, uint32_t colour, bool restricted) const {
        return !restricted || squareCode(s, colour) != CODE_FORBIDDEN;
    }
    // Records pushed since the root (stones, null and deferred moves).
    int stackDepth() const { return int(current - states); }
    // The eleven-cell window of `s` in `direction`, read from the line word.
    uint32_t windowOf(Square s, int direction) const {
        const SquareLink& link = links[s][direction];
        return windowAt(link.line->word, link.index);
    }

    // Per-square slots of `s`, one per direction.
    const PatternEntry* slotsOf(Square s) const { return slots[s]; }
    // Empty squares of column x: bit y set when (x, y) is empty.
    uint32_t emptyColumn(uint32_t x) const { return emptyRows[x]; }
    // The pattern table copy this Position reads (that of its rule and Black).
    PatternTable patternTable() const { return patterns; }

    // The fields below that stay public are read directly by the generators, the
    // evaluation and the protocol; the private ones only this class writes and
    // reads (through the readers above). The order is the memory layout.
private:
    StateRecord states[STATE_STACK_CAPACITY];

public:
    uint64_t moveCount = 0;
    uint32_t xSize = 0;
    uint32_t ySize = 0;
    uint64_t nodes = 0;
    StateRecord* current = nullptr;
    uint8_t ownToMove = 1;
    // The colour the rule restricts (Black under Renju), NO_COLOUR when none.
    uint32_t restrictedColor = OWN;
    uint32_t blackColor = OWN;

private:
    // Records above current up to this one hold stones that undoMoveForReplay
    // took back, for the moves history[moveCount], history[moveCount + 1], ...
    // Anything else that pushes or pops a record, or changes the one below,
    // lowers it to current.
    StateRecord* replayTop = nullptr;
    PatternTable patterns;  // table copy of gameRule and blackColor
    Rule gameRule = DEFAULT_RULE;
    const UpdateMask* masks = nullptr;

public:
    uint32_t board[BOARD_CAPACITY];

private:
    PatternEntry slots[SLOT_CAPACITY][DIRECTION_COUNT];
    SquareLink links[SLOT_CAPACITY][DIRECTION_COUNT];
    uint32_t emptyRows[32];
    uint8_t squareCodes[PLAYABLE_SQUARES][2];  // [Square][colourIndex]
    // Every empty square's threat entries, per colour, in the order the search
    // reads them; threatIndex[threatIndexSlot(colourIndex, Square, direction)]
    // is where an entry sits (meaningful only while the entry is listed).
    ThreatStore threats[2];
    uint16_t threatIndex[2 * PLAYABLE_SQUARES * DIRECTION_COUNT];

public:
    uint32_t history[HISTORY_CAPACITY];

private:
    Line lines[LINE_CAPACITY];

public:
    int32_t bonus[SLOT_CAPACITY];

private:
    // The debug verifier recomputes every private field from scratch.
    friend std::vector<std::string> verifyPosition(const Position& pos);
    friend std::vector<std::string> comparePositions(const Position& a, const Position& b);

    // reset() without touching Black.
    void clearBoard();
    // Reads the tables of gameRule and blackColor; replays the stones when
    // they changed (the key held `previousRuleKey` until then).
    void selectTables(bool changed, uint64_t previousRuleKey);
    void replayUnderCurrentTables(uint64_t previousRuleKey);
    // XOR of the keys of the moves in history.
    uint64_t stonesKey() const;
    void initLines();
    void computeBonus();
    void pushRecord(Move deferred);
    // Pushes a record with the stone's key and places the stone (the side to move stays).
    void playStone(Move move);
    void placeStone(Move move);
    // Puts back the stone on the record above current, kept by undoMoveForReplay.
    void replayStone();
    // Takes back the stone of the current record; KeepForReplay swaps the saved
    // slots, codes and list entries with the stone's instead of overwriting them.
    template <bool KeepForReplay>
    void takeBackStone(StateRecord& st, Move move);
    // Recomputes the SquareCodes of colour index c of the squares listed for it in st.
    void refreshSquareCodes(StateRecord& st, int c);
    static uint32_t threatIndexSlot(int colour, Square q, int direction) {
        return (uint32_t(colour) * PLAYABLE_SQUARES + q) * DIRECTION_COUNT + uint32_t(direction);
    }
    void addThreat(int colour, Square q, int direction, ThreatEntry entry);
    void dropThreat(StateRecord& st, int colour, Square q, int direction);
};

}  // namespace vostrel
