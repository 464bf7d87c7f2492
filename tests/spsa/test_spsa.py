"""The tuner's logic with the games replaced by a stub: gains, perturbations kept in
range, the update's direction, the state file and resuming."""
import contextlib
import io
import json
import os
import tempfile
import unittest
from unittest import mock

import spsa_path  # noqa: F401
import spsa

LISTING = "futility 220 60 600 10\nnullBase 299 -200 900 20\nsmall 3 0 6 1\n"


def toward(optimum):
    """A stub match: the side whose values are nearer the optimum (in steps) wins every pair."""
    params = spsa.parse_listing(LISTING)

    def play(plus, minus, k):
        def distance(values):
            return sum(abs(values[n] - optimum[n]) / params[n].step for n in values)
        d_plus, d_minus = distance(plus), distance(minus)
        return 0 if d_plus == d_minus else (4 if d_plus < d_minus else -4)

    return play


class Listing(unittest.TestCase):
    def test_reads_every_line(self):
        params = spsa.parse_listing(LISTING + "\n")
        self.assertEqual(sorted(params), ["futility", "nullBase", "small"])
        p = params["nullBase"]
        self.assertEqual((p.default, p.low, p.high, p.step), (299, -200, 900, 20))

    def test_malformed_lines_are_refused(self):
        for text in ("futility 220 60 600\n", "futility 220 60 600 ten\n"):
            with self.assertRaises(ValueError, msg=text):
                spsa.parse_listing(text)


class Steps(unittest.TestCase):
    def setUp(self):
        self.params = spsa.parse_listing(LISTING)

    def test_gains_fall_with_the_iteration(self):
        g = spsa.Gains(a=2.0, c=3.0, big_a=10)
        self.assertAlmostEqual(g.a_k(0), 2.0 / 11 ** 0.602)
        self.assertAlmostEqual(g.c_k(0), 3.0)
        self.assertAlmostEqual(g.c_k(9), 3.0 / 10 ** 0.101)
        self.assertLess(g.a_k(50), g.a_k(5))

    def test_perturbed_values_are_whole_and_in_range(self):
        # (theta, delta, c_k, sign, expected values)
        cases = [
            ({"small": 3.0}, {"small": 1}, 2.0, +1, {"small": 5}),
            ({"small": 3.0}, {"small": 1}, 2.0, -1, {"small": 1}),
            ({"small": 5.0}, {"small": 1}, 2.0, +1, {"small": 6}),    # clamped to the maximum
            ({"small": 0.4}, {"small": -1}, 1.0, +1, {"small": 0}),   # clamped to the minimum
            ({"futility": 221.0}, {"futility": -1}, 1.5, +1, {"futility": 206}),  # 1.5 steps of 10
        ]
        for theta, delta, c_k, sign, expected in cases:
            self.assertEqual(spsa.engine_values(theta, self.params, delta, c_k, sign), expected, (theta, sign))

    def test_update_follows_the_winning_side_in_steps(self):
        theta = {"futility": 220.0, "nullBase": 299.0}
        delta = {"futility": 1, "nullBase": -1}
        new = spsa.updated_theta(theta, self.params, delta, 4, a_k=0.5, c_k=2.0)
        self.assertAlmostEqual(new["futility"], 220 + 0.5 * 10 * 4 / 4)
        self.assertAlmostEqual(new["nullBase"], 299 - 0.5 * 20 * 4 / 4)
        lost = spsa.updated_theta(theta, self.params, delta, -4, a_k=0.5, c_k=2.0)
        self.assertAlmostEqual(lost["futility"], 215.0)
        big = spsa.updated_theta(theta, self.params, delta, 1000, a_k=1.0, c_k=1.0)
        self.assertEqual(big, {"futility": 600, "nullBase": -200})

    def test_engine_command_carries_every_value(self):
        self.assertEqual(spsa.engine_command("./vostrel THREADS 1", {"b": 2, "a": -1}),
                         "./vostrel THREADS 1 PARAM a=-1 PARAM b=2")


class Runs(unittest.TestCase):
    def setUp(self):
        self.params = spsa.parse_listing(LISTING)

    def run_iterations(self, state, count, play):
        for _ in range(count):
            spsa.step_iteration(state, self.params, play)

    def test_moves_toward_the_better_values(self):
        optimum = {"futility": 320, "nullBase": 199}
        state = spsa.new_state(self.params, ["futility", "nullBase"], spsa.Gains(1.0, 2.0, 10), seed=7)
        self.run_iterations(state, 150, toward(optimum))
        self.assertLess(abs(state["theta"]["futility"] - 320), 30)
        self.assertLess(abs(state["theta"]["nullBase"] - 199), 60)
        self.assertEqual(state["iteration"], 150)
        report = spsa.final_report(state, self.params)
        moved = float(report.splitlines()[1].split()[-1])
        self.assertGreater(moved, 7.0)  # futility: about +10 steps

    def test_a_resumed_run_matches_an_unbroken_one(self):
        play = toward({"futility": 400, "nullBase": 0, "small": 5})
        names = ["futility", "nullBase", "small"]
        whole = spsa.new_state(self.params, names, spsa.Gains(1.0, 2.0, 5), seed=3)
        self.run_iterations(whole, 8, play)
        broken = spsa.new_state(self.params, names, spsa.Gains(1.0, 2.0, 5), seed=3)
        self.run_iterations(broken, 3, play)
        with tempfile.TemporaryDirectory() as d:
            path = os.path.join(d, "state.json")
            spsa.save_state(path, broken)
            with open(path) as f:
                broken = json.load(f)
        self.run_iterations(broken, 5, play)
        self.assertEqual(broken, whole)


class CommandLine(unittest.TestCase):
    def run_main(self, argv, play):
        out = io.StringIO()
        with mock.patch.object(spsa, "read_parameters", return_value=spsa.parse_listing(LISTING)), \
                mock.patch.object(spsa, "match_player", return_value=play), \
                contextlib.redirect_stdout(out), contextlib.redirect_stderr(io.StringIO()):
            status = spsa.main(argv)
        return status, out.getvalue()

    def test_progress_state_and_resume(self):
        play = toward({"futility": 400, "small": 0})
        with tempfile.TemporaryDirectory() as d:
            state = os.path.join(d, "state.json")
            status, out = self.run_main(["-p", "futility,small", "-s", state, "-i", "2"], play)
            self.assertEqual(status, 0)
            self.assertEqual([l.split(":")[0] for l in out.splitlines() if l.startswith("iteration")],
                             ["iteration 1", "iteration 2"])
            with open(state) as f:
                self.assertEqual(json.load(f)["iteration"], 2)
            status, out = self.run_main(["-s", state, "-i", "3"], play)
            self.assertIn("resuming at iteration 2", out)
            self.assertIn("iteration 3:", out)
            self.assertNotIn("iteration 2:", out)
            self.assertIn("futility", out.splitlines()[-2] + out.splitlines()[-1])
            # Another set of parameters for the same file is refused.
            status, _ = self.run_main(["-p", "nullBase", "-s", state, "-i", "4"], play)
            self.assertEqual(status, 2)

    def test_unknown_parameter_is_refused(self):
        with tempfile.TemporaryDirectory() as d:
            status, _ = self.run_main(["-p", "futility,nosuch", "-s", os.path.join(d, "s.json")], toward({}))
            self.assertEqual(status, 2)
            self.assertFalse(os.path.exists(os.path.join(d, "s.json")))

    def test_games_get_the_memory_managers_send(self):
        # Tuned without a memory limit, the engine would play on another table
        # size than in the matches that check the result.
        seen = []

        class RecordingMatch:
            def __init__(self, config):
                seen.append(config)
                self.tally = mock.Mock(counts=lambda: (3, 1, 0))

            def run(self):
                return True

        args = spsa.parse_args(["-s", "s.json", "--memory-mb", "350", "--pairs", "2", "--turn-ms", "50"])
        with mock.patch("runner.Match", RecordingMatch):
            result = spsa.match_player(args, ["o1", "o2", "o3"])({"futility": 230}, {"futility": 210}, 1)
        self.assertEqual(result, 2)
        config = seen[0]
        self.assertEqual(config.games, 4)
        self.assertEqual(config.openings, ["o3", "o1"])
        for limits in (config.limits_a, config.limits_b):
            self.assertEqual(limits.memory_bytes, 350 * 1024 * 1024)
            self.assertEqual(limits.turn_ms, 50)
        self.assertIn("PARAM futility=230", config.command_a)
        self.assertIn("PARAM futility=210", config.command_b)


if __name__ == "__main__":
    unittest.main()
