/*
 * Checks how PositionDatabase builds and normalises record keys. A record is a two-byte
 * little-endian key length, the key, a two-byte data length and the data. The key is three header
 * bytes and then two coordinate bytes per stone. The tests pin exact bytes for small positions and
 * show that only the square bits of a move count. They also show that every board symmetry and any
 * reordering of one player's stones give the same key while stone ownership does not, and that
 * canonicalise keeps data, changes nothing a second time, and leaves malformed keys the same size.
 * boardSymmetries is a reference that does not depend on the engine: eight maps for square boards
 * and four for rectangular ones.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <random>
#include <set>
#include <vector>

#include "database/position_database.h"
#include "support/database_test_support.h"

using namespace vostrel;
using namespace vostrel::test;

namespace {

using Bytes = std::vector<uint8_t>;

TEST(DatabaseKey, MakeKeyBytes) {
    struct Case {
        const char* name;
        std::vector<Move> moves;
        uint32_t xSize, ySize;
        Bytes expected;
    };
    // Each expected record is the key length, the key, a data length of 5 and five zero bytes. In
    // the third case the map (x, y) -> (14 - y, x) takes (6,8) to (6,6) and (8,8) to (6,8), so the
    // first player's stones read (6,6),(7,7) before the second player's (6,8).
    const Case cases[] = {
        {"empty sequence: keyLen 3, twelve bytes", {}, 15, 15, {3, 0, 2, 15, 15, 5, 0, 0, 0, 0, 0, 0}},
        {"second stone turned to the smallest image",
         {moveAt(7, 7), moveAt(8, 7)}, 15, 15,
         {7, 0, 2, 15, 15, 7, 7, 6, 7, 5, 0, 0, 0, 0, 0, 0}},
        {"first player's two stones sorted within their group",
         {moveAt(7, 7), moveAt(8, 8), moveAt(6, 8)}, 15, 15,
         {9, 0, 2, 15, 15, 6, 6, 7, 7, 6, 8, 5, 0, 0, 0, 0, 0, 0}},
        // On 10 x 6 the transposing images would give (1,5) or (1,0): they must not apply.
        {"rectangular board uses only mirrorings and the half turn", {moveAt(5, 1)}, 10, 6,
         {5, 0, 2, 10, 6, 4, 1, 5, 0, 0, 0, 0, 0, 0}},
        {"rectangular board, both groups sorted", {moveAt(2, 3), moveAt(0, 0), moveAt(4, 1), moveAt(1, 4)}, 6, 9,
         {11, 0, 2, 6, 9, 1, 1, 3, 3, 4, 4, 5, 0, 5, 0, 0, 0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        const DatabaseRecord record = PositionDatabase::makeKey(c.moves, c.xSize, c.ySize);
        EXPECT_EQ(record.bytes, c.expected) << c.name;
        // 2 + 3 header bytes + 2 per stone + 2 + 5 data bytes = 2n + 12.
        EXPECT_EQ(record.bytes.size(), 2 * c.moves.size() + 12) << c.name;
    }
}

TEST(DatabaseKey, OnlySquareBitsOfMovesCount) {
    const std::vector<Move> plain = {moveAt(3, 4), moveAt(9, 1), moveAt(10, 10)};
    std::vector<Move> decorated = plain;
    // Each move carries extra bits above its square; the key must come out the same as for the
    // plain squares.
    decorated[0] |= OWN | FIVE_FLAG;
    decorated[1] |= OPPONENT | (5u << 27);
    decorated[2] |= OWN | (3u << 12);
    EXPECT_EQ(PositionDatabase::makeKey(decorated, 15, 15).bytes, PositionDatabase::makeKey(plain, 15, 15).bytes);
}

using Coord = std::pair<int, int>;
using Map = std::function<Coord(Coord)>;

// The board's symmetries built from a quarter turn and a mirroring, kept
// independent of the engine's own transform table.
std::vector<Map> boardSymmetries(int xSize, int ySize) {
    // The two mirrorings and their composition, the half turn, are symmetries of any rectangle.
    const Map mirrorX = [=](Coord c) { return Coord{xSize - 1 - c.first, c.second}; };
    const Map mirrorY = [=](Coord c) { return Coord{c.first, ySize - 1 - c.second}; };
    std::vector<Map> maps = {[](Coord c) { return c; }, mirrorX, mirrorY,
                             [=](Coord c) { return mirrorX(mirrorY(c)); }};
    // Only a square board maps onto itself under a quarter turn; composing it with the four maps
    // above gives four more.
    if (xSize == ySize) {
        const int n = xSize;
        const Map quarter = [=](Coord c) { return Coord{n - 1 - c.second, c.first}; };
        for (int i = 0; i < 4; ++i) {
            // m is copied so the lambda does not refer into maps, which push_back can reallocate.
            const Map m = maps[i];
            maps.push_back([=](Coord c) { return m(quarter(c)); });
        }
    }
    return maps;
}

// Draws distinct squares until length are found, so length must not exceed xSize * ySize or the
// loop never ends.
std::vector<Move> randomSequence(std::mt19937& rng, int xSize, int ySize, int length) {
    std::set<Coord> used;
    std::vector<Move> moves;
    while (int(moves.size()) < length) {
        const Coord c{int(rng() % xSize), int(rng() % ySize)};
        if (used.insert(c).second) moves.push_back(moveAt(c.first, c.second));
    }
    return moves;
}

TEST(DatabaseKey, SymmetricPositionsShareOneKey) {
    struct Case {
        int xSize, ySize, length;
        size_t symmetries;
    };
    // Each case is width, height, stone count and the number of distinct images expected: 8 on
    // square boards and 4 otherwise; 20 x 19 is not square.
    const Case cases[] = {{15, 15, 9, 8}, {20, 20, 40, 8}, {5, 5, 6, 8}, {10, 6, 7, 4}, {5, 20, 12, 4}, {20, 19, 30, 4}};
    std::mt19937 rng(12345);
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.xSize << "x" << c.ySize);
        for (int trial = 0; trial < 20; ++trial) {
            const std::vector<Move> moves = randomSequence(rng, c.xSize, c.ySize, c.length);
            const DatabaseRecord expected = PositionDatabase::makeKey(moves, c.xSize, c.ySize);
            std::set<std::vector<Move>> distinctImages;
            for (const Map& map : boardSymmetries(c.xSize, c.ySize)) {
                std::vector<Move> image;
                for (Move m : moves) {
                    // Moves the squares only and keeps the move order, so each stone stays with
                    // its player.
                    const Coord to = map({int(xOf(m)), int(yOf(m))});
                    image.push_back(moveAt(to.first, to.second));
                }
                distinctImages.insert(image);
                EXPECT_EQ(PositionDatabase::makeKey(image, c.xSize, c.ySize).bytes, expected.bytes);
            }
            // Checks that the maps really give different positions here, so the key equality above
            // is not trivially true.
            EXPECT_EQ(distinctImages.size(), c.symmetries);
        }
    }
}

TEST(DatabaseKey, StoneOrderWithinPlayerIsIrrelevantButOwnerIsNot) {
    std::mt19937 rng(777);
    for (int length : {2, 3, 6, 9, 14}) {
        SCOPED_TRACE(length);
        const std::vector<Move> moves = randomSequence(rng, 15, 15, length);
        const DatabaseRecord key = PositionDatabase::makeKey(moves, 15, 15);

        std::vector<Move> even, odd;
        // Moves alternate between players: even indices belong to the first player and odd indices
        // to the second.
        for (size_t i = 0; i < moves.size(); ++i) (i % 2 ? odd : even).push_back(moves[i]);
        std::shuffle(even.begin(), even.end(), rng);
        std::shuffle(odd.begin(), odd.end(), rng);
        std::vector<Move> reordered;
        // Shuffles each player's stones only among that player's own turns.
        for (size_t i = 0; i < moves.size(); ++i) reordered.push_back(i % 2 ? odd[i / 2] : even[i / 2]);
        EXPECT_EQ(PositionDatabase::makeKey(reordered, 15, 15).bytes, key.bytes);

        // Swapping the first two moves hands each stone to the other player.
        std::vector<Move> swapped = moves;
        std::swap(swapped[0], swapped[1]);
        EXPECT_NE(PositionDatabase::makeKey(swapped, 15, 15).bytes, key.bytes);
    }
}

TEST(DatabaseKey, CanonicaliseKeepsDataAndIsIdempotent) {
    // A record built by recordWithData is already canonical, so canonicalise must leave every byte
    // as it is.
    DatabaseRecord record = recordWithData({moveAt(1, 2), moveAt(13, 3), moveAt(4, 11)}, 15, {119, 1, 2, 3, 4, 't', 'x'});
    const DatabaseRecord before = record;
    PositionDatabase::canonicalise(record);
    EXPECT_EQ(record.bytes, before.bytes);

    // The same position mirrored in x, stones left in the mirrored (unsorted) order.
    DatabaseRecord raw = before;
    // Stones start at key offset 3, and x is at the odd offsets 3, 5, 7. On a 15-wide board, 14 -
    // x mirrors the position.
    for (int at = 3; at < raw.keyLen(); at += 2) raw.key()[at] = uint8_t(14 - raw.key()[at]);
    ASSERT_NE(raw.bytes, before.bytes);
    PositionDatabase::canonicalise(raw);
    // canonicalise finds the mirror image, puts the stones back in order and keeps the data block.
    EXPECT_EQ(raw.bytes, before.bytes);
}

TEST(DatabaseKey, MalformedKeysCanonicaliseWithoutFault) {
    // Keys a foreign file may hold: even lengths, zero board sizes, coordinates off the board.
    const std::vector<Bytes> keys = {{}, {2}, {2, 0}, {2, 0, 0, 200, 255}, {9, 9, 9, 9}, {2, 3, 3, 250, 250, 0, 31, 1, 0}};
    for (const Bytes& key : keys) {
        DatabaseRecord record;
        // A record whose key length is the key's size and whose data length is 0.
        record.bytes.assign(2 + key.size() + 2, 0);  // dataLen 0
        record.bytes[0] = uint8_t(key.size());
        std::copy(key.begin(), key.end(), record.bytes.begin() + 2);
        const DatabaseRecord before = record;
        PositionDatabase::canonicalise(record);
        EXPECT_EQ(record.bytes.size(), before.bytes.size());
        // A well-formed key is odd in length (3 + 2 per stone), so keys shorter than 3 or of even
        // length must be left exactly as they were. The others may be rewritten but keep their
        // size.
        if (key.size() < 3 || key.size() % 2 == 0) {
            EXPECT_EQ(record.bytes, before.bytes);
        }
    }
}

}  // namespace

// A position found under one rule never answers for another; a key made
// without naming a rule is Renju's, the only rule older files hold.
TEST(DatabaseKey, TheRuleIsPartOfTheKey) {
    const std::vector<Move> moves = {moveAt(7, 7), moveAt(8, 8), moveAt(6, 8)};
    // Leaving out the rule gives the same bytes as naming RENJU_RULE.
    EXPECT_EQ(PositionDatabase::makeKey(moves, 15, 15).bytes, PositionDatabase::makeKey(moves, 15, 15, RENJU_RULE).bytes);
    for (const Rule stored : ALL_RULES) {
        PositionDatabase db;
        const DatabaseRecord key = PositionDatabase::makeKey(moves, 15, 15, stored);
        DatabaseRecord record = key;
        // Writing the depth also gives the record a data block, so find can report depth 7.
        PositionDatabase::setDepth(record, 7);
        db.merge(record);
        for (const Rule asked : ALL_RULES) {
            const bool same = asked == stored;
            EXPECT_EQ(PositionDatabase::makeKey(moves, 15, 15, asked).bytes == key.bytes, same)
                << ruleName(stored) << " / " << ruleName(asked);
            // A key that is not stored comes back with depth 0.
            EXPECT_EQ(db.find(PositionDatabase::makeKey(moves, 15, 15, asked)).depth, same ? 7 : 0)
                << ruleName(stored) << " / " << ruleName(asked);
        }
    }
}
