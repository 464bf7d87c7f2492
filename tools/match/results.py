"""Results of a match: the games from A's point of view, their tally (W/L/D, game
pairs for the sequential test, faults) and the text printed as games finish."""
import threading

import notation
import stats
from referee import BLACK, WHITE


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

        def proven(colour):
            stone = r.first_proven[colour]
            return "-" if stone is None else str(stone)

        return ("game=%d opening=%s black=%s white=%s result=%s reason=%s moves=%s "
                "time_black=%s time_white=%s rule=%s missed_fives=%d/%d proven_black=%s proven_white=%s" % (
                    self.number, self.opening_name, black, white, r.score_text(), r.reason,
                    notation.format_moves(r.moves), times(BLACK), times(WHITE), config.rule.name,
                    r.missed_fives[BLACK], r.missed_fives[WHITE], proven(BLACK), proven(WHITE)))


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

    def missed_fives(self):
        """Moves played elsewhere while a five was there to be made, per engine name side."""
        missed = {"A": 0, "B": 0}
        for record in self.records.values():
            for colour, count in record.result.missed_fives.items():
                missed["A" if colour == record.a_colour else "B"] += count
        return missed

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


def first_proven_stones(tally, side):
    """The stone numbers at which engine "A" or "B" first reported a proven result, one per game that had one."""
    stones = []
    for record in tally.records.values():
        a_colour = record.a_colour
        colour = a_colour if side == "A" else (WHITE if a_colour == BLACK else BLACK)
        if record.result.first_proven[colour] is not None:
            stones.append(record.result.first_proven[colour])
    return stones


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
        lines = ["%s vs %s: %d games%s, %s rules" % (config.name_a, config.name_b, n,
                                                    "" if played_all else " (stopped early)", config.rule.name),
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
        missed = tally.missed_fives()
        if any(missed.values()):
            lines.append("missed fives: %s %d, %s %d" % (config.name_a, missed["A"], config.name_b, missed["B"]))
        for side, name in (("A", config.name_a), ("B", config.name_b)):
            stones = first_proven_stones(tally, side)
            if stones:
                lines.append("%s first proven result: in %d of %d games, at stone %.1f on average" % (
                    name, len(stones), len(tally.records), sum(stones) / len(stones)))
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
