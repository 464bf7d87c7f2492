"""Training positions from datagen's game files (one game a line:
"<result B|W|D> <moves such as h8h9j10> <ply:score,...>"), as arrays; each
file's arrays are cached beside it as <file>.npz."""
import os
import re

import numpy as np

SIDE = 15
MOVE = re.compile(r"([a-z])(\d+)")


def parse_line(line):
    parts = line.split()
    if len(parts) < 2:
        return None
    result = parts[0]
    moves = [(ord(c) - ord("a"), int(r) - 1) for c, r in MOVE.findall(parts[1])]
    kept = []
    if len(parts) > 2:
        for item in parts[2].split(","):
            ply, score = item.split(":")
            kept.append((int(ply), int(score)))
    return result, moves, kept


def positions_of_file(path):
    """boards int8 [N, SIDE, SIDE] (0 empty, 1 Black, 2 White; [y, x]),
    black_to_move bool [N], score int32 [N] (the search's, for the side to
    move), result float32 [N] (1 the side to move won, 0 lost, 0.5 drawn),
    game int32 [N] (line number of the game in its file)."""
    boards, black, scores, results, games = [], [], [], [], []
    with open(path) as f:
        for number, line in enumerate(f):
            parsed = parse_line(line)
            if parsed is None:
                continue
            result, moves, kept = parsed
            board = np.zeros((SIDE, SIDE), dtype=np.int8)
            played = 0
            for ply, score in kept:
                while played < ply:
                    x, y = moves[played]
                    board[y, x] = 1 if played % 2 == 0 else 2
                    played += 1
                black_moves = ply % 2 == 0
                boards.append(board.copy())
                black.append(black_moves)
                scores.append(score)
                if result == "D":
                    results.append(0.5)
                else:
                    results.append(1.0 if (result == "B") == black_moves else 0.0)
                games.append(number)
    if not boards:
        empty = np.zeros((0, SIDE, SIDE), dtype=np.int8)
        return dict(boards=empty, black=np.zeros(0, bool), score=np.zeros(0, np.int32),
                    result=np.zeros(0, np.float32), game=np.zeros(0, np.int32))
    return dict(boards=np.stack(boards), black=np.array(black), score=np.array(scores, dtype=np.int32),
                result=np.array(results, dtype=np.float32), game=np.array(games, dtype=np.int32))


def load(path):
    cache = path + ".npz"
    if os.path.exists(cache) and os.path.getmtime(cache) >= os.path.getmtime(path):
        with np.load(cache) as z:
            return {k: z[k] for k in z.files}
    arrays = positions_of_file(path)
    np.savez(cache, **arrays)
    return arrays


def load_many(paths):
    """All files' positions; "source" numbers each position's directory in
    order of first appearance (one directory, one generation of games)."""
    parts = [load(p) for p in paths]
    out = {k: np.concatenate([p[k] for p in parts]) for k in parts[0]}
    directories = list(dict.fromkeys(os.path.dirname(os.path.abspath(p)) for p in paths))
    out["source"] = np.concatenate([np.full(len(part["score"]), directories.index(os.path.dirname(os.path.abspath(p))),
                                            np.int32) for p, part in zip(paths, parts)])
    # Games are numbered per file; make them unique across files for the split.
    offset, games = 0, []
    for p in parts:
        games.append(p["game"] + offset)
        offset += int(p["game"].max()) + 1 if len(p["game"]) else 0
    out["game"] = np.concatenate(games)
    return out
