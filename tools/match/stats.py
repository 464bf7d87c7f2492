"""Match statistics: score, Elo with a 95 % interval, and the sequential probability
ratio test on game pairs (pentanomial model)."""
import math

Z_95 = 1.959964
PAIR_SCORES = (0.0, 0.25, 0.5, 0.75, 1.0)  # A's average over the two games of a pair


def elo_of(score):
    """Logistic Elo of a score; all wins or all losses are infinitely far."""
    if score <= 0.0:
        return -math.inf
    if score >= 1.0:
        return math.inf
    return -400.0 * math.log10(1.0 / score - 1.0) + 0.0  # + 0.0: an even score is 0, not -0


def score_of(elo):
    return 1.0 / (1.0 + 10.0 ** (-elo / 400.0))


class EloEstimate:
    def __init__(self, elo, low, high):
        self.elo, self.low, self.high = elo, low, high

    def contains(self, value):
        return self.low is not None and self.low <= value <= self.high

    def text(self):
        if self.low is None:
            return "%+.1f, 95%% interval not known yet" % self.elo
        return "%+.1f, 95%% interval [%+.1f, %+.1f]" % (self.elo, self.low, self.high)


def elo_interval(wins, losses, draws):
    """Elo of A's score and its 95 % interval from the spread of the single games."""
    n = wins + losses + draws
    if n == 0:
        return None
    mean = (wins + 0.5 * draws) / n
    variance = (wins * (1 - mean) ** 2 + draws * (0.5 - mean) ** 2 + losses * mean ** 2) / n
    if variance == 0:  # all wins, all losses or all draws: no spread to measure yet
        return EloEstimate(elo_of(mean), None, None)
    half = Z_95 * math.sqrt(variance / n)
    return EloEstimate(elo_of(mean), elo_of(mean - half), elo_of(mean + half))


def pair_index(score_a_first, score_a_second):
    """The pentanomial bucket of a pair of games: 0 (two losses) to 4 (two wins)."""
    return int(round((score_a_first + score_a_second) * 2))


def _closest_distribution(probs, target):
    """The distribution on PAIR_SCORES nearest to probs (by likelihood) whose mean is
    target: p_i = probs_i / (1 + lam (a_i - target)), lam found by bisection."""
    shifts = [a - target for a in PAIR_SCORES]
    # 1 + lam * shift must stay positive for every bucket.
    low = -1.0 / max(shifts) + 1e-12
    high = -1.0 / min(shifts) - 1e-12

    def slope(lam):
        return sum(p * s / (1 + lam * s) for p, s in zip(probs, shifts))

    for _ in range(200):
        middle = (low + high) / 2
        if slope(middle) > 0:
            low = middle
        else:
            high = middle
    lam = (low + high) / 2
    return [p / (1 + lam * s) for p, s in zip(probs, shifts)]


def sprt_llr(pairs, elo0, elo1):
    """Log-likelihood ratio of elo1 against elo0 (logistic Elo) for pentanomial pair counts."""
    n = sum(pairs)
    if n == 0:
        return 0.0
    # A small prior keeps empty buckets from ending the test on the first pairs.
    regular = [c + 1e-3 for c in pairs]
    total = sum(regular)
    probs = [c / total for c in regular]
    p0 = _closest_distribution(probs, score_of(elo0))
    p1 = _closest_distribution(probs, score_of(elo1))
    return n * sum(p * math.log(a / b) for p, a, b in zip(probs, p1, p0))


def sprt_bounds(alpha, beta):
    return math.log(beta / (1 - alpha)), math.log((1 - beta) / alpha)


class Sprt:
    def __init__(self, elo0, elo1, alpha, beta):
        self.elo0, self.elo1 = elo0, elo1
        self.lower, self.upper = sprt_bounds(alpha, beta)

    def llr(self, pairs):
        return sprt_llr(pairs, self.elo0, self.elo1)

    def decision(self, pairs):
        llr = self.llr(pairs)
        if llr >= self.upper:
            return "H1 accepted"
        if llr <= self.lower:
            return "H0 accepted"
        return None
