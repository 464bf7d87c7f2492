"""Simultaneous-perturbation stochastic approximation of the engine's search
parameters: every iteration perturbs all chosen parameters at once by +-c_k steps,
plays the plus side against the minus side over game pairs (one opening, both
colours), and moves each parameter along its perturbation by the result."""
import argparse
import json
import os
import random
import shlex
import subprocess
import sys

ALPHA = 0.602
GAMMA = 0.101


class Parameter:
    def __init__(self, name, default, low, high, step):
        self.name, self.default, self.low, self.high, self.step = name, default, low, high, step

    def clamp(self, value):
        return min(max(value, self.low), self.high)


def parse_listing(text):
    """The engine's PARAMS output, "name default min max step" per line, by name."""
    params = {}
    for line in text.splitlines():
        fields = line.split()
        if not fields:
            continue
        if len(fields) != 5:
            raise ValueError("unexpected parameter line: %r" % line)
        name = fields[0]
        default, low, high, step = (int(f) for f in fields[1:])
        params[name] = Parameter(name, default, low, high, step)
    return params


def read_parameters(engine_command):
    output = subprocess.run(shlex.split(engine_command) + ["PARAMS"], capture_output=True, text=True,
                            timeout=30, check=True).stdout
    return parse_listing(output)


class Gains:
    """a_k = a / (k + 1 + A)^alpha and c_k = c / (k + 1)^gamma, both in parameter steps."""

    def __init__(self, a, c, big_a, alpha=ALPHA, gamma=GAMMA):
        self.a, self.c, self.big_a, self.alpha, self.gamma = a, c, big_a, alpha, gamma

    def a_k(self, k):
        return self.a / (k + 1 + self.big_a) ** self.alpha

    def c_k(self, k):
        return self.c / (k + 1) ** self.gamma

    def as_dict(self):
        return {"a": self.a, "c": self.c, "A": self.big_a, "alpha": self.alpha, "gamma": self.gamma}


def engine_values(theta, params, delta, c_k, sign):
    """Whole-number values for one side: theta + sign * c_k * delta, in range."""
    return {name: int(round(params[name].clamp(theta[name] + sign * c_k * params[name].step * delta[name])))
            for name in theta}


def engine_command(base, values):
    return base + "".join(" PARAM %s=%d" % (name, value) for name, value in sorted(values.items()))


def updated_theta(theta, params, delta, result, a_k, c_k):
    """One gradient step; `result` is the plus side's wins minus losses."""
    return {name: params[name].clamp(
                theta[name] + a_k * params[name].step * result * delta[name] / (2.0 * c_k))
            for name in theta}


def new_state(params, names, gains, seed):
    rng = random.Random(seed)
    return {"iteration": 0, "theta": {n: float(params[n].default) for n in names}, "gains": gains.as_dict(),
            "seed": seed, "rng": rng_to_json(rng), "history": []}


def rng_to_json(rng):
    version, internal, gauss = rng.getstate()
    return [version, list(internal), gauss]


def rng_from_json(saved):
    rng = random.Random()
    rng.setstate((saved[0], tuple(saved[1]), saved[2]))
    return rng


def save_state(path, state):
    temporary = path + ".tmp"
    with open(temporary, "w") as f:
        json.dump(state, f, indent=1)
    os.replace(temporary, path)


def step_iteration(state, params, play):
    """Plays one iteration through play(plus_values, minus_values, iteration) -> wins
    minus losses of the plus side, and advances the state in place."""
    k = state["iteration"]
    g = state["gains"]
    gains = Gains(g["a"], g["c"], g["A"], g["alpha"], g["gamma"])
    rng = rng_from_json(state["rng"])
    theta = state["theta"]
    delta = {name: rng.choice((-1, 1)) for name in sorted(theta)}
    c_k, a_k = gains.c_k(k), gains.a_k(k)
    plus = engine_values(theta, params, delta, c_k, +1)
    minus = engine_values(theta, params, delta, c_k, -1)
    result = play(plus, minus, k)
    state["theta"] = updated_theta(theta, params, delta, result, a_k, c_k)
    state["rng"] = rng_to_json(rng)
    state["iteration"] = k + 1
    state["history"].append(result)
    return result


def progress_line(state, params, result):
    values = " ".join("%s=%.1f" % (n, v) for n, v in sorted(state["theta"].items()))
    return "iteration %d: plus side wins - losses %+d, %s" % (state["iteration"], result, values)


def final_report(state, params):
    lines = ["%-28s %8s %8s %8s" % ("parameter", "default", "tuned", "steps")]
    for name, value in sorted(state["theta"].items()):
        p = params[name]
        lines.append("%-28s %8d %8d %+8.2f" % (name, p.default, int(round(value)), (value - p.default) / p.step))
    return "\n".join(lines)


def match_player(args, opening_list):
    """play() over tools/match: `pairs` game pairs, openings taken in turn."""
    import game
    from runner import Match, MatchConfig

    limits = game.EngineLimits(args.turn_ms, tolerance_ms=args.tolerance_ms,
                               memory_bytes=args.memory_mb * 1024 * 1024)

    def play(plus, minus, k):
        first = k * args.pairs
        chosen = [opening_list[(first + i) % len(opening_list)] for i in range(args.pairs)]
        config = MatchConfig(engine_command(args.engine, plus), engine_command(args.engine, minus), "plus", "minus",
                             15, 15, 2 * args.pairs, chosen, limits, limits, args.concurrency, quiet=True)
        match = Match(config)
        if not match.run():
            raise KeyboardInterrupt
        wins, losses, _ = match.tally.counts()
        return wins - losses

    return play


def parse_args(argv):
    p = argparse.ArgumentParser(prog="tools/spsa", description=(
        "Tunes the engine's search parameters by SPSA over game pairs from the standard "
        "openings; the state file makes a run resumable."))
    p.add_argument("-e", "--engine", default="./build/vostrel", help="engine command line (default ./build/vostrel)")
    p.add_argument("-p", "--params", help="comma-separated parameter names (see ENGINE PARAMS)")
    p.add_argument("-s", "--state", required=True, help="JSON state file: resumed when it exists")
    p.add_argument("-i", "--iterations", type=int, default=100, help="iterations to reach (default 100)")
    p.add_argument("--pairs", type=int, default=4, help="game pairs per iteration (default 4)")
    p.add_argument("-c", "--concurrency", type=int, default=1, help="games in parallel (default 1)")
    p.add_argument("--turn-ms", type=int, default=100, help="time per move (default 100)")
    p.add_argument("--tolerance-ms", type=int, default=300, help="lateness before a loss on time (default 300)")
    p.add_argument("--memory-mb", type=int, default=0, help="INFO MAX_MEMORY in MiB (0: not sent)")
    p.add_argument("--a", type=float, default=1.0, metavar="GAIN", help="step gain a, in steps (default 1.0)")
    p.add_argument("--c", type=float, default=2.0, metavar="STEPS", help="perturbation c, in steps (default 2.0)")
    p.add_argument("--A", type=float, default=None, metavar="ITERATIONS",
                   help="stability constant A (default: a tenth of --iterations); a resumed run keeps "
                        "the gains of its state file")
    p.add_argument("--seed", type=int, default=1, help="seed of the perturbations (default 1)")
    p.add_argument("--openings", default=None, help="openings file (default: the 26 standard openings)")
    args = p.parse_args(argv)
    if args.pairs < 1 or args.concurrency < 1 or args.iterations < 0 or args.memory_mb < 0:
        p.error("pairs and concurrency are at least 1, iterations and memory at least 0")
    return args


def main(argv=None):
    args = parse_args(sys.argv[1:] if argv is None else argv)
    import openings

    try:
        params = read_parameters(args.engine)
    except (OSError, subprocess.SubprocessError, ValueError) as failure:
        print("spsa: cannot read the parameters of %s: %s" % (args.engine, failure), file=sys.stderr)
        return 2
    if os.path.exists(args.state):
        with open(args.state) as f:
            state = json.load(f)
        if args.params and sorted(args.params.split(",")) != sorted(state["theta"]):
            print("spsa: %s tunes %s" % (args.state, ",".join(sorted(state["theta"]))), file=sys.stderr)
            return 2
        print("resuming at iteration %d" % state["iteration"], flush=True)
    else:
        names = [n for n in (args.params or "").split(",") if n]
        unknown = [n for n in names if n not in params]
        if not names or unknown:
            print("spsa: unknown or no parameters: %s" % ",".join(unknown), file=sys.stderr)
            return 2
        big_a = args.A if args.A is not None else args.iterations / 10.0
        state = new_state(params, names, Gains(args.a, args.c, big_a), args.seed)
    missing = [n for n in state["theta"] if n not in params]
    if missing:
        print("spsa: the engine has no parameter %s" % ",".join(missing), file=sys.stderr)
        return 2
    opening_list = openings.load_openings(args.openings or openings.STANDARD_FILE, 15, 15)
    play = match_player(args, opening_list)
    try:
        while state["iteration"] < args.iterations:
            result = step_iteration(state, params, play)
            save_state(args.state, state)
            print(progress_line(state, params, result), flush=True)
    except KeyboardInterrupt:
        print("interrupted; %s holds iteration %d" % (args.state, state["iteration"]), flush=True)
    print(final_report(state, params), flush=True)
    return 0
