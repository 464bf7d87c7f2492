#include "solver/threat_solver.h"

#include <algorithm>

#include "board/zobrist.h"
#include "solver/threat_rules.h"

namespace vostrel {

namespace {

constexpr uint32_t PN_INFINITY = 1u << 30;
// A node costs a microsecond or (a restricted attacker's threat, every
// square tried as a defence) tens of them: a search that answers to a clock
// must hear of its end within a few milliseconds.
constexpr uint64_t NODES_PER_CLOCK_READ = 64;
// A child list entry: the square, and this bit for an attacker's three, which
// starts with a higher proof number than a four (it has several defences).
constexpr uint32_t THREE_MOVE_BIT = 1u << 10;
constexpr uint32_t THREE_START_PN = 4;

// Table keys differ from the board's by what the search is for, so that one
// table serves both kinds and both attackers.
constexpr uint64_t ATTACKER_TO_MOVE_SALT = 0x9E3779B97F4A7C15ull;
constexpr uint64_t VCF_SALT = 0xC2B2AE3D27D4EB4Full;
constexpr uint64_t OPPONENT_ATTACKS_SALT = 0x165667B19E3779F9ull;
constexpr uint64_t DEPTH_SALT = 0xD6E8FEB86659FD93ull;

uint32_t sumCapped(uint32_t a, uint32_t b) { return std::min(a + b, PN_INFINITY); }

}  // namespace

struct ThreatSolver::Entry {
    uint64_t key;
    uint32_t pn;
    uint32_t dn;
};


// A node's moves, kept while its children are searched.
struct ThreatSolver::Ply {
    int count;
    Square children[MAX_CHILDREN];
};

ThreatSolver::ThreatSolver(int tableBits)
    : table(std::make_unique<Entry[]>(size_t(1) << tableBits)),
      tableMask((uint64_t(1) << tableBits) - 1),
      plies(std::make_unique<Ply[]>(MAX_PLY + 1)) {
    clear();
}

ThreatSolver::~ThreatSolver() = default;

uint64_t ThreatSolver::memoryBytes(int tableBits) {
    return sizeof(Entry) * (uint64_t(1) << tableBits) + sizeof(Ply) * (MAX_PLY + 1) + sizeof(ThreatSolver);
}

void ThreatSolver::clear() {
    std::fill(table.get(), table.get() + tableMask + 1, Entry{0, 1, 1});
    plyCut = false;
}

ThreatSolver::Entry* ThreatSolver::probe(uint64_t key) { return &table[key & tableMask]; }

uint64_t ThreatSolver::depthSalt(int ply) const { return depthKeyed ? uint64_t(ply + 1) * DEPTH_SALT : 0; }

uint64_t ThreatSolver::nodeKey(const Position& pos, int ply) const {
    uint64_t key = pos.key() ^ (kind == ThreatKind::VCF ? VCF_SALT : 0) ^
                   (attacker == OPPONENT ? OPPONENT_ATTACKS_SALT : 0) ^ depthSalt(ply);
    return pos.sideToMove() == attacker ? key ^ ATTACKER_TO_MOVE_SALT : key;
}

bool ThreatSolver::outOfBudget() {
    if (aborted) return true;
    if (nodes >= maxNodes) return aborted = true;
    if (nodes % NODES_PER_CLOCK_READ == 0) {
        if (stopFlag && stopFlag->load(std::memory_order_relaxed)) return aborted = true;
        if (timed && std::chrono::steady_clock::now() >= deadline) return aborted = true;
    }
    return false;
}

ThreatSolver::Expansion ThreatSolver::expand(Position& pos, int ply) {
    Ply& node = plies[ply];
    node.count = 0;
    return pos.sideToMove() == attacker ? expandAttacker(pos, node) : expandDefender(pos, node, ply);
}

ThreatSolver::Expansion ThreatSolver::expandAttacker(Position& pos, Ply& node) {
    const uint32_t defender = otherColour(attacker);
    Square fives[2];
    if (fiveSquares(pos, attacker, fives)) return Expansion::Proven;
    if (const int n = fiveSquares(pos, defender, fives)) {
        // The only move is the block; the defender's node then asks whether it threatens.
        if (n >= 2 || !pos.mayPlay(fives[0], attacker)) return Expansion::Disproven;
        node.children[node.count++] = fives[0];
        return Expansion::Open;
    }
    // Fours first: they are the cheaper proofs.
    const ThreatList mine = pos.threatsOf(attacker);
    SquareSet seen;
    for (int pass = 0; pass < (kind == ThreatKind::VCT ? 2 : 1); ++pass) {
        for (uint32_t k = 0; k < mine.count; ++k) {
            const ThreatEntry e = mine.entries[k];
            const uint32_t code = threatCode(e);
            if (!(pass == 0 ? isFourCode(code) : isThreeCode(code))) continue;
            const Square s = e & SQUARE_MASK;
            if (seen.insert(s)) node.children[node.count++] = s | (pass == 1 ? THREE_MOVE_BIT : 0);
        }
    }
    return node.count ? Expansion::Open : Expansion::Disproven;
}

ThreatSolver::Expansion ThreatSolver::expandDefender(Position& pos, Ply& node, int ply) {
    const uint32_t defender = otherColour(attacker);
    Square fives[2];
    if (fiveSquares(pos, defender, fives)) return Expansion::Disproven;
    if (const int n = fiveSquares(pos, attacker, fives)) {
        if (n >= 2 || !pos.mayPlay(fives[0], defender)) return Expansion::Proven;
        node.children[node.count++] = fives[0];
        return Expansion::Open;
    }
    if (kind == ThreatKind::VCF) return Expansion::Disproven;

    // The attacker's last move threatens only if it can next make two five
    // squares. The defences: every four of the defender's, and every square
    // after which that threat is gone.
    if (!hasUnstoppableFour(pos, attacker)) return Expansion::Disproven;
    SquareSet seen;
    const ThreatList theirs = pos.threatsOf(defender);
    for (uint32_t k = 0; k < theirs.count; ++k) {
        const ThreatEntry e = theirs.entries[k];
        const Square s = e & SQUARE_MASK;
        if (isFourCode(threatCode(e)) && seen.insert(s)) node.children[node.count++] = s;
    }
    // A stone stops a straight four only on its line, within five cells of the
    // square that makes it. A restricted attacker's threats also hang on its
    // forbidden points, which stones further away can change: then every
    // square is tried.
    const bool everySquare = pos.isRestricted(attacker);
    const ThreatList mine = pos.threatsOf(attacker);
    SquareSet near;
    for (uint32_t k = 0; k < mine.count && !everySquare; ++k) {
        const ThreatEntry e = mine.entries[k];
        if (!isFourCode(threatCode(e))) continue;
        const Square t = e & SQUARE_MASK;
        near.insert(t);
        for (uint32_t d = 0; d < DIRECTION_COUNT; ++d)
            for (int offset = -5; offset <= 5; ++offset) {
                const Square q = stepFrom(t, offset, d);
                if (offset != 0 && pos.onBoard(q)) near.insert(q);
            }
    }
    for (uint32_t x = 0; x < pos.xSize; ++x)
        for (uint32_t y = 0; y < pos.ySize; ++y) {
            const Square s = squareOf(x, y);
            if (!pos.isEmpty(s) || !pos.mayPlay(s, defender)) continue;
            if (!everySquare && near.insert(s)) continue;  // not near any threat
            if (!seen.insert(s)) continue;
            const Move m = s | defender;
            pos.doMove(m);
            const bool stops = !hasUnstoppableFour(pos, attacker);
            pos.undoMove(m);
            if (stops) node.children[node.count++] = s;
        }
    // Every defence fails only if there is none: the threat cannot be stopped.
    if (node.count) return Expansion::Open;
    // The four and the five are still to come: two more attacker moves.
    if (depthKeyed && ply + 4 > plyLimit) {
        plyCut = true;
        return Expansion::Disproven;
    }
    return Expansion::Proven;
}

void ThreatSolver::mid(Position& pos, int ply, uint32_t thPn, uint32_t thDn) {
    ++nodes;
    if (outOfBudget()) return;
    const uint64_t key = nodeKey(pos, ply);
    Entry* entry = probe(key);
    if (entry->key == key && (entry->pn >= thPn || entry->dn >= thDn)) return;

    Expansion x = ply >= plyLimit ? Expansion::Disproven : expand(pos, ply);
    if (ply >= plyLimit) plyCut = true;
    if (x != Expansion::Open) {
        *entry = x == Expansion::Proven ? Entry{key, 0, PN_INFINITY} : Entry{key, PN_INFINITY, 0};
        return;
    }

    const Ply& node = plies[ply];
    const bool orNode = pos.sideToMove() == attacker;
    const uint32_t mover = pos.sideToMove();
    const uint64_t childSide = pos.sideToMove() == attacker ? 0 : ATTACKER_TO_MOVE_SALT;
    const uint64_t parentBase = key ^ (orNode ? ATTACKER_TO_MOVE_SALT : 0) ^ depthSalt(ply) ^ depthSalt(ply + 1);
    uint32_t pn = 0, dn = 0;
    for (;;) {
        // For an OR node "first" is the proof number, for an AND node the disproof number.
        uint32_t best = PN_INFINITY + 1, second = PN_INFINITY + 1, total = 0;
        int bestIndex = 0;
        uint32_t bestOther = 0;
        for (int i = 0; i < node.count; ++i) {
            const Square sq = node.children[i] & SQUARE_MASK;
            const uint64_t childKey = parentBase ^ stoneKey(sq | mover) ^ childSide;
            const Entry& c = *probe(childKey);
            const uint32_t startPn = node.children[i] & THREE_MOVE_BIT ? THREE_START_PN : 1;
            const uint32_t cpn = c.key == childKey ? c.pn : startPn;
            const uint32_t cdn = c.key == childKey ? c.dn : 1;
            const uint32_t first = orNode ? cpn : cdn;
            const uint32_t other = orNode ? cdn : cpn;
            total = sumCapped(total, other);
            if (first < best) {
                second = best;
                best = first;
                bestIndex = i;
                bestOther = other;
            } else if (first < second) {
                second = first;
            }
        }
        pn = orNode ? best : total;
        dn = orNode ? total : best;
        if (pn >= thPn || dn >= thDn || aborted) break;

        const uint32_t thFirst = std::min(orNode ? thPn : thDn, sumCapped(second, 1));
        const uint32_t thOther = (orNode ? thDn : thPn) - (orNode ? dn : pn) + bestOther;
        const Move m = (node.children[bestIndex] & SQUARE_MASK) | mover;
        pos.doMove(m);
        if (orNode)
            mid(pos, ply + 1, thFirst, thOther);
        else
            mid(pos, ply + 1, thOther, thFirst);
        pos.undoMove(m);
    }
    entry = probe(key);
    *entry = Entry{key, pn, dn};
}

bool ThreatSolver::extractLine(Position& pos, int ply, std::vector<Square>& line) {
    if (ply >= plyLimit) return false;
    const uint32_t mover = pos.sideToMove();
    const Expansion x = expand(pos, ply);
    if (x == Expansion::Disproven) return false;
    if (x == Expansion::Proven) {
        // The attacker's five; or, the defender lost, a block and the other five.
        Square fives[2];
        const int n = fiveSquares(pos, attacker, fives);
        if (mover == attacker) {
            line.push_back(fives[0]);
        } else if (n == 2 && pos.mayPlay(fives[0], mover)) {
            line.push_back(fives[0]);
            line.push_back(fives[1]);
        }
        return true;
    }
    // Children the table shows proven first; a proof lost to the table is
    // searched again only when no child's proof is left.
    const Ply& node = plies[ply];
    for (int pass = 0; pass < 2; ++pass) {
        for (int i = 0; i < node.count; ++i) {
            const Square s = node.children[i] & SQUARE_MASK;
            const Move m = s | mover;
            pos.doMove(m);
            const uint64_t childKey = nodeKey(pos, ply + 1);
            bool ok = probe(childKey)->key == childKey && probe(childKey)->pn == 0;
            if (!ok && pass == 1) {
                mid(pos, ply + 1, PN_INFINITY, PN_INFINITY);
                ok = !aborted && probe(childKey)->key == childKey && probe(childKey)->pn == 0;
            }
            const size_t length = line.size();
            if (ok) {
                line.push_back(s);
                ok = extractLine(pos, ply + 1, line);
                if (!ok) line.resize(length);
            }
            pos.undoMove(m);
            if (ok) return true;
            if (aborted) return false;
            // An AND node's replies are all proven: the line follows the first.
            if (mover != attacker && pass == 1) return false;
        }
    }
    return false;
}

SolveResult ThreatSolver::solve(Position& pos, const SolveLimits& limits) {
    attacker = pos.sideToMove();
    kind = limits.kind;
    nodes = 0;
    maxNodes = limits.maxNodes;
    timed = limits.timeMs > 0;
    deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(limits.timeMs);
    stopFlag = limits.stop;
    aborted = false;
    // The attacker's n-th move is made at ply 2n - 2; its five needs no node.
    depthKeyed = limits.maxAttackerMoves > 0;
    plyLimit = depthKeyed ? std::min(MAX_PLY, 2 * limits.maxAttackerMoves - 1) : MAX_PLY;

    SolveResult result;
    if (pos.count(OWN, CODE_FIVE_ON_BOARD) + pos.count(OPPONENT, CODE_FIVE_ON_BOARD) > 0) return result;
    const uint64_t key = nodeKey(pos, 0);
    mid(pos, 0, PN_INFINITY, PN_INFINITY);
    const Entry& root = *probe(key);
    if (!aborted && root.key == key && root.pn == 0) {
        if (extractLine(pos, 0, result.line) && !aborted)
            result.outcome = SolveOutcome::Win;
        else
            result.line.clear();
    } else if (!aborted && root.key == key && root.dn == 0 && !plyCut) {
        result.outcome = SolveOutcome::NoWin;
    }
    result.nodes = nodes;
    return result;
}

}  // namespace vostrel
