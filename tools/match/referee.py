"""Renju referee: a plain board that judges each move without trusting the engines.

Black (the side that moved first) wins only with exactly five and may not play an
overline, a double four or a double three; a three counts only when the square that
turns it into a straight four is itself playable. White wins with five or more. A
five is checked first, so a five that is also a forbidden shape elsewhere wins.
"""

EMPTY, BLACK, WHITE = 0, 1, 2
DIRECTIONS = ((1, 0), (0, 1), (1, 1), (1, -1))

# What a move does.
NOTHING = "nothing"
FIVE = "five"
OVERLINE = "overline"
DOUBLE_FOUR = "double-four"
DOUBLE_THREE = "double-three"
FORBIDDEN = (OVERLINE, DOUBLE_FOUR, DOUBLE_THREE)


def other(colour):
    return BLACK if colour == WHITE else WHITE


class Board:
    def __init__(self, width, height):
        self.width = width
        self.height = height
        self.cells = [[EMPTY] * height for _ in range(width)]
        self.stones = 0

    def on_board(self, x, y):
        return 0 <= x < self.width and 0 <= y < self.height

    def at(self, x, y):
        return self.cells[x][y] if self.on_board(x, y) else None

    def is_empty(self, x, y):
        return self.on_board(x, y) and self.cells[x][y] == EMPTY

    def is_full(self):
        return self.stones == self.width * self.height

    def put(self, x, y, colour):
        self.cells[x][y] = colour
        self.stones += 1

    def remove(self, x, y):
        self.cells[x][y] = EMPTY
        self.stones -= 1

    def run_length(self, x, y, dx, dy):
        """Length of the unbroken row of the stone on (x, y)'s colour through it."""
        colour = self.cells[x][y]
        n = 1
        for sign in (1, -1):
            cx, cy = x + sign * dx, y + sign * dy
            while self.at(cx, cy) == colour:
                n += 1
                cx, cy = cx + sign * dx, cy + sign * dy
        return n


def judge(board, x, y, colour):
    """What playing colour on the empty square (x, y) does; the board is unchanged."""
    if colour == WHITE:
        board.put(x, y, WHITE)
        try:
            five = any(board.run_length(x, y, dx, dy) >= 5 for dx, dy in DIRECTIONS)
        finally:
            board.remove(x, y)
        return FIVE if five else NOTHING
    return judge_black(board, x, y)


def judge_black(board, x, y):
    board.put(x, y, BLACK)
    try:
        runs = [board.run_length(x, y, dx, dy) for dx, dy in DIRECTIONS]
        if 5 in runs:
            return FIVE
        if max(runs) >= 6:
            return OVERLINE
        fours = threes = 0
        for dx, dy in DIRECTIONS:
            points = five_points(board, x, y, dx, dy)
            if points:
                fours += four_count(points)
            elif is_real_three(board, x, y, dx, dy):
                threes += 1
        if fours >= 2:
            return DOUBLE_FOUR
        if threes >= 2:
            return DOUBLE_THREE
        return NOTHING
    finally:
        board.remove(x, y)


def five_points(board, x, y, dx, dy):
    """Offsets k along the line where one more black stone makes exactly five with (x, y)."""
    points = []
    for k in range(-4, 5):
        qx, qy = x + k * dx, y + k * dy
        if k == 0 or not board.is_empty(qx, qy):
            continue
        board.put(qx, qy, BLACK)
        if board.run_length(x, y, dx, dy) == 5:
            points.append(k)
        board.remove(qx, qy)
    return points


def four_count(points):
    """Fours in one line: the two ends of a straight four (five apart) are one four;
    any other five point is a four of its own (x.xxx.x holds two)."""
    pairs = sum(1 for a in points for b in points if b - a == 5)
    return len(points) - pairs


def is_straight_four(board, x, y, dx, dy):
    points = five_points(board, x, y, dx, dy)
    return any(b - a == 5 for a in points for b in points)


def is_real_three(board, x, y, dx, dy):
    """The black line through (x, y) is a three: one more black stone on it makes a
    straight four, and that stone is not itself forbidden."""
    for k in range(-4, 5):
        qx, qy = x + k * dx, y + k * dy
        if k == 0 or not board.is_empty(qx, qy):
            continue
        board.put(qx, qy, BLACK)
        straight = is_straight_four(board, x, y, dx, dy)
        board.remove(qx, qy)
        if straight and judge_black(board, qx, qy) not in FORBIDDEN:
            return True
    return False
