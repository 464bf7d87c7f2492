import math
import random
import tempfile
import unittest

import match_path  # noqa: F401
import openings
import stats
from referee import Board


def canonical(moves):
    """The opening's shape up to the board's eight symmetries, relative to its first stone."""
    x0, y0 = moves[0]
    shifted = [(x - x0, y - y0) for x, y in moves]
    forms = []
    for swap in (False, True):
        for sx in (1, -1):
            for sy in (1, -1):
                forms.append(tuple((sx * (y if swap else x), sy * (x if swap else y)) for x, y in shifted))
    return min(forms)


class StandardOpenings(unittest.TestCase):
    def setUp(self):
        self.openings = openings.load_openings(openings.STANDARD_FILE, 15, 15)

    def test_twenty_six_distinct_openings_of_three_stones(self):
        self.assertEqual(len(self.openings), 26)
        self.assertEqual(len({o.name for o in self.openings}), 26)
        self.assertEqual(len({canonical(o.moves) for o in self.openings}), 26)
        for o in self.openings:
            self.assertEqual(len(o.moves), 3, o.name)
            self.assertEqual(o.moves[0], (7, 7), o.name)

    def test_thirteen_direct_and_thirteen_indirect(self):
        def step(o):
            (x0, y0), (x1, y1) = o.moves[0], o.moves[1]
            return abs(x1 - x0) + abs(y1 - y0), max(abs(x1 - x0), abs(y1 - y0))

        kinds = [step(o) for o in self.openings]
        self.assertEqual(kinds.count((1, 1)), 13)   # White next to the centre
        self.assertEqual(kinds.count((2, 1)), 13)   # White diagonally next to it
        for o in self.openings:  # the third stone stays in the centre's 5 x 5
            self.assertLessEqual(max(abs(o.moves[2][0] - 7), abs(o.moves[2][1] - 7)), 2, o.name)

    def test_moved_to_the_centre_of_a_rectangular_board(self):
        wide = openings.load_openings(openings.STANDARD_FILE, 12, 9)
        self.assertEqual([o.moves[0] for o in wide], [(6, 4)] * 26)
        for square, rect in zip(self.openings, wide):
            self.assertEqual(canonical(square.moves), canonical(rect.moves))

    def test_every_opening_fits_the_smallest_board(self):
        self.assertEqual(len(openings.load_openings(openings.STANDARD_FILE, 5, 5)), 26)

    def test_a_file_with_a_broken_opening_is_refused(self):
        for text in ("twice h8h9h8", "offboard h8h9a15", "unreadable h8h9z"):
            with self.subTest(text=text), tempfile.NamedTemporaryFile("w", suffix=".txt") as f:
                f.write(text + "\n")
                f.flush()
                with self.assertRaises(ValueError):
                    openings.load_openings(f.name, 9, 9)


class RandomOpenings(unittest.TestCase):
    def test_random_openings_are_quiet_near_the_centre_and_repeatable(self):
        first = openings.random_openings(20, 5, 15, 15, seed=7)
        again = openings.random_openings(20, 5, 15, 15, seed=7)
        self.assertEqual([o.moves for o in first], [o.moves for o in again])
        for o in first:
            self.assertEqual(len(set(o.moves)), 5)
            board = Board(15, 15)
            for i, (x, y) in enumerate(o.moves):
                self.assertLessEqual(max(abs(x - 7), abs(y - 7)), 2)
                board.put(x, y, 1 + i % 2)
            self.assertFalse(openings.has_threat(board))

    def test_a_standing_three_is_a_threat(self):
        board = Board(15, 15)
        for x in (5, 6, 8):
            board.put(x, 7, 1)
        self.assertTrue(openings.has_threat(board))
        board.put(9, 7, 2)
        board.put(4, 7, 2)
        self.assertFalse(openings.has_threat(board))


class EloInterval(unittest.TestCase):
    def test_even_score_is_zero_elo_inside_the_interval(self):
        e = stats.elo_interval(10, 10, 5)
        self.assertAlmostEqual(e.elo, 0.0, places=6)
        self.assertTrue(e.contains(0))
        self.assertAlmostEqual(e.low, -e.high, places=6)

    def test_no_interval_without_spread(self):
        for wins, losses, draws, elo in ((4, 0, 0, math.inf), (0, 3, 0, -math.inf), (0, 0, 5, 0.0)):
            with self.subTest(wins=wins, losses=losses, draws=draws):
                e = stats.elo_interval(wins, losses, draws)
                self.assertEqual((e.elo, e.low, e.high), (elo, None, None))
                self.assertFalse(e.contains(0))

    def test_known_score(self):
        # 75 % is +190.8 Elo; the interval narrows as games accumulate.
        small = stats.elo_interval(30, 10, 0)
        large = stats.elo_interval(300, 100, 0)
        self.assertAlmostEqual(small.elo, 190.85, places=1)
        self.assertLess(large.high - large.low, small.high - small.low)
        self.assertFalse(large.contains(0))


class SequentialTest(unittest.TestCase):
    def approximate_llr(self, pairs, elo0, elo1):
        # The usual closed-form approximation, independent of the exact computation.
        n = sum(pairs)
        mean = sum(c * s for c, s in zip(pairs, stats.PAIR_SCORES)) / n
        var = sum(c * (s - mean) ** 2 for c, s in zip(pairs, stats.PAIR_SCORES)) / n
        s0, s1 = stats.score_of(elo0), stats.score_of(elo1)
        return n * (s1 - s0) * (2 * mean - s0 - s1) / (2 * var)

    def test_llr_agrees_with_the_approximation(self):
        for pairs in ([5, 10, 20, 15, 8], [40, 90, 200, 95, 38], [3, 7, 30, 5, 2]):
            with self.subTest(pairs=pairs):
                self.assertAlmostEqual(stats.sprt_llr(pairs, 0, 5), self.approximate_llr(pairs, 0, 5),
                                       delta=0.05 * abs(self.approximate_llr(pairs, 0, 5)) + 0.02)

    def test_decides_for_a_clearly_stronger_and_an_equal_engine(self):
        test = stats.Sprt(0, 20, 0.05, 0.05)
        rng = random.Random(3)
        for edge, expected in ((0.15, "H1 accepted"), (0.0, "H0 accepted")):
            pairs = [0] * 5
            decision = None
            for _ in range(20000):
                draws = [rng.random() for _ in range(2)]
                games = [1.0 if r < 0.35 + edge else (0.5 if r < 0.65 else 0.0) for r in draws]
                pairs[stats.pair_index(*games)] += 1
                decision = test.decision(pairs)
                if decision:
                    break
            with self.subTest(edge=edge):
                self.assertEqual(decision, expected)

    def test_bounds(self):
        low, high = stats.sprt_bounds(0.05, 0.05)
        self.assertAlmostEqual(high, math.log(19))
        self.assertAlmostEqual(low, -math.log(19))


if __name__ == "__main__":
    unittest.main()
