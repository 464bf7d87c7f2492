// Proof-number search (df-pn) for a forced win of the side to move through
// threat sequences: continuous fours (VCF), or fours and threes (VCT).
//
// The attacker plays fours (and, for VCT, threes); it may also block a
// defender's four when that is its only move. The defender answers a four on
// its five square, and a three on every square that stops it or with any four
// of its own. A defence on a square forbidden to the defender is no defence,
// and the attacker never plays a square forbidden to it.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <vector>

#include "board/position.h"

namespace vostrel {

enum class ThreatKind : uint8_t { VCF, VCT };

enum class SolveOutcome : uint8_t {
    Win,      // the line is a forced win
    Unknown,  // no win found within the limits
    NoWin,    // proven: no forced win of this kind
};

struct SolveLimits {
    ThreatKind kind = ThreatKind::VCT;
    uint64_t maxNodes = 10'000'000;
    int64_t timeMs = 1000;                        // 0: no time limit
    // 0: lines of any length (up to MAX_PLY). Otherwise only wins of at most
    // this many attacker moves; each depth then has its own table entries, so
    // that a proof or a cut-off found deeper is not taken for a shallower one.
    int maxAttackerMoves = 0;
    const std::atomic<bool>* stop = nullptr;      // checked now and then when given
};

struct SolveResult {
    SolveOutcome outcome = SolveOutcome::Unknown;
    std::vector<Square> line;  // attacker first, alternating, ending with the five
    uint64_t nodes = 0;
};

class ThreatSolver {
public:
    // The table has 2^tableBits entries, allocated here once.
    explicit ThreatSolver(int tableBits = 20);
    ~ThreatSolver();
    ThreatSolver(const ThreatSolver&) = delete;
    ThreatSolver& operator=(const ThreatSolver&) = delete;

    // Searches for a forced win of the side to move; the Position is unchanged
    // afterwards. Proofs found earlier stay in the table until clear().
    SolveResult solve(Position& pos, const SolveLimits& limits);
    void clear();
    // What a solver with 2^tableBits table entries holds in memory.
    static uint64_t memoryBytes(int tableBits);

    static constexpr int MAX_PLY = 96;          // deeper lines count as not found
    static constexpr int MAX_CHILDREN = 400;    // one per board square at most
    static_assert(MAX_CHILDREN >= int(MAX_BOARD_SIDE * MAX_BOARD_SIDE));

private:
    struct Entry;  // 16 bytes: key, proof and disproof numbers
    struct Ply;
    enum class Expansion : uint8_t { Proven, Disproven, Open };

    // Searches the node until its proof or disproof number reaches its
    // threshold (or a limit is hit), and stores both numbers in the table.
    void mid(Position& pos, int ply, uint32_t thPn, uint32_t thDn);
    // Decides the node at once when the rules do, else lists its moves in plies[ply].
    Expansion expand(Position& pos, int ply);
    Expansion expandAttacker(Position& pos, Ply& node);
    Expansion expandDefender(Position& pos, Ply& node, int ply);
    Entry* probe(uint64_t key);
    uint64_t nodeKey(const Position& pos, int ply) const;
    uint64_t depthSalt(int ply) const;
    bool outOfBudget();
    // Appends the proven line from the current node; false if it cannot be rebuilt.
    bool extractLine(Position& pos, int ply, std::vector<Square>& line);

    std::unique_ptr<Entry[]> table;
    uint64_t tableMask;
    std::unique_ptr<Ply[]> plies;

    // Per solve() call.
    uint32_t attacker = OWN;
    ThreatKind kind = ThreatKind::VCT;
    int plyLimit = MAX_PLY;
    bool depthKeyed = false;
    uint64_t nodes = 0;
    uint64_t maxNodes = 0;
    std::chrono::steady_clock::time_point deadline;
    bool timed = false;
    const std::atomic<bool>* stopFlag = nullptr;
    bool aborted = false;
    // A line was cut at the ply limit since the last clear(): disproofs may be incomplete.
    bool plyCut = false;
};

}  // namespace vostrel
