"""The built-in movers: the random one never plays a square its rule forbids, the
greedy one wins, blocks and extends by the rule, and the runner plays them."""
import os
import random
import subprocess
import sys
import tempfile
import unittest

from match_path import MATCH_DIR
import notation
from movers import greedy_move, random_move
from referee import BLACK, FREESTYLE, RENJU, STANDARD, WHITE
from test_referee import position


def squares(text):
    return set(notation.parse_moves(text.replace(" ", "")))


class RandomMover(unittest.TestCase):
    # One row of seven: a b c . e f . holds Black's six-point at d1 and a quiet g1.
    STONES = "a1 b1 c1 e1 f1"
    SEEDS = range(40)

    def chosen(self, rule):
        board = position(black=self.STONES, width=7, height=1)
        return {random_move(board, BLACK, rule, random.Random(seed)) for seed in self.SEEDS}

    def test_only_legal_squares_and_every_one_of_them(self):
        cases = [(RENJU, "g1"), (FREESTYLE, "d1 g1"), (STANDARD, "d1 g1")]
        for rule, expected in cases:
            with self.subTest(rule=rule.name):
                self.assertEqual(self.chosen(rule), squares(expected))


class GreedyMover(unittest.TestCase):
    # (rule, black stones, white stones, colour to move, the squares it may choose ("not ...":
    # those it may not), what it shows)
    BLACK_SIX_POINT = "d8 e8 f8 h8 i8"
    WHITE_FOUR = "d10 e10 f10 g10"
    CASES = [
        (RENJU, "d8 e8 f8 g8", WHITE_FOUR, BLACK, "c8 h8", "its own five before blocking"),
        (RENJU, "c10 a1", WHITE_FOUR, BLACK, "h10", "the opponent's five blocked"),
        (RENJU, "a1", "e10 f10 g10", BLACK, "d10 h10", "the opponent's open three blocked"),
        (FREESTYLE, BLACK_SIX_POINT, WHITE_FOUR, BLACK, "g8", "Black's six wins in freestyle"),
        (STANDARD, BLACK_SIX_POINT, WHITE_FOUR, BLACK, "c10 h10", "Black's six is no win in standard: block"),
        (RENJU, BLACK_SIX_POINT, WHITE_FOUR, BLACK, "c10 h10", "Black's six is forbidden in Renju: block"),
        (RENJU, WHITE_FOUR, BLACK_SIX_POINT, WHITE, "g8", "White's six wins in Renju"),
        (FREESTYLE, WHITE_FOUR, BLACK_SIX_POINT, WHITE, "g8", "White's six wins in freestyle"),
        (STANDARD, WHITE_FOUR, BLACK_SIX_POINT, WHITE, "c10 h10", "White's six is no win in standard: block"),
        # White's four d11..g11 closed by c11 is blocked only on h11, Black's double-three point.
        (RENJU, "c11 h9 h10 f9 g10", "d11 e11 f11 g11", BLACK, "not h11", "a block on a forbidden square"),
        (FREESTYLE, "c11 h9 h10 f9 g10", "d11 e11 f11 g11", BLACK, "h11", "outside Renju that block is played"),
        (RENJU, "g8 h8", "a1", BLACK, "f8 i8", "its longest line extended"),
    ]
    SEEDS = range(5)

    def test_choices(self):
        for rule, black, white, colour, allowed, what in self.CASES:
            with self.subTest(rule=rule.name, what=what):
                chosen = {greedy_move(position(black, white), colour, rule, random.Random(seed)) for seed in self.SEEDS}
                if allowed.startswith("not "):
                    self.assertFalse(chosen & squares(allowed[4:]))
                else:
                    self.assertLessEqual(chosen, squares(allowed))


class MoversThroughTheRunner(unittest.TestCase):
    def test_games_between_the_movers_end_with_a_result_under_each_rule(self):
        for rule in (RENJU, FREESTYLE, STANDARD):
            with self.subTest(rule=rule.name), tempfile.TemporaryDirectory() as out:
                games_file = os.path.join(out, "games.txt")
                run = subprocess.run(
                    [sys.executable, MATCH_DIR, "-a", "mover:random --seed 1", "-b", "mover:greedy --seed 2",
                     "--rule", rule.name, "--random-openings", "4", "--seed", "3", "-n", "6", "--turn-ms", "5000",
                     "-q", "-o", games_file],
                    stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True, timeout=100)
                self.assertEqual(run.returncode, 0, run.stderr)
                self.assertIn("6 games, %s rules" % rule.name, run.stdout)
                self.assertNotIn("lost by fault", run.stdout)
                with open(games_file) as f:
                    lines = f.read().splitlines()
                self.assertEqual(len(lines), 6)
                for line in lines:
                    fields = dict(field.split("=", 1) for field in line.split())
                    self.assertEqual(fields["rule"], rule.name)
                    self.assertIn(fields["reason"], ("five", "full"), line)


if __name__ == "__main__":
    unittest.main()
