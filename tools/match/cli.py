"""Command line of the match runner."""
import argparse
import os
import sys

import movers
import openings
import stats
from referee import RENJU, RULES
from game import EngineLimits
from results import summary
from runner import Match, MatchConfig


def board_size(text):
    parts = text.lower().split("x")
    try:
        sizes = [int(p) for p in parts]
    except ValueError:
        raise argparse.ArgumentTypeError("board size is N or WxH")
    if len(sizes) == 1:
        sizes *= 2
    if len(sizes) != 2 or not all(5 <= s <= 20 for s in sizes):
        raise argparse.ArgumentTypeError("board sides are 5 to 20")
    return sizes


def engine_command(text):
    try:
        return movers.command(text)
    except ValueError as failure:
        raise argparse.ArgumentTypeError(str(failure))


def parse_args(argv):
    p = argparse.ArgumentParser(prog="tools/match", description=(
        "Plays engine A against engine B over the Gomocup protocol under Renju, freestyle or "
        "standard rules, each opening twice with colours exchanged, and reports A's result and Elo."))
    p.add_argument("-a", "--engine-a", required=True, type=engine_command,
                   help="command line of engine A, or mover:random / mover:greedy [--seed N] (built in)")
    p.add_argument("-b", "--engine-b", required=True, type=engine_command, help="command line of engine B")
    p.add_argument("--name-a", default="A")
    p.add_argument("--name-b", default="B")
    p.add_argument("-n", "--games", type=int, default=None,
                   help="games to play (default: every opening twice)")
    p.add_argument("--rule", choices=sorted(RULES), default=RENJU.name,
                   help="renju (default), freestyle (five or more wins, nothing forbidden) or standard "
                        "(exactly five wins, nothing forbidden); sent to both engines as INFO RULE")
    p.add_argument("--board", type=board_size, default=[15, 15], help="N or WxH (default 15)")
    p.add_argument("--turn-ms", type=int, default=1000, help="time per move, 0 for none (default 1000)")
    p.add_argument("--game-ms", type=int, default=0, help="game clock per side, 0 for none")
    p.add_argument("--inc-ms", type=int, default=0, help="increment per move of the game clock")
    for setting in ("turn-ms", "game-ms", "inc-ms"):
        for side in ("a", "b"):
            p.add_argument("--%s-%s" % (setting, side), type=int, default=None,
                           help="--%s for engine %s only" % (setting, side.upper()))
    p.add_argument("--tolerance-ms", type=int, default=100,
                   help="how far past its time an answer may come before it loses (default 100)")
    p.add_argument("--memory-mb", type=int, default=0, help="INFO MAX_MEMORY in MiB (0: not sent)")
    src = p.add_mutually_exclusive_group()
    src.add_argument("--openings", default=openings.STANDARD_FILE,
                     help="openings file (default: the 26 standard openings)")
    src.add_argument("--random-openings", type=int, metavar="STONES",
                     help="random quiet openings of this many stones near the centre")
    src.add_argument("--no-openings", action="store_true", help="every game from the empty board")
    p.add_argument("--seed", type=int, default=None, help="seed of the random openings")
    p.add_argument("--max-moves", type=int, default=0, help="a draw once this many stones stand (0: full board)")
    p.add_argument("-c", "--concurrency", type=int, default=1, help="games in parallel (default 1)")
    p.add_argument("-o", "--games-file", help="append one line per game to this file")
    p.add_argument("--sprt", nargs=4, type=float, metavar=("ELO0", "ELO1", "ALPHA", "BETA"),
                   help="stop when the sequential test decides")
    p.add_argument("--start-timeout-s", type=float, default=10.0,
                   help="how long an engine may take to start a game")
    p.add_argument("-q", "--quiet", action="store_true", help="only the summary")
    args = p.parse_args(argv)
    if args.concurrency < 1:
        p.error("concurrency is at least 1")
    return args


def engine_limits(args, side):
    def setting(name):
        own = getattr(args, "%s_%s" % (name, side))
        return own if own is not None else getattr(args, name)

    return EngineLimits(setting("turn_ms"), setting("game_ms"), setting("inc_ms"), args.tolerance_ms,
                       args.memory_mb * 1024 * 1024)


def main(argv=None):
    args = parse_args(sys.argv[1:] if argv is None else argv)
    width, height = args.board
    rule = RULES[args.rule]
    try:
        if args.no_openings:
            opening_list = []
        elif args.random_openings is not None:
            count = (args.games + 1) // 2 if args.games else 50
            opening_list = openings.random_openings(count, args.random_openings, width, height, args.seed)
        else:
            opening_list = openings.load_openings(args.openings, width, height, rule)
    except (OSError, ValueError) as failure:
        print("match: %s" % failure, file=sys.stderr)
        return 2
    games = args.games if args.games is not None else 2 * max(len(opening_list), 1)
    sprt = stats.Sprt(*args.sprt) if args.sprt else None
    if sprt is not None and args.games is None:
        games = 100000  # the test decides when to stop
    limits = [engine_limits(args, side) for side in ("a", "b")]
    config = MatchConfig(args.engine_a, args.engine_b, args.name_a, args.name_b, width, height, games,
                         opening_list, limits[0], limits[1], args.concurrency, args.max_moves,
                         os.path.abspath(args.games_file) if args.games_file else None, sprt,
                         args.start_timeout_s, args.quiet, rule)
    match = Match(config)
    played_all = match.run()
    print(summary(config, match.tally, played_all), flush=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
