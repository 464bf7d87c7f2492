"""Line patterns the evaluation network reads: for each square and each of the
four directions, the nine cells centred on the square (0 empty, 1 Black,
2 White, 3 off the board), numbered by a table that the engine builds the same
way (src/eval/network_patterns.cpp): a pattern and its reverse share a row, so
that mirrored and rotated positions get the same value."""
import numpy as np

CELLS = 9
HALF = CELLS // 2
RAW_COUNT = 4 ** CELLS
WALL = 3
# (dx, dy) of the four directions: across, down, diagonal, anti-diagonal.
DIRECTIONS = ((1, 0), (0, 1), (1, 1), (1, -1))


def _cells(code):
    return [(code >> (2 * k)) & 3 for k in range(CELLS)]


def _reachable(cells):
    """Walls only as runs from either end, never at the centre."""
    if cells[HALF] == WALL:
        return False
    for side in (cells[:HALF][::-1], cells[HALF + 1:]):  # each read outwards from the centre
        seen_wall = False
        for c in side:
            if seen_wall and c != WALL:
                return False
            seen_wall = c == WALL
    return True


def _reverse(code):
    r = 0
    for k in range(CELLS):
        r |= ((code >> (2 * k)) & 3) << (2 * (CELLS - 1 - k))
    return r


def build_row_table():
    """Raw window code -> feature row; unreachable windows get row 0 (never read).
    Rows number the canonical codes (the smaller of a code and its reverse) of
    reachable windows in increasing order, from 1. Returns (table, row_count)."""
    codes = np.arange(RAW_COUNT, dtype=np.int64)
    cells = (codes[:, None] >> (2 * np.arange(CELLS))) & 3
    centre_ok = cells[:, HALF] != WALL
    ok = centre_ok.copy()
    # A wall may only be followed (outwards) by walls.
    for side in (list(range(HALF - 1, -1, -1)), list(range(HALF + 1, CELLS))):
        for a, b in zip(side, side[1:]):
            ok &= ~((cells[:, a] == WALL) & (cells[:, b] != WALL))
    reversed_codes = (cells[:, ::-1] << (2 * np.arange(CELLS))).sum(axis=1)
    canonical = np.minimum(codes, reversed_codes)
    kept = np.unique(canonical[ok])
    row_of_canonical = np.zeros(RAW_COUNT, dtype=np.int32)
    row_of_canonical[kept] = np.arange(1, len(kept) + 1, dtype=np.int32)
    table = np.where(ok, row_of_canonical[canonical], 0).astype(np.int32)
    return table, len(kept) + 1


def window_codes(boards):
    """boards: int8 [N, H, W] of 0 empty, 1 Black, 2 White. Returns int32
    [N, H * W, 4]: the raw window code of each square (row-major, y then x) in
    each direction."""
    n, h, w = boards.shape
    padded = np.full((n, h + 2 * HALF, w + 2 * HALF), WALL, dtype=np.int32)
    padded[:, HALF:HALF + h, HALF:HALF + w] = boards
    out = np.zeros((n, h, w, 4), dtype=np.int32)
    for d, (dx, dy) in enumerate(DIRECTIONS):
        code = np.zeros((n, h, w), dtype=np.int32)
        for k in range(CELLS):
            off = k - HALF
            ys, xs = HALF + off * dy, HALF + off * dx
            code |= padded[:, ys:ys + h, xs:xs + w] << (2 * k)
        out[:, :, :, d] = code
    return out.reshape(n, h * w, 4)
