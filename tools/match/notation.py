"""Moves as text: "h8" is column h (x = 7), row 8 (y = 7); a game is the moves run together."""
import re

MOVE_PATTERN = re.compile(r"([a-z])(\d+)")


def format_move(x, y):
    return "%s%d" % (chr(ord("a") + x), y + 1)


def format_moves(moves):
    return "".join(format_move(x, y) for x, y in moves)


def parse_moves(text):
    text = text.strip().lower()
    moves = [(ord(c) - ord("a"), int(n) - 1) for c, n in MOVE_PATTERN.findall(text)]
    if format_moves(moves) != text:
        raise ValueError("not a move list: %r" % text)
    return moves
