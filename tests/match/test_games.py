"""Whole games and matches against the scripted fake engine: every misbehaviour is
scored against the side that commits it, and the runner recovers from it."""
import os
import shlex
import signal
import subprocess
import sys
import tempfile
import time
import unittest

from match_path import FAKE_ENGINE, MATCH_DIR
import notation
from engine import EngineProcess
from game import EngineLimits, new_game, play_game
from referee import BLACK, FREESTYLE, RENJU, STANDARD, WHITE
from results import summary
from runner import Match, MatchConfig


def fake_command(*script):
    return " ".join(shlex.quote(a) for a in (sys.executable, FAKE_ENGINE) + script)


class GameTest(unittest.TestCase):
    def setUp(self):
        self.workdir = tempfile.TemporaryDirectory()
        self.engines = []

    def tearDown(self):
        for engine in self.engines:
            engine.kill()
        self.workdir.cleanup()

    def play(self, black, white, opening="", turn_ms=2000, tolerance_ms=1000, size=(15, 15), rule=RENJU):
        engines = {}
        limits = EngineLimits(turn_ms, tolerance_ms=tolerance_ms)
        for colour, script in ((BLACK, black), (WHITE, white)):
            engine = EngineProcess(fake_command(*script.split()), self.workdir.name, "fake")
            self.engines.append(engine)
            new_game(engine, size[0], size[1], limits, 10.0, rule)
            engines[colour] = engine
        return play_game(engines, size[0], size[1], notation.parse_moves(opening), {BLACK: limits, WHITE: limits},
                         rule=rule)


class Scoring(GameTest):
    # (black's script, white's script, opening, winner, reason, what it shows); x,y as sent.
    FAR_WHITE = "0,0 0,2 0,4 0,6 0,8 0,10"
    CASES = [
        ("15,3", FAR_WHITE, "", WHITE, "illegal:off-board:15,3", "a move off the board"),
        ("7,7", "7,7", "", BLACK, "illegal:occupied:h8", "a move on a stone"),
        ("garbage", FAR_WHITE, "", WHITE, "illegal:answer", "an answer that is no move"),
        ("crash", FAR_WHITE, "", WHITE, "crash", "an engine that exits"),
        ("5,7 6,7 7,5 7,6 7,7", FAR_WHITE, "", WHITE, "double-three", "Black's double three"),
        ("2,7 3,7 4,7 6,7 7,7 5,7", FAR_WHITE, "", WHITE, "overline", "Black's overline"),
        ("sleep:100:14,14 14,13 14,12 14,11 14,10", "0,1 0,3 0,5 0,7 0,9", "", BLACK, "five",
         "Black's exact five; an answer well inside the time is fine"),
        ("7,7 9,9 11,11 7,11 11,7 9,13", "0,0 1,0 2,0 4,0 5,0 3,0", "", WHITE, "five", "White's six wins"),
        ("7,7", FAR_WHITE, "d8a1e8a3f8a5g8a7h6a9h7a11f6a13g7a15", BLACK, "five",
         "a five that is also a double three wins, from a BOARD block"),
    ]

    def test_each_ending_is_scored_by_the_rules(self):
        for black, white, opening, winner, reason, what in self.CASES:
            with self.subTest(what=what):
                result = self.play(black, white, opening)
                self.assertEqual((result.winner, result.reason), (winner, reason))

    def test_each_rule_is_sent_and_refereed(self):
        # Each engine's first move checks that it was told the rule (see fake_engine.py).
        far_white = self.FAR_WHITE + " 0,12 0,14 14,0 14,2 14,4"
        six_then_five = "2,7 3,7 4,7 6,7 7,7 5,7 2,10 3,10 4,10 5,10 6,10"
        far_black = "14,14 14,12 14,10 14,8 14,6 14,4 12,14 10,14 8,14 6,14 4,14"
        black_double_three_then_five = "5,7 6,7 7,5 7,6 7,7 8,7 9,7"
        black_double_four_then_five = "4,7 5,7 6,7 7,4 7,5 7,6 7,7 8,7"
        # (rule, black's script, white's script, winner, reason, moves played, what it shows)
        cases = [
            (RENJU, six_then_five, far_white, WHITE, "overline", 11, "Black's six loses"),
            (FREESTYLE, six_then_five, far_white, BLACK, "five", 11, "Black's six wins"),
            (STANDARD, six_then_five, far_white, BLACK, "five", 21, "Black's six is a move"),
            (RENJU, far_black, six_then_five, WHITE, "five", 12, "White's six wins"),
            (FREESTYLE, far_black, six_then_five, WHITE, "five", 12, "White's six wins"),
            (STANDARD, far_black, six_then_five, WHITE, "five", 22, "White's six is a move"),
            (RENJU, black_double_three_then_five, far_white, WHITE, "double-three", 9, "Black's double three loses"),
            (FREESTYLE, black_double_three_then_five, far_white, BLACK, "five", 13, "Black's double three is a move"),
            (STANDARD, black_double_three_then_five, far_white, BLACK, "five", 13, "Black's double three is a move"),
            (RENJU, black_double_four_then_five, far_white, WHITE, "double-four", 13, "Black's double four loses"),
            (FREESTYLE, black_double_four_then_five, far_white, BLACK, "five", 15, "Black's double four wins"),
            (STANDARD, black_double_four_then_five, far_white, BLACK, "five", 15, "Black's double four wins"),
        ]
        for rule, black, white, winner, reason, moves, what in cases:
            with self.subTest(rule=rule.name, what=what):
                prefix = "rule:%d:" % rule.value
                result = self.play(prefix + black, prefix + white, rule=rule)
                self.assertEqual((result.winner, result.reason, len(result.moves)), (winner, reason, moves))

    def test_a_five_left_on_the_board_is_counted_by_the_rule(self):
        # From its fifth move on, Black leaves f8 (a six, so a win only in freestyle) to
        # build a five on the right edge; the last of its five moves there wins.
        black = "2,7 3,7 6,7 7,7 4,7 14,14 14,13 14,12 14,11 14,10"
        white = self.FAR_WHITE + " 0,12 0,14 14,0"
        for rule, missed in ((RENJU, 0), (FREESTYLE, 4), (STANDARD, 0)):
            with self.subTest(rule=rule.name):
                result = self.play(black, white, rule=rule)
                self.assertEqual((result.winner, result.missed_fives), (BLACK, {BLACK: missed, WHITE: 0}))

    def test_an_engine_refusing_the_rule_still_plays(self):
        # The fake engine answers INFO RULE 0 with an ERROR line, after START as well:
        # that line is no answer to the settings' sync, nor a move.
        result = self.play("7,7 7,8 7,9 7,10 7,11", self.FAR_WHITE, rule=FREESTYLE)
        self.assertEqual((result.winner, result.reason, len(result.moves)), (BLACK, "five", 9))

    def test_a_rectangular_board(self):
        # 10 x 6: Black's five runs along the long side, White's stones on the short one.
        result = self.play("0,5 1,5 2,5 3,5 4,5", "9,0 9,2 9,4 7,0", size=(10, 6))
        self.assertEqual((result.winner, result.reason), (BLACK, "five"))
        self.assertEqual(notation.format_moves(result.moves), "a6j1b6j3c6j5d6h1e6")

    def test_a_late_answer_loses_on_time(self):
        result = self.play("sleep:3000:7,7", self.FAR_WHITE, turn_ms=200, tolerance_ms=300)
        self.assertEqual((result.winner, result.reason), (WHITE, "time"))
        # The runner stops waiting at the limit (500 ms), not when the answer finally comes.
        self.assertEqual(result.times[BLACK], [500])

    def test_a_full_board_is_a_draw(self):
        # Pairs of columns in turn, so no line holds five of one colour; Black fills e5 last.
        rows = ["BBWWB", "WWBBW", "BBWWB", "WWBBW", "BBWW."]
        stones = {c: [(x, y) for y, row in enumerate(rows) for x, cell in enumerate(row) if cell == c] for c in "BW"}
        opening = [stones[c][i] for i in range(12) for c in "BW"]
        result = self.play("", "", notation.format_moves(opening), size=(5, 5))
        self.assertEqual((result.winner, result.reason, result.moves[-1]), (None, "full", (4, 4)))

    def test_a_move_limit_is_a_draw(self):
        engines = {}
        limits = EngineLimits(2000, tolerance_ms=1000)
        for colour in (BLACK, WHITE):
            engines[colour] = EngineProcess(fake_command(), self.workdir.name, "fake")
            self.engines.append(engines[colour])
            new_game(engines[colour], 15, 15, limits, 10.0)
        result = play_game(engines, 15, 15, [], {BLACK: limits, WHITE: limits}, max_moves=6)
        self.assertEqual((result.winner, result.reason, len(result.moves)), (None, "move-limit", 6))


class EngineCommand(GameTest):
    def test_a_relative_engine_path_is_taken_from_where_the_runner_started(self):
        with tempfile.TemporaryDirectory() as start_dir:
            script = os.path.join(start_dir, "engine.sh")
            with open(script, "w") as f:
                f.write("#!/bin/sh\nexec %s 7,7 7,8 7,9 7,10 7,11\n" % fake_command())
            os.chmod(script, 0o755)
            here = os.getcwd()
            os.chdir(start_dir)
            try:
                engine = EngineProcess("./engine.sh", self.workdir.name, "relative")
            finally:
                os.chdir(here)
            self.engines.append(engine)
            limits = EngineLimits(2000, tolerance_ms=1000)
            new_game(engine, 15, 15, limits, 10.0)
            other = EngineProcess(fake_command("0,0", "0,2", "0,4", "0,6"), self.workdir.name, "fake")
            self.engines.append(other)
            new_game(other, 15, 15, limits, 10.0)
            result = play_game({BLACK: engine, WHITE: other}, 15, 15, [], {BLACK: limits, WHITE: limits})
            self.assertEqual((result.winner, result.reason), (BLACK, "five"))


class MatchRecovery(unittest.TestCase):
    def run_match(self, command_b, games=2, turn_ms=500, command_a=fake_command("7,7", "7,8", "7,9", "7,10", "7,11")):
        with tempfile.TemporaryDirectory() as out:
            games_file = os.path.join(out, "games.txt")
            limits = EngineLimits(turn_ms, tolerance_ms=1000)
            config = MatchConfig(command_a, command_b, "good", "bad",
                                 games=games, limits_a=limits, limits_b=limits, games_file=games_file, quiet=True)
            match = Match(config)
            self.assertTrue(match.run())
            with open(games_file) as f:
                return match, f.read().splitlines()

    def test_a_hung_engine_is_killed_and_started_again(self):
        match, lines = self.run_match(fake_command("hang"))
        self.assertEqual(len(lines), 2)
        # Had the hung process been kept, the second game would fail to start.
        for line in lines:
            self.assertIn("reason=time", line)
        self.assertEqual(match.tally.counts(), (2, 0, 0))

    def test_a_crashing_engine_is_started_again(self):
        match, lines = self.run_match(fake_command("crash"))
        self.assertEqual([line.split()[5] for line in lines], ["reason=crash"] * 2)
        self.assertEqual(match.tally.counts(), (2, 0, 0))

    def test_game_lines_name_colours_result_and_moves(self):
        match, lines = self.run_match(fake_command("0,0", "0,2", "0,4", "0,6"))
        self.assertEqual(lines[0], "game=0 opening=none black=good white=bad result=1-0 reason=five "
                                   "moves=h8a1h9a3h10a5h11a7h12 time_black=5/%s" % lines[0].split("time_black=5/")[1])
        self.assertTrue(lines[1].startswith("game=1 opening=none black=bad white=good "), lines[1])

    def test_the_first_answer_with_a_proven_result_is_recorded_per_side(self):
        # A (Black) reports a win score with its second answer, stone 3; B's
        # "MESSAGE thinking" proves nothing.
        match, lines = self.run_match(fake_command("0,0", "0,2", "0,4", "0,6"), games=1,
                                      command_a=fake_command("7,7", "mate:7,8", "7,9", "7,10", "7,11"))
        self.assertTrue(lines[0].endswith(" proven_black=3 proven_white=-"), lines[0])
        text = summary(match.config, match.tally, True)
        self.assertIn("good first proven result: in 1 of 1 games, at stone 3.0 on average", text)
        self.assertNotIn("bad first proven result", text)


class Interrupt(unittest.TestCase):
    def test_ctrl_c_prints_the_results_so_far(self):
        # B wins nothing, then never answers, and there is no time limit: only Ctrl-C ends the run.
        runner = subprocess.Popen(
            [sys.executable, MATCH_DIR, "-a", fake_command(), "-b", fake_command("0,1", "0,2", "0,3", "0,4", "hang"),
             "--no-openings", "-n", "4", "--turn-ms", "0"],
            stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
        first = runner.stdout.readline()  # the first game's line: the run is under way
        time.sleep(0.5)
        runner.send_signal(signal.SIGINT)
        out, err = runner.communicate(timeout=20)
        self.assertIn("game 1/4", first, err)
        self.assertIn("1 games (stopped early)", out, err)
        self.assertIn("A: 1 wins, 0 losses, 0 draws", out)


if __name__ == "__main__":
    unittest.main()
