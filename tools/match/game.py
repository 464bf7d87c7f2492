"""One refereed game between two engine processes over the Gomocup protocol."""
import re
import time

import notation
from engine import EngineDied, EngineTimeout
from referee import BLACK, WHITE, FIVE, FORBIDDEN, RENJU, Board, judge, winning_squares

MOVE_ANSWER = re.compile(r"^\s*(-?\d+)\s*,\s*(-?\d+)\s*$")
# A search report with a proven result: a win or a loss in so many plies ("ev +M9", "ev -M4").
PROVEN_REPORT = re.compile(r"\bev [+-]M\d+")
UNLIMITED_MS = 2147483647  # the manager's "no game clock": more than any game lasts


class EngineLimits:
    """What one engine is given: its time and the memory it may use."""

    def __init__(self, turn_ms, game_ms=0, increment_ms=0, tolerance_ms=100, memory_bytes=0):
        self.turn_ms = turn_ms            # 0: no limit per move
        self.game_ms = game_ms            # 0: no game clock
        self.increment_ms = increment_ms
        self.tolerance_ms = tolerance_ms
        self.memory_bytes = memory_bytes


class GameResult:
    def __init__(self, moves, winner, reason, times=None, loser_fault=False, missed_fives=None,
                 first_proven=None):
        self.moves = moves          # every stone, the opening's included
        self.winner = winner        # BLACK, WHITE or None for a draw
        self.reason = reason        # one word: five, a forbidden shape, time, crash, illegal:..., full, move-limit
        self.times = times or {BLACK: [], WHITE: []}  # answer times in ms, per side
        self.loser_fault = loser_fault  # the loser's engine misbehaved and must be restarted
        # Per side, the moves played elsewhere while a five was there to be made.
        self.missed_fives = missed_fives or {BLACK: 0, WHITE: 0}
        # Per side, the stone number (1 for the first stone of the game) of the
        # first answer whose reports showed a proven result; None: never.
        self.first_proven = first_proven or {BLACK: None, WHITE: None}

    def score_text(self):
        return {BLACK: "1-0", WHITE: "0-1", None: "1/2-1/2"}[self.winner]


class Clock:
    """One side's time: the limit per move and what is left of the game clock."""

    def __init__(self, limits):
        self.limits = limits
        self.left = limits.game_ms

    def allowance_ms(self):
        """How long this answer may take, tolerance not counted; None: no limit."""
        bounds = []
        if self.limits.turn_ms > 0:
            bounds.append(self.limits.turn_ms)
        if self.limits.game_ms > 0:
            bounds.append(max(self.left, 0))
        return min(bounds) if bounds else None

    def charge(self, elapsed_ms):
        if self.limits.game_ms > 0:
            self.left += self.limits.increment_ms - elapsed_ms


def rule_line(rule):
    return "INFO RULE %d" % rule.value


def settings_lines(limits, rule=RENJU):
    lines = ["INFO TIMEOUT_TURN %d" % (limits.turn_ms if limits.turn_ms > 0 else UNLIMITED_MS),
             "INFO TIMEOUT_MATCH %d" % limits.game_ms,
             "INFO TIME_LEFT %d" % (limits.game_ms if limits.game_ms > 0 else UNLIMITED_MS),
             rule_line(rule)]
    if limits.increment_ms:
        lines.append("INFO TIME_INCREMENT %d" % limits.increment_ms)
    if limits.memory_bytes:
        lines.append("INFO MAX_MEMORY %d" % limits.memory_bytes)
    return lines


def new_game(engine, width, height, limits, start_timeout_s, rule=RENJU):
    """The engine ready for a new game: running, START answered, settings sent."""
    engine.ensure_running()
    engine.drain()
    # The rule goes before START too: an engine may take a new rule only with a new
    # game, and a manager sends its settings after START.
    engine.send(rule_line(rule))
    engine.send("START %d" % width if width == height else "RECTSTART %d,%d" % (width, height))
    deadline = time.monotonic() + start_timeout_s
    engine.read_ok(deadline)
    engine.send(*settings_lines(limits, rule))
    # The settings may resize the engine's tables: that is set-up, not the first move's time.
    engine.sync(deadline)


def first_command(board_moves, colour):
    """BEGIN on an empty board, otherwise the stones so far as a BOARD block (1 = own)."""
    if not board_moves:
        return ["BEGIN"]
    lines = ["BOARD"]
    for i, (x, y) in enumerate(board_moves):
        stone = BLACK if i % 2 == 0 else WHITE
        lines.append("%d,%d,%d" % (x, y, 1 if stone == colour else 2))
    lines.append("DONE")
    return lines


def play_game(engines, width, height, opening_moves, limits, max_moves=0, stop=None, rule=RENJU):
    """engines, limits: {BLACK: ..., WHITE: ...}, the processes (ready, see new_game) and
    their time controls.
    max_moves: a draw once the board holds this many stones (0: only a full board).
    rule: the referee's rule (see referee.Rule)."""
    board = Board(width, height)
    moves = list(opening_moves)
    for i, (x, y) in enumerate(moves):
        board.put(x, y, BLACK if i % 2 == 0 else WHITE)
    clocks = {colour: Clock(limits[colour]) for colour in (BLACK, WHITE)}
    started = {BLACK: False, WHITE: False}
    colour = BLACK if len(moves) % 2 == 0 else WHITE

    times = {BLACK: [], WHITE: []}
    missed_fives = {BLACK: 0, WHITE: 0}
    first_proven = {BLACK: None, WHITE: None}

    def finish(winner, reason, fault=False):
        return GameResult(moves, winner, reason, times, fault, missed_fives, first_proven)

    while True:
        if board.is_full():
            return finish(None, "full")
        if max_moves and len(moves) >= max_moves:
            return finish(None, "move-limit")
        if stop is not None and stop.is_set():
            return None
        engine = engines[colour]
        opponent = WHITE if colour == BLACK else BLACK
        lines = []
        clock = clocks[colour]
        if clock.limits.game_ms > 0:
            lines.append("INFO TIME_LEFT %d" % max(clock.left, 0))
        if started[colour]:
            lines.append("TURN %d,%d" % moves[-1])
        else:
            lines += first_command(moves, colour)
            started[colour] = True
        allowance = clock.allowance_ms()
        tolerance = clock.limits.tolerance_ms
        limit_s = (allowance + tolerance) / 1000.0 if allowance is not None else 24 * 3600.0
        try:
            engine.send(*lines)
            sent = time.monotonic()
            answer = engine.read_answer(sent + limit_s)
        except EngineTimeout:
            times[colour].append(int(limit_s * 1000))
            return finish(opponent, "time", fault=True)
        except EngineDied:
            return finish(opponent, "crash", fault=True)
        elapsed_ms = (time.monotonic() - sent) * 1000.0
        times[colour].append(int(round(elapsed_ms)))
        if allowance is not None and elapsed_ms > allowance + tolerance:
            return finish(opponent, "time", fault=True)
        clock.charge(elapsed_ms)
        if first_proven[colour] is None and any(PROVEN_REPORT.search(line) for line in engine.chatter):
            first_proven[colour] = len(moves) + 1
        found = MOVE_ANSWER.match(answer)
        if not found:
            return finish(opponent, "illegal:answer", fault=True)
        x, y = int(found.group(1)), int(found.group(2))
        if not board.on_board(x, y):
            return finish(opponent, "illegal:off-board:%d,%d" % (x, y), fault=True)
        if not board.is_empty(x, y):
            return finish(opponent, "illegal:occupied:" + notation.format_move(x, y), fault=True)
        outcome = judge(board, x, y, colour, rule)
        if outcome != FIVE and winning_squares(board, colour, rule):
            missed_fives[colour] += 1
        board.put(x, y, colour)
        moves.append((x, y))
        if outcome == FIVE:
            return finish(colour, "five")
        if outcome in FORBIDDEN:
            return finish(opponent, outcome)
        colour = opponent
