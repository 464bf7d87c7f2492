// Fits the evaluation weights to game results (logistic regression of the
// result on the evaluation). The evaluation is linear in the weights: the
// stretch weights behind the score bytes (restricted and unrestricted colour),
// the per-code weights of the mover and the opponent, and the forbidden-point
// terms. Each position of a datagen file is replayed once and reduced to its
// feature counts; the fit then runs on those.
//   tune [--rule renju|freestyle|standard] [--keep-proven] [--k K] [--lambda L] [--l2 R]
//        [--iterations N] [--test-every N] FILE...
// The files must have been played under the rule given (datagen --rule); the
// fit starts from that rule's weights.
// lambda weighs the game result against the search score as the target
// (1 = result only); l2 pulls each weight towards its built-in value. Every
// 10th game (by default) is held out as a test set.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <map>
#include <set>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "board/pattern_score.h"
#include "board/pattern_table.h"
#include "board/position.h"
#include "search/evaluate.h"
#include "search/score.h"
#include "game_record.h"

using namespace vostrel;
using vostrel::tools::parseMoves;

namespace {

// Parameter layout.
constexpr int RESTRICTED_STRETCH = 0;                              // 10: build[5], block[5]
constexpr int FREE_STRETCH = RESTRICTED_STRETCH + 2 * STRETCH_FILLS;  // 10
constexpr int MOVER_CODES = FREE_STRETCH + 2 * STRETCH_FILLS;         // 8
constexpr int OPPONENT_CODES = MOVER_CODES + WEIGHTED_CODES;          // 8
constexpr int FORBIDDEN_TERMS = OPPONENT_CODES + WEIGHTED_CODES;      // 3
constexpr int PARAMETERS = FORBIDDEN_TERMS + 3;

struct Sample {
    float x[PARAMETERS];  // evaluation * 8 = w . x + constant, side to move's view
    float constant;
    float result;  // 1 side to move won, 0 lost, 0.5 draw
    float searchScore;
    int engineEval;  // evaluate() of the built engine, no offset
    bool test;
};

int stretchBase(ColourRule rule) { return rule.restricted ? RESTRICTED_STRETCH : FREE_STRETCH; }

std::vector<double> currentWeights(Rule rule) {
    std::vector<double> w(PARAMETERS);
    for (const bool restricted : {false, true}) {
        const int base = restricted ? RESTRICTED_STRETCH : FREE_STRETCH;
        const StretchWeights& weights = stretchWeights(rule.kind, restricted);
        for (int k = 0; k < STRETCH_FILLS; ++k) {
            w[size_t(base + k)] = weights.build[k];
            w[size_t(base + STRETCH_FILLS + k)] = weights.block[k];
        }
    }
    const CodeWeights& codes = codeWeights(rule.kind);
    for (int k = 0; k < WEIGHTED_CODES; ++k) {
        w[size_t(MOVER_CODES + k)] = codes.mover[k];
        w[size_t(OPPONENT_CODES + k)] = codes.opponent[k];
    }
    w[FORBIDDEN_TERMS] = FORBIDDEN_UNDER_FOUR;
    w[FORBIDDEN_TERMS + 1] = FORBIDDEN_UNDER_THREE;
    w[FORBIDDEN_TERMS + 2] = FORBIDDEN_PLAIN;
    return w;
}


// Replays one game line under `rule`, Black as OWN, and appends its kept positions.
void readGame(const std::string& line, Rule rule, bool test, bool keepProven, Position& pos,
              std::vector<Sample>& samples) {
    std::istringstream in(line);
    std::string result, movesText, keptText;
    in >> result >> movesText >> keptText;
    if (keptText.empty()) return;
    std::map<size_t, int> kept;
    std::istringstream k(keptText);
    std::string item;
    while (std::getline(k, item, ',')) kept[std::stoul(item.substr(0, item.find(':')))] = std::stoi(item.substr(item.find(':') + 1));
    const double blackResult = result == "B" ? 1 : result == "W" ? 0 : 0.5;
    const std::vector<Square> moves = parseMoves(movesText);

    pos.create(15, 15);
    pos.setRule(rule);
    pos.setBlackSide(OWN);
    double stretch[2][2 * STRETCH_FILLS] = {};  // [black, white] accumulated stretch counts
    double bonus = 0;                          // Black's bonus minus White's
    for (size_t ply = 0; ply <= moves.size(); ++ply) {
        const bool blackToMove = ply % 2 == 0;
        auto found = kept.find(ply);
        if (found != kept.end()) {
            Sample s{};
            const float sign = blackToMove ? 1.0f : -1.0f;
            for (int j = 0; j < 2 * STRETCH_FILLS; ++j) {
                s.x[stretchBase(rule.black) + j] += float(7 * sign * stretch[0][j]);
                s.x[stretchBase(rule.white) + j] += float(-7 * sign * stretch[1][j]);
            }
            const uint32_t mover = blackToMove ? OWN : OPPONENT;
            for (int c = 0; c < WEIGHTED_CODES; ++c) {
                s.x[MOVER_CODES + c] = float(pos.count(mover, uint32_t(FIRST_WEIGHTED_CODE + c)));
                s.x[OPPONENT_CODES + c] = -float(pos.count(otherColour(mover), uint32_t(FIRST_WEIGHTED_CODE + c)));
            }
            const ForbiddenLines f = forbiddenLines(pos);
            s.x[FORBIDDEN_TERMS] = sign * float(f.sign * f.underFour);
            s.x[FORBIDDEN_TERMS + 1] = sign * float(f.sign * f.underThree);
            s.x[FORBIDDEN_TERMS + 2] = sign * float(f.sign * f.plain);
            s.constant = float(sign * bonus);
            s.result = float(blackToMove ? blackResult : 1 - blackResult);
            s.searchScore = float(found->second);
            s.engineEval = evaluate(pos, 0);
            s.test = test;
            if (keepProven || std::abs(found->second) < SCORE_WIN_THRESHOLD) samples.push_back(s);
        }
        if (ply == moves.size()) break;
        const Square sq = moves[ply];
        const uint32_t colour = blackToMove ? OWN : OPPONENT;
        for (int d = 0; d < DIRECTION_COUNT; ++d) {
            const uint32_t window = pos.windowOf(sq, d);
            const ColourRule own = blackToMove ? rule.black : rule.white;
            const ColourRule other = blackToMove ? rule.white : rule.black;
            if (forbiddenLine(own, lineCode(pos.slot(sq, d), colour))) continue;
            const uint32_t asCodeOne = colour == OWN ? window : swapWindowColours(window);
            const StretchCounts counts = stretchCounts(asCodeOne, own, other);
            for (int j = 0; j < STRETCH_FILLS; ++j) {
                stretch[blackToMove ? 0 : 1][j] += counts.build[j];
                stretch[blackToMove ? 0 : 1][STRETCH_FILLS + j] += counts.block[j];
            }
        }
        bonus += (blackToMove ? 1 : -1) * pos.bonus[sq];
        pos.doMove(sq | colour);
    }
}

// Every distinct stretch-count vector a window can give to a colour read by
// `own` against one read by `other`: the fit keeps each of them within a byte.
std::vector<StretchCounts> reachableCounts(ColourRule own, ColourRule other) {
    std::set<std::vector<int>> seen;
    std::vector<StretchCounts> out;
    for (uint32_t cells = 0; cells < (1u << 20); ++cells) {
        // Ten cells around the centre; walls only as a run from either end.
        uint32_t window = 0;
        int code[WINDOW_CELLS];
        for (int i = 0, j = 0; i < WINDOW_CELLS; ++i) code[i] = i == WINDOW_CENTRE ? 0 : int(cells >> (2 * j++) & 3);
        bool wallsAtEnds = true;
        for (int i = 1; i < WINDOW_CENTRE; ++i)
            if (code[i - 1] != 3 && code[i] == 3) wallsAtEnds = false;
        for (int i = WINDOW_CELLS - 2; i > WINDOW_CENTRE; --i)
            if (code[i + 1] != 3 && code[i] == 3) wallsAtEnds = false;
        if (!wallsAtEnds) continue;
        for (int i = 0; i < WINDOW_CELLS; ++i) window |= uint32_t(code[i]) << (2 * i);
        const StretchCounts c = stretchCounts(window, own, other);
        std::vector<int> key(c.build, c.build + STRETCH_FILLS);
        key.insert(key.end(), c.block, c.block + STRETCH_FILLS);
        if (seen.insert(key).second) out.push_back(c);
    }
    return out;
}

// Scales a colour kind's stretch weights down until no window scores above 255.
void keepWithinByte(std::vector<double>& w, int base, const std::vector<StretchCounts>& reachable) {
    double top = 0;
    for (const StretchCounts& c : reachable) {
        double sum = 0;
        for (int k = 0; k < STRETCH_FILLS; ++k)
            sum += c.build[k] * w[size_t(base + k)] + c.block[k] * w[size_t(base + STRETCH_FILLS + k)];
        top = std::max(top, sum);
    }
    if (top <= 255) return;
    for (int j = base; j < base + 2 * STRETCH_FILLS; ++j) w[size_t(j)] *= 255 / top;
}

double sigmoid(double e, double k) { return 1 / (1 + std::exp(-e / k)); }

double linearEval(const Sample& s, const std::vector<double>& w) {
    double e = s.constant;
    for (int j = 0; j < PARAMETERS; ++j) e += w[size_t(j)] * s.x[j];
    return e / 8;
}

double target(const Sample& s, double lambda, double k) {
    return lambda * s.result + (1 - lambda) * sigmoid(s.searchScore, k);
}

// Mean squared error of the predicted result, on the training or the test set.
double loss(const std::vector<Sample>& samples, const std::vector<double>& w, double k, double lambda, bool test,
            bool engine = false) {
    double sum = 0;
    size_t n = 0;
    for (const Sample& s : samples) {
        if (s.test != test) continue;
        const double e = engine ? s.engineEval : linearEval(s, w);
        const double d = sigmoid(e, k) - target(s, lambda, k);
        sum += d * d;
        ++n;
    }
    return sum / double(n);
}

}  // namespace

int main(int argc, char** argv) {
    double lambda = 1.0;
    int iterations = 3000;
    int testEvery = 10;
    double fixedK = 0;  // the logistic scale; 0: the best fit for the built-in weights
    bool keepProven = false;  // also positions whose search proved a win or a loss
    double l2 = 0;  // pull towards the built-in weights, per weight in units of its size
    Rule rule = RENJU_RULE;
    std::vector<std::string> files;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--rule" && i + 1 < argc) {
            const auto named = ruleNamed(argv[++i]);
            if (!named) {
                std::fprintf(stderr, "unknown rule %s: renju, freestyle or standard\n", argv[i]);
                return 1;
            }
            rule = *named;
        } else if (a == "--lambda" && i + 1 < argc) lambda = std::stod(argv[++i]);
        else if (a == "--iterations" && i + 1 < argc) iterations = std::stoi(argv[++i]);
        else if (a == "--keep-proven") keepProven = true;
        else if (a == "--k" && i + 1 < argc) fixedK = std::stod(argv[++i]);
        else if (a == "--l2" && i + 1 < argc) l2 = std::stod(argv[++i]);
        else if (a == "--test-every" && i + 1 < argc) testEvery = std::stoi(argv[++i]);
        else files.push_back(a);
    }
    initPatternTables(rule);
    initComboTable();
    auto pos = std::make_unique<Position>();
    std::vector<Sample> samples;
    size_t games = 0;
    for (const std::string& path : files) {
        std::ifstream in(path);
        std::string line;
        while (std::getline(in, line)) readGame(line, rule, ++games % size_t(testEvery) == 0, keepProven, *pos, samples);
    }
    size_t testCount = size_t(std::count_if(samples.begin(), samples.end(), [](const Sample& s) { return s.test; }));
    std::printf("games %zu positions %zu (test %zu)\n", games, samples.size(), testCount);

    // Renju restricts Black only; the other rules restrict no colour.
    const std::vector<StretchCounts> reachable[2] = {reachableCounts(rule.white, rule.black),
                                                     reachableCounts(rule.black, rule.white)};
    std::vector<double> w = currentWeights(rule);
    const std::vector<double> start = w;
    // The linear model against the engine's own evaluation with the built-in weights.
    size_t off = 0;
    for (const Sample& s : samples)
        if (std::abs(linearEval(s, w) - s.engineEval) > 1.5) ++off;
    std::printf("linear model differs from evaluate() by more than 1.5 in %zu positions\n", off);

    // The scale: the K that fits the built-in weights best; kept fixed so that
    // the fitted evaluation stays on the search's scale.
    double k = 100, bestLoss = 1e9;
    for (double c = 20; c <= 100000; c *= 1.02) {
        const double l = loss(samples, w, c, 1.0, false);
        if (l < bestLoss) bestLoss = l, k = c;
    }
    if (fixedK > 0) k = fixedK;
    std::printf("K %.1f\n", k);
    {
        // How well the searches' own scores predict the results, for comparison.
        double sk = 100, sl = 1e9;
        for (double c = 20; c <= 100000; c *= 1.02) {
            double sum = 0;
            for (const Sample& s : samples) sum += std::pow(sigmoid(s.searchScore, c) - s.result, 2);
            if (sum / double(samples.size()) < sl) sl = sum / double(samples.size()), sk = c;
        }
        std::printf("search scores: K %.1f loss %.6f\n", sk, sl);
    }
    std::printf("before: train %.6f test %.6f (engine evaluate: train %.6f test %.6f)\n",
                loss(samples, w, k, lambda, false), loss(samples, w, k, lambda, true),
                loss(samples, w, k, lambda, false, true), loss(samples, w, k, lambda, true, true));

    // Adam on weights measured in units of their starting size.
    std::vector<double> unit(PARAMETERS), m(PARAMETERS, 0), v(PARAMETERS, 0);
    for (int j = 0; j < PARAMETERS; ++j) unit[size_t(j)] = std::max(std::abs(w[size_t(j)]), 10.0);
    const double rate = 0.01, beta1 = 0.9, beta2 = 0.999;
    for (int it = 1; it <= iterations; ++it) {
        std::vector<double> grad(PARAMETERS, 0);
        size_t n = 0;
        for (const Sample& s : samples) {
            if (s.test) continue;
            const double p = sigmoid(linearEval(s, w), k);
            const double g = (p - target(s, lambda, k)) * p * (1 - p) / (8 * k);
            for (int j = 0; j < PARAMETERS; ++j) grad[size_t(j)] += g * s.x[j];
            ++n;
        }
        for (int j = 0; j < PARAMETERS; ++j) {
            const double gj = 2 * grad[size_t(j)] / double(n) * unit[size_t(j)] +
                              2 * l2 * (w[size_t(j)] - start[size_t(j)]) / unit[size_t(j)];
            m[size_t(j)] = beta1 * m[size_t(j)] + (1 - beta1) * gj;
            v[size_t(j)] = beta2 * v[size_t(j)] + (1 - beta2) * gj * gj;
            const double mh = m[size_t(j)] / (1 - std::pow(beta1, it));
            const double vh = v[size_t(j)] / (1 - std::pow(beta2, it));
            w[size_t(j)] -= rate * mh / (std::sqrt(vh) + 1e-12) * unit[size_t(j)];
            w[size_t(j)] = std::max(w[size_t(j)], 0.0);  // scores and weights stay non-negative
        }
        keepWithinByte(w, FREE_STRETCH, reachable[0]);
        keepWithinByte(w, RESTRICTED_STRETCH, reachable[1]);
        if (it % 250 == 0)
            std::printf("iteration %d train %.6f test %.6f\n", it, loss(samples, w, k, lambda, false),
                        loss(samples, w, k, lambda, true));
    }
    // The rounded weights, as the engine will use them.
    for (double& x : w) x = std::floor(x);  // rounded down: still within a byte
    std::printf("after (rounded): train %.6f test %.6f\n", loss(samples, w, k, lambda, false),
                loss(samples, w, k, lambda, true));
    auto print = [&](const char* name, int from, int count) {
        std::printf("%s", name);
        for (int j = from; j < from + count; ++j) std::printf(" %d", int(w[size_t(j)]));
        std::printf("   (was");
        for (int j = from; j < from + count; ++j) std::printf(" %d", int(start[size_t(j)]));
        std::printf(")\n");
    };
    std::printf("rule %s\n", std::string(ruleName(rule)).c_str());
    if (rule.restrictsBlack()) {
        print("restricted build", RESTRICTED_STRETCH, STRETCH_FILLS);
        print("restricted block", RESTRICTED_STRETCH + STRETCH_FILLS, STRETCH_FILLS);
    }
    print("free build", FREE_STRETCH, STRETCH_FILLS);
    print("free block", FREE_STRETCH + STRETCH_FILLS, STRETCH_FILLS);
    print("mover codes", MOVER_CODES, WEIGHTED_CODES);
    print("opponent codes", OPPONENT_CODES, WEIGHTED_CODES);
    if (rule.restrictsBlack()) print("forbidden four/three/plain", FORBIDDEN_TERMS, 3);
    return 0;
}
