#pragma once
// The header of a dBase table: what readDbfHeader() finds at the top of the file and what
// encodeDbfHeader() writes there. The byte layout is described in dbf_header.cpp.
#include "core/store/dbf/value.h"
#include "core/store/io/file.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace wz::store {

struct FieldDef {
    std::string name; // as stored, upper case usually
    char type = 'C';
    int length = 0;
    int decimals = 0;
    int offset = 0;        // byte offset in the record, 1 = first byte after the deleted mark
    int nullBit = -1;      // bit in _NullFlags for nullable fields, -1 none
    int varLengthBit = -1; // bit in _NullFlags telling a V/Q field is shorter than its width
    bool system = false;   // _NullFlags and the like: hidden from normal field lists
    uint8_t flags = 0;     // the descriptor's flag byte (system, nullable, binary, autoinc)
};

struct DbfHeader {
    uint8_t version = 0x03;
    Date lastUpdate;
    uint32_t recordCount = 0;
    uint16_t headerLength = 0;
    uint16_t recordLength = 0;
    uint8_t languageDriver = 0;
    uint8_t tableFlags = 0;
    std::vector<FieldDef> fields;
    int nullFlagsField = -1;

    bool hasMemo() const;
    // Case-insensitive (ASCII); -1 when there is no such field.
    int fieldIndex(std::string_view name) const;
    // Visual FoxPro layout: a 263-byte backlink after the descriptors, I/B/T binary fields.
    bool isVisualFoxPro() const { return version == 0x30 || version == 0x31 || version == 0x32; }
};

// Reads and checks the header against the file; StoreError(BadHeader/BadField) naming the
// file and the problem otherwise. Never trusts a length before checking it against the file.
DbfHeader readDbfHeader(File& f);
// Parses a header from bytes (the start of the file) and the file's size.
DbfHeader parseDbfHeader(std::span<const uint8_t> bytes, uint64_t fileSize,
                         const std::string& fileName);

// The full header: prefix, descriptors, terminator, and the backlink area where needed.
// Field offsets and the header and record lengths are taken from hdr as they are.
std::vector<uint8_t> encodeDbfHeader(const DbfHeader& hdr);
// The fixed 32-byte part (version, last update, count, lengths, language driver).
void encodeHeaderPrefix(const DbfHeader& hdr, uint8_t out[32]);

// Lays out fields (offsets from their lengths) and fills in headerLength and recordLength.
void layoutDbfHeader(DbfHeader& hdr);

} // namespace wz::store
