/*
 * Keeps, per search thread, the network's per-square sums and the pool of their activations in
 * step with a Position without rebuilding them. sync finds the longest common prefix of the stones
 * it last applied and the Position's history, then takes back and adds stones one at a time
 * through setCell, which rewrites the nine-cell patterns holding the stone and lets replaceRow
 * carry each changed feature row into the square's sums and the pool. addStone saves a checkpoint
 * first, so takeBackStone can restore the saved rows and pool instead of rereading patterns.
 * recomputeAll rebuilds everything and is the fallback when the change is large or the board
 * differs.
 */
#include "eval/network_accumulator.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include "eval/network_patterns.h"

namespace vostrel {

namespace {

// With nine cells REACH is 4, so a pattern covers offsets -4..4 around its centre.
constexpr int REACH = NETWORK_CELLS / 2;
// More differing stones than this and a fresh computation is cheaper.
constexpr uint64_t MAX_STONES_TO_REFRESH = 24;

// The engine's window cells are 1 OWN, 2 OPPONENT; the network's 1 Black, 2 White.
uint32_t toNetworkColours(uint32_t pattern, bool blackIsOwn) {
    // When Black is OWN the codes already agree, since OWN is 1 and Black is 1.
    if (blackIsOwn) return pattern;
    constexpr uint32_t LOW = 0x15555, HIGH = 0x2AAAA;  // the two bits of every cell
    // Swaps the two bits of each cell, exchanging codes 1 and 2 and leaving 0 and 3 alone: an OWN
    // cell 01 becomes 10 (White), and a wall 11 stays 11.
    return ((pattern & LOW) << 1) | ((pattern & HIGH) >> 1);
}

// Clamps a square's feature sum to [0, NETWORK_QR], the range every pooled activation lies in.
int32_t activation(int32_t sum) { return std::clamp<int32_t>(sum, 0, NETWORK_QR); }

// A board's square, by coordinates, as the network sees it.
template <class CellAt>
uint32_t patternFrom(CellAt cellAt, Square s, int direction) {
    // Offset k lands at bits 2(k + REACH), so the cell four steps back is cell 0 in the lowest
    // bits and the centre is cell 4.
    uint32_t pattern = 0;
    for (int k = -REACH; k <= REACH; ++k)
        pattern |= cellAt(stepFrom(s, k, uint32_t(direction))) << (2 * (k + REACH));
    return pattern;
}

}  // namespace

uint32_t networkPatternAt(const Position& pos, Square s, int direction) {
    // The shift and the mask keep exactly nine two-bit cells, the width of a raw pattern.
    const uint32_t window = (pos.windowOf(s, direction) >> 2) & (NETWORK_RAW_PATTERNS - 1);
    return toNetworkColours(window, pos.blackColor == OWN);
}

// Keeps the invariant that the pool is the sum over squares of activation(sum): the sum moves by
// the difference of the new and old rows' weights, and the pool by the change in that square's
// activation.
void NetworkAccumulator::replaceRow(Square s, int direction, uint16_t fresh) {
    const NetworkWeights& w = networkWeights();
    const uint16_t old = rows[s][direction];
    rows[s][direction] = fresh;
    int16_t* sum = sums[s];
    for (int f = 0; f < NETWORK_FEATURES; ++f) {
        const int16_t before = sum[f];
        sum[f] = int16_t(before + w.rows[fresh][f] - w.rows[old][f]);
        pool[f] += activation(sum[f]) - activation(before);
    }
}

// Each call passes the square whose pattern holds `stone` and the shift of its cell, at most
// DIRECTION_COUNT * NETWORK_CELLS calls, which is why ROWS_PER_STONE bounds the array in setCell.
template <class Visit>
void NetworkAccumulator::forPatternsHolding(Square stone, Visit&& visit) const {
    for (int d = 0; d < DIRECTION_COUNT; ++d)
        for (int k = -REACH; k <= REACH; ++k) {
            // `stone` is cell k + REACH of the pattern of the square k steps back.
            const Square t = stepFrom(stone, -k, uint32_t(d));
            // Squares off the board have no pattern to update and are skipped.
            if (xOf(t) < xSize && yOf(t) < ySize) visit(t, d, 2 * uint32_t(k + REACH));
        }
}

// Every holding pattern is rewritten even when its row does not change, because the patterns must
// match the board for the next stone.
void NetworkAccumulator::setCell(Square stone, uint32_t cell, bool record) {
    // Every changed row is found first and its weights fetched ahead, so that
    // the reads from the weight table overlap instead of waiting one by one.
    struct Change {
        Square square;
        int direction;
        uint16_t fresh;
    };
    Change changes[ROWS_PER_STONE];
    int count = 0;
    const NetworkWeights& w = networkWeights();
    forPatternsHolding(stone, [&](Square t, int d, uint32_t shift) {
        // Clears the cell's two bits at `shift` and puts the new code there.
        const uint32_t pattern = (patterns[t][d] & ~(3u << shift)) | (cell << shift);
        patterns[t][d] = pattern;
        const uint16_t fresh = networkRowOf(pattern);
        // A new pattern can map to the same row, for instance when it is the reverse of the old
        // one; then the weights are unchanged and nothing is saved.
        if (fresh == rows[t][d]) return;
        __builtin_prefetch(w.rows[fresh]);
        __builtin_prefetch(w.rows[rows[t][d]]);
        changes[count++] = {t, d, fresh};
    });
    for (int i = 0; i < count; ++i) {
        const Change& c = changes[i];
        // The old row is saved before replaceRow overwrites it; at most ROWS_PER_STONE rows per
        // checkpoint and at most MAX_CHECKPOINTS checkpoints keep this within MAX_SAVED_ROWS.
        if (record) saved[savedCount++] = {uint16_t(c.square), uint8_t(c.direction), rows[c.square][c.direction]};
        replaceRow(c.square, c.direction, c.fresh);
    }
}

void NetworkAccumulator::addStone(Move move) {
    // Dropping old checkpoints first guarantees a free slot.
    if (checkpointCount == MAX_CHECKPOINTS) dropOldCheckpoints();
    Checkpoint& c = checkpoints[checkpointCount++];
    // Records the stone count with this stone, so takeBackStone can tell whether the newest
    // checkpoint belongs to the stone on top.
    c.stonesAfter = appliedCount + 1;
    c.firstSaved = savedCount;
    // The pool is saved before the change so it can be restored exactly rather than recomputed.
    std::copy(std::begin(pool), std::end(pool), c.pool);
    setCell(squareOfMove(move), colourOf(move) == blackColour ? NETWORK_BLACK : NETWORK_WHITE, true);
    applied[appliedCount++] = move;
}

void NetworkAccumulator::takeBackStone() {
    const Square stone = squareOfMove(applied[appliedCount - 1]);
    // With no checkpoint for the top stone (after recomputeAll or dropOldCheckpoints), the stone
    // is emptied through the ordinary path without recording.
    if (checkpointCount == 0 || checkpoints[checkpointCount - 1].stonesAfter != appliedCount) {
        setCell(stone, NETWORK_EMPTY, false);
        --appliedCount;
        return;
    }
    // The sums go back row by row, newest first; the pool as it was saved.
    const NetworkWeights& w = networkWeights();
    const Checkpoint& c = checkpoints[--checkpointCount];
    // Undoes rows in reverse order of saving, so a row changed twice ends at its first saved
    // value.
    while (savedCount > c.firstSaved) {
        const SavedRow& r = saved[--savedCount];
        int16_t* sum = sums[r.square];
        const int16_t* now = w.rows[rows[r.square][r.direction]];
        const int16_t* before = w.rows[r.row];
        // Removes the current row's weights and puts back the saved row's.
        for (int f = 0; f < NETWORK_FEATURES; ++f) sum[f] = int16_t(sum[f] - now[f] + before[f]);
        rows[r.square][r.direction] = r.row;
    }
    std::copy(std::begin(c.pool), std::end(c.pool), pool);
    // Masking the cell to zero empties it, because NETWORK_EMPTY is 0; the rows are already
    // restored, so no lookup is needed.
    forPatternsHolding(stone, [&](Square t, int d, uint32_t shift) { patterns[t][d] &= ~(3u << shift); });
    --appliedCount;
}

void NetworkAccumulator::dropOldCheckpoints() {
    // Rare: a long game without a fresh computation. Checkpoints never restored
    // are the oldest, under the stones of the game itself.
    const int kept = checkpointCount / 2;
    // With 128 checkpoints, kept is 64 and first is 64, so checkpoints 64..127 move to 0..63.
    const int first = checkpointCount - kept;
    const uint32_t savedFrom = checkpoints[first].firstSaved;
    // The saved rows of the dropped checkpoints all lie before savedFrom, so the remaining rows
    // slide to the front and each kept firstSaved moves down by the same amount.
    std::copy(saved + savedFrom, saved + savedCount, saved);
    savedCount -= savedFrom;
    for (int i = 0; i < kept; ++i) {
        checkpoints[i] = checkpoints[first + i];
        checkpoints[i].firstSaved -= savedFrom;
    }
    checkpointCount = kept;
}

void NetworkAccumulator::recomputeAll(const Position& pos) {
    const NetworkWeights& w = networkWeights();
    xSize = pos.xSize;
    ySize = pos.ySize;
    blackColour = pos.blackColor;
    // emptyPool is the pool of the same board with every on-board cell empty and the walls kept;
    // rawOutput subtracts it, so an empty board pools to zero.
    std::fill(std::begin(pool), std::end(pool), 0);
    std::fill(std::begin(emptyPool), std::end(emptyPool), 0);
    // Cells off the board stay walls in the empty baseline, so edge squares differ from centre
    // squares there too.
    auto emptyCell = [&pos](Square t) { return pos.onBoard(t) ? NETWORK_EMPTY : NETWORK_WALL; };
    for (uint32_t x = 0; x < xSize; ++x)
        for (uint32_t y = 0; y < ySize; ++y) {
            const Square s = squareOf(x, y);
            int32_t empty[NETWORK_FEATURES];
            for (int f = 0; f < NETWORK_FEATURES; ++f) {
                sums[s][f] = w.bias[f];
                // The empty baseline is summed in int32, while the square sums are kept in int16.
                empty[f] = w.bias[f];
            }
            for (int d = 0; d < DIRECTION_COUNT; ++d) {
                patterns[s][d] = networkPatternAt(pos, s, d);
                rows[s][d] = networkRowOf(patterns[s][d]);
                const uint16_t emptyRow = networkRowOf(patternFrom(emptyCell, s, d));
                for (int f = 0; f < NETWORK_FEATURES; ++f) {
                    sums[s][f] = int16_t(sums[s][f] + w.rows[rows[s][d]][f]);
                    empty[f] += w.rows[emptyRow][f];
                }
            }
            for (int f = 0; f < NETWORK_FEATURES; ++f) {
                pool[f] += activation(sums[s][f]);
                emptyPool[f] += activation(empty[f]);
            }
        }
    // The checkpoints are cleared, so taking back any of these stones uses setCell's fallback.
    appliedCount = pos.moveCount;
    std::copy(pos.history, pos.history + pos.moveCount, applied);
    checkpointCount = 0;
    savedCount = 0;
    valid = true;
}

void NetworkAccumulator::sync(const Position& pos) {
    // A different board size or colour assignment invalidates every pattern, so only a full
    // computation fits.
    if (!valid || pos.xSize != xSize || pos.ySize != ySize || pos.blackColor != blackColour) {
        recomputeAll(pos);
        return;
    }
    // Length of the common prefix of the applied stones and the Position's history.
    const uint64_t common = uint64_t(
        std::mismatch(applied, applied + std::min(appliedCount, pos.moveCount), pos.history).first - applied);
    if (common == appliedCount && common == pos.moveCount) return;
    // For example, 10 applied stones and 12 in the Position sharing 9 cost 1 take-back and 3
    // additions, 4 in all, well under 24.
    if ((appliedCount - common) + (pos.moveCount - common) > MAX_STONES_TO_REFRESH) {
        recomputeAll(pos);
        return;
    }
    while (appliedCount > common) takeBackStone();
    while (appliedCount < pos.moveCount) addStone(pos.history[appliedCount]);
}

int32_t NetworkAccumulator::rawOutput(const Position& pos) {
    sync(pos);
    const NetworkWeights& w = networkWeights();
    // Head index 0 when the side to move is the colour taken as Black, 1 otherwise.
    const int side = pos.sideToMove() == blackColour ? 0 : 1;
    int32_t p[NETWORK_FEATURES];
    // Shifting down by NETWORK_POOL_DOWNSHIFT turns units of 1/NETWORK_QR into units of
    // 1/NETWORK_QA.
    for (int f = 0; f < NETWORK_FEATURES; ++f) p[f] = (pool[f] - emptyPool[f]) >> NETWORK_POOL_DOWNSHIFT;
    int32_t out = w.b2[side];
    for (int h = 0; h < NETWORK_HIDDEN; ++h) {
        int32_t acc = 0;
        for (int f = 0; f < NETWORK_FEATURES; ++f) acc += int32_t(w.w1[side][h][f]) * p[f];
        // Each hidden activation is rescaled by NETWORK_POOL_SHIFT, biased, and clamped to [0,
        // NETWORK_QA].
        const int32_t y = std::clamp<int32_t>((acc >> NETWORK_POOL_SHIFT) + w.b1[side][h], 0, NETWORK_QA);
        out += y * w.w2[side][h];
    }
    return out;
}

int NetworkAccumulator::value(const Position& pos) {
    const int64_t out = rawOutput(pos);
    // Computed in 64 bits so the product with scale does not overflow; with NETWORK_QA *
    // NETWORK_QO = 32768, an output of 32768 and a scale of 100 give 100.
    return int(out * networkWeights().scale / (NETWORK_QA * NETWORK_QO));
}

bool NetworkAccumulator::matchesFullRecompute(const Position& pos) const {
    auto fresh = std::make_unique<NetworkAccumulator>();
    fresh->recomputeAll(pos);
    if (!valid || appliedCount != fresh->appliedCount ||
        !std::equal(applied, applied + appliedCount, fresh->applied) ||
        std::memcmp(pool, fresh->pool, sizeof pool) != 0 || std::memcmp(emptyPool, fresh->emptyPool, sizeof pool) != 0)
        return false;
    for (uint32_t x = 0; x < xSize; ++x)
        for (uint32_t y = 0; y < ySize; ++y) {
            const Square s = squareOf(x, y);
            // Rows from the board itself, not from the lines the sync read.
            auto cell = [&pos](Square t) -> uint32_t {
                if (!pos.onBoard(t)) return NETWORK_WALL;
                if (pos.board[t] == 0) return NETWORK_EMPTY;
                return pos.board[t] == pos.blackColor ? NETWORK_BLACK : NETWORK_WHITE;
            };
            for (int d = 0; d < DIRECTION_COUNT; ++d) {
                const uint32_t pattern = patternFrom(cell, s, d);
                if (patterns[s][d] != pattern || rows[s][d] != networkRowOf(pattern)) return false;
            }
            // The sums are compared bit for bit, so any drift from the incremental deltas shows up
            // here.
            if (std::memcmp(sums[s], fresh->sums[s], sizeof sums[s]) != 0) return false;
        }
    return true;
}

}  // namespace vostrel
