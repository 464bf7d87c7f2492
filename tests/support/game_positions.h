// Positions from self-play games with a known forced win or none, read from
// the text files beside the solver tests (tools/winpositions writes them), and
// the checks each kind of position gets.
#pragma once

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "board/move_record.h"
#include "solver/forced_win.h"
#include "support/board_diagram.h"
#include "support/solver_helpers.h"

namespace vostrel::test {

// One line of a file: "<record> <VCF|VCT|NONE> <attacker moves> <line or -> <seed:game:ply>".
struct GamePosition {
    std::string record;
    std::string kind;
    int moves = 0;
    std::string line;
    std::string source;
};

// A test name from the source, "1001:12:20" -> "seed1001_game12_ply20".
inline std::string gamePositionName(const GamePosition& p) {
    std::istringstream in(p.source);
    std::string seed, game, ply;
    std::getline(in, seed, ':');
    std::getline(in, game, ':');
    std::getline(in, ply, ':');
    return "seed" + seed + "_game" + game + "_ply" + ply;
}

inline void PrintTo(const GamePosition& p, std::ostream* out) { *out << p.source << " " << p.record; }

// The positions of one kind in a file of the solver's test data.
inline std::vector<GamePosition> loadGamePositions(const std::string& file, const std::string& kind) {
    std::ifstream in(std::string(VOSTREL_SOURCE_DIR) + "/tests/solver/data/" + file);
    std::vector<GamePosition> positions;
    std::string text;
    while (std::getline(in, text)) {
        if (text.empty() || text[0] == '#') continue;
        std::istringstream fields(text);
        GamePosition p;
        if (fields >> p.record >> p.kind >> p.moves >> p.line >> p.source && p.kind == kind) positions.push_back(p);
    }
    return positions;
}

constexpr uint32_t GAME_BOARD_SIZE = 15;
// The limits the positions were chosen with: the same table and node counts
// give the same answers.
constexpr int GAME_TABLE_BITS = 20;
constexpr uint64_t GAME_VCF_NODES = 1'000'000;
constexpr uint64_t GAME_VCT_NODES = 150'000;
constexpr uint64_t GAME_ANSWER_NODES = 300'000;

// Black, who moves first, is OWN and restricted.
inline std::unique_ptr<Position> positionFromRecord(const std::string& record) {
    ensureTables();
    auto pos = std::make_unique<Position>();
    pos->create(GAME_BOARD_SIZE, GAME_BOARD_SIZE);
    pos->setBlackSide(OWN);
    const auto moves = parseRecord(record, GAME_BOARD_SIZE, GAME_BOARD_SIZE);
    if (!moves) return nullptr;
    for (size_t k = 0; k < moves->size(); ++k) pos->doMove((*moves)[k] | (k % 2 == 0 ? OWN : OPPONENT));
    return pos;
}

inline SolveLimits gameLimits(ThreatKind kind, uint64_t nodes, int maxAttackerMoves = 0) {
    SolveLimits limits;
    limits.kind = kind;
    limits.timeMs = 0;
    limits.maxNodes = nodes;
    limits.maxAttackerMoves = maxAttackerMoves;
    return limits;
}

inline SolveResult solveFresh(ThreatSolver& solver, Position& pos, const SolveLimits& limits) {
    solver.clear();
    return solver.solve(pos, limits);
}

// The attacker moves that win by `line`: its own moves in it, and the five,
// or the four and the five, still to come when the line stops short.
inline int attackerMovesOf(Position& pos, const std::vector<Square>& line) {
    const uint32_t attacker = pos.sideToMove();
    int moves = 0;
    for (size_t k = 0; k < line.size(); ++k) {
        moves += k % 2 == 0;
        pos.doMove(line[k] | (k % 2 == 0 ? attacker : otherColour(attacker)));
    }
    if (pos.count(attacker, CODE_FIVE_ON_BOARD) == 0) moves += pos.count(attacker, CODE_FIVE) ? 1 : 2;
    for (size_t k = line.size(); k-- > 0;) pos.undoMove(line[k] | (k % 2 == 0 ? attacker : otherColour(attacker)));
    return moves;
}

// A win position: the solver finds a win the checker confirms; the stored
// line is confirmed too and as long as stored, and no shorter win exists
// (within the solver's moves). For VCT positions the solver proves no VCF.
inline void checkWinPosition(const GamePosition& p) {
    auto pos = positionFromRecord(p.record);
    ASSERT_TRUE(pos) << p.record;
    const ThreatKind kind = p.kind == "VCF" ? ThreatKind::VCF : ThreatKind::VCT;
    ThreatSolver solver(GAME_TABLE_BITS);
    ThreatSolver answers(GAME_TABLE_BITS);
    // Off the line, continuous fours first: a VCT search within its nodes can
    // miss a VCF that a VCF search finds at once.
    const AttackerAnswer vcfAnswer = solverAnswer(answers, gameLimits(ThreatKind::VCF, GAME_VCF_NODES));
    const AttackerAnswer kindAnswer = solverAnswer(answers, gameLimits(kind, GAME_ANSWER_NODES));
    const AttackerAnswer answer = [&vcfAnswer, &kindAnswer](Position& p) {
        const Square s = vcfAnswer(p);
        return s != SQUARE_MASK ? s : kindAnswer(p);
    };
    if (kind == ThreatKind::VCT) {
        const SolveResult vcf = solveFresh(solver, *pos, gameLimits(ThreatKind::VCF, GAME_VCF_NODES));
        EXPECT_EQ(int(vcf.outcome), int(SolveOutcome::NoWin)) << lineText(vcf.line);
    }
    const SolveResult found =
        solveFresh(solver, *pos, gameLimits(kind, kind == ThreatKind::VCF ? GAME_VCF_NODES : GAME_VCT_NODES));
    ASSERT_EQ(int(found.outcome), int(SolveOutcome::Win));
    const CheckResult foundCheck = checkWin(*pos, found.line, answer);
    EXPECT_TRUE(foundCheck.confirmed) << lineText(found.line) << ": " << foundCheck.reason;

    const auto stored = parseRecord(p.line, GAME_BOARD_SIZE, GAME_BOARD_SIZE);
    ASSERT_TRUE(stored) << p.line;
    EXPECT_EQ(attackerMovesOf(*pos, *stored), p.moves) << p.line;
    const CheckResult storedCheck = checkWin(*pos, *stored, answer);
    EXPECT_TRUE(storedCheck.confirmed) << p.line << ": " << storedCheck.reason;
    const uint64_t nodes = kind == ThreatKind::VCF ? GAME_VCF_NODES : GAME_VCT_NODES;
    const SolveResult shorter = solveFresh(solver, *pos, gameLimits(kind, nodes, p.moves - 1));
    EXPECT_NE(int(shorter.outcome), int(SolveOutcome::Win)) << "shorter: " << lineText(shorter.line);
}

// A position without a forced win: neither search claims one.
inline void checkNoWinPosition(const GamePosition& p) {
    auto pos = positionFromRecord(p.record);
    ASSERT_TRUE(pos) << p.record;
    ThreatSolver solver(GAME_TABLE_BITS);
    for (ThreatKind kind : {ThreatKind::VCF, ThreatKind::VCT}) {
        const SolveResult r =
            solveFresh(solver, *pos, gameLimits(kind, kind == ThreatKind::VCF ? GAME_VCF_NODES : GAME_VCT_NODES));
        EXPECT_NE(int(r.outcome), int(SolveOutcome::Win)) << threatKindName(kind) << " " << lineText(r.line);
    }
}

}  // namespace vostrel::test
