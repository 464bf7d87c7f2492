// Reading and writing the database file: a 32-bit little-endian record
// count, then every record's bytes. No header, version or checksum.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "database/position_database.h"

namespace vostrel {

namespace {

constexpr size_t COUNT_LEN = 4;
constexpr size_t IO_CHUNK = 1 << 16;
constexpr int TEMP_NAME_ATTEMPTS = 100;
const char* const BACKUP_SUFFIX = ".bak";
const char* const TEMP_SUFFIX = ".tmp";

// The whole file, or false when it cannot be opened. A read error ends the
// contents early, which the parser treats like a truncated file.
bool readWholeFile(const std::string& fileName, std::vector<uint8_t>& contents) {
    FILE* file = std::fopen(fileName.c_str(), "rb");
    if (!file) return false;
    uint8_t chunk[IO_CHUNK];
    size_t got;
    while ((got = std::fread(chunk, 1, sizeof chunk, file)) > 0) contents.insert(contents.end(), chunk, chunk + got);
    std::fclose(file);
    return true;
}

uint32_t readU16(const uint8_t* at) { return uint32_t(at[0]) | uint32_t(at[1]) << 8; }
uint32_t readU32(const uint8_t* at) { return readU16(at) | readU16(at + 2) << 16; }

// Appends the records of `contents` until the announced count is reached
// (true) or a record does not fit (false). Every length is checked against
// what is left before it is used.
bool parseRecords(const std::vector<uint8_t>& contents, std::vector<DatabaseRecord>& records) {
    const size_t size = contents.size();
    if (size < COUNT_LEN) return false;
    const uint32_t announced = readU32(contents.data());
    records.reserve(std::min<size_t>(announced, (size - COUNT_LEN) / 4));
    size_t at = COUNT_LEN;
    for (uint32_t i = 0; i < announced; ++i) {
        if (size - at < 2) return false;
        const size_t keyLen = readU16(&contents[at]);
        if (keyLen > MAX_KEY_LEN || size - at < 4 + keyLen) return false;
        const size_t dataLen = readU16(&contents[at + 2 + keyLen]);
        const size_t recordLen = 4 + keyLen + dataLen;
        if (size - at < recordLen) return false;
        records.push_back(DatabaseRecord{{contents.begin() + at, contents.begin() + at + recordLen}});
        at += recordLen;
    }
    return true;
}

// Files written by other programs need not be in key order or free of
// repeated keys: sort them stably and combine equal keys as merge would.
void sortAndCombine(std::vector<DatabaseRecord>& records) {
    std::stable_sort(records.begin(), records.end(), keyBefore);
    size_t kept = 0;
    for (size_t i = 0; i < records.size(); ++i) {
        if (kept > 0 && sameKey(records[kept - 1], records[i])) {
            if (replacesExisting(records[kept - 1], records[i])) records[kept - 1] = std::move(records[i]);
        } else {
            if (kept != i) records[kept] = std::move(records[i]);
            ++kept;
        }
    }
    records.resize(kept);
}

bool writeAll(int fd, const uint8_t* data, size_t len) {
    while (len > 0) {
        const ssize_t written = ::write(fd, data, len);
        if (written < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        data += written;
        len -= size_t(written);
    }
    return true;
}

bool writeRecords(int fd, const std::vector<DatabaseRecord>& records) {
    std::vector<uint8_t> buffer;
    buffer.reserve(2 * IO_CHUNK);
    const uint32_t count = uint32_t(records.size());
    for (int shift = 0; shift < 32; shift += 8) buffer.push_back(uint8_t(count >> shift));
    for (const DatabaseRecord& record : records) {
        buffer.insert(buffer.end(), record.bytes.begin(), record.bytes.end());
        if (buffer.size() >= IO_CHUNK) {
            if (!writeAll(fd, buffer.data(), buffer.size())) return false;
            buffer.clear();
        }
    }
    return writeAll(fd, buffer.data(), buffer.size());
}

std::string tempNameFor(const std::string& fileName, int attempt) {
    return fileName + TEMP_SUFFIX + (attempt > 0 ? std::to_string(attempt) : "");
}

bool sameFile(int fd, const std::string& name) {
    struct stat opened, named;
    return ::fstat(fd, &opened) == 0 && ::lstat(name.c_str(), &named) == 0 && opened.st_dev == named.st_dev &&
           opened.st_ino == named.st_ino;
}

// A save holds an exclusive lock on its temporary file until the file has taken
// the database's name, so a temporary file of our naming that nobody holds was
// left by a save that never finished (killed, or the machine stopped). Another
// engine saving the same database at this moment keeps its file.
void removeStaleTempFiles(const std::string& fileName) {
    for (int attempt = 0; attempt < TEMP_NAME_ATTEMPTS; ++attempt) {
        const std::string name = tempNameFor(fileName, attempt);
        const int fd = ::open(name.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
        if (fd < 0) continue;
        struct stat info;
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0 && ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) &&
            sameFile(fd, name))
            ::unlink(name.c_str());
        ::close(fd);
    }
}

// A new file beside `fileName` (so the final rename stays on one file system),
// locked for as long as it is open. -1 with `reason` set when none can be made.
int createTempFile(const std::string& fileName, std::string& tempName, std::string& reason) {
    for (int attempt = 0; attempt < TEMP_NAME_ATTEMPTS; ++attempt) {
        tempName = tempNameFor(fileName, attempt);
        const int fd = ::open(tempName.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0) {
            if (errno == EEXIST) continue;
            reason = "cannot create " + tempName + ": " + std::strerror(errno);
            return -1;
        }
        // Between the creation and the lock another engine's clean-up may have
        // taken the file for stale and removed it: then the name is tried again.
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0 && sameFile(fd, tempName)) return fd;
        ::close(fd);
    }
    reason = "every temporary name from " + tempNameFor(fileName, 0) + " to " +
             tempNameFor(fileName, TEMP_NAME_ATTEMPTS - 1) + " is in use";
    return -1;
}

std::string failure(const std::string& what) { return what + ": " + std::strerror(errno); }

// Makes the renames durable; a failure here loses nothing already written.
void syncDirectoryOf(const std::string& fileName) {
    const size_t slash = fileName.rfind('/');
    const std::string dir = slash == std::string::npos ? std::string(".") : fileName.substr(0, std::max<size_t>(slash, 1));
    const int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

}  // namespace

bool PositionDatabase::loadLocked() {
    records_.clear();
    dirty_ = false;
    std::vector<uint8_t> contents;
    if (!readWholeFile(fileName_, contents)) return false;
    const bool complete = parseRecords(contents, records_);
    sortAndCombine(records_);
    return complete;
}

bool PositionDatabase::saveLocked() {
    saveError_.clear();
    if (!dirty_) return true;
    if (fileName_.empty()) {
        saveError_ = "no file name";
        return false;
    }
    if (!std::is_sorted(records_.begin(), records_.end(), keyBefore)) {
        saveError_ = "the records are out of order";
        return false;
    }
    saveError_ = writeFile();
    if (!saveError_.empty()) return false;
    dirty_ = false;
    return true;
}

// The old file stays untouched under its name until the new contents are on
// disk; only then does it become the backup and the new file take its place.
std::string PositionDatabase::writeFile() const {
    struct stat existing;
    const bool exists = ::stat(fileName_.c_str(), &existing) == 0;
    if (exists && !S_ISREG(existing.st_mode)) return fileName_ + " is not a regular file";

    removeStaleTempFiles(fileName_);
    std::string tempName, reason;
    const int fd = createTempFile(fileName_, tempName, reason);
    if (fd < 0) return reason;
    if (exists && ::fchmod(fd, existing.st_mode & 07777) != 0) reason = failure("cannot set the mode of " + tempName);
    else if (!writeRecords(fd, records_) || ::fsync(fd) != 0) reason = failure("cannot write " + tempName);
    // The lock goes with the descriptor: the file must have its final name first.
    const auto discard = [&] {
        ::unlink(tempName.c_str());
        ::close(fd);
    };
    if (!reason.empty()) {
        discard();
        return reason;
    }

    const std::string backupName = fileName_ + BACKUP_SUFFIX;
    if (exists) {
        if (::unlink(backupName.c_str()) != 0 && errno != ENOENT) reason = failure("cannot remove " + backupName);
        else if (::rename(fileName_.c_str(), backupName.c_str()) != 0)
            reason = failure("cannot rename " + fileName_ + " to " + backupName);
        if (!reason.empty()) {
            discard();
            return reason;
        }
    }
    if (::rename(tempName.c_str(), fileName_.c_str()) != 0) {
        reason = failure("cannot rename " + tempName + " to " + fileName_);
        if (exists) ::rename(backupName.c_str(), fileName_.c_str());
        discard();
        return reason;
    }
    ::close(fd);  // the data were synced before the rename: a failing close loses nothing
    syncDirectoryOf(fileName_);
    return {};
}

}  // namespace vostrel
