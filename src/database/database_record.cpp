/*
 * Compares record keys, decides which of two records with the same key should stay, and writes the
 * label, value and depth fields in place. Each setter first calls ensureDataFields, so the field
 * it writes lies inside the record's bytes and dataLen is at least five afterwards.
 */
#include "database/database_record.h"

#include <cstdlib>
#include <cstring>

#include "database/position_database.h"

namespace vostrel {

int compareKeys(const DatabaseRecord& a, const DatabaseRecord& b) {
    // Length decides first, so memcmp only ever compares keys of equal length; a 3-byte key sorts
    // before any 5-byte key.
    if (a.keyLen() != b.keyLen()) return a.keyLen() < b.keyLen() ? -1 : 1;
    return std::memcmp(a.key(), b.key(), a.keyLen());
}

bool DatabaseRecord::isProven() const {
    return dataLen() != 0 && (label() == LABEL_WIN || label() == LABEL_LOSS);
}

bool replacesExisting(const DatabaseRecord& existing, const DatabaseRecord& incoming) {
    if (existing.isProven()) {
        // Example: an existing value of -3 and an incoming value of 5 give 5 > 3, so the incoming
        // record replaces it; equal magnitudes keep the existing one.
        return incoming.isProven() && std::abs(int(incoming.value())) > std::abs(int(existing.value()));
    }
    return incoming.isProven() || incoming.depth() > existing.depth();
}

namespace {

void writeU16(uint8_t* at, uint16_t v) {
    at[0] = uint8_t(v);
    at[1] = uint8_t(v >> 8);
}

// Gives the record room for the three data fields, keeping any longer data.
void ensureDataFields(DatabaseRecord& record) {
    // Data of five bytes or more stays as it is, including any trailing text.
    if (record.dataLen() >= DatabaseRecord::DATA_FIELDS_LEN) return;
    const size_t dataLenAt = 2u + record.keyLen();
    record.bytes.resize(dataLenAt + 2);  // drop the short data ...
    record.bytes.resize(dataLenAt + 2 + DatabaseRecord::DATA_FIELDS_LEN, 0);  // ... for five zeros
    writeU16(record.bytes.data() + dataLenAt, DatabaseRecord::DATA_FIELDS_LEN);
}

}  // namespace

void PositionDatabase::setLabel(DatabaseRecord& record, uint8_t label) {
    ensureDataFields(record);
    record.data()[0] = label;
}

void PositionDatabase::setValue(DatabaseRecord& record, int16_t value) {
    ensureDataFields(record);
    writeU16(record.data() + 1, uint16_t(value));
}

void PositionDatabase::setDepth(DatabaseRecord& record, uint16_t depth) {
    ensureDataFields(record);
    writeU16(record.data() + 3, depth);
}

}  // namespace vostrel
