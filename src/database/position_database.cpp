/*
 * Locked front of PositionDatabase: every public method takes mutex_ before it touches records_ or
 * the flags. records_ stays sorted by keyBefore, which lets find and merge locate a key with
 * lower_bound. merge inserts a record at its sorted place or replaces the existing one when
 * replacesExisting says so. save writes only when something was merged since the last load or
 * successful save.
 */
#include "database/position_database.h"

#include <algorithm>

namespace vostrel {

bool PositionDatabase::open(const std::string& fileName) {
    std::lock_guard lock(mutex_);
    fileName_ = fileName;
    return loadLocked();
}

bool PositionDatabase::load() {
    std::lock_guard lock(mutex_);
    return loadLocked();
}

bool PositionDatabase::save() {
    std::lock_guard lock(mutex_);
    return saveLocked();
}

DatabaseEntry PositionDatabase::find(const DatabaseRecord& record) const {
    std::lock_guard lock(mutex_);
    const auto it = std::lower_bound(records_.begin(), records_.end(), record, keyBefore);
    // A key that is not stored yields a default-constructed DatabaseEntry.
    if (it == records_.end() || !sameKey(*it, record)) return {};
    return {it->label(), it->value(), it->depth()};
}

void PositionDatabase::merge(const DatabaseRecord& record) {
    std::lock_guard lock(mutex_);
    const auto it = std::lower_bound(records_.begin(), records_.end(), record, keyBefore);
    if (it == records_.end() || !sameKey(*it, record)) {
        records_.insert(it, record);
    } else if (replacesExisting(*it, record)) {
        *it = record;
    }
    // Set even when the existing record is kept, so the next save still rewrites the file.
    dirty_ = true;
}

size_t PositionDatabase::count() const {
    std::lock_guard lock(mutex_);
    return records_.size();
}

size_t PositionDatabase::memoryBytes() const {
    std::lock_guard lock(mutex_);
    // Counts allocated capacity rather than used size, so the figure can exceed the bytes actually
    // held.
    size_t bytes = sizeof(*this) + records_.capacity() * sizeof(DatabaseRecord);
    for (const DatabaseRecord& record : records_) bytes += record.bytes.capacity();
    return bytes;
}

bool PositionDatabase::isDirty() const {
    std::lock_guard lock(mutex_);
    return dirty_;
}

std::string PositionDatabase::saveError() const {
    std::lock_guard lock(mutex_);
    return saveError_;
}

}  // namespace vostrel
