"""Openings: the stones a game starts from, Black's first; each is played twice with
the engines' colours exchanged, so any bias of the opening cancels out in the pair."""
import os
import random

import notation
from referee import BLACK, RENJU, WHITE, Board, judge, NOTHING

STANDARD_FILE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "openings.txt")
CENTRE_15 = (7, 7)  # h8, where the file's openings are written


class Opening:
    def __init__(self, name, moves):
        self.name = name
        self.moves = moves  # [(x, y)], Black first, alternating


def centre(width, height):
    return width // 2, height // 2


def load_openings(path, width, height, rule=RENJU):
    """Openings of a file (one per line: name and moves, '#' comments), moved from
    the centre of 15 x 15 to the centre of this board; each move quiet and legal under rule."""
    cx, cy = centre(width, height)
    openings = []
    with open(path) as f:
        for line in f:
            line = line.split("#", 1)[0].split()
            if not line:
                continue
            name, text = (line[0], line[1]) if len(line) > 1 else ("opening%d" % (len(openings) + 1), line[0])
            moves = [(x - CENTRE_15[0] + cx, y - CENTRE_15[1] + cy) for x, y in notation.parse_moves(text)]
            check_opening(name, moves, width, height, rule)
            openings.append(Opening(name, moves))
    if not openings:
        raise ValueError("%s holds no openings" % path)
    return openings


def check_opening(name, moves, width, height, rule=RENJU):
    board = Board(width, height)
    for i, (x, y) in enumerate(moves):
        colour = BLACK if i % 2 == 0 else WHITE
        if not board.is_empty(x, y) or judge(board, x, y, colour, rule) != NOTHING:
            raise ValueError("opening %s: move %d is not a quiet legal move on %dx%d" % (name, i + 1, width, height))
        board.put(x, y, colour)


def has_threat(board):
    """Some five-cell stretch holds three stones of one colour and none of the other:
    a three (or more) already stands, so the opening is not quiet."""
    for x in range(board.width):
        for y in range(board.height):
            for dx, dy in ((1, 0), (0, 1), (1, 1), (1, -1)):
                cells = [board.at(x + k * dx, y + k * dy) for k in range(5)]
                if None in cells:
                    continue
                for colour in (BLACK, WHITE):
                    if cells.count(colour) >= 3 and cells.count(3 - colour) == 0:
                        return True
    return False


def random_opening(rng, stones, width, height, radius=2):
    """`stones` random stones, alternating from Black, within `radius` of the centre,
    without a three for either side."""
    cx, cy = centre(width, height)
    squares = [(x, y) for x in range(cx - radius, cx + radius + 1)
               for y in range(cy - radius, cy + radius + 1) if 0 <= x < width and 0 <= y < height]
    if stones > len(squares):
        raise ValueError("%d random stones do not fit near the centre" % stones)
    for _ in range(1000):
        moves = rng.sample(squares, stones)
        board = Board(width, height)
        for i, (x, y) in enumerate(moves):
            board.put(x, y, BLACK if i % 2 == 0 else WHITE)
        if not has_threat(board):
            return Opening("random:" + notation.format_moves(moves), moves)
    raise ValueError("no quiet random opening of %d stones found" % stones)


def random_openings(count, stones, width, height, seed=None):
    rng = random.Random(seed)
    return [random_opening(rng, stones, width, height) for _ in range(count)]
