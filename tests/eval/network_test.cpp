// The evaluation network: its pattern numbering, its weights file, and the
// running state a search thread keeps, against a computation from scratch and
// against the training tool's integer model.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <random>
#include <sstream>

#include "eval/network_accumulator.h"
#include "eval/network_patterns.h"
#include "eval/network_weights.h"
#include "support/board_diagram.h"
#include "support/movegen_helpers.h"

using namespace vostrel;

namespace {

// Weights file inside the source tree.
const std::string WEIGHTS_PATH = std::string(VOSTREL_SOURCE_DIR) + "/src/eval/vostrel.nn";

// Reads the whole file; a file that cannot be opened gives an empty vector.
std::vector<uint8_t> fileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Cells from text, cell 0 first: '.' empty, 'x' Black, 'o' White, '#' off the board.
uint32_t patternOf(const std::string& cells) {
    // Two bits per cell, cell k at bits 2k and 2k+1, with '.', 'x', 'o' and '#' as 0 to 3 from
    // their position in ".xo#". For example, "x." gives 1.
    uint32_t p = 0;
    for (size_t k = 0; k < cells.size(); ++k)
        p |= uint32_t(std::string(".xo#").find(cells[k])) << (2 * k);
    return p;
}

void loadShippedNetwork() {
    std::string error;
    ASSERT_TRUE(loadEmbeddedNetwork(error)) << error;
}

// A size x size position in which Black is OWN and moves alternate, starting with Black.
std::unique_ptr<Position> gameOf(const std::vector<std::pair<int, int>>& moves, uint32_t size = 15) {
    test::ensureTables();
    auto pos = std::make_unique<Position>();
    pos->create(size, size);
    pos->setBlackSide(OWN);  // Black is OWN
    uint32_t colour = OWN;
    for (auto [x, y] : moves) {
        pos->doMove(squareOf(uint32_t(x), uint32_t(y)) | colour);
        colour = otherColour(colour);
    }
    return pos;
}

}  // namespace

TEST(NetworkPatterns, ReversedPatternsShareARowAndOnlyBoardPatternsHaveOne) {
    // Fills the table that networkRowOf reads from.
    initNetworkPatterns();
    struct Case {
        const char* cells;
        // Each pattern has nine cells, and the centre is cell 4. A pattern and its reverse must
        // share one nonzero row. Row 0 means no row: the centre is off the board, or off-board
        // cells do not run in from an end.
        const char* reversed;  // nullptr: no row
    } cases[] = {
        {"..x.x.o..", "..o.x.x.."},
        {"#..xx.o..", "..o.xx..#"},
        {"####x....", "....x####"},
        {"xxxxxxxxx", "xxxxxxxxx"},
        {"....#....", nullptr},  // the centre is on the board
        {"#.#.x....", nullptr},  // off the board only from the ends
        {"....x.#.#", nullptr},
    };
    for (const Case& c : cases) {
        const uint16_t row = networkRowOf(patternOf(c.cells));
        if (c.reversed) {
            EXPECT_NE(row, 0) << c.cells;
            EXPECT_EQ(row, networkRowOf(patternOf(c.reversed))) << c.cells;
        } else {
            EXPECT_EQ(row, 0) << c.cells;
        }
    }
    // Changing the colour of one stone must give a different row.
    EXPECT_NE(networkRowOf(patternOf("..x.x.o..")), networkRowOf(patternOf("..x.o.o..")));
}

TEST(NetworkWeights, DamagedOrForeignFilesAreRefusedAndTheWeightsKept) {
    const std::vector<uint8_t> good = fileBytes(WEIGHTS_PATH);
    ASSERT_GT(good.size(), 64u);
    NetworkWeights* w = new NetworkWeights();
    std::string error;
    ASSERT_TRUE(readNetworkWeights(good.data(), good.size(), *w, error)) << error;
    // The scale is saved so the test can check that every refused file leaves the loaded weights
    // untouched.
    const int32_t scale = w->scale;
    // Recomputes the CRC over everything but the last four bytes and stores it there, so an
    // altered header gets past the checksum and reaches the check the case is aimed at.
    auto withChecksum = [](std::vector<uint8_t> bytes) {
        const uint32_t crc = crc32Of(bytes.data(), bytes.size() - 4);
        std::memcpy(bytes.data() + bytes.size() - 4, &crc, 4);
        return bytes;
    };
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        const char* reason;
    };
    std::vector<Case> cases;
    std::vector<uint8_t> flipped = good;
    // Flips one bit in the middle of the file; the stored checksum no longer matches.
    flipped[good.size() / 2] ^= 0x10;
    cases.push_back({"one byte changed", flipped, "checksum"});
    cases.push_back({"cut short", std::vector<uint8_t>(good.begin(), good.end() - 1000), "checksum"});
    cases.push_back({"empty", {}, "not a weights file"});
    std::vector<uint8_t> magic = good;
    magic[0] = 'X';
    cases.push_back({"another magic", withChecksum(magic), "not a weights file"});
    std::vector<uint8_t> version = good;
    version[8] = 99;
    cases.push_back({"another version", withChecksum(version), "format version"});
    std::vector<uint8_t> shape = good;
    shape[12] = 16;  // features
    cases.push_back({"another shape", withChecksum(shape), "another shape"});
    std::vector<uint8_t> longer = good;
    // Two extra bytes go in just before the checksum, which is then recomputed, so only the length
    // is wrong.
    longer.insert(longer.end() - 4, {0, 0});
    cases.push_back({"longer", withChecksum(longer), "wrong length"});
    for (const Case& c : cases) {
        error.clear();
        EXPECT_FALSE(readNetworkWeights(c.bytes.data(), c.bytes.size(), *w, error)) << c.what;
        // The error must name the reason for the refusal.
        EXPECT_NE(error.find(c.reason), std::string::npos) << c.what << ": " << error;
        EXPECT_EQ(w->scale, scale) << c.what;
    }
    delete w;
}

TEST(NetworkWeights, AMissingFileIsRefused) {
    std::string error;
    EXPECT_FALSE(loadNetworkFile(WEIGHTS_PATH + ".missing", error));
    EXPECT_NE(error.find("cannot open"), std::string::npos) << error;
}

// Random games with take-backs of several stones and other moves in their
// place, as a search does: the running state always equals a fresh one.
TEST(NetworkAccumulator, FollowsGamesWithTakeBacksExactly) {
    loadShippedNetwork();
    std::mt19937 rng(7);
    auto acc = std::make_unique<NetworkAccumulator>();
    // Two square boards and the non-square 9 x 13 board.
    for (auto [x, y] : {std::pair{15u, 15u}, {20u, 20u}, {9u, 13u}}) {
        for (int game = 0; game < 6; ++game) {
            auto pos = std::make_unique<Position>();
            test::ensureTables();
            pos->create(x, y);
            // Alternating which side is Black covers both colour assignments.
            pos->setBlackSide(game % 2 ? OWN : OPPONENT);
            int checked = 0;
            test::playRandomGame(*pos, rng, 70, [&](Position& p) {
                // sync brings the running state up to the position, which matchesFullRecompute
                // then compares with a fresh computation.
                acc->sync(p);
                ASSERT_TRUE(acc->matchesFullRecompute(p)) << x << "x" << y << " game " << game << " ply " << p.moveCount;
                ++checked;
                // Take back up to three stones now and then, and look in between.
                if (p.moveCount > 3 && rng() % 4 == 0) {
                    std::vector<Move> taken;
                    // Takes back one to three stones, newest first, and checks half the
                    // intermediate positions.
                    for (int k = int(rng() % 3) + 1; k > 0; --k) {
                        const Move m = p.history[p.moveCount - 1];
                        p.undoMove(m);
                        taken.push_back(m);
                        if (rng() % 2) {
                            acc->sync(p);
                            ASSERT_TRUE(acc->matchesFullRecompute(p));
                        }
                    }
                    // Replays the taken stones in their original order, so the game continues from
                    // where it was.
                    for (auto it = taken.rbegin(); it != taken.rend(); ++it) p.doMove(*it);
                }
            });
            // Each game must have checked more than five positions.
            EXPECT_GT(checked, 5);
        }
    }
}

// A search's walk: siblings after a take-back, lines deeper than the
// checkpoints reach, and stretches without a look (several stones at once).
TEST(NetworkAccumulator, FollowsASearchTreeExactly) {
    loadShippedNetwork();
    std::mt19937 rng(11);
    auto acc = std::make_unique<NetworkAccumulator>();
    auto pos = std::make_unique<Position>();
    test::ensureTables();
    pos->create(20, 20);
    pos->setBlackSide(OPPONENT);
    // Compares the running state with a fresh one at the current position.
    auto look = [&] {
        acc->sync(*pos);
        ASSERT_TRUE(acc->matchesFullRecompute(*pos)) << "at " << pos->moveCount << " stones";
    };
    // Explores a tree of the given depth with up to three random candidate moves at each node.
    // Looks are skipped at random, so several stones can change between two syncs.
    std::function<void(int)> walk = [&](int depth) {
        if (rng() % 4) look();
        // An ASSERT failing inside look returns only from that lambda, so HasFatalFailure stops
        // the recursion from going further.
        if (depth == 0 || HasFatalFailure()) return;
        std::vector<Square> squares = test::candidateSquaresFromStones(*pos);
        std::shuffle(squares.begin(), squares.end(), rng);
        for (size_t i = 0; i < std::min<size_t>(squares.size(), 3); ++i) {
            const Move m = squares[i] | pos->sideToMove();
            pos->doMove(m);
            walk(depth - 1);
            pos->undoMove(m);
            if (rng() % 2) look();
        }
    };
    // Past the deepest checkpoint and all the way back, one stone at a time.
    std::vector<Move> line;
    // Plays up to 130 stones, checking every ply and recording the line that was played.
    test::playRandomGame(*pos, rng, 130, [&](Position& p) {
        look();
        if (p.moveCount > 0) line.push_back(p.history[p.moveCount - 1]);
    });
    // Four branches back off 20 stones each, so the line needs more than 100 stones.
    ASSERT_GT(line.size(), 100u);
    for (int branch = 0; branch < 4 && !HasFatalFailure(); ++branch) {
        // Branch b takes back to line.size() - 20 * (b + 1) stones: with 120 stones the branches
        // start at 100, 80, 60 and 40.
        while (pos->moveCount > line.size() - 20 * size_t(branch + 1)) {
            pos->undoMove(pos->history[pos->moveCount - 1]);
            look();
        }
        walk(4);
    }
}

TEST(NetworkAccumulator, MirroredAndRotatedPositionsGetTheSameValue) {
    loadShippedNetwork();
    std::mt19937 rng(11);
    auto acc = std::make_unique<NetworkAccumulator>();
    for (int game = 0; game < 20; ++game) {
        std::vector<std::pair<int, int>> moves;
        // An empty 15 x 15 position on which to play a random game.
        auto pos = gameOf({});
        const int length = 8 + int(rng() % 30);
        test::playRandomGame(*pos, rng, length, [](Position&) {});
        for (uint64_t k = 0; k < pos->moveCount; ++k)
            moves.emplace_back(int(xOf(squareOfMove(pos->history[k]))), int(yOf(squareOfMove(pos->history[k]))));
        const int32_t value = acc->rawOutput(*gameOf(moves));
        for (int symmetry = 1; symmetry < 8; ++symmetry) {
            std::vector<std::pair<int, int>> image;
            for (auto [x, y] : moves) {
                // Bit 0 mirrors x, bit 1 mirrors y and bit 2 swaps the axes. 14 is the last index
                // on a 15 x 15 board, and symmetries 1 to 7 are the seven images that are not the
                // identity.
                int a = symmetry & 1 ? 14 - x : x, b = symmetry & 2 ? 14 - y : y;
                if (symmetry & 4) std::swap(a, b);
                image.emplace_back(a, b);
            }
            EXPECT_EQ(acc->rawOutput(*gameOf(image)), value) << "game " << game << " symmetry " << symmetry;
        }
    }
}

// tools/nn/train.py writes, beside the weights, positions with the integer
// output its model of the engine's arithmetic gives: the engine must agree exactly.
TEST(NetworkAccumulator, AgreesWithTheTrainingToolsIntegerModel) {
    loadShippedNetwork();
    std::ifstream in(std::string(VOSTREL_SOURCE_DIR) + "/tests/eval/network_reference.txt");
    ASSERT_TRUE(in) << "tests/eval/network_reference.txt";
    auto acc = std::make_unique<NetworkAccumulator>();
    std::string line;
    int positions = 0;
    while (std::getline(in, line)) {
        // Blank lines and lines beginning with '#' are skipped. Each other line is a move list and
        // the expected raw output.
        if (line.empty() || line[0] == '#') continue;
        std::istringstream fields(line);
        std::string moveText;
        int32_t expected = 0;
        fields >> moveText >> expected;
        std::vector<std::pair<int, int>> moves;
        // "-" stands for the empty board.
        if (moveText != "-")
            for (size_t i = 0; i < moveText.size();) {
                const int x = moveText[i++] - 'a';
                int y = 0;
                while (i < moveText.size() && std::isdigit(static_cast<unsigned char>(moveText[i])))
                    y = y * 10 + (moveText[i++] - '0');
                moves.emplace_back(x, y - 1);
            }
        EXPECT_EQ(acc->rawOutput(*gameOf(moves)), expected) << moveText;
        ++positions;
    }
    // A reference file with too few positions fails the test.
    EXPECT_GE(positions, 50);
}
