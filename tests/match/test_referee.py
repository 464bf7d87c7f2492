import unittest

import match_path  # noqa: F401
import notation
from referee import (BLACK, WHITE, DOUBLE_FOUR, DOUBLE_THREE, FIVE, NOTHING, OVERLINE, FREESTYLE, RENJU,
                     STANDARD, Board, judge, rule_of_value, winning_squares)


def position(black="", white="", width=15, height=15):
    board = Board(width, height)
    for colour, text in ((BLACK, black), (WHITE, white)):
        for x, y in notation.parse_moves(text.replace(" ", "")):
            board.put(x, y, colour)
    return board


def judged(case, rule=RENJU):
    black, white, move, colour = case[:4]
    size = case[4] if len(case) > 4 else (15, 15)
    board = position(black, white, *size)
    (x, y), = notation.parse_moves(move)
    before = [row[:] for row in board.cells]
    outcome = judge(board, x, y, colour, rule)
    assert board.cells == before, "judging a move must leave the board as it was"
    return outcome


class BlackShapes(unittest.TestCase):
    # (black stones, white stones, move, colour, expected, what it shows)
    CASES = [
        ("f8 g8 h6 h7", "", "h8", DOUBLE_THREE, "two open threes through the move"),
        ("e8 f8 h6 h7", "", "h8", DOUBLE_THREE, "a split three and a solid three"),
        ("f6 g7 g9 f10", "", "h8", DOUBLE_THREE, "two diagonal threes"),
        ("f8 g8 h6 h7", "e8", "h8", NOTHING, "a three closed at one end is no three"),
        ("f8 g8 h6 h7", "i8", "h8", NOTHING, "closed at the other end"),
        ("c8 f8 g8 h6 h7", "j8", "h8", NOTHING,
         "its one straight four would touch c8 and run into an overline: no three"),
        ("f8 g8 h6 h7", "j8", "h8", DOUBLE_THREE, "the same without c8: e8 gives a straight four"),
        ("e8 f8 g8 h5 h6 h7", "d8 h4", "h8", DOUBLE_FOUR, "two closed fours"),
        ("e8 f8 g8 h5 h6 h7", "", "h8", DOUBLE_FOUR, "two open fours"),
        ("d8 f8 g8 j8", "", "h8", DOUBLE_FOUR, "two fours in one line (x.xxx.x)"),
        ("e8 f8 g8 h6 h7", "d8", "h8", NOTHING, "a four and a three are allowed"),
        ("e8 f8 g8 h6 h7 f6 g7", "d8", "h8", DOUBLE_THREE, "a four with two threes is still a double three"),
        ("d8 e8 f8 h8 i8", "", "g8", OVERLINE, "six in a row"),
        ("c8 d8 e8 f8 h8 i8 j8", "", "g8", OVERLINE, "seven in a row"),
        ("d8 e8 f8 g8", "", "h8", FIVE, "exactly five"),
        ("d8 e8 f8 g8 h2 h3 h4 h5 h6 h7", "i8 h9", "h8",
         FIVE, "five and an overline through the same stone: the five wins"),
        ("d8 e8 f8 g8 h5 h6 h7 i9 j10 k11", "i8 h4 g7", "h8", FIVE, "five and a double four: the five wins"),
        ("d8 e8 f8 g8 h6 h7 i9 j10", "i8", "h8", FIVE, "five and a double three: the five wins"),
        ("e8 f8 g8", "", "h8", NOTHING, "an open four alone"),
    ]

    def test_black_moves(self):
        for black, white, move, expected, what in self.CASES:
            with self.subTest(what=what):
                self.assertEqual(judged((black, white, move, BLACK)), expected)


class RecursiveThree(unittest.TestCase):
    # g8 h8 . j8 is a three only through i8; i9 i10 and j7 k6 make i8 a double-three
    # point (a four and two threes), so that three is not real and h8 is one three only.
    FORBIDDEN_COMPLETION = "i9 i10 j7 k6"

    def test_three_completed_only_on_a_forbidden_point_is_not_real(self):
        self.assertEqual(judge_at("g8 j8 h6 h7 " + self.FORBIDDEN_COMPLETION, "i8"), DOUBLE_THREE,
                         "the completion point itself is forbidden")
        self.assertEqual(judge_at("g8 j8 h6 h7 " + self.FORBIDDEN_COMPLETION, "h8"), NOTHING)

    def test_without_the_forbidden_completion_it_is_a_double_three(self):
        self.assertEqual(judge_at("g8 j8 h6 h7", "h8"), DOUBLE_THREE)

    def test_completion_point_allowed_again_when_its_own_three_is_blocked(self):
        # A white stone on i11 closes i8's vertical three, so i8 is a four and one three
        # (allowed) and h8 is a real double three again.
        self.assertEqual(judge_at("g8 j8 h6 h7 " + self.FORBIDDEN_COMPLETION, "h8", white="i11 i7"), DOUBLE_THREE)


def judge_at(black, move, white=""):
    return judged((black, white, move, BLACK))


class WhiteMoves(unittest.TestCase):
    CASES = [
        ("", "f8 g8 h6 h7", "h8", NOTHING, "a double three is allowed"),
        ("", "e8 f8 g8 h5 h6 h7", "h8", NOTHING, "a double four is allowed"),
        ("", "d8 e8 f8 h8 i8", "g8", FIVE, "an overline wins"),
        ("", "d8 e8 f8 g8", "h8", FIVE, "exactly five wins"),
        ("d8 e8 f8 g8", "", "h8", NOTHING, "Black's stones make nothing for White"),
    ]

    def test_white_moves(self):
        for black, white, move, expected, what in self.CASES:
            with self.subTest(what=what):
                self.assertEqual(judged((black, white, move, WHITE)), expected)


class RectangularBoard(unittest.TestCase):
    # 10 columns (a-j), 6 rows (1-6).
    SIZE = (10, 6)
    CASES = [
        ("c1 c2 c3 c4", "", "c5", BLACK, FIVE, "a five across the short side"),
        ("c1 c2 c3 c5 c6", "", "c4", BLACK, OVERLINE, "an overline from edge to edge"),
        ("c1 c2 c3 c5 c6", "", "c4", WHITE, NOTHING, "White's move there makes nothing of Black's stones"),
        ("", "c1 c2 c3 c5 c6", "c4", WHITE, FIVE, "White's six from edge to edge wins"),
        ("h3 i3 j1 j2", "", "j3", BLACK, NOTHING, "threes against the right and lower walls are no threes"),
        ("e3 f3 g2 g4", "", "g3", BLACK, DOUBLE_THREE, "threes off the walls are"),
        ("f6 g6 h6 i6", "", "j6", BLACK, FIVE, "a five in the last row and column"),
        ("b5 c5 e5 d2 d3 d4", "d1", "d5", BLACK, DOUBLE_FOUR, "an open four and a four near the top wall"),
    ]

    def test_rectangular_board(self):
        for black, white, move, colour, expected, what in self.CASES:
            with self.subTest(what=what):
                self.assertEqual(judged((black, white, move, colour, self.SIZE)), expected)

    def test_wall_is_where_the_board_ends(self):
        board = position(width=10, height=6)
        self.assertTrue(board.on_board(9, 5))
        self.assertFalse(board.on_board(10, 5))
        self.assertFalse(board.on_board(9, 6))


class EachRule(unittest.TestCase):
    # (black stones, white stones, move, colour, Renju, freestyle, standard, what it shows)
    CASES = [
        ("d8 e8 f8 g8", "", "h8", BLACK, FIVE, FIVE, FIVE, "Black's exact five"),
        ("", "d8 e8 f8 g8", "h8", WHITE, FIVE, FIVE, FIVE, "White's exact five"),
        ("d8 e8 f8 h8 i8", "", "g8", BLACK, OVERLINE, FIVE, NOTHING, "Black's six"),
        ("", "d8 e8 f8 h8 i8", "g8", WHITE, FIVE, FIVE, NOTHING, "White's six"),
        ("c8 d8 e8 f8 h8 i8 j8", "", "g8", BLACK, OVERLINE, FIVE, NOTHING, "Black's seven"),
        ("", "c8 d8 e8 f8 h8 i8 j8", "g8", WHITE, FIVE, FIVE, NOTHING, "White's seven"),
        ("d8 e8 f8 g8 h2 h3 h4 h5 h6 h7", "i8 h9", "h8", BLACK, FIVE, FIVE, FIVE,
         "a five and an overline through the same stone: the five wins"),
        ("e8 f8 g8 h5 h6 h7", "d8 h4", "h8", BLACK, DOUBLE_FOUR, NOTHING, NOTHING, "Black's double four"),
        ("d8 f8 g8 j8", "", "h8", BLACK, DOUBLE_FOUR, NOTHING, NOTHING, "Black's two fours in one line"),
        ("e8 f8 g8 h6 h7", "d8", "h8", BLACK, NOTHING, NOTHING, NOTHING, "Black's four-three"),
        ("f8 g8 h6 h7", "", "h8", BLACK, DOUBLE_THREE, NOTHING, NOTHING, "Black's double three"),
        ("", "e8 f8 g8 h5 h6 h7", "h8", WHITE, NOTHING, NOTHING, NOTHING, "White's double four"),
        ("d8 e8 f8 g8", "", "h8", WHITE, NOTHING, NOTHING, NOTHING, "Black's stones make nothing for White"),
    ]
    RULES = (RENJU, FREESTYLE, STANDARD)

    def test_each_move_under_each_rule(self):
        for black, white, move, colour, *expected, what in self.CASES:
            for rule, outcome in zip(self.RULES, expected):
                with self.subTest(what=what, rule=rule.name):
                    self.assertEqual(judged((black, white, move, colour), rule), outcome)

    def test_winning_squares_follow_the_overline_rule(self):
        # Four in a row with a gap and one more stone beyond it: c8 makes five, h8 six.
        stones = "d8 e8 f8 g8 i8"
        expected = {  # rule: (Black's squares, White's squares)
            RENJU: ("c8", "c8 h8"),
            FREESTYLE: ("c8 h8", "c8 h8"),
            STANDARD: ("c8", "c8"),
        }
        for rule, (black_squares, white_squares) in expected.items():
            for colour, squares, board in ((BLACK, black_squares, position(black=stones)),
                                           (WHITE, white_squares, position(white=stones))):
                with self.subTest(rule=rule.name, colour=colour):
                    self.assertEqual(winning_squares(board, colour, rule),
                                     set(notation.parse_moves(squares.replace(" ", ""))))

    def test_info_rule_values(self):
        cases = [(0, FREESTYLE), (1, STANDARD), (4, RENJU), (5, RENJU), (12, RENJU), (2, None), (3, None), (8, None)]
        for value, rule in cases:
            with self.subTest(value=value):
                self.assertIs(rule_of_value(value), rule)


if __name__ == "__main__":
    unittest.main()
