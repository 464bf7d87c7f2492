/*
 * Tests the data block of a record and the rule merge uses when two records share a key. The block
 * is a label byte, a little-endian signed value and a little-endian depth, which may be followed
 * by text. Data shorter than five bytes reads as its first byte for the label and zero for the
 * other fields. Writing any field turns such data into five zero bytes first. In the merge cases,
 * a record with data and label 119 or 108 outranks labels 255 and 0. Between two such records the
 * larger magnitude of value wins, between the others the greater depth wins, and a tie keeps the
 * existing record.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

#include "support/database_test_support.h"
#include "database/position_database.h"

using namespace vostrel;
using namespace vostrel::test;

namespace {

using Bytes = std::vector<uint8_t>;

// A three-stone position on 15 x 15 shared by every test in this file.
const std::vector<Move> SOME_POSITION = {moveAt(7, 7), moveAt(8, 8), moveAt(6, 9)};

TEST(DatabaseRecordFields, SettersWriteLittleEndianAndKeepText) {
    struct Case {
        const char* name;
        Bytes data;          // data block before the three setters
        Bytes expectedData;  // after setLabel(108), setValue(-2), setDepth(0x1234)
    };
    // In little-endian bytes, -2 is 0xFE 0xFF and 0x1234 is 0x34 0x12.
    const Case cases[] = {
        {"five zero bytes", {0, 0, 0, 0, 0}, {108, 0xFE, 0xFF, 0x34, 0x12}},
        {"text after the fields stays", {1, 2, 3, 4, 5, 'a', 'b'}, {108, 0xFE, 0xFF, 0x34, 0x12, 'a', 'b'}},
        {"short data replaced by five zero bytes", {9, 9}, {108, 0xFE, 0xFF, 0x34, 0x12}},
        {"no data", {}, {108, 0xFE, 0xFF, 0x34, 0x12}},
    };
    for (const Case& c : cases) {
        DatabaseRecord record = recordWithData(SOME_POSITION, 15, c.data);
        // Saves the length and key bytes to show that the setters touch only the data.
        const Bytes keyPart(record.bytes.begin(), record.bytes.begin() + 2 + record.keyLen());
        PositionDatabase::setLabel(record, 108);
        PositionDatabase::setValue(record, -2);
        PositionDatabase::setDepth(record, 0x1234);
        const DatabaseRecord expected = recordWithData(SOME_POSITION, 15, c.expectedData);
        EXPECT_EQ(record.bytes, expected.bytes) << c.name;
        EXPECT_EQ(Bytes(record.bytes.begin(), record.bytes.begin() + keyPart.size()), keyPart) << c.name;
        EXPECT_EQ(record.label(), 108) << c.name;
        EXPECT_EQ(record.value(), -2) << c.name;
        EXPECT_EQ(record.depth(), 0x1234) << c.name;
    }
}

TEST(DatabaseRecordFields, ShortDataReadsAsFirstByteOnly) {
    const struct {
        Bytes data;
        uint8_t label;
    } cases[] = {{{}, 0}, {{119}, 119}, {{108, 5, 5, 5}, 108}};
    for (const auto& c : cases) {
        const DatabaseRecord record = recordWithData(SOME_POSITION, 15, c.data);
        EXPECT_EQ(record.label(), c.label);
        EXPECT_EQ(record.value(), 0);
        EXPECT_EQ(record.depth(), 0);
        // Writing one field first replaces the short data by five zero bytes.
        DatabaseRecord written = record;
        PositionDatabase::setDepth(written, 7);
        // Depth 7 is written into bytes 3 and 4 of the new zero block.
        EXPECT_EQ(written.bytes, recordWithData(SOME_POSITION, 15, {0, 0, 0, 7, 0}).bytes);
    }
}

struct Fields {
    uint8_t label;
    int16_t value;
    uint16_t depth;
};

TEST(DatabaseMerge, KeepsTheBetterOfTwoRecords) {
    struct Case {
        const char* name;
        Fields existing, incoming;
        bool incomingWins;
    };
    // For -32768 against 32767, the magnitudes are 32768 and 32767, so the existing record stays.
    const Case cases[] = {
        {"proven with larger magnitude replaces proven", {119, 100, 9}, {108, -200, 2}, true},
        {"equal magnitude keeps the existing", {108, -200, 5}, {119, 200, 7}, false},
        {"smaller magnitude keeps the existing", {119, 300, 1}, {119, 100, 40}, false},
        {"-32768 outweighs 32767", {119, -32768, 1}, {119, 32767, 1}, false},
        {"unproven never replaces proven", {108, 3, 1}, {255, 9000, 60}, false},
        {"proven replaces unproven of any depth", {255, 50, 60}, {119, 1, 1}, true},
        {"deeper unproven replaces unproven", {255, 50, 10}, {255, -7, 11}, true},
        {"equal depth keeps the existing", {255, 50, 10}, {255, -7, 10}, false},
        {"shallower unproven keeps the existing", {255, 50, 10}, {255, -7, 9}, false},
        {"label 0 is not proven", {0, 400, 10}, {255, 1, 11}, true},
    };
    for (const Case& c : cases) {
        PositionDatabase db;
        const Fields& e = c.existing;
        const Fields& n = c.incoming;
        // The existing record goes in first, and the incoming one is then merged onto the same
        // key.
        db.merge(recordFor(SOME_POSITION, 15, 15, e.label, e.value, e.depth));
        db.merge(recordFor(SOME_POSITION, 15, 15, n.label, n.value, n.depth));
        const Fields& want = c.incomingWins ? n : e;
        // The lookup key carries no data, so the stored record alone supplies the fields.
        const DatabaseEntry got = db.find(PositionDatabase::makeKey(SOME_POSITION, 15, 15));
        // Two merges on one key leave a single record.
        EXPECT_EQ(db.count(), 1u) << c.name;
        EXPECT_EQ(got.label, want.label) << c.name;
        EXPECT_EQ(got.value, want.value) << c.name;
        EXPECT_EQ(got.depth, want.depth) << c.name;
    }
}

TEST(DatabaseMerge, ProvenNeedsData) {
    // Label 119 without data is not proven: a record with data and depth wins.
    PositionDatabase db;
    // With no data at all the label reads as 0.
    db.merge(recordWithData(SOME_POSITION, 15, {}));
    db.merge(recordFor(SOME_POSITION, 15, 15, 255, 4, 1));
    EXPECT_EQ(db.find(PositionDatabase::makeKey(SOME_POSITION, 15, 15)).depth, 1);

    PositionDatabase provenDb;
    // One data byte of 119 is enough to rank as proven and outweigh the depth-1 record.
    provenDb.merge(recordWithData(SOME_POSITION, 15, {119}));
    provenDb.merge(recordFor(SOME_POSITION, 15, 15, 255, 4, 1));
    EXPECT_EQ(provenDb.find(PositionDatabase::makeKey(SOME_POSITION, 15, 15)).label, 119);
}

TEST(DatabaseMerge, ManyInsertsInAnyOrderAreAllFound) {
    std::mt19937 rng(99);
    std::vector<std::vector<Move>> positions;
    // 300 positions of 0 to 7 stones. Squares can repeat and positions can coincide, so some of
    // them share a key.
    for (int i = 0; i < 300; ++i) {
        std::vector<Move> moves;
        const int length = int(rng() % 8);
        for (int k = 0; k < length; ++k) moves.push_back(moveAt(rng() % 15, rng() % 15));
        positions.push_back(moves);
    }
    PositionDatabase db;
    // Record i has depth i + 1 and value i. A later duplicate is always deeper, so it replaces the
    // earlier one.
    for (size_t i = 0; i < positions.size(); ++i) db.merge(recordFor(positions[i], 15, 15, 255, int16_t(i), uint16_t(i + 1)));
    EXPECT_TRUE(db.isDirty());
    for (size_t i = 0; i < positions.size(); ++i) {
        const DatabaseEntry found = db.find(PositionDatabase::makeKey(positions[i], 15, 15));
        // Positions that repeat (or are symmetric) share a record: the deepest, i.e. latest, stays.
        EXPECT_GE(found.depth, i + 1) << i;
        // Checks that the value returned belongs to the same record as the depth.
        EXPECT_EQ(found.value, int16_t(found.depth - 1)) << i;
    }
    // A position of nine stones cannot come from these sequences of at most seven, so its depth
    // comes back as 0.
    EXPECT_EQ(db.find(PositionDatabase::makeKey(std::vector<Move>(9, moveAt(3, 3)), 15, 15)).depth, 0);
    // The board size is part of the key, so the same stones on 16 x 16 are not found.
    EXPECT_EQ(db.find(PositionDatabase::makeKey(SOME_POSITION, 16, 16)).label, 0);
}

}  // namespace
