// Helpers shared by the database tests: a scratch directory and whole-file I/O.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "board/geometry.h"
#include "database/position_database.h"

namespace vostrel::test {

// A fresh directory under the test temp dir, removed with everything in it.
class ScratchDir {
public:
    ScratchDir() {
        std::string pattern = ::testing::TempDir() + "vostrel_db_XXXXXX";
        if (!::mkdtemp(pattern.data())) ADD_FAILURE() << "mkdtemp failed";
        path_ = pattern;
    }
    ~ScratchDir() {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    std::string file(const std::string& name) const { return (path_ / name).string(); }
    std::set<std::string> names() const {
        std::set<std::string> result;
        for (const auto& entry : std::filesystem::directory_iterator(path_)) result.insert(entry.path().filename());
        return result;
    }

private:
    std::filesystem::path path_;
};

inline std::vector<uint8_t> readBytes(const std::string& fileName) {
    std::ifstream in(fileName, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void writeBytes(const std::string& fileName, const std::vector<uint8_t>& bytes) {
    std::ofstream out(fileName, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

inline Move moveAt(uint32_t x, uint32_t y) { return squareOf(x, y); }

// A stored record for `moves` with the given data fields.
inline DatabaseRecord recordFor(const std::vector<Move>& moves, uint32_t xSize, uint32_t ySize, uint8_t label,
                                int16_t value, uint16_t depth) {
    DatabaseRecord record = PositionDatabase::makeKey(moves, xSize, ySize);
    PositionDatabase::setLabel(record, label);
    PositionDatabase::setValue(record, value);
    PositionDatabase::setDepth(record, depth);
    return record;
}

// Record bytes with the key of `moves` and an arbitrary data block.
inline DatabaseRecord recordWithData(const std::vector<Move>& moves, uint32_t size, std::vector<uint8_t> data) {
    DatabaseRecord record = PositionDatabase::makeKey(moves, size, size);
    record.bytes.resize(2u + record.keyLen());
    record.bytes.push_back(uint8_t(data.size()));
    record.bytes.push_back(uint8_t(data.size() >> 8));
    record.bytes.insert(record.bytes.end(), data.begin(), data.end());
    return record;
}

// The file image of `records` in the given order.
inline std::vector<uint8_t> fileImage(const std::vector<DatabaseRecord>& records) {
    const uint32_t n = uint32_t(records.size());
    std::vector<uint8_t> bytes = {uint8_t(n), uint8_t(n >> 8), uint8_t(n >> 16), uint8_t(n >> 24)};
    for (const DatabaseRecord& r : records) bytes.insert(bytes.end(), r.bytes.begin(), r.bytes.end());
    return bytes;
}

}  // namespace vostrel::test
