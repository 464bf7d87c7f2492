// The board the engine plays and searches on, with its incremental bookkeeping.
#pragma once

#include <cstdint>

#include "board/geometry.h"
#include "board/pattern_table.h"

namespace vostrel {

class SearchThread;

// ThreatEntry layout (32 bits):
//   bits 0-9 Square, 10-11 colour code, 12-13 direction,
//   bits 14-24 key points, 25-26 level, 27-30 SquareCode, 31 zero.
using ThreatEntry = uint32_t;
constexpr uint32_t THREAT_ID_MASK = 0x3FFF;  // square, colour and direction identify an entry
inline uint32_t threatDirection(ThreatEntry t) { return (t >> 12) & 3; }
inline uint32_t threatKeyPoints(ThreatEntry t) { return (t >> 14) & 0x7FF; }
inline uint32_t threatLevel(ThreatEntry t) { return (t >> 25) & 3; }
inline uint32_t threatCode(ThreatEntry t) { return (t >> 27) & 15; }

// Every (empty square, direction) pair can carry at most one entry per colour:
// 400 squares x 4 directions bounds any list on a 20 x 20 board.
constexpr int MAX_THREATS = 400 * DIRECTION_COUNT;
// Squares refreshed by one stone: up to 10 masked cells in each of the four
// directions, the stone itself, and at most every other board square as a
// restricted-colour threat square whose forbidden status may change.
constexpr int MAX_CHANGED_SQUARES = 4 * 10 + 1 + 400;

struct ThreatList {
    uint32_t count;
    ThreatEntry entries[MAX_THREATS];
};

struct LineCell {
    Move ownMove;       // Square | OWN | direction << 12
    Move opponentMove;  // Square | OPPONENT | direction << 12
    PatternEntry* slot; // the square's pattern slot in this line's direction
};

struct Line {
    LineWord word;
    uint32_t length;
    LineCell cells[MAX_LINE_LENGTH];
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
    UpdateMask updateMasks[DIRECTION_COUNT];
    uint64_t key;
    ThreatList threats[2];
    Square changedSquares[MAX_CHANGED_SQUARES];
    uint8_t savedCodes[MAX_CHANGED_SQUARES][2];
    uint32_t savedCount;
    Move deferredMove;
};

class Position {
public:
    Position() = default;
    Position(const Position&) = delete;
    Position& operator=(const Position&) = delete;

    void create(uint32_t xSize, uint32_t ySize);
    void reset();
    // Renju rules bind `colour`; the Position reads the matching table copy.
    void setRestrictedSide(uint32_t colour);
    void doMove(Move move);
    void undoMove(Move move);
    void doNullMove();
    void undoNullMove();
    void pushDeferredMove(Move move);
    void applyDeferredMove();
    void copyFrom(const Position& other, SearchThread* owner);
    void rebuild(bool swapColours);
    void refreshArea();

    Square centreSquare() const { return squareOf(xSize / 2, ySize / 2); }
    uint32_t sideToMove() const { return ownToMove ? OWN : OPPONENT; }
    uint64_t key() const { return current->key; }
    bool isEmpty(Square s) const { return board[s] == 0; }
    bool onBoard(Square s) const { return xOf(s) < xSize && yOf(s) < ySize; }
    uint32_t squareCode(Square s, uint32_t colour) const { return squareCodes[s][colourIndex(colour)]; }
    uint32_t count(uint32_t colour, uint32_t code) const { return current->codeCount[colourIndex(colour)][code]; }
    const ThreatList& threatsOf(uint32_t colour) const { return current->threats[colourIndex(colour)]; }
    PatternEntry slot(Square s, int direction) const { return slots[s][direction]; }

    // Fields are public: generators, evaluation and searches read them directly.
    StateRecord states[STATE_CAPACITY];
    uint64_t moveCount = 0;
    uint64_t gameStartCount = 0;
    Move chosenMove = 0;
    uint32_t xSize = 0;
    uint32_t ySize = 0;
    uint64_t nodes = 0;
    SearchThread* owner = nullptr;
    StateRecord* current = nullptr;
    uint8_t ownToMove = 1;
    uint32_t yxMode = 0;
    uint32_t restrictedColor = OWN;
    const PatternEntry* patterns = nullptr;  // table copy of restrictedColor
    const UpdateMask* masks = nullptr;
    uint32_t board[BOARD_CAPACITY];
    PatternEntry slots[SLOT_CAPACITY][DIRECTION_COUNT];
    SquareLink links[SLOT_CAPACITY][DIRECTION_COUNT];
    uint32_t emptyRows[32];
    uint8_t squareCodes[PLAYABLE_SQUARES][2];  // [Square][colourIndex]
    uint32_t history[HISTORY_CAPACITY];
    Line lines[LINE_CAPACITY];
    int32_t bonus[SLOT_CAPACITY];
    uint32_t boardSnapshot[SLOT_CAPACITY];
};

}  // namespace vostrel
