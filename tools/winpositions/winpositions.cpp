// Test positions for the threat solver, picked from datagen self-play games,
// and the solver's speed on them. See README.md beside this file.
//
//   winpositions select --games-dir DIR --first-seed S --last-seed T [--wanted N] [--no-win-only] --out FILE
//   winpositions measure FILE [--ms LIMIT]
//
// Selection is limited by nodes only, so the same games give the same file.
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "board/move_record.h"
#include "board/pattern_table.h"
#include "board/position.h"
#include "search/limits.h"
#include "search/reductions.h"
#include "search/score.h"
#include "search/thread.h"
#include "search/tt.h"
#include "solver/forced_win.h"
#include "solver/threat_solver.h"
#include "solver/win_checker.h"

using namespace vostrel;

namespace {

constexpr uint32_t SIDE = 15;
constexpr int TABLE_BITS = 20;

// Node limits of the selection: generous next to what a player waits for.
constexpr uint64_t VCF_NODES = 1'000'000;
constexpr uint64_t VCT_NODES = 150'000;
constexpr uint64_t ANSWER_NODES = 300'000;         // the checker's moves off the line
constexpr uint64_t CONFIRM_SEARCH_NODES = 300'000;  // the engine's search on a no-win position

// What is kept: line lengths in attacker moves, and how many of each.
constexpr int MAX_VCF_MOVES = 15;
constexpr int MAX_VCT_MOVES = 8;
// At most this share of a kind's positions has any one line length.
constexpr int VCF_LENGTH_SHARE = 5;  // a fifth
constexpr int VCT_LENGTH_SHARE = 4;

// A no-win position: at least this far before the first proven result of
// its game, with the search's score within QUIET_SCORE there.
constexpr int QUIET_PLIES_BEFORE_PROOF = 4;
constexpr int QUIET_SCORE = 1500;
constexpr int MIN_NO_WIN_PLY = 12;
constexpr int NO_WIN_GAME_STRIDE = 2;  // every other game (every game with --no-win-only)

struct Game {
    std::vector<Square> moves;
    std::map<int, int> scores;  // ply -> the search's score for the side to move there
};

bool parseGame(const std::string& text, Game& game) {
    std::istringstream in(text);
    std::string result, record, pairs;
    if (!(in >> result >> record >> pairs)) return false;
    const auto moves = parseRecord(record, SIDE, SIDE);
    if (!moves) return false;
    game.moves = *moves;
    std::istringstream list(pairs);
    std::string pair;
    while (std::getline(list, pair, ',')) {
        const size_t colon = pair.find(':');
        if (colon == std::string::npos) return false;
        game.scores[std::stoi(pair.substr(0, colon))] = std::stoi(pair.substr(colon + 1));
    }
    return true;
}

std::string recordText(const std::vector<Square>& moves) {
    std::string text;
    for (Square s : moves) text += recordSquareText(s);
    return text;
}

// Black, who moves first, is OWN and restricted, as `vostrel solve` sets it up.
void setUp(Position& pos, const std::vector<Square>& moves, size_t plies) {
    pos.create(SIDE, SIDE);
    pos.setBlackSide(OWN);
    for (size_t k = 0; k < plies; ++k) pos.doMove(moves[k] | (k % 2 == 0 ? OWN : OPPONENT));
}

bool fiveOnBoard(const Position& pos) {
    return pos.count(OWN, CODE_FIVE_ON_BOARD) || pos.count(OPPONENT, CODE_FIVE_ON_BOARD);
}

// Attacker moves needed to win by `line`: its own moves in it, and, when it
// stops short of the five (the defender cannot block, or has no answer to a
// three at all), the five or the four and the five still to come.
int attackerMoves(Position& pos, const std::vector<Square>& line) {
    const uint32_t attacker = pos.sideToMove();
    int n = 0;
    for (size_t k = 0; k < line.size(); ++k) {
        n += k % 2 == 0;
        pos.doMove(line[k] | (k % 2 == 0 ? attacker : otherColour(attacker)));
    }
    int more = 0;
    if (pos.count(attacker, CODE_FIVE_ON_BOARD) == 0) more = pos.count(attacker, CODE_FIVE) ? 1 : 2;
    for (size_t k = line.size(); k-- > 0;) pos.undoMove(line[k] | (k % 2 == 0 ? attacker : otherColour(attacker)));
    return n + more;
}

struct Shortest {
    bool found = false;
    bool exhausted = false;  // a depth ran out of nodes: no shortest line
    std::vector<Square> line;
    int moves = 0;
};

// Deepens the attacker-move limit one move at a time from a table cleared
// each time; the first limit with a win gives the line.
Shortest shortestWin(ThreatSolver& solver, Position& pos, ThreatKind kind, int maxMoves, uint64_t nodes) {
    Shortest best;
    for (int limit = 1; limit <= maxMoves; ++limit) {
        solver.clear();
        SolveLimits limits;
        limits.kind = kind;
        limits.timeMs = 0;
        limits.maxNodes = nodes;
        limits.maxAttackerMoves = limit;
        const SolveResult r = solver.solve(pos, limits);
        if (r.outcome == SolveOutcome::Win) {
            best.found = true;
            best.line = r.line;
            best.moves = attackerMoves(pos, r.line);
            return best;
        }
        if (r.nodes >= nodes) {
            best.exhausted = true;
            return best;
        }
    }
    return best;
}

SolveResult solveOnce(ThreatSolver& solver, Position& pos, ThreatKind kind, uint64_t nodes) {
    solver.clear();
    SolveLimits limits;
    limits.kind = kind;
    limits.timeMs = 0;
    limits.maxNodes = nodes;
    return solver.solve(pos, limits);
}

bool checked(ThreatSolver& answers, Position& pos, ThreatKind kind, const std::vector<Square>& line) {
    SolveLimits limits;
    limits.kind = kind;
    limits.timeMs = 0;
    limits.maxNodes = ANSWER_NODES;
    const AttackerAnswer answer = [&answers, limits](Position& p) {
        answers.clear();
        const SolveResult r = answers.solve(p, limits);
        return r.outcome == SolveOutcome::Win ? r.line.front() : Square(SQUARE_MASK);
    };
    return checkWin(pos, line, answer).confirmed;
}

// The engine's score for the side to move after the first `plies` moves.
int engineScore(const std::vector<Square>& moves, size_t plies, uint64_t nodes) {
    // The search wants the side to move as OWN: set the game up that way.
    auto searched = std::make_unique<Position>();
    searched->create(SIDE, SIDE);
    const uint32_t black = plies % 2 == 0 ? OWN : OPPONENT;
    searched->setBlackSide(black);
    for (size_t k = 0; k < plies; ++k) searched->doMove(moves[k] | (k % 2 == 0 ? black : otherColour(black)));
    searched->ownToMove = 1;
    transpositionTable.clear();
    SearchLimits limits;
    limits.nodes = nodes;
    threadPool.beginSearch(*searched, limits, nullptr, false);
    threadPool.awaitSearchEnd();
    return threadPool.mainThread().rootCandidates.front().score;
}

struct Selected {
    std::string record;
    std::string kind;  // VCF, VCT (no VCF), NONE
    int moves = 0;
    std::vector<Square> line;
    std::string source;  // seed:game:ply
};

struct Tally {
    int winCandidates = 0, vcf = 0, vctOnly = 0, neither = 0, unsettled = 0, tooLong = 0, noShortest = 0,
        uncheckedLines = 0, noWinCandidates = 0, noWinRejected = 0;
};

class Selector {
public:
    Selector(int wanted, bool noWinOnly)
        : wantedPerKind(wanted), noWinOnly(noWinOnly), solver(TABLE_BITS), answers(TABLE_BITS) {}

    bool done() const {
        return (noWinOnly || (vcfCount >= wantedPerKind && vctCount >= wantedPerKind)) && noneCount >= wantedPerKind;
    }

    // Every ply where the side to move had proved a win, in order, until the
    // game has given one position of each kind.
    void game(const Game& g, const std::string& source, int index) {
        bool gaveVcf = false, gaveVct = false;
        for (const auto& [ply, score] : g.scores) {
            if (noWinOnly) break;
            if (score < SCORE_WIN_THRESHOLD) continue;
            const bool wantVcf = !gaveVcf && vcfCount < wantedPerKind;
            const bool wantVct = !gaveVct && vctCount < wantedPerKind;
            if (!wantVcf && !wantVct) break;
            const int kept = winPosition(g, ply, source, wantVcf, wantVct);
            gaveVcf |= kept == KEPT_VCF;
            gaveVct |= kept == KEPT_VCT;
        }
        if ((noWinOnly || index % NO_WIN_GAME_STRIDE == 0) && noneCount < wantedPerKind) noWinPosition(g, source);
    }

    std::vector<Selected> kept;
    Tally tally;

private:
    static constexpr int KEPT_NONE = 0, KEPT_VCF = 1, KEPT_VCT = 2;

    int winPosition(const Game& g, int ply, const std::string& source, bool wantVcf, bool wantVct) {
        setUp(*pos, g.moves, size_t(ply));
        if (fiveOnBoard(*pos)) return KEPT_NONE;
        ++tally.winCandidates;
        ThreatKind kind = ThreatKind::VCF;
        SolveResult r = solveOnce(solver, *pos, ThreatKind::VCF, VCF_NODES);
        if (r.outcome == SolveOutcome::Unknown) return ++tally.unsettled, KEPT_NONE;
        if (r.outcome == SolveOutcome::NoWin) {
            if (!wantVct) return KEPT_NONE;
            kind = ThreatKind::VCT;
            r = solveOnce(solver, *pos, ThreatKind::VCT, VCT_NODES);
            if (r.outcome != SolveOutcome::Win) return ++tally.neither, KEPT_NONE;
            ++tally.vctOnly;
        } else {
            ++tally.vcf;
            if (!wantVcf) return KEPT_NONE;
        }
        const int maxMoves = kind == ThreatKind::VCF ? MAX_VCF_MOVES : MAX_VCT_MOVES;
        std::map<int, int>& perLength = kind == ThreatKind::VCF ? vcfLengths : vctLengths;
        const int perLengthCap = wantedPerKind / (kind == ThreatKind::VCF ? VCF_LENGTH_SHARE : VCT_LENGTH_SHARE);
        int& count = kind == ThreatKind::VCF ? vcfCount : vctCount;
        // Deepening that ends empty-handed costs the most: only a first line
        // within the length kept is shortened.
        const int firstMoves = attackerMoves(*pos, r.line);
        if (firstMoves > maxMoves) return ++tally.tooLong, KEPT_NONE;
        const Shortest s = shortestWin(solver, *pos, kind, firstMoves, kind == ThreatKind::VCF ? VCF_NODES : VCT_NODES);
        if (s.exhausted) return ++tally.noShortest, KEPT_NONE;
        if (!s.found) return ++tally.noShortest, KEPT_NONE;
        if (perLength[s.moves] >= perLengthCap) return KEPT_NONE;
        if (!checked(answers, *pos, kind, s.line)) return ++tally.uncheckedLines, KEPT_NONE;
        ++perLength[s.moves];
        ++count;
        std::vector<Square> record(g.moves.begin(), g.moves.begin() + ply);
        kept.push_back({recordText(record), threatKindName(kind), s.moves, s.line, source + ":" + std::to_string(ply)});
        return kind == ThreatKind::VCF ? KEPT_VCF : KEPT_VCT;
    }

    void noWinPosition(const Game& g, const std::string& source) {
        int firstProof = int(g.moves.size());
        for (const auto& [ply, score] : g.scores)
            if (std::abs(score) >= SCORE_WIN_THRESHOLD) {
                firstProof = ply;
                break;
            }
        // The last quiet ply a few plies before the first proof.
        int ply = -1;
        for (const auto& [p, score] : g.scores)
            if (p >= MIN_NO_WIN_PLY && p + QUIET_PLIES_BEFORE_PROOF <= firstProof && std::abs(score) <= QUIET_SCORE)
                ply = p;
        if (ply < 0) return;
        setUp(*pos, g.moves, size_t(ply));
        if (fiveOnBoard(*pos)) return;
        ++tally.noWinCandidates;
        const SolveResult vcf = solveOnce(solver, *pos, ThreatKind::VCF, VCF_NODES);
        const SolveResult vct = vcf.outcome == SolveOutcome::Win ? vcf : solveOnce(solver, *pos, ThreatKind::VCT, VCT_NODES);
        if (vct.outcome == SolveOutcome::Win || engineScore(g.moves, size_t(ply), CONFIRM_SEARCH_NODES) >= SCORE_WIN_THRESHOLD) {
            ++tally.noWinRejected;
            return;
        }
        ++noneCount;
        std::vector<Square> record(g.moves.begin(), g.moves.begin() + ply);
        kept.push_back({recordText(record), "NONE", 0, {}, source + ":" + std::to_string(ply)});
    }

    const int wantedPerKind;
    const bool noWinOnly;
    std::unique_ptr<Position> pos = std::make_unique<Position>();
    ThreatSolver solver, answers;
    std::map<int, int> vcfLengths, vctLengths;
    int vcfCount = 0, vctCount = 0, noneCount = 0;
};

int selectPositions(const std::string& dir, int firstSeed, int lastSeed, int wanted, bool noWinOnly,
                     const std::string& outPath) {
    buildReductionTables(DEFAULT_CAUTION_FACTOR);
    initPatternTables();
    initComboTable();
    threadPool.resizePool(1);
    transpositionTable.resize(TranspositionTable::STARTUP_BYTES);
    Selector selector(wanted, noWinOnly);
    std::ofstream out(outPath);
    size_t written = 0;
    const auto start = std::chrono::steady_clock::now();
    int seed = firstSeed;
    for (; seed <= lastSeed && !selector.done(); ++seed) {
        std::ifstream in(dir + "/games-s" + std::to_string(seed) + ".txt");
        if (!in) {
            std::cerr << "no games for seed " << seed << "\n";
            return EXIT_FAILURE;
        }
        std::string text;
        for (int index = 0; std::getline(in, text) && !selector.done(); ++index) {
            Game g;
            if (parseGame(text, g)) selector.game(g, std::to_string(seed) + ":" + std::to_string(index), index);
            for (; written < selector.kept.size(); ++written) {
                const Selected& s = selector.kept[written];
                std::string line;
                for (Square q : s.line) line += recordSquareText(q);
                out << s.record << " " << s.kind << " " << s.moves << " " << (line.empty() ? "-" : line) << " "
                    << s.source << std::endl;
            }
            if (index % 50 == 49) {
                const Tally& t = selector.tally;
                const auto seconds =
                    std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() - start).count();
                std::cerr << seconds << " s, seed " << seed << " game " << index + 1 << ": kept " << selector.kept.size()
                          << " | win candidates " << t.winCandidates << " vcf " << t.vcf << " vct-only " << t.vctOnly
                          << " neither " << t.neither << " unsettled " << t.unsettled << " no-shortest "
                          << t.noShortest << " too-long " << t.tooLong << " unchecked " << t.uncheckedLines
                          << " | no-win candidates " << t.noWinCandidates << " rejected " << t.noWinRejected << "\n";
            }
        }
    }
    std::cerr << "last seed read: " << seed - 1 << ", positions: " << selector.kept.size() << "\n";
    return selector.done() ? EXIT_SUCCESS : EXIT_FAILURE;
}

double percentile(std::vector<double> v, double q) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, size_t(q * double(v.size() - 1) + 0.5))];
}

// The time `vostrel solve` or YXSOLVE would take on each win position (its
// table size, continuous fours first), one thread, until the win or the limit.
int measureSpeed(const std::string& path, int64_t limitMs) {
    initPatternTables();
    initComboTable();
    std::ifstream in(path);
    std::string text;
    auto pos = std::make_unique<Position>();
    ThreatSolver solver(20);
    std::map<std::string, std::vector<double>> times;  // of the found ones; misses count as the limit
    std::map<std::string, int> found, total;
    while (std::getline(in, text)) {
        std::istringstream fields(text);
        std::string record, kind;
        if (text.empty() || text[0] == '#' || !(fields >> record >> kind) || kind == "NONE") continue;
        const auto moves = parseRecord(record, SIDE, SIDE);
        if (!moves) {
            std::cerr << "cannot read " << record << "\n";
            return EXIT_FAILURE;
        }
        setUp(*pos, *moves, moves->size());
        // Each position on its own: no proofs carried over from the one before.
        solver.clear();
        const auto start = std::chrono::steady_clock::now();
        const ForcedWin win = findForcedWin(solver, *pos, {.timeMs = limitMs});
        const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        ++total[kind];
        found[kind] += win.found;
        times[kind].push_back(win.found ? ms : double(limitMs));
    }
    for (const auto& [kind, t] : times) {
        std::printf("%s: %d of %d found within %lld ms; time ms p10 %.1f p25 %.1f p50 %.1f p75 %.1f p90 %.1f p95 %.1f "
                    "p99 %.1f max %.1f\n",
                    kind.c_str(), found[kind], total[kind], (long long)limitMs, percentile(t, 0.10),
                    percentile(t, 0.25), percentile(t, 0.50), percentile(t, 0.75), percentile(t, 0.90),
                    percentile(t, 0.95), percentile(t, 0.99), percentile(t, 1.0));
    }
    return EXIT_SUCCESS;
}

int usage() {
    std::cerr << "usage: winpositions select --games-dir DIR --first-seed S --last-seed T [--wanted N] [--no-win-only] --out FILE\n"
                 "       winpositions measure FILE [--ms LIMIT]\n";
    return EXIT_FAILURE;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) return usage();
    const std::string mode = argv[1];
    std::map<std::string, std::string> options;
    std::vector<std::string> plain;
    for (int i = 2; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--no-win-only") options[a] = "";
        else if (a.rfind("--", 0) == 0 && i + 1 < argc) options[a] = argv[++i];
        else plain.push_back(a);
    }
    if (mode == "select" && options.count("--games-dir") && options.count("--first-seed") &&
        options.count("--last-seed") && options.count("--out"))
        return selectPositions(options["--games-dir"], std::stoi(options["--first-seed"]), std::stoi(options["--last-seed"]),
                      options.count("--wanted") ? std::stoi(options["--wanted"]) : 320, options.count("--no-win-only") > 0,
                      options["--out"]);
    if (mode == "measure" && plain.size() == 1)
        return measureSpeed(plain[0], options.count("--ms") ? std::stoll(options["--ms"]) : 1000);
    return usage();
}
