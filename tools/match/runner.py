"""The match: games in pairs (one opening, colours exchanged), played by workers that
each own one process of each engine; results gathered as they come."""
import os
import shutil
import signal
import sys
import tempfile
import threading

from engine import EngineDied, EngineProcess, EngineTimeout
from game import GameResult, new_game, play_game
from referee import BLACK, RENJU, WHITE
from results import GameRecord, Tally, progress_line


class MatchConfig:
    def __init__(self, command_a, command_b, name_a="A", name_b="B", width=15, height=15,
                 games=52, openings=(), limits_a=None, limits_b=None, concurrency=1, max_moves=0, games_file=None,
                 sprt=None, start_timeout_s=10.0, quiet=False, rule=RENJU):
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
        self.rule = rule                # referee.Rule: sent to both engines and refereed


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
                new_game(engines[colour], c.width, c.height, limits[colour], c.start_timeout_s, c.rule)
            except (EngineDied, EngineTimeout, OSError) as failure:
                # An engine that cannot start a game loses it; it is started afresh next time.
                if self.stop.is_set():
                    return None
                print("warning: %s" % failure, file=sys.stderr)
                engines[colour].kill()
                return GameResult(list(opening.moves) if opening else [],
                                  WHITE if colour == BLACK else BLACK, "no-start", loser_fault=True)
        result = play_game(engines, c.width, c.height, opening.moves if opening else [], limits,
                           c.max_moves, self.stop, c.rule)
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
