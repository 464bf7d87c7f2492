// Training positions for the evaluation fit: self-play games at small node
// counts, from the standard openings and random balanced ones, written as one
// line per game:
//   <result B|W|D> <moves, e.g. h8h9j10...> <ply:score,...>
// where each kept ply is a quiet position (no five point for either side)
// given by the first `ply` moves, and score is the search's value for the side
// to move there. Columns a.. are x, rows 1.. are y + 1. The same seed gives
// the same file: searches are limited by nodes and run on one thread. Games are
// played under one rule (--rule, Renju by default); the file does not name it.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "board/pattern_table.h"
#include "board/position.h"
#include "eval/network_weights.h"
#include "search/evaluate.h"
#include "search/limits.h"
#include "search/reductions.h"
#include "search/score.h"
#include "search/thread.h"
#include "search/tt.h"
#include "game_record.h"

using namespace vostrel;
using vostrel::tools::parseMoves;
using vostrel::tools::squareText;

namespace {

constexpr uint32_t SIDE = 15;
constexpr int BALANCED_LIMIT = 60;  // |score| of a random opening's quick search, else drawn again

struct Options {
    uint64_t seed = 1;
    int games = 100;
    uint64_t nodes = 3000;  // per move; each move draws from [nodes, 2 * nodes)
    std::string openingsPath = "tools/match/openings.txt";
    std::string outPath = "positions.txt";
    std::string evaluation = "classical";  // or "network": the next generation plays with the last one's weights
    std::string networkPath;               // empty: the weights built into the binary
    Rule rule = RENJU_RULE;
};

struct Searched {
    Square square;  // SQUARE_MASK when there was no move
    int score;
};


std::vector<std::vector<Square>> loadOpenings(const std::string& path) {
    std::ifstream in(path);
    std::vector<std::vector<Square>> openings;
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        const size_t space = line.find_last_of(' ');
        openings.push_back(parseMoves(line.substr(space + 1)));
    }
    return openings;
}

// One of the 8 symmetries of the square board, about the centre.
Square transform(Square s, int symmetry) {
    int x = int(xOf(s)), y = int(yOf(s));
    const int last = int(SIDE) - 1;
    if (symmetry & 1) x = last - x;
    if (symmetry & 2) y = last - y;
    if (symmetry & 4) std::swap(x, y);
    return squareOf(uint32_t(x), uint32_t(y));
}

// The game so far under `rule` with the side to move as OWN (the engine's own
// colour in a real game).
void setUp(Position& pos, Rule rule, const std::vector<Square>& moves) {
    const uint32_t toMove = moves.size() % 2 == 0 ? OWN : OPPONENT;  // Black's colour code in this set-up
    pos.create(SIDE, SIDE);
    pos.setRule(rule);
    pos.setBlackSide(toMove);
    uint32_t colour = toMove;
    for (Square s : moves) {
        pos.doMove(s | colour);
        colour = otherColour(colour);
    }
    pos.ownToMove = 1;
}

Searched search(Position& pos, uint64_t nodes) {
    SearchLimits limits;
    limits.nodes = nodes;
    threadPool.beginSearch(pos, limits, nullptr, false);
    threadPool.awaitSearchEnd();
    const RootCandidate& best = threadPool.mainThread().rootCandidates.front();
    if (best.pv.empty() || !pos.onBoard(squareOfMove(best.pv[0]))) return {SQUARE_MASK, 0};
    return {squareOfMove(best.pv[0]), best.score};
}

// A few stones near the centre, alternating from Black, with no stretch of five
// holding three stones of one colour, and a quick search that finds it level.
std::vector<Square> randomOpening(std::mt19937_64& rng, Position& pos, Rule rule) {
    for (;;) {
        const int stones = 3 + int(rng() % 3);
        std::vector<Square> moves;
        std::vector<int> board(SIDE * SIDE, 0);
        const int c = int(SIDE) / 2;
        while (int(moves.size()) < stones) {
            const int x = c - 2 + int(rng() % 5), y = c - 2 + int(rng() % 5);
            if (board[x * SIDE + y]) continue;
            board[x * SIDE + y] = moves.size() % 2 == 0 ? 1 : 2;
            moves.push_back(squareOf(uint32_t(x), uint32_t(y)));
        }
        bool threat = false;
        const int dx[4] = {1, 0, 1, 1}, dy[4] = {0, 1, 1, -1};
        for (int x = 0; x < int(SIDE); ++x)
            for (int y = 0; y < int(SIDE); ++y)
                for (int d = 0; d < 4; ++d) {
                    int count[3] = {0, 0, 0};
                    bool inside = true;
                    for (int k = 0; k < 5; ++k) {
                        const int px = x + k * dx[d], py = y + k * dy[d];
                        if (px < 0 || py < 0 || px >= int(SIDE) || py >= int(SIDE)) inside = false;
                        else ++count[board[px * SIDE + py]];
                    }
                    if (inside && ((count[1] >= 3 && !count[2]) || (count[2] >= 3 && !count[1]))) threat = true;
                }
        if (threat) continue;
        setUp(pos, rule, moves);
        if (std::abs(search(pos, 2000).score) <= BALANCED_LIMIT) return moves;
    }
}

// Plays one game on from `moves`; returns 'B', 'W' or 'D' and the kept plies.
char playGame(std::mt19937_64& rng, Position& pos, Rule rule, std::vector<Square>& moves, uint64_t nodes,
              std::string& kept) {
    transpositionTable.clear();
    while (moves.size() < SIDE * SIDE) {
        setUp(pos, rule, moves);
        const bool blackToMove = moves.size() % 2 == 0;
        const bool quiet = pos.count(OWN, CODE_FIVE) == 0 && pos.count(OPPONENT, CODE_FIVE) == 0;
        const Searched s = search(pos, nodes + rng() % nodes);
        if (s.square == SQUARE_MASK) return 'D';
        if (quiet) {
            if (!kept.empty()) kept += ',';
            kept += std::to_string(moves.size()) + ":" + std::to_string(s.score);
        }
        if (blackToMove && !pos.mayPlay(s.square, OWN)) return 'W';
        const bool five = pos.squareCode(s.square, OWN) == CODE_FIVE;
        moves.push_back(s.square);
        if (five) return blackToMove ? 'B' : 'W';
    }
    return 'D';
}

}  // namespace

int main(int argc, char** argv) {
    Options o;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string name = argv[i], value = argv[i + 1];
        if (name == "--seed") o.seed = std::stoull(value);
        else if (name == "--games") o.games = std::stoi(value);
        else if (name == "--nodes") o.nodes = std::stoull(value);
        else if (name == "--openings") o.openingsPath = value;
        else if (name == "--out") o.outPath = value;
        else if (name == "--eval" && (value == "classical" || value == "network")) o.evaluation = value;
        else if (name == "--evalfile") o.networkPath = value;
        else if (name == "--rule" && ruleNamed(value)) o.rule = *ruleNamed(value);
        else {
            std::cerr << "usage: datagen [--seed S] [--games N] [--nodes N] [--openings FILE] [--out FILE]"
                         " [--eval classical|network] [--evalfile WEIGHTS] [--rule renju|freestyle|standard]\n";
            return EXIT_FAILURE;
        }
    }
    const std::vector<std::vector<Square>> openings = loadOpenings(o.openingsPath);
    if (openings.empty()) {
        std::cerr << "no openings in " << o.openingsPath << "\n";
        return EXIT_FAILURE;
    }
    if (o.evaluation == "network") {
        std::string error;
        const bool ready = o.networkPath.empty() ? loadEmbeddedNetwork(error) : loadNetworkFile(o.networkPath, error);
        if (!ready) {
            std::cerr << "evaluation network not usable: " << error << "\n";
            return EXIT_FAILURE;
        }
        setEvaluationKind(EvaluationKind::Network);
    }
    buildReductionTables(DEFAULT_CAUTION_FACTOR);
    initPatternTables(o.rule);
    initComboTable();
    threadPool.resizePool(1);
    transpositionTable.resize(TranspositionTable::STARTUP_BYTES);

    std::mt19937_64 rng(o.seed);
    auto pos = std::make_unique<Position>();
    std::ofstream out(o.outPath);
    uint64_t positions = 0;
    for (int g = 0; g < o.games; ++g) {
        std::vector<Square> moves;
        // Even games: a standard opening in one of its 8 orientations; odd: a random one.
        if (g % 2 == 0) {
            const int symmetry = int(rng() % 8);
            for (Square s : openings[size_t(g / 2) % openings.size()]) moves.push_back(transform(s, symmetry));
        } else {
            moves = randomOpening(rng, *pos, o.rule);
        }
        std::string kept;
        const char result = playGame(rng, *pos, o.rule, moves, o.nodes, kept);
        std::string line(1, result);
        line += ' ';
        for (Square s : moves) line += squareText(s);
        out << line << ' ' << kept << '\n' << std::flush;
        positions += size_t(std::count(kept.begin(), kept.end(), ':'));
        if ((g + 1) % 20 == 0) std::cerr << "games " << g + 1 << " positions " << positions << std::endl;
    }
    std::cerr << "games " << o.games << " positions " << positions << std::endl;
    return EXIT_SUCCESS;
}
