#!/usr/bin/env python3
"""Two tiny Gomocup-protocol opponents for legality testing, on the referee's board:

  random  plays a uniformly random legal square;
  greedy  makes its five, else blocks the opponent's five, else the opponent's
          straight four, else extends its own longest line (ties drawn at random).

Both play by the rule of the last INFO RULE (0 freestyle, 1 standard, any value with
bit 4 Renju; Renju until told): they never play a square the rule forbids them.

    python3 tools/match/movers.py random|greedy [--seed N]

The match runner also takes `mover:random` and `mover:greedy` as an engine command.
"""
import argparse
import os
import random
import shlex
import sys

from referee import (BLACK, DIRECTIONS, EMPTY, FORBIDDEN, RENJU, WHITE, Board, is_straight_four, judge,
                     other, rule_of_value, winning_squares)

KINDS = ("random", "greedy")
MOVER_PREFIX = "mover:"
NEAR = 2  # the greedy mover looks at squares this close to a stone


def side_to_move(board):
    """Black moves first, so the colour to move follows from the number of stones."""
    return BLACK if board.stones % 2 == 0 else WHITE


def is_legal(board, x, y, colour, rule):
    if not board.is_empty(x, y):
        return False
    return colour not in rule.restricted or judge(board, x, y, colour, rule) not in FORBIDDEN


def random_move(board, colour, rule, rng):
    # The first legal square of a random order is a uniform draw among the legal
    # ones, and seldom needs more than a few squares judged.
    squares = [(x, y) for x in range(board.width) for y in range(board.height)]
    rng.shuffle(squares)
    return next((s for s in squares if is_legal(board, *s, colour, rule)), None)


def straight_four_squares(board, colour, rule):
    """Empty squares where colour would make a straight four (two ways to five)."""
    squares = []
    for x, y in near_squares(board):
        board.put(x, y, colour)
        if any(is_straight_four(board, x, y, dx, dy, colour, rule) for dx, dy in DIRECTIONS):
            squares.append((x, y))
        board.remove(x, y)
    return squares


def near_squares(board):
    """Empty squares within NEAR of some stone."""
    squares = set()
    for x in range(board.width):
        for y in range(board.height):
            if board.cells[x][y] == EMPTY:
                continue
            for nx in range(x - NEAR, x + NEAR + 1):
                for ny in range(y - NEAR, y + NEAR + 1):
                    if board.is_empty(nx, ny):
                        squares.add((nx, ny))
    return sorted(squares)


def longest_run(board, x, y, colour):
    board.put(x, y, colour)
    try:
        return max(board.run_length(x, y, dx, dy) for dx, dy in DIRECTIONS)
    finally:
        board.remove(x, y)


def greedy_move(board, colour, rule, rng):
    if board.stones == 0:
        return board.width // 2, board.height // 2
    opponent = other(colour)
    for squares in (sorted(winning_squares(board, colour, rule)), sorted(winning_squares(board, opponent, rule)),
                    straight_four_squares(board, opponent, rule)):
        legal = [s for s in squares if is_legal(board, *s, colour, rule)]
        if legal:
            return rng.choice(legal)
    candidates = [s for s in near_squares(board) if is_legal(board, *s, colour, rule)]
    if not candidates:
        return random_move(board, colour, rule, rng)
    runs = {s: longest_run(board, *s, colour) for s in candidates}
    best = max(runs.values())
    return rng.choice([s for s in candidates if runs[s] == best])


MOVERS = {"random": random_move, "greedy": greedy_move}


class Player:
    """The protocol side: the board as the manager sends it, answered by one mover."""

    def __init__(self, kind, rng, out=sys.stdout):
        self.kind = kind
        self.choose = MOVERS[kind]
        self.rng = rng
        self.out = out
        self.rule = RENJU
        self.board = Board(15, 15)

    def say(self, line):
        self.out.write(line + "\n")
        self.out.flush()

    def answer(self):
        colour = side_to_move(self.board)
        move = self.choose(self.board, colour, self.rule, self.rng)
        if move is None:
            self.say("ERROR no legal square left")
            return
        self.board.put(*move, colour)
        self.say("%d,%d" % move)

    def place(self, text):
        """Puts the opponent's stone given as "x,y"; False when it is no empty square."""
        try:
            x, y = (int(v) for v in text.split(","))
        except ValueError:
            return False
        if not self.board.is_empty(x, y):
            return False
        self.board.put(x, y, side_to_move(self.board))
        return True

    def read_block(self, lines):
        """A BOARD block: "x,y,1" own stones, "x,y,2" the opponent's, up to DONE."""
        own, theirs = [], []
        for line in lines:
            line = line.strip().upper()
            if line == "DONE":
                break
            x, y, who = (int(v) for v in line.split(","))
            (own if who == 1 else theirs).append((x, y))
        self.board = Board(self.board.width, self.board.height)
        # The side to move owns the "1" stones.
        mine = BLACK if (len(own) + len(theirs)) % 2 == 0 else WHITE
        for squares, colour in ((own, mine), (theirs, other(mine))):
            for x, y in squares:
                self.board.put(x, y, colour)

    def set_rule(self, text):
        try:
            rule = rule_of_value(int(text))
        except ValueError:
            rule = None
        if rule is None:
            self.say("ERROR rules played: 0 (freestyle), 1 (standard), 4 (Renju)")
        else:
            self.rule = rule

    def run(self, lines):
        for line in lines:
            words = line.strip().split(None, 1)
            if not words:
                continue
            command, rest = words[0].upper(), words[1] if len(words) > 1 else ""
            if command in ("START", "RECTSTART"):
                sizes = [int(v) for v in rest.split(",")]
                self.board = Board(sizes[0], sizes[-1])
                self.say("OK")
            elif command == "RESTART":
                self.board = Board(self.board.width, self.board.height)
                self.say("OK")
            elif command == "INFO":
                key, _, value = rest.partition(" ")
                if key.upper() == "RULE":
                    self.set_rule(value.strip())
            elif command == "BEGIN":
                self.answer()
            elif command == "TURN":
                if self.place(rest):
                    self.answer()
                else:
                    self.say("ERROR not an empty square: " + rest)
            elif command == "BOARD":
                self.read_block(lines)
                self.answer()
            elif command == "ABOUT":
                self.say('name="%s mover", version="1"' % self.kind)
            elif command == "END":
                return
            else:
                self.say("UNKNOWN " + command)


def command(text):
    """The command line of `mover:KIND [options]`, any other engine command as it is."""
    words = shlex.split(text)
    if not words or not words[0].startswith(MOVER_PREFIX):
        return text
    kind = words[0][len(MOVER_PREFIX):]
    if kind not in KINDS:
        raise ValueError("no mover called %r (movers: %s)" % (kind, ", ".join(KINDS)))
    return shlex.join([sys.executable, os.path.abspath(__file__), kind] + words[1:])


def main(argv=None):
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("kind", choices=KINDS)
    parser.add_argument("--seed", type=int, default=None, help="seed of the random choices (default: fresh)")
    args = parser.parse_args(argv)
    Player(args.kind, random.Random(args.seed)).run(iter(sys.stdin.readline, ""))
    return 0


if __name__ == "__main__":
    sys.exit(main())
