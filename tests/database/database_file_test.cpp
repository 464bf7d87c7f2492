/*
 * Writes, damages and reloads position-database files, comparing the bytes on disk with the image
 * fileImage builds from a list of records. The database is driven only through its open, merge,
 * save, count and find calls, and isDirty and saveError report what happened. A key-sorted,
 * deduplicated record set from sampleRecords is the reference content for most tests. The tests
 * check that a save reproduces a loaded file byte for byte and keeps one backup of the previous
 * file under the ".bak" suffix. They also check that a load stops at the first damaged record but
 * keeps the records before it, that a failed save leaves the file alone and stays dirty, and that
 * leftover temporary files are cleared unless another process holds a lock on them.
 */
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "support/database_test_support.h"
#include "database/position_database.h"

using namespace vostrel;
using namespace vostrel::test;

namespace {

using Bytes = std::vector<uint8_t>;
using Names = std::set<std::string>;

// A varied, key-ordered set of records: empty board, rectangular boards,
// records with text, with short data and a full 20 x 20 key.
std::vector<DatabaseRecord> sampleRecords() {
    std::vector<DatabaseRecord> records;
    // A fixed seed makes the records, and so the expected file bytes, the same on every run.
    std::mt19937 rng(4242);
    // Arguments are moves, board width, board height, label, value and depth, as the merge tests
    // use them.
    records.push_back(recordFor({}, 15, 15, 255, 0, 1));
    records.push_back(recordWithData({moveAt(7, 7)}, 15, {}));
    records.push_back(recordWithData({moveAt(7, 7), moveAt(8, 6)}, 15, {119, 1, 2, 3, 4, 'n', 'o', 't', 'e'}));
    records.push_back(recordWithData({moveAt(1, 1), moveAt(2, 3), moveAt(4, 4)}, 19, {108, 0x80}));
    for (int i = 0; i < 12; ++i) {
        std::vector<Move> moves;
        // Between 1 and 12 stones on a 10 x 7 board; squares may repeat, so two records can end up
        // with the same key.
        for (int k = 0, n = 1 + int(rng() % 12); k < n; ++k) moves.push_back(moveAt(rng() % 10, rng() % 7));
        // Every third record gets label 119 and the rest 255, giving the list both kinds of
        // record.
        records.push_back(recordFor(moves, 10, 7, i % 3 == 0 ? 119 : 255, int16_t(rng()), uint16_t(rng())));
    }
    std::vector<Move> full;
    for (uint32_t x = 0; x < 20; ++x)
        for (uint32_t y = 0; y < 20; ++y) full.push_back(moveAt(x, y));
    // 400 stones fill the 20 x 20 board, giving a key of 3 + 2 * 400 = 803 bytes, the longest a
    // real board makes.
    records.push_back(recordFor(full, 20, 20, 255, -5, 3));
    // Sorting by key and then dropping equal keys leaves one record per key, as in a file the
    // database has saved. The sort is stable, so the first of the equal records that was pushed is
    // the one kept.
    std::stable_sort(records.begin(), records.end(), keyBefore);
    records.erase(std::unique(records.begin(), records.end(), sameKey), records.end());
    return records;
}

// Looks r up by its key and compares all three data fields; where labels the failure.
void expectFound(const PositionDatabase& db, const DatabaseRecord& r, const char* where) {
    const DatabaseEntry e = db.find(r);
    EXPECT_EQ(e.label, r.label()) << where;
    EXPECT_EQ(e.value, r.value()) << where;
    EXPECT_EQ(e.depth, r.depth()) << where;
}

TEST(DatabaseFile, SaveLoadSaveIsByteIdentical) {
    ScratchDir dir;
    const std::string name = dir.file("positions.db");
    const std::vector<DatabaseRecord> records = sampleRecords();
    {
        PositionDatabase db;
        // Opening a file that does not exist returns false, but the database still works as an
        // empty one.
        EXPECT_FALSE(db.open(name));  // no file yet: empty, usable
        // Merging in reverse order shows that the file is written in key order whatever order the
        // records arrived in.
        for (auto it = records.rbegin(); it != records.rend(); ++it) db.merge(*it);
        ASSERT_TRUE(db.save());
        EXPECT_FALSE(db.isDirty());
    }
    const Bytes first = readBytes(name);
    // The first save must match fileImage of the sorted records exactly.
    EXPECT_EQ(first, fileImage(records));
    // There was no earlier file, so there is no backup; no temporary file is left either.
    EXPECT_EQ(dir.names(), Names{"positions.db"});

    PositionDatabase db;
    ASSERT_TRUE(db.open(name));
    EXPECT_FALSE(db.isDirty());
    EXPECT_EQ(db.count(), records.size());
    for (const DatabaseRecord& r : records) expectFound(db, r, "after load");
    db.merge(records[2]);  // an equal record changes nothing but marks the database dirty
    ASSERT_TRUE(db.save());
    // The second save writes the same bytes again, and the backup holds the file as it was before
    // that save.
    EXPECT_EQ(readBytes(name), first);
    EXPECT_EQ(readBytes(name + ".bak"), first);
}

TEST(DatabaseFile, UnchangedDatabaseWritesNothing) {
    ScratchDir dir;
    const std::string name = dir.file("positions.db");
    writeBytes(name, fileImage(sampleRecords()));
    PositionDatabase db;
    ASSERT_TRUE(db.open(name));
    // Deleting the file shows whether save writes anything: a database that was loaded and not
    // changed returns true without recreating the file.
    std::filesystem::remove(name);
    EXPECT_TRUE(db.save());
    EXPECT_TRUE(dir.names().empty());  // neither the file nor a backup came back
}

TEST(DatabaseFile, ExactlyOneBackupOfThePreviousVersion) {
    ScratchDir dir;
    const std::string name = dir.file("db");
    PositionDatabase db;
    // The file does not exist yet, so the return value is ignored.
    db.open(name);
    Bytes previous;
    for (int version = 1; version <= 3; ++version) {
        // Each version adds a position with a different x, so every save has a change to write and
        // the file's bytes differ each time.
        db.merge(recordFor({moveAt(version, 2)}, 15, 15, 255, 0, uint16_t(version)));
        ASSERT_TRUE(db.save()) << version;
        // Only one backup ever exists: the second and third saves replace db.bak rather than
        // adding to it.
        EXPECT_EQ(dir.names(), version == 1 ? Names{"db"} : (Names{"db", "db.bak"})) << version;
        if (version > 1) {
            // The backup holds exactly what the previous round saved.
            EXPECT_EQ(readBytes(name + ".bak"), previous) << version;
        }
        previous = readBytes(name);
    }
}

TEST(DatabaseFile, ForeignFileIsSortedAndDuplicatesCombined) {
    ScratchDir dir;
    const std::string name = dir.file("foreign.db");
    const DatabaseRecord a = recordFor({}, 15, 15, 255, 1, 1);
    // By the field layout the setter tests pin down, this data reads as label 255, value 5 and
    // depth 4, followed by text.
    const DatabaseRecord b = recordWithData({moveAt(7, 7)}, 15, {255, 5, 0, 4, 0, 'x', 'y', 'z'});
    const DatabaseRecord bDeeper = recordFor({moveAt(7, 7)}, 15, 15, 255, 6, 9);
    const DatabaseRecord bShallow = recordFor({moveAt(7, 7)}, 15, 15, 255, 7, 2);
    // c and cProven are both proven, with values -40 and 40 of equal magnitude; c comes first in
    // the file, so it is kept.
    const DatabaseRecord c = recordFor({moveAt(7, 7), moveAt(8, 8)}, 15, 15, 108, -40, 3);
    const DatabaseRecord cProven = recordFor({moveAt(7, 7), moveAt(8, 8)}, 15, 15, 119, 40, 1);
    // The file is unsorted and holds three records for b's key and two for c's key.
    writeBytes(name, fileImage({c, b, bShallow, a, bDeeper, cProven}));

    PositionDatabase db;
    ASSERT_TRUE(db.open(name));
    // Three keys remain: a, the merged b group and the merged c group.
    EXPECT_EQ(db.count(), 3u);
    // The unproven records for b's key have depths 4, 9 and 2, so the one with depth 9 is kept.
    expectFound(db, bDeeper, "deepest of three");
    expectFound(db, c, "first proven of equal magnitude");

    const DatabaseRecord d = recordFor({moveAt(1, 1)}, 15, 15, 255, 0, 1);
    db.merge(d);
    ASSERT_TRUE(db.save());
    // The saved file is sorted, has one record per key, and places the new key d between a and
    // bDeeper.
    EXPECT_EQ(readBytes(name), fileImage({a, d, bDeeper, c}));
}

TEST(DatabaseFile, DamagedFilesKeepTheRecordsBeforeTheDamage) {
    const std::vector<DatabaseRecord> records = sampleRecords();
    const Bytes good = fileImage(records);
    // Overwrites only the two little-endian key-length bytes at the start of the record and leaves
    // its contents alone.
    auto withKeyLen = [](DatabaseRecord r, uint16_t keyLen) {
        r.bytes[0] = uint8_t(keyLen);
        r.bytes[1] = uint8_t(keyLen >> 8);
        return r;
    };
    // The largest real key is accepted; one byte more ends the load.
    std::vector<Move> full;
    for (uint32_t x = 0; x < 20; ++x)
        for (uint32_t y = 0; y < 20; ++y) full.push_back(moveAt(x, y));
    DatabaseRecord longest = recordFor(full, 20, 20, 255, 0, 1);
    ASSERT_EQ(longest.keyLen(), 803);
    DatabaseRecord tooLong;
    // Two length bytes, 804 key bytes and two data-length bytes, all set to 1 until the lengths
    // are written.
    tooLong.bytes.assign(2 + 804 + 2, 1);
    tooLong = withKeyLen(tooLong, 804);
    tooLong.bytes[2 + 804] = tooLong.bytes[2 + 804 + 1] = 0;  // dataLen 0

    struct Case {
        const char* name;
        Bytes file;
        bool loaded;
        size_t count;
    };
    // Byte 0 is the low byte of the record count. The sample has at most 4 + 12 + 1 = 17 records,
    // so adding or subtracting one cannot carry into the next byte.
    Bytes countTooHigh = good;
    countTooHigh[0] += 1;
    Bytes countTooLow = good;
    countTooLow[0] -= 1;
    Bytes hugeCount = good;
    // The count takes the first four bytes, little-endian, so setting byte 3 to 0xFF adds
    // 0xFF000000 to it. All the real records load, and then the file runs out.
    hugeCount[3] = 0xFF;
    Bytes dataRunsPastEnd = fileImage({records[0], recordWithData({moveAt(7, 7)}, 15, {1, 2, 3, 4, 5, 6})});
    // With 6 data bytes the data length becomes 0x4006 = 16390, far past the end of the file, so
    // only records[0] is kept.
    dataRunsPastEnd[dataRunsPastEnd.size() - 7] = 0x40;  // high byte of the last dataLen
    const Case cases[] = {
        {"empty file", {}, false, 0},
        {"count cut short", {1, 0, 0}, false, 0},
        {"no records", {0, 0, 0, 0}, true, 0},
        {"count one above the records", countTooHigh, false, records.size()},
        {"count one below: the last record is ignored", countTooLow, true, records.size() - 1},
        {"count near 2^32", hugeCount, false, records.size()},
        {"data length past the end", dataRunsPastEnd, false, 1},
        {"803-byte key", fileImage({records[0], longest}), true, 2},
        {"804-byte key", fileImage({records[0], tooLong, records[1]}), false, 1},
        {"key length past the end", fileImage({records[0], withKeyLen(records[1], 700)}), false, 1},
    };
    ScratchDir dir;
    const std::string name = dir.file("damaged.db");
    for (const Case& c : cases) {
        writeBytes(name, c.file);
        PositionDatabase db;
        // A load that fails still keeps every record read before the damage, and it does not mark
        // the database dirty.
        EXPECT_EQ(db.open(name), c.loaded) << c.name;
        EXPECT_EQ(db.count(), c.count) << c.name;
        EXPECT_FALSE(db.isDirty()) << c.name;
    }
}

TEST(DatabaseFile, TruncatedAtEveryOffset) {
    const std::vector<DatabaseRecord> records = sampleRecords();
    const Bytes full = fileImage(records);
    std::vector<size_t> recordEnds;  // file offset after each whole record
    // Records start after the four-byte count.
    size_t end = 4;
    // recordEnds[i] is the file offset just after record i.
    for (const DatabaseRecord& r : records) recordEnds.push_back(end += r.bytes.size());

    ScratchDir dir;
    const std::string name = dir.file("cut.db");
    // Every prefix length is tried, from the empty file up to the whole file.
    for (size_t cut = 0; cut <= full.size(); ++cut) {
        writeBytes(name, Bytes(full.begin(), full.begin() + cut));
        PositionDatabase db;
        const bool loaded = db.open(name);
        // The number of record ends at or below cut equals the number of complete records. If the
        // first record is 12 bytes long it ends at offset 16: a cut at 16 keeps it and a cut at 15
        // does not.
        const size_t whole = size_t(std::upper_bound(recordEnds.begin(), recordEnds.end(), cut) - recordEnds.begin());
        // Only the whole file counts as loaded; a cut that falls exactly on a record boundary
        // still fails, because the count asks for more records.
        ASSERT_EQ(loaded, cut == full.size()) << cut;
        ASSERT_EQ(db.count(), whole) << cut;
        for (size_t i = 0; i < whole; ++i) expectFound(db, records[i], "kept before the cut");
    }
}

TEST(DatabaseFile, FailedSavesLeaveTheFileAndStayDirty) {
    ScratchDir dir;
    const DatabaseRecord r = recordFor({moveAt(3, 3)}, 15, 15, 255, 1, 1);

    PositionDatabase unnamed;
    unnamed.merge(r);
    // A database that was never opened has no name to save to; it fails and keeps its change.
    EXPECT_FALSE(unnamed.save());
    EXPECT_TRUE(unnamed.isDirty());
    EXPECT_EQ(unnamed.saveError(), "no file name");

    PositionDatabase noDirectory;
    noDirectory.open(dir.file("missing/db"));
    noDirectory.merge(r);
    EXPECT_FALSE(noDirectory.save());
    EXPECT_TRUE(noDirectory.isDirty());
    // The error names the ".tmp" file, which shows that a save writes to a temporary file beside
    // the target first.
    EXPECT_EQ(noDirectory.saveError(), "cannot create " + dir.file("missing/db.tmp") + ": No such file or directory");

    // The old backup cannot be removed: the current file must stay as it was.
    const std::string name = dir.file("db");
    const Bytes original = fileImage(sampleRecords());
    writeBytes(name, original);
    // A directory with contents under the backup's name cannot be removed as a file, so the save
    // fails at the step that replaces the backup.
    std::filesystem::create_directories(dir.file("db.bak/inside"));
    PositionDatabase blocked;
    ASSERT_TRUE(blocked.open(name));
    blocked.merge(r);
    EXPECT_FALSE(blocked.save());
    EXPECT_TRUE(blocked.isDirty());
    // Checks that the error starts with this prefix; the rest is the system's reason.
    EXPECT_EQ(blocked.saveError().rfind("cannot remove " + name + ".bak: ", 0), 0u) << blocked.saveError();
    EXPECT_EQ(readBytes(name), original);
    EXPECT_EQ(dir.names(), (Names{"db", "db.bak"}));  // no temporary file left behind

    // Once the obstacle is gone, the same database still holds its change, so the next save writes
    // it.
    std::filesystem::remove_all(dir.file("db.bak"));
    EXPECT_TRUE(blocked.save());  // the next occasion tries again
    EXPECT_EQ(blocked.saveError(), "");
    // The backup is now the file as it stood before the failed attempt.
    EXPECT_EQ(readBytes(name + ".bak"), original);
    EXPECT_EQ(dir.names(), (Names{"db", "db.bak"}));
}

// A save killed midway leaves its temporary file; a hundred of them used to
// take every temporary name, and every later save failed.
TEST(DatabaseFile, StaleTemporaryFilesAreRemovedBeforeSaving) {
    ScratchDir dir;
    const std::string name = dir.file("db");
    const Bytes original = fileImage(sampleRecords());
    writeBytes(name, original);
    // Only ".tmp" and ".tmp" followed by a number from 1 to 99 count as this database's own
    // temporary names. Leading zeros, 100, other suffixes and other base names are left in place.
    Names expected = {"db", "db.bak", "db.tmpx", "db.tmp100", "db.tmp01", "other.tmp", "db.bak.tmp"};
    for (const char* other : {"db.tmpx", "db.tmp100", "db.tmp01", "other.tmp", "db.bak.tmp"})
        writeBytes(dir.file(other), {1, 2, 3});
    writeBytes(name + ".tmp", {9});
    // Together with db.tmp this takes 100 names, the whole range the save chooses from.
    for (int i = 1; i < 100; ++i) writeBytes(name + ".tmp" + std::to_string(i), {9, 9});

    PositionDatabase db;
    ASSERT_TRUE(db.open(name));
    db.merge(recordFor({moveAt(3, 3)}, 15, 15, 255, 1, 1));
    // The save succeeds only because the stale names are cleared first.
    ASSERT_TRUE(db.save()) << db.saveError();
    EXPECT_EQ(dir.names(), expected) << "only our own temporary names are removed";
    EXPECT_EQ(readBytes(name + ".bak"), original);
    PositionDatabase again;
    ASSERT_TRUE(again.open(name));
    // The reloaded file has the sample records plus the one merged here.
    EXPECT_EQ(again.count(), sampleRecords().size() + 1);
}

// A temporary file another engine is writing (it holds the lock) is not stale.
TEST(DatabaseFile, ATemporaryFileInUseIsLeftAlone) {
    ScratchDir dir;
    const std::string name = dir.file("db");
    writeBytes(name + ".tmp", {7, 7});
    // Takes an exclusive lock without blocking, as a process that is writing this temporary file
    // would hold.
    const int held = ::open((name + ".tmp").c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(held, 0);
    ASSERT_EQ(::flock(held, LOCK_EX | LOCK_NB), 0);
    writeBytes(name + ".tmp1", {8});  // a stale one beside it

    PositionDatabase db;
    db.open(name);
    db.merge(recordFor({moveAt(3, 3)}, 15, 15, 255, 1, 1));
    ASSERT_TRUE(db.save()) << db.saveError();
    // The locked file survives with its bytes and the stale db.tmp1 is gone. There is no backup
    // because no db file existed before the save.
    EXPECT_EQ(dir.names(), (Names{"db", "db.tmp"}));
    EXPECT_EQ(readBytes(name + ".tmp"), (Bytes{7, 7}));
    ::close(held);
}

// Random and mutated files must load without a fault, and whatever loads must
// stay saveable and read back the same.
TEST(DatabaseFile, FuzzedFilesLoadSafely) {
    // A fixed seed makes the 600 rounds the same on every run.
    std::mt19937 rng(20240611);
    const Bytes good = fileImage(sampleRecords());
    ScratchDir dir;
    const std::string name = dir.file("fuzz.db");
    for (int round = 0; round < 600; ++round) {
        Bytes file;
        // One round in three is random bytes of length 0 to 299; the other rounds mutate a valid
        // image.
        if (round % 3 == 0) {
            file.resize(rng() % 300);
            for (uint8_t& b : file) b = uint8_t(rng());
            // Zeroing the count's two high bytes limits the claimed count to 65535, so the loader
            // goes on to read records instead of giving up at once.
            if (file.size() >= 4 && round % 2 == 0) file[2] = file[3] = 0;  // a plausible count
        } else {
            file = good;
            // Overwrites between 1 and 6 random bytes.
            for (int flips = 1 + int(rng() % 6); flips > 0; --flips) file[rng() % file.size()] = uint8_t(rng());
            // Every fifth round also cuts the file to a random length shorter than the image.
            if (round % 5 == 0) file.resize(rng() % file.size());
        }
        writeBytes(name, file);
        SCOPED_TRACE(round);
        PositionDatabase db;
        // Whatever the load returns, the database must stay usable.
        db.open(name);
        const size_t loaded = db.count();
        db.merge(recordFor({moveAt(round % 15, 0)}, 15, 15, 255, 0, 1));
        // A save must succeed even after a load that failed part way.
        ASSERT_TRUE(db.save());

        PositionDatabase again;
        ASSERT_TRUE(again.open(name));
        ASSERT_EQ(again.count(), db.count());
        // A merge adds at most one record, so the count can grow by one at most.
        ASSERT_LE(db.count(), loaded + 1);
        // Removing the backup leaves the next round with only the file it writes.
        std::filesystem::remove(name + ".bak");
    }
}

}  // namespace
