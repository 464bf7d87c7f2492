#!/usr/bin/env python3
"""Protocol fuzzer: drives the built engine with random game sessions.

Each session starts the engine, plays a mix of real game sequences (START,
RECTSTART, BEGIN, TURN, PLAY, TAKEBACK, BOARD and YXBOARD blocks, YXNBEST,
YXBLOCK, PONDER), INFO settings with odd values, malformed and random lines,
commands and YXSTOP/END sent during searches, and checks:

  * every move answer: on the board, on an empty square, and under Renju not
    forbidden to the engine when it is the restricted side (checked against the
    engine's own YXSHOWFORBID taken before the search, and against a small
    independent Renju check);
  * INFO RULE: 0 (freestyle), 1 (standard) and any value with bit 4 (Renju) are
    taken, anything else answered with an ERROR line; outside Renju YXSHOWFORBID
    lists no square;
  * no hang: every answer within its turn time plus a margin, every other
    command answered, END and closed input end the process within a margin;
  * no crash: exit status 0, no signal.

The fuzzer keeps its own model of the board, mirroring how the engine reads
the commands, so that it knows which squares are taken and who is restricted.
A new rule may take effect at once or only with the next game: until the next
START, RECTSTART or RESTART the model holds both the old and the new rule, and
the checks that depend on the rule wait.

    tools/fuzz_protocol.py --binary build/vostrel --lines 20000 --seed 1
    tools/fuzz_protocol.py --binary build/vostrel --seconds 600 --seed 7 --verbose

Exit status 0 when nothing was found, 1 otherwise. The figures are printed at
the end (and written as JSON with --json).
"""

import argparse
import json
import os
import queue
import random
import re
import subprocess
import sys
import tempfile
import threading
import time

MOVE_LINE = re.compile(r"^(\d+),(\d+)$")
SWAP_ANSWER = re.compile(r"^(SWAP|\d+,\d+( \d+,\d+)*)$")
NO_SQUARE_ERROR = "ERROR no empty square left to play"
COMMAND_NAMES = [
    "ABOUT", "BEGIN", "END", "EVAL", "TURN", "TAKEBACK", "BOARD", "PLAY", "START", "RECTSTART",
    "RESTART", "INFO", "PARAMS", "PONDER", "SWAP2BOARD", "YXBLOCK", "YXBLOCKRESET", "YXBLOCKUNDO",
    "YXBOARD", "YXHASHCLEAR", "YXNBEST", "YXQUERYDATABASEALL", "YXSETDATABASE", "YXSHOWFORBID",
    "YXSHOWINFO", "YXSTOP", "YXSWAP2STEP2",
]
GUI_COMMANDS = set(COMMAND_NAMES[COMMAND_NAMES.index("YXBLOCK"):])
# Commands that pass while the engine searches (the rest are refused).
SEARCH_GATE = {"END", "PONDER", "YXQUERYDATABASEALL", "YXSTOP"}
BLANKS = " \t\v\r\n"
INT64_MAX = (1 << 63) - 1
INT64_MIN = -(1 << 63)
DIRECTIONS = [(1, 0), (0, 1), (1, 1), (1, -1)]
RENJU, FREESTYLE, STANDARD = "renju", "freestyle", "standard"
ALL_RULES = frozenset((RENJU, FREESTYLE, STANDARD))
RENJU_RULE_BIT = 4
RULE_VALUES = [0, 0, 1, 1, 4, 4, 2, 3, 5, 8, 9, 12, 16]  # the played ones more often


def rule_of_value(value, renju_only=False):
    """The rule an INFO RULE value asks for, None for one the engine must refuse."""
    if value & RENJU_RULE_BIT:
        return RENJU
    if renju_only:
        return None
    return {0: FREESTYLE, 1: STANDARD}.get(value)


# ---------------------------------------------------------------- text parsing
# The engine's own reading of a line, so that the model changes as its board does.

def strtoll(text):
    """C strtoll in base 10: (value, consumed any digits)."""
    i = 0
    while i < len(text) and text[i] in " \t\n\v\f\r":
        i += 1
    sign = 1
    if i < len(text) and text[i] in "+-":
        sign = -1 if text[i] == "-" else 1
        i += 1
    start = i
    while i < len(text) and text[i].isdigit() and text[i].isascii():
        i += 1
    if i == start:
        return 0, False
    value = sign * int(text[start:i])
    return max(INT64_MIN, min(INT64_MAX, value)), True


def split_numbers(text, separators):
    numbers = []
    start = 0
    while start < len(text):
        end = start
        while end < len(text) and text[end] not in separators:
            end += 1
        if end > start:
            value, ok = strtoll(text[start:end])
            if not ok:
                break
            numbers.append(value)
        start = end + 1
    return numbers


def parse_command(line):
    """(command name or None, trimmed upper-case arguments)."""
    upper = line.strip(BLANKS).upper()
    for name in COMMAND_NAMES:
        if upper.startswith(name) and (len(upper) == len(name) or upper[len(name)] == " "):
            return name, upper[len(name):].strip(BLANKS)
    return None, ""


# ------------------------------------------------------------ independent Renju
# Black (the restricted side) may not make an overline, a double four or a
# double three; a five made by the move is always allowed.

def line_run(stones, x, y, dx, dy, colour):
    n = 1
    for sign in (1, -1):
        cx, cy = x + sign * dx, y + sign * dy
        while stones.get((cx, cy)) == colour:
            n += 1
            cx, cy = cx + sign * dx, cy + sign * dy
    return n


class Renju:
    def __init__(self, width, height, stones, black):
        self.w, self.h, self.stones, self.black = width, height, dict(stones), black

    def on_board(self, x, y):
        return 0 <= x < self.w and 0 <= y < self.h

    def empty(self, x, y):
        return self.on_board(x, y) and (x, y) not in self.stones

    def exact_five(self, x, y, dx, dy):
        return line_run(self.stones, x, y, dx, dy, self.black) == 5

    def five_points(self, x, y, dx, dy):
        """Empty squares on the line through (x, y) where black makes exactly five
        with the stone at (x, y) in it: a four black had before is not one the
        move makes."""
        points = []
        for k in range(-5, 6):
            px, py = x + k * dx, y + k * dy
            if k == 0 or not self.empty(px, py):
                continue
            self.stones[(px, py)] = self.black
            if self.exact_five(px, py, dx, dy) and self.exact_five(x, y, dx, dy):
                points.append(k)
            del self.stones[(px, py)]
        return points

    def fours_in(self, x, y, dx, dy):
        points = self.five_points(x, y, dx, dy)
        # Two fives points five apart are the two ends of one straight four.
        if len(points) == 2 and points[1] - points[0] == 5:
            return 1
        return len(points)

    def straight_four(self, x, y, dx, dy):
        points = self.five_points(x, y, dx, dy)
        return any(b - a == 5 for a in points for b in points)

    def real_three(self, x, y, dx, dy, depth):
        for k in range(-4, 5):
            px, py = x + k * dx, y + k * dy
            if k == 0 or not self.empty(px, py):
                continue
            self.stones[(px, py)] = self.black
            ok = self.straight_four(x, y, dx, dy)
            del self.stones[(px, py)]
            if ok and not self.forbidden(px, py, depth + 1):
                return True
        return False

    def forbidden(self, x, y, depth=0):
        if not self.empty(x, y) or depth > 6:
            return False
        self.stones[(x, y)] = self.black
        try:
            runs = [line_run(self.stones, x, y, dx, dy, self.black) for dx, dy in DIRECTIONS]
            if 5 in runs:
                return False
            if any(r > 5 for r in runs):
                return True
            if sum(self.fours_in(x, y, dx, dy) for dx, dy in DIRECTIONS) >= 2:
                return True
            threes = 0
            for dx, dy in DIRECTIONS:
                if self.fours_in(x, y, dx, dy) == 0 and self.real_three(x, y, dx, dy, depth):
                    threes += 1
            return threes >= 2
        finally:
            del self.stones[(x, y)]


# ------------------------------------------------------------------ the engine

class Engine:
    def __init__(self, binary, workdir):
        self.proc = subprocess.Popen([binary], stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                     stderr=subprocess.DEVNULL, cwd=workdir, bufsize=0)
        self.lines = queue.Queue()
        self.reader = threading.Thread(target=self._read, daemon=True)
        self.reader.start()
        self.input_open = True

    def _read(self):
        buffer = b""
        fd = self.proc.stdout.fileno()
        while True:
            try:
                chunk = os.read(fd, 65536)
            except OSError:
                chunk = b""
            if not chunk:
                break
            buffer += chunk
            while b"\n" in buffer:
                line, buffer = buffer.split(b"\n", 1)
                self.lines.put(line.decode("latin-1").rstrip("\r"))
        if buffer:
            self.lines.put(buffer.decode("latin-1"))
        self.lines.put(None)

    def send(self, text):
        if not self.input_open:
            return
        try:
            self.proc.stdin.write((text + "\n").encode("latin-1"))
            self.proc.stdin.flush()
        except (BrokenPipeError, OSError):
            self.input_open = False

    def read(self, timeout):
        """A line, None at the end of output, or False on a timeout."""
        try:
            return self.lines.get(timeout=max(timeout, 0))
        except queue.Empty:
            return False

    def close_input(self):
        if self.input_open:
            self.input_open = False
            try:
                self.proc.stdin.close()
            except OSError:
                pass

    def wait(self, timeout):
        try:
            return self.proc.wait(timeout=timeout)
        except subprocess.TimeoutExpired:
            return None

    def kill(self):
        if self.proc.poll() is None:
            self.proc.kill()
            self.proc.wait()


# ------------------------------------------------------------------- the model

class Model:
    """The engine's board and settings as the fuzzer expects them to be."""

    def __init__(self):
        self.width = self.height = 20
        self.stones = {}       # (x, y) -> 1 own, 2 opponent
        self.history = []      # (x, y) in the order placed
        self.restricted = 1
        self.rules = {RENJU}   # the rules that may be in force: more than one just after INFO RULE
        self.next_rule = RENJU  # the one the next game is played under (None: not known)
        self.certain = True    # false after a command whose effect is not modelled
        self.yx_mode = False
        self.turn_ms = 0
        self.time_left = None
        self.ponder_on = False

    def new_board(self, width, height):
        self.width, self.height = width, height
        self.stones, self.history = {}, []
        self.restricted = 1
        self.certain = True
        self.new_game()

    def new_game(self):
        self.rules = {self.next_rule} if self.next_rule else set(ALL_RULES)

    def take_rule(self, rule):
        """INFO RULE taken: rule (None: not known) for the next game, maybe this one."""
        self.next_rule = rule
        self.rules |= {rule} if rule else ALL_RULES

    def renju(self):
        """Renju is in force for certain: forbidden squares are checked."""
        return self.rules == {RENJU}

    def on_board(self, x, y):
        return 0 <= x < self.width and 0 <= y < self.height

    def put(self, x, y, who):
        if self.on_board(x, y) and (x, y) not in self.stones:
            self.stones[(x, y)] = who
            self.history.append((x, y))
            return True
        return False

    def coordinates(self, args):
        n = split_numbers(args, ",")
        if len(n) == 2 and 0 <= n[0] < self.width and 0 <= n[1] < self.height:
            return n[0], n[1]
        return None

    def answer_bound_ms(self):
        """The longest a search may take by the settings."""
        turn = max(self.turn_ms - 10, 0)
        if self.time_left is not None:
            turn = min(turn, max(self.time_left - 10, 0))
        return turn

    def has_five(self):
        """Five or more in a row stands on the board: the game is over, so no
        square is forbidden any more."""
        for (x, y), who in self.stones.items():
            for dx, dy in DIRECTIONS:
                if self.stones.get((x - dx, y - dy)) != who and line_run(self.stones, x, y, dx, dy, who) >= 5:
                    return True
        return False

    def empties(self):
        return [(x, y) for x in range(self.width) for y in range(self.height) if (x, y) not in self.stones]

    def near_empty(self, rng):
        """An empty square near the stones (or anywhere), None on a full board."""
        if self.stones and rng.random() < 0.85:
            for _ in range(30):
                sx, sy = rng.choice(list(self.stones))
                x, y = sx + rng.randint(-2, 2), sy + rng.randint(-2, 2)
                if self.on_board(x, y) and (x, y) not in self.stones:
                    return x, y
        empties = self.empties()
        return rng.choice(empties) if empties else None


# ------------------------------------------------------------------ the fuzzer

class Fuzzer:
    def __init__(self, args):
        self.args = args
        self.rng = random.Random(args.seed)
        self.stats = {"lines": 0, "sessions": 0, "answers_checked": 0, "forbid_lists": 0,
                      "searches": 0, "answers_checked_against_model": 0, "stops_sent": 0, "ends_during_search": 0, "faults": 0,
                      "checker_disagreements": 0}
        self.faults = []
        self.disagreements = []  # the engine's FORBID list against the independent check
        self.workdir = tempfile.mkdtemp(prefix="vostrel-fuzz-")
        self.transcript = []

    # -------------------------------------------------------------- reporting
    def log(self, text):
        if self.args.verbose:
            print(text, file=sys.stderr)

    def fault(self, kind, detail):
        self.stats["faults"] += 1
        tail = self.transcript[-60:]
        self.faults.append({"kind": kind, "detail": detail, "session": self.stats["sessions"],
                            "seed": self.args.seed, "transcript_tail": tail})
        print(f"FAULT [{kind}] session {self.stats['sessions']}: {detail}", file=sys.stderr)
        self.save()

    def save(self):
        """Writes the figures and the faults so far (a long run may be cut short)."""
        if self.args.json:
            with open(self.args.json, "w") as out:
                json.dump({"stats": self.stats, "faults": self.faults, "checker_disagreements":
                           self.disagreements}, out, indent=1)

    # ---------------------------------------------------------------- sending
    def send(self, line):
        self.engine.send(line)
        self.stats["lines"] += 1
        self.transcript.append("> " + line)

    def read(self, timeout):
        line = self.engine.read(timeout)
        if isinstance(line, str):
            self.transcript.append("< " + line)
        return line

    def sync(self, what):
        """Sends a line only UNKNOWN (or the search gate) answers; returns the lines
        before it, or None after a hang or the end of output."""
        self.sync_count = getattr(self, "sync_count", 0) + 1
        token = f"FUZZSYNC {self.sync_count}"
        self.send(token)
        got = []
        deadline = time.monotonic() + self.args.slack
        while True:
            line = self.read(deadline - time.monotonic())
            if line is False:
                self.fault("hang", f"no reply to the sync line after {what}")
                return None
            if line is None:
                self.fault("crash", f"output ended after {what}")
                return None
            if line == "UNKNOWN " + token or line == f"MESSAGE : BAD COMMAND {token} IN SEARCH MODE":
                return got
            got.append(line)

    # ---------------------------------------------------------------- checks
    def check_answer(self, x, y, forbid, before_lines):
        m = self.model
        self.stats["answers_checked"] += 1
        self.stats["answers_checked_against_model"] += int(m.certain)
        # The engine's own board refuses an occupied or off-board answer.
        refused = [line for line in before_lines if line == f"ERROR my move [{x},{y}]"]
        if not m.certain:
            if refused:
                self.fault("occupied-or-off-board", f"the engine refused its own answer {x},{y}: {refused[0]}")
            return
        if not m.on_board(x, y):
            self.fault("off-board", f"answer {x},{y} on a {m.width}x{m.height} board")
            return
        if (x, y) in m.stones:
            self.fault("occupied", f"answer {x},{y} on a square holding {m.stones[(x, y)]}"
                       + (" (the engine refused it too)" if refused else ""))
            return
        if refused:
            self.fault("model-disagreement", f"the engine refused {x},{y}, an empty square by the model")
            return
        if m.restricted == 1 and m.renju() and not m.has_five():
            own = Renju(m.width, m.height, m.stones, 1).forbidden(x, y)
            if forbid is not None and (x, y) in forbid:
                self.fault("forbidden", f"answer {x},{y} is in the engine's own FORBID list")
            elif own:
                self.stats["checker_disagreements"] += int(forbid is not None)
                self.fault("forbidden-independent", f"answer {x},{y} forbidden by the independent check"
                           f" (engine list {'taken' if forbid is not None else 'not taken'});"
                           f" board {sorted(m.stones.items())}")

    def forbid_after_answer(self, x, y):
        """The engine's FORBID squares of the position it answered in: the answer is
        taken back, the list asked for, and the answer played again."""
        if not self.model.certain or self.model.restricted != 1 or not self.model.renju() or \
                self.rng.random() < 0.2:
            return None
        self.send(f"TAKEBACK {x},{y}")
        squares = self.fetch_forbid()
        self.send(f"PLAY {x},{y}")
        self.model.ponder_on = False
        return squares

    def fetch_forbid(self):
        """The engine's FORBID squares (the engine is idle)."""
        self.send("YXSHOWFORBID")
        self.model.yx_mode = True
        self.model.ponder_on = False
        lines = self.sync("YXSHOWFORBID")
        if lines is None:
            return None
        for line in lines:
            if line.startswith("FORBID "):
                body = line[7:].rstrip(".")
                self.stats["forbid_lists"] += 1
                squares = set()
                for i in range(0, len(body) - 3, 4):
                    squares.add((int(body[i:i + 2]), int(body[i + 2:i + 4])))
                # The engine's list against the independent check, for the same board.
                m = self.model
                if RENJU not in m.rules and squares:
                    self.fault("forbid-outside-renju", f"{line} under {'/'.join(sorted(m.rules))}")
                if not m.renju() or m.has_five():
                    return squares
                rj = Renju(m.width, m.height, m.stones, m.restricted)
                sample = list(squares) + [m.near_empty(self.rng) for _ in range(3)]
                for sq in sample:
                    if sq is None or sq in m.stones:
                        continue
                    if rj.forbidden(*sq) != (sq in squares):
                        self.stats["checker_disagreements"] += 1
                        self.disagreements.append({"square": sq, "engine_forbidden": sq in squares,
                                                   "size": [m.width, m.height],
                                                   "black": sorted(k for k, v in m.stones.items() if v == m.restricted),
                                                   "white": sorted(k for k, v in m.stones.items() if v != m.restricted)})
                        self.log(f"checker disagreement at {sq}: engine {sq in squares}")
                return squares
        self.fault("protocol", "YXSHOWFORBID gave no FORBID line")
        return None

    def await_answer(self, what, forbid, interject=True, swap=False):
        """Reads the search's output up to its answer; checks and plays it. False
        when the session can no longer go on."""
        m = self.model
        self.stats["searches"] += 1
        bound = m.answer_bound_ms() / 1000.0
        start = time.monotonic()
        stop_at = None
        if interject and self.rng.random() < self.args.stop_rate:
            stop_at = start + self.rng.uniform(0, max(bound, 0.05))
        end_during = interject and self.rng.random() < self.args.end_rate
        if interject and self.rng.random() < 0.3:
            # Lines the search gate refuses or that change no board: they must not disturb it.
            for _ in range(self.rng.randint(1, 3)):
                self.send(self.rng.choice(["ABOUT", "YXSHOWINFO", "EVAL", "INFO SHOW_DETAIL 0",
                                           "PARAMS", self.garbage_line()]))
        if end_during:
            time.sleep(self.rng.uniform(0, 0.05))
            self.stats["ends_during_search"] += 1
            if self.rng.random() < 0.5:
                self.send("END")
            else:
                self.engine.close_input()
                self.transcript.append("> <input closed>")
            return self.finish_session(expect_answer=True, forbid=forbid)
        before = []
        deadline = start + bound + self.args.slack
        stopped = False
        while True:
            now = time.monotonic()
            if stop_at is not None and now >= stop_at and not stopped:
                self.send("YXSTOP")
                self.stats["stops_sent"] += 1
                stopped = True
            wait = deadline - now
            if stop_at is not None and not stopped:
                wait = min(wait, stop_at - now)
            line = self.read(max(wait, 0.001))
            if line is None:
                self.fault("crash", f"output ended while waiting for the answer to {what}")
                return False
            if line is False:
                if time.monotonic() < deadline:
                    continue
                self.fault("hang", f"no answer to {what} within {bound * 1000:.0f} ms + {self.args.slack} s")
                return False
            before.append(line)
            if line == NO_SQUARE_ERROR:
                if m.certain and m.empties():
                    self.fault("no-move", f"{what}: no move although empty squares are left")
                return True
            if swap:
                if SWAP_ANSWER.match(line) or line.startswith("ERROR") or line == "":
                    m.certain = False
                    return True
                continue
            match = MOVE_LINE.match(line)
            if match:
                x, y = int(match.group(1)), int(match.group(2))
                if m.certain and m.on_board(x, y) and (x, y) not in m.stones and m.restricted == 1 and m.renju():
                    forbid = self.forbid_after_answer(x, y)
                self.check_answer(x, y, forbid, before)
                m.put(x, y, 1)
                return True

    def finish_session(self, expect_answer=False, forbid=None):
        """Waits for the engine to exit; checks the time and the status."""
        start = time.monotonic()
        deadline = start + 1.0 + self.args.slack
        self.engine.close_input() if self.rng.random() < 0.3 else None
        before = []
        while True:
            line = self.read(deadline - time.monotonic())
            if line is None:
                break
            if line is False:
                self.fault("hang", "the engine did not end its output after END or closed input")
                self.engine.kill()
                return False
            before.append(line)
            match = MOVE_LINE.match(line)
            if match and expect_answer:
                self.check_answer(int(match.group(1)), int(match.group(2)), forbid, before)
        status = self.engine.wait(max(deadline - time.monotonic(), 0.01))
        if status is None:
            self.fault("hang", "the engine did not exit after END or closed input")
            self.engine.kill()
        elif status != 0:
            self.fault("crash", f"exit status {status}")
        elif time.monotonic() - start > 1.0 + self.args.slack:
            self.fault("hang", f"exit took {time.monotonic() - start:.2f} s")
        return False

    # ------------------------------------------------------------ generation
    def garbage_line(self):
        r = self.rng.random()
        if r < 0.25:
            n = self.rng.randint(0, 40)
            # No command name at the start: those are generated on purpose below.
            return "#" + "".join(chr(self.rng.randint(32, 126)) for _ in range(n))
        if r < 0.4:
            return ""
        if r < 0.5:
            return " \t "
        if r < 0.6:
            return "X" * self.rng.randint(100, 5000)
        if r < 0.8:
            return self.rng.choice(["FOO", "BEGINX", "TURNS 1,1", "PLAYS", "STARTING", "YXSTOPX", "ENDX", "7,7",
                                    "DONE", "1,1,1", "INFOX TIMEOUT_TURN 1"])
        return "".join(self.rng.choice("0123456789,- ") for _ in range(self.rng.randint(1, 12)))

    def number_text(self):
        return str(self.rng.choice([0, 1, -1, 5, 7, 10, 15, 19, 20, 21, 2147483647, -2147483648,
                                    99999999999, self.rng.randint(-50, 50)]))

    def coordinate_text(self, valid_hint=True):
        m = self.model
        r = self.rng.random()
        if r < 0.8 and valid_hint:
            sq = m.near_empty(self.rng)
            if sq:
                return f"{sq[0]},{sq[1]}"
        if r < 0.9 and m.stones:
            x, y = self.rng.choice(list(m.stones))
            return f"{x},{y}"
        return self.rng.choice([f"{self.number_text()},{self.number_text()}", "7", "7,7,7", "a,b", "",
                                " 7 , 8 ", "7,-0", "+3,4"])

    def info_line(self):
        r = self.rng.random()
        if r < 0.35:
            return f"INFO TIMEOUT_TURN {self.rng.choice([0, 1, 10, 20, 50, 100, 150, 200, self.args.max_turn_ms])}"
        if r < 0.5:
            return f"INFO TIME_LEFT {self.rng.choice([-5, 0, 5, 10, 11, 50, 1000, 100000, 2147483647])}"
        if r < 0.6:
            return f"INFO MAX_NODE {self.rng.choice([0, 1, 100, 10000, 50000000, -1])}"
        if r < 0.68:
            return f"INFO MAX_DEPTH {self.rng.choice([0, 1, 2, 5, 28, 60, -3])}"
        if r < 0.74:
            return f"INFO PONDERING {self.rng.choice([0, 1])}"
        if r < 0.8:
            return f"INFO RULE {self.rng.choice(RULE_VALUES)}"
        if r < 0.86:
            return f"INFO TIME_INCREMENT {self.rng.choice([0, 100, -100])}"
        key = self.rng.choice(["TIMEOUT_MATCH", "GAME_TYPE", "FOLDER", "MATCH_MODE", "SHOW_DETAIL",
                               "CAUTION_FACTOR", "NOSUCHKEY", "PARAMS", ""])
        return f"INFO {key} {self.number_text()}".rstrip()

    def board_block(self, count):
        """A block of stone lines as a manager would send (sometimes malformed)."""
        m = self.model
        lines = []
        taken = set(m.stones)
        who = self.rng.choice([1, 2])
        for _ in range(count):
            if self.rng.random() < 0.04:
                lines.append(self.rng.choice(["7,7", "a,b,c", "3,3,3", "", "1,1,1,1", "99,99,1", "-1,0,2"]))
                continue
            sq = None
            for _ in range(20):
                if taken and self.rng.random() < 0.8:
                    sx, sy = self.rng.choice(list(taken))
                    cand = (sx + self.rng.randint(-2, 2), sy + self.rng.randint(-2, 2))
                else:
                    cand = (self.rng.randrange(m.width), self.rng.randrange(m.height))
                if m.on_board(*cand) and cand not in taken:
                    sq = cand
                    break
            if sq is None:
                break
            taken.add(sq)
            lines.append(f"{sq[0]},{sq[1]},{who}")
            who = 3 - who
        lines.append(self.rng.choice(["DONE", "DONE", "DONE", "done", " DONE "]))
        return lines

    # ------------------------------------------------------ applying commands
    def apply_block(self, lines):
        """Mirrors readBoardBlock; returns the lines it consumed."""
        m = self.model
        used = 0
        for number, raw in enumerate(lines, start=1):
            used += 1
            text = raw.upper()
            if "DONE" in text:
                if number == 1:
                    m.restricted = 1
                break
            n = split_numbers(text, ",")
            if len(n) != 3:
                break
            if n[2] not in (1, 2):
                break
            if number == 1:
                m.restricted = 1 if n[2] == 1 else 2
            m.put(n[0], n[1], n[2])
        return used

    def command(self, line, block=None, interject=True):
        """Sends one command (and its block) and follows its effect. False once
        the session has ended."""
        m = self.model
        name, args = parse_command(line)
        if name in GUI_COMMANDS:
            m.yx_mode = True
        if name not in (None, "INFO") and m.ponder_on:
            m.ponder_on = False  # any other line ends a ponder search (the model keeps no ponder stone)
        search = False
        forbid = None
        self.send(line)
        consumed = 0
        if block is not None:
            for b in block:
                self.send(b)
        if name == "END":
            return self.finish_session()
        if name == "START":
            sizes = split_numbers(args, " ," if m.yx_mode else ",")
            if len(sizes) == 1 and 5 <= sizes[0] <= 20:
                m.new_board(sizes[0], sizes[0])
            elif len(sizes) == 2 and m.yx_mode and all(5 <= s <= 20 for s in sizes):
                m.new_board(sizes[1], sizes[0])
        elif name == "RECTSTART":
            sizes = split_numbers(args, ",")
            if len(sizes) == 2 and all(5 <= s <= 20 for s in sizes):
                m.new_board(sizes[0], sizes[1])
        elif name == "RESTART":
            m.stones, m.history = {}, []
            m.new_game()
        elif name == "BEGIN":
            m.restricted = 1
            search = True
        elif name == "TURN":
            c = m.coordinates(args)
            if c:
                if not m.stones:
                    m.restricted = 2
                m.put(c[0], c[1], 2)
            search = True
        elif name == "PLAY":
            c = m.coordinates(args)
            if c:
                if not m.stones:
                    m.restricted = 1
                m.put(c[0], c[1], 1)
        elif name == "TAKEBACK":
            c = m.coordinates(args)
            if c and m.history and m.history[-1] == c:
                m.history.pop()
                del m.stones[c]
        elif name in ("BOARD", "YXBOARD"):
            consumed = self.apply_block(block or [])
            search = name == "BOARD"
        elif name in ("YXBLOCK", "YXBLOCKUNDO"):
            consumed = len(block or [])
        elif name == "YXNBEST":
            search = True
        elif name == "INFO" and args.startswith("RULE"):
            return self.info_rule(line, args)
        elif name == "INFO":
            for key in ("TIMEOUT_MATCH", "TIMEOUT_TURN", "TIME_LEFT"):
                if args.startswith(key):
                    n = split_numbers(args[len(key):].strip(BLANKS), ",")
                    if n and key == "TIMEOUT_TURN":
                        m.turn_ms = to_int32(n[0])
                    if n and key == "TIME_LEFT":
                        m.time_left = to_int32(n[0])
                    break
        elif name == "PONDER":
            c = m.coordinates(args)
            if c and c not in m.stones and self.rng.random() < 0.6:
                # No sync line here: it would end the ponder search. The hit:
                time.sleep(self.rng.uniform(0, 0.1))
                return self.command(f"TURN {c[0]},{c[1]}", interject=interject)
        elif name in ("SWAP2BOARD", "YXSWAP2STEP2"):
            m.certain = False
            if name == "SWAP2BOARD":
                return self.await_answer(line, None, interject=False, swap=True)
        if block is not None and any(parse_command(b)[0] for b in block[consumed:]):
            # Lines after the end of a block are read as commands: the model does not follow.
            m.certain = False
        if search:
            return self.await_answer(line, forbid, interject=interject)
        return self.sync(line) is not None

    def info_rule(self, line, args):
        """INFO RULE: a played rule is taken quietly, any other value refused with an
        ERROR line and the rule kept. The model follows what the engine did."""
        lines = self.sync(line)
        if lines is None:
            return False
        numbers = split_numbers(args[len("RULE"):].strip(BLANKS), ",")
        if not numbers:
            return True  # no value: not a setting at all
        expected = rule_of_value(numbers[0], self.args.renju_only)
        refused = any(reply.startswith("ERROR") for reply in lines)
        if refused != (expected is None):
            self.fault("rule", f"{line}: {'refused' if refused else 'taken'}, expected "
                       f"{'refused' if expected is None else expected}")
        if not refused:
            self.model.take_rule(expected)
        return True

    # -------------------------------------------------------------- sessions
    def run_session(self, session_lines):
        self.stats["sessions"] += 1
        self.model = Model()
        self.transcript = []
        self.engine = Engine(self.args.binary, self.workdir)
        start_lines = self.stats["lines"]
        try:
            alive = True
            if self.rng.random() < 0.6:
                # A whole session under one rule from its first game.
                alive = self.command(f"INFO RULE {self.rng.choice([0, 1, 4])}")
            alive = alive and self.command(self.rng.choice(["START 15", "START 20", f"START {self.rng.randint(5, 20)}",
                                                  f"RECTSTART {self.rng.randint(5, 20)},{self.rng.randint(5, 20)}"]))
            alive = alive and self.command(f"INFO TIMEOUT_TURN {self.rng.choice([0, 20, 50, 100, 200])}")
            while alive and self.stats["lines"] - start_lines < session_lines:
                alive = self.step()
            if alive:
                if self.rng.random() < 0.5:
                    self.send("END")
                else:
                    self.engine.close_input()
                self.finish_session()
        finally:
            self.engine.kill()

    def step(self):
        m = self.model
        r = self.rng.random()
        if r < 0.30:
            return self.command("TURN " + self.coordinate_text())
        if r < 0.36:
            return self.command("BEGIN")
        if r < 0.42:
            return self.command(self.info_line())
        if r < 0.47:
            return self.command("PLAY " + self.coordinate_text())
        if r < 0.52:
            last = m.history[-1] if m.history else (7, 7)
            return self.command(f"TAKEBACK {last[0]},{last[1]}" if self.rng.random() < 0.8
                                else "TAKEBACK " + self.coordinate_text())
        if r < 0.58:
            start = self.rng.choice([f"START {self.rng.randint(5, 20)}", f"RECTSTART {self.rng.randint(5, 20)},"
                                     f"{self.rng.randint(5, 20)}", "START 15", "RESTART", "START 4", "START 21",
                                     "RECTSTART 5", "START " + self.number_text()])
            return self.command(start)
        if r < 0.65:
            count = self.rng.randint(0, min(40, m.width * m.height // 3))
            return self.command(self.rng.choice(["BOARD", "YXBOARD"]), block=self.board_block(count))
        if r < 0.68:
            ok = self.command("YXBOARD", block=self.board_block(self.rng.randint(3, 12)))
            return ok and self.command("BEGIN")
        if r < 0.71:
            return self.command(f"YXNBEST {self.rng.choice(['1', '2', '3', '0', '-1', 'x', '2,3'])}")
        if r < 0.74:
            squares = [self.coordinate_text() for _ in range(self.rng.randint(0, 6))]
            if self.rng.random() < 0.1:
                squares = [f"{x},{y}" for x in range(m.width) for y in range(m.height)]
            return self.command(self.rng.choice(["YXBLOCK", "YXBLOCKUNDO"]), block=squares + ["DONE"])
        if r < 0.75:
            return self.command("YXBLOCKRESET")
        if r < 0.79:
            return self.command("PONDER " + self.coordinate_text())
        if r < 0.80 and self.args.swap:
            stones = [ln.rsplit(",", 1)[0] for ln in self.board_block(self.rng.choice([0, 3, 5]))[:-1]]
            return self.command("SWAP2BOARD", block=stones + ["DONE"])
        if r < 0.86:
            return self.command(self.garbage_line())
        if r < 0.90:
            return self.command(self.rng.choice(["ABOUT", "YXSHOWINFO", "YXSHOWFORBID", "YXHASHCLEAR", "EVAL 7,7",
                                                 "YXSTOP", "PARAMS 1"]))
        if r < 0.995:
            # A command name with broken arguments.
            name = self.rng.choice(["TURN", "PLAY", "TAKEBACK", "START", "RECTSTART", "INFO", "PONDER", "YXNBEST"])
            return self.command(f"{name} {self.garbage_line()}")
        return self.command("END")

    def run(self):
        started = time.monotonic()
        while self.stats["lines"] < self.args.lines or (self.args.seconds and
                                                         time.monotonic() - started < self.args.seconds):
            if self.args.seconds and time.monotonic() - started >= self.args.seconds and \
                    self.stats["lines"] >= self.args.lines:
                break
            self.run_session(self.rng.randint(20, self.args.session_lines))
            if self.args.max_sessions and self.stats["sessions"] >= self.args.max_sessions:
                break
        self.stats["seconds"] = round(time.monotonic() - started, 1)
        return self.stats


def to_int32(v):
    v &= 0xFFFFFFFF
    return v - (1 << 32) if v >= 1 << 31 else v


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--binary", default="build/vostrel", help="the engine to drive")
    parser.add_argument("--seed", type=int, default=1)
    parser.add_argument("--lines", type=int, default=20000, help="at least this many lines are sent")
    parser.add_argument("--seconds", type=float, default=0, help="and keep going at least this long")
    parser.add_argument("--session-lines", type=int, default=200, help="most lines in one session")
    parser.add_argument("--max-sessions", type=int, default=0, help="stop after this many sessions (0: no cap)")
    parser.add_argument("--max-turn-ms", type=int, default=300, help="the longest TIMEOUT_TURN sent")
    parser.add_argument("--slack", type=float, default=3.0,
                        help="seconds allowed beyond a turn time, and for replies and exits")
    parser.add_argument("--stop-rate", type=float, default=0.15, help="share of searches sent a YXSTOP")
    parser.add_argument("--end-rate", type=float, default=0.03, help="share of searches sent END or closed input")
    parser.add_argument("--no-swap", dest="swap", action="store_false", help="send no SWAP2BOARD")
    parser.add_argument("--renju-only", action="store_true",
                        help="the engine plays only Renju: INFO RULE 0 and 1 are refused too")
    parser.add_argument("--json", help="write the figures and faults here")
    parser.add_argument("--verbose", action="store_true")
    args = parser.parse_args()
    if not os.access(args.binary, os.X_OK):
        parser.error(f"{args.binary} is not an executable")

    args.binary = os.path.abspath(args.binary)
    fuzzer = Fuzzer(args)
    stats = fuzzer.run()
    kinds = {}
    for f in fuzzer.faults:
        kinds[f["kind"]] = kinds.get(f["kind"], 0) + 1
    stats["fault_kinds"] = kinds
    print(json.dumps(stats, indent=1))
    fuzzer.save()
    return 1 if fuzzer.faults else 0


if __name__ == "__main__":
    sys.exit(main())
