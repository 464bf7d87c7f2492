"""The match: games in pairs (one opening, colours exchanged), played by workers that
each own one process of each engine; results gathered as they come."""
import os
import shutil
import signal
import sys
import tempfile
import threading
import time

import notation
import stats
from engine import EngineDied, EngineProcess, EngineTimeout
from game import GameResult, new_game, play_game
from referee import BLACK, WHITE


class MatchConfig:
    def __init__(self, command_a, command_b, name_a="A", name_b="B", width=15, height=15,
                 games=52, openings=(), limits_a=None, limits_b=None, concurrency=1, max_moves=0, games_file=None,
                 sprt=None, start_timeout_s=10.0, quiet=False):
        self.command_a, self.command_b = command_a, command_b
        self.name_a, self.name_b = name_a, name_b
        self.width, self.height = width, height
        self.games = games
        self.openings = list(openings)  # [Opening]; empty: every game from the empty board
        self.limits_a, self.limits_b = limits_a, limits_b
        self.concurrency = concurrency
        self.max_moves = max_moves
        self.games_file = games_file
        self.sprt = sprt                # stats.Sprt or None
        self.start_timeout_s = start_timeout_s
        self.quiet = quiet


class GameRecord:
    """One finished game from A's point of view."""

    def __init__(self, number, opening_name, a_colour, result):
        self.number = number
        self.opening_name = opening_name
        self.a_colour = a_colour
        self.result = result
        if result.winner is None:
            self.score_a = 0.5
        else:
            self.score_a = 1.0 if result.winner == a_colour else 0.0

    def line(self, config):
        r = self.result
        black, white = (config.name_a, config.name_b) if self.a_colour == BLACK else (config.name_b, config.name_a)

        def times(colour):
            t = r.times[colour]
            return "%d/%d/%d" % (len(t), sum(t), max(t) if t else 0)

        return ("game=%d opening=%s black=%s white=%s result=%s reason=%s moves=%s "
                "time_black=%s time_white=%s" % (
                    self.number, self.opening_name, black, white, r.score_text(), r.reason,
                    notation.format_moves(r.moves), times(BLACK), times(WHITE)))


class Tally:
    def __init__(self, sprt):
        self.lock = threading.Lock()
        self.records = {}
        self.sprt = sprt
        self.decision = None

    def add(self, record):
        with self.lock:
            self.records[record.number] = record
            if self.sprt is not None and self.decision is None:
                self.decision = self.sprt.decision(self.pairs())

    def counts(self):
        wins = sum(1 for r in self.records.values() if r.score_a == 1.0)
        losses = sum(1 for r in self.records.values() if r.score_a == 0.0)
        return wins, losses, len(self.records) - wins - losses

    def pairs(self):
        """Pentanomial counts over the pairs whose both games are done."""
        counts = [0] * 5
        for number, record in self.records.items():
            if number % 2 == 0 and number + 1 in self.records:
                counts[stats.pair_index(record.score_a, self.records[number + 1].score_a)] += 1
        return counts

    def faults(self):
        """Games lost by misbehaviour (time, crash, illegal), per engine name side."""
        lost = {"A": {}, "B": {}}
        for record in self.records.values():
            r = record.result
            if r.loser_fault and r.winner is not None:
                side = "B" if r.winner == record.a_colour else "A"
                kind = r.reason.split(":")[0]
                lost[side][kind] = lost[side].get(kind, 0) + 1
        return lost


def describe_limits(limits):
    parts = []
    if limits.turn_ms:
        parts.append("%d ms/move" % limits.turn_ms)
    if limits.game_ms:
        parts.append("%d ms/game + %d ms/move" % (limits.game_ms, limits.increment_ms))
    return "%s (tolerance %d ms)" % (" and ".join(parts) or "unlimited", limits.tolerance_ms)


def summary(config, tally, played_all):
    with tally.lock:
        wins, losses, draws = tally.counts()
        n = wins + losses + draws
        lines = ["%s vs %s: %d games%s" % (config.name_a, config.name_b, n, "" if played_all else " (stopped early)"),
                 "time per side: %s %s, %s %s" % (config.name_a, describe_limits(config.limits_a),
                                                  config.name_b, describe_limits(config.limits_b)),
                 "%s: %d wins, %d losses, %d draws" % (config.name_a, wins, losses, draws)]
        if n:
            lines.append("score %.1f/%d = %.3f" % (wins + 0.5 * draws, n, (wins + 0.5 * draws) / n))
            e = stats.elo_interval(wins, losses, draws)
            lines.append("Elo " + e.text())
        pairs = tally.pairs()
        lines.append("pairs (LL, LD, DD/WL, WD, WW): %s" % " ".join(str(c) for c in pairs))
        if config.sprt is not None:
            s = config.sprt
            lines.append("SPRT elo0=%g elo1=%g: LLR %.2f [%.2f, %.2f] %s" % (
                s.elo0, s.elo1, s.llr(pairs), s.lower, s.upper, tally.decision or "no decision"))
        reasons = {}
        for record in tally.records.values():
            key = record.result.reason.split(":")[0]
            reasons[key] = reasons.get(key, 0) + 1
        lines.append("endings: " + ", ".join("%s %d" % kv for kv in sorted(reasons.items())))
        for side, name in (("A", config.name_a), ("B", config.name_b)):
            answer_times = sorted(t for record in tally.records.values()
                                  for t in record.result.times[record.a_colour if side == "A" else
                                                               (WHITE if record.a_colour == BLACK else BLACK)])
            if answer_times:
                lines.append("%s answer times: %d moves, median %d ms, max %d ms" % (
                    name, len(answer_times), answer_times[len(answer_times) // 2], answer_times[-1]))
        faults = tally.faults()
        for side, name in (("A", config.name_a), ("B", config.name_b)):
            if faults[side]:
                lines.append("%s lost by fault: %s" % (name, ", ".join("%s %d" % kv for kv in sorted(faults[side].items()))))
        return "\n".join(lines)


def progress_line(config, tally, record):
    with tally.lock:
        wins, losses, draws = tally.counts()
        text = "game %d/%d %s %s (%s) | %s +%d -%d =%d" % (
            record.number + 1, config.games, record.opening_name, record.result.score_text(),
            record.result.reason, config.name_a, wins, losses, draws)
        e = stats.elo_interval(wins, losses, draws)
        text += " | Elo " + e.text()
        if config.sprt is not None:
            text += " | LLR %.2f [%.2f, %.2f]" % (config.sprt.llr(tally.pairs()), config.sprt.lower, config.sprt.upper)
        return text


def schedule(config, number):
    """Game `number`: its opening and A's colour; games 2k and 2k+1 share an opening."""
    opening = config.openings[(number // 2) % len(config.openings)] if config.openings else None
    a_colour = BLACK if number % 2 == 0 else WHITE
    return opening, a_colour


def _interrupt(signum, frame):
    raise KeyboardInterrupt


class Match:
    def __init__(self, config):
        self.config = config
        self.tally = Tally(config.sprt)
        self.stop = threading.Event()
        self.next_game = 0
        self.next_lock = threading.Lock()
        self.output_lock = threading.Lock()
        self.engines = []
        self.workdir = tempfile.mkdtemp(prefix="match-engines-")
        self.games_out = open(config.games_file, "a") if config.games_file else None

    def take_game(self):
        with self.next_lock:
            if self.stop.is_set() or self.next_game >= self.config.games or self.tally.decision:
                return None
            number = self.next_game
            self.next_game += 1
            return number

    def report(self, record):
        with self.output_lock:
            if self.games_out:
                self.games_out.write(record.line(self.config) + "\n")
                self.games_out.flush()
            if not self.config.quiet:
                print(progress_line(self.config, self.tally, record), flush=True)

    def worker(self, index):
        c = self.config
        workdir = os.path.join(self.workdir, str(index))
        os.makedirs(workdir, exist_ok=True)
        a = EngineProcess(c.command_a, workdir, c.name_a)
        b = EngineProcess(c.command_b, workdir, c.name_b)
        self.engines += [a, b]
        while True:
            number = self.take_game()
            if number is None:
                break
            opening, a_colour = schedule(c, number)
            b_colour = WHITE if a_colour == BLACK else BLACK
            engines = {a_colour: a, b_colour: b}
            limits = {a_colour: c.limits_a, b_colour: c.limits_b}
            result = self.play(engines, limits, opening)
            if result is None:  # interrupted
                break
            record = GameRecord(number, opening.name if opening else "none", a_colour, result)
            self.tally.add(record)
            self.report(record)
        for engine in (a, b):
            engine.stop()

    def play(self, engines, limits, opening):
        c = self.config
        for colour in (BLACK, WHITE):
            try:
                new_game(engines[colour], c.width, c.height, limits[colour], c.start_timeout_s)
            except (EngineDied, EngineTimeout, OSError) as failure:
                # An engine that cannot start a game loses it; it is started afresh next time.
                if self.stop.is_set():
                    return None
                print("warning: %s" % failure, file=sys.stderr)
                engines[colour].kill()
                return GameResult(list(opening.moves) if opening else [],
                                  WHITE if colour == BLACK else BLACK, "no-start", loser_fault=True)
        result = play_game(engines, c.width, c.height, opening.moves if opening else [], limits,
                           c.max_moves, self.stop)
        if result is None or self.stop.is_set():
            return None
        if result.loser_fault:
            loser = BLACK if result.winner == WHITE else WHITE
            engines[loser].kill()  # hung, dead or out of step: a fresh process for the next game
        return result

    def run(self):
        """Plays until all games are done, SPRT decides, or Ctrl-C; returns True when not cut short."""
        workers = [threading.Thread(target=self.worker, args=(i,), daemon=True)
                   for i in range(self.config.concurrency)]
        interrupted = False
        # Ctrl-C (or a kill) ends the run with what it has, even when the shell
        # started the runner with SIGINT ignored.
        previous = {signum: signal.signal(signum, _interrupt) for signum in (signal.SIGINT, signal.SIGTERM)}
        try:
            for w in workers:
                w.start()
            while any(w.is_alive() for w in workers):
                for w in workers:
                    w.join(0.2)
        except KeyboardInterrupt:
            interrupted = True
            self.stop.set()
            for engine in list(self.engines):
                engine.close()
            for w in workers:
                w.join(5)
        finally:
            for signum, handler in previous.items():
                signal.signal(signum, handler)
            if self.games_out:
                self.games_out.close()
            shutil.rmtree(self.workdir, ignore_errors=True)
        return not interrupted
