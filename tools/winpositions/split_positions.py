#!/usr/bin/env python3
"""Merges winpositions outputs and splits them between the fast and the slow
test suites: the fast one gets the first position of each kind and line length
and the first few without a win; the slow one gets the rest.

    split_positions.py OUT_DIR SELECTED_FILE...
"""
import sys

FAST_NO_WIN = 8
HEADER = (
    "# record kind attacker-moves line seed:game:ply, from tools/winpositions (see its README).\n"
    "# kind: VCF, VCT (no VCF), NONE (no forced win found). The line alternates the\n"
    "# attacker's moves and the defender's; a line stopping short of the five needs\n"
    "# the five (or the four and the five) still, which the count includes.\n"
)


def main():
    if len(sys.argv) < 3:
        sys.exit(__doc__)
    out_dir, inputs = sys.argv[1], sys.argv[2:]
    fast, slow, seen = [], [], set()
    no_win = 0
    for path in inputs:
        with open(path) as f:
            for line in f:
                fields = line.split()
                if len(fields) != 5:
                    continue
                kind, length = fields[1], fields[2]
                if kind == "NONE":
                    take = no_win < FAST_NO_WIN
                    no_win += 1
                else:
                    take = (kind, length) not in seen
                    seen.add((kind, length))
                (fast if take else slow).append(line)
    for name, lines in (("positions_fast.txt", fast), ("positions_slow.txt", slow)):
        with open(f"{out_dir}/{name}", "w") as f:
            f.write(HEADER)
            f.writelines(lines)


if __name__ == "__main__":
    main()
