"""Referee: a plain board that judges each move without trusting the engines, under
one of three rules.

Renju: Black (the side that moved first) wins only with exactly five and may not play
an overline, a double four or a double three; a three counts only when the square that
turns it into a straight four is itself playable. White wins with five or more. A
five is checked first, so a five that is also a forbidden shape elsewhere wins.
Freestyle: nothing is forbidden; five or more wins for both sides.
Standard: nothing is forbidden; exactly five wins for both sides, an overline is just
a move.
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




class Rule:
    """Who is restricted and who wins with an overline; `value` is what INFO RULE sends."""

    def __init__(self, name, value, restricted, overline_wins):
        self.name = name
        self.value = value
        self.restricted = restricted        # the colours with forbidden moves
        self.overline_wins = overline_wins  # the colours for which six or more is a win

    def __repr__(self):
        return self.name


RENJU = Rule("renju", 4, (BLACK,), (WHITE,))
FREESTYLE = Rule("freestyle", 0, (), (BLACK, WHITE))
STANDARD = Rule("standard", 1, (), ())
RULES = {rule.name: rule for rule in (RENJU, FREESTYLE, STANDARD)}


def rule_of_value(value):
    """The rule an INFO RULE value asks for (any value with the Renju bit is Renju),
    None for a rule not played here."""
    if value & RENJU.value:
        return RENJU
    return {FREESTYLE.value: FREESTYLE, STANDARD.value: STANDARD}.get(value)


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


def judge(board, x, y, colour, rule=RENJU):
    """What playing colour on the empty square (x, y) does; the board is unchanged."""
    if makes_five(board, x, y, colour, rule):
        return FIVE
    if colour in rule.restricted:
        return judge_black(board, x, y)
    return NOTHING


def is_win_run(length, colour, rule):
    """A row of this many stones of colour wins: exactly five, or more where the rule
    lets an overline win for colour."""
    return length == 5 or (length > 5 and colour in rule.overline_wins)


def makes_five(board, x, y, colour, rule=RENJU):
    """Playing colour on the empty square (x, y) wins."""
    board.put(x, y, colour)
    try:
        return any(is_win_run(board.run_length(x, y, dx, dy), colour, rule) for dx, dy in DIRECTIONS)
    finally:
        board.remove(x, y)


def winning_squares(board, colour, rule=RENJU):
    """Every empty square where colour would make a five now. Such a square always
    touches one of colour's stones, so only those neighbours are tried."""
    squares = set()
    for x in range(board.width):
        for y in range(board.height):
            if board.cells[x][y] != colour:
                continue
            for nx in range(x - 1, x + 2):
                for ny in range(y - 1, y + 2):
                    if (nx, ny) not in squares and board.is_empty(nx, ny) and \
                            makes_five(board, nx, ny, colour, rule):
                        squares.add((nx, ny))
    return squares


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


def five_points(board, x, y, dx, dy, colour=BLACK, rule=RENJU):
    """Offsets k along the line where one more stone of colour (that of (x, y)) makes
    a winning row with (x, y): for Renju's Black, exactly five."""
    points = []
    for k in range(-4, 5):
        qx, qy = x + k * dx, y + k * dy
        if k == 0 or not board.is_empty(qx, qy):
            continue
        board.put(qx, qy, colour)
        if is_win_run(board.run_length(x, y, dx, dy), colour, rule):
            points.append(k)
        board.remove(qx, qy)
    return points


def four_count(points):
    """Fours in one line: the two ends of a straight four (five apart) are one four;
    any other five point is a four of its own (x.xxx.x holds two)."""
    pairs = sum(1 for a in points for b in points if b - a == 5)
    return len(points) - pairs


def is_straight_four(board, x, y, dx, dy, colour=BLACK, rule=RENJU):
    points = five_points(board, x, y, dx, dy, colour, rule)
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
