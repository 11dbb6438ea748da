// The dBase table header.
//
// A table file is a header, the records, and usually a 0x1A end-of-file byte:
//
//   offset  size  the 32-byte prefix
//   0       1     version: 0x03 dBase III / FoxPro without memo, 0x83 dBase III with memo,
//                 0x8B dBase IV with memo, 0xF5 FoxPro 2 with memo, 0x30/0x31/0x32 Visual
//                 FoxPro (plain / autoincrement / varchar and blob)
//   1       3     last update as YY MM DD, YY counted from 1900
//   4       4     record count, little-endian (as all numbers here)
//   8       2     header length: where the first record starts
//   10      2     record length, the deleted mark included
//   12      16    reserved (transaction and multi-user bytes of dBase IV)
//   28      1     table flags (Visual FoxPro: 0x01 index, 0x02 memo, 0x04 database container)
//   29      1     language driver: the code page of the text
//   30      2     reserved
//
//   32      32*n  field descriptors, ended by one 0x0D byte:
//     0     11    name, NUL-padded
//     11    1     type letter
//     12    4     displacement in the record (not trusted: writers disagree whether it
//                 counts the deleted mark; offsets are computed from the lengths instead)
//     16    1     length
//     17    1     decimals; for C fields the high byte of the length (widths over 255)
//     18    1     Visual FoxPro flags: 0x01 system field, 0x02 nullable, 0x04 binary
//     19    13    autoincrement counter and step, reserved
//
//   Visual FoxPro tables have a 263-byte database-container backlink after the 0x0D.
//
//   header length  records of record-length bytes: a deleted mark (' ' live, '*' deleted)
//                  and the fields one after another, no separators.
//
// The hidden _NullFlags field of Visual FoxPro holds one bit per nullable field (in field
// order) and, before it for each V/Q field, a bit telling that the value is shorter than the
// field.
#include "core/store/dbf/dbf_header.h"
#include "core/store/io/ascii.h"
#include "core/store/io/bytes.h"
#include "core/store/store_error.h"

#include <algorithm>
#include <cctype>
#include <cstdio>

namespace wz::store {
namespace {

constexpr size_t kPrefix = 32;
constexpr size_t kDescriptor = 32;
constexpr size_t kBacklink = 263;

std::string hex2(unsigned v) {
    char buf[8];
    std::snprintf(buf, sizeof buf, "0x%02X", v & 0xFFu);
    return buf;
}

bool knownVersion(uint8_t v) {
    switch (v) {
    case 0x03:
    case 0x43:
    case 0x63:
    case 0x83:
    case 0x8B:
    case 0xCB:
    case 0xF5:
    case 0xFB:
    case 0xE5:
    case 0xB3:
    case 0x30:
    case 0x31:
    case 0x32:
        return true;
    default:
        return false;
    }
}

bool knownType(char t) {
    static constexpr std::string_view kTypes = "CNFDLMGPBIYTWQV0@+O";
    return kTypes.find(t) != std::string_view::npos;
}

std::string printableName(const std::string& raw) {
    std::string s;
    for (char c : raw) s += (static_cast<uint8_t>(c) < 0x20) ? '?' : c;
    return s;
}

} // namespace

bool DbfHeader::hasMemo() const {
    bool vfp = isVisualFoxPro();
    for (const auto& f : fields) {
        if (f.type == 'M' || f.type == 'G' || f.type == 'P' || f.type == 'W' || f.type == 'Q')
            return true;
        if (f.type == 'B' && !vfp) return true;
    }
    return false;
}

int DbfHeader::fieldIndex(std::string_view name) const {
    for (size_t i = 0; i < fields.size(); ++i) {
        const std::string& n = fields[i].name;
        if (n.size() != name.size()) continue;
        bool same = true;
        for (size_t k = 0; k < n.size() && same; ++k)
            same = asciiUpper(n[k]) == asciiUpper(name[k]);
        if (same) return int(i);
    }
    return -1;
}

DbfHeader parseDbfHeader(std::span<const uint8_t> b, uint64_t fileSize, const std::string& file) {
    auto bad = [&](ErrorCode c, const std::string& msg) { return StoreError(c, file, msg); };
    if (b.size() < kPrefix)
        throw bad(ErrorCode::BadHeader,
                  "file is " + std::to_string(fileSize) + " bytes, shorter than a table header");
    DbfHeader h;
    h.version = b[0];
    if (h.version == 0x02)
        throw bad(ErrorCode::BadHeader, "dBase II / FoxBASE tables (version 0x02) are not "
                                        "supported");
    if ((h.version & 0x07) == 0x04)
        throw bad(ErrorCode::BadHeader, "dBase 7 tables (version " + hex2(h.version) +
                                            ", 48-byte field descriptors) are not supported");
    if (!knownVersion(h.version))
        throw bad(ErrorCode::BadHeader, "unknown version byte " + hex2(h.version));
    int yy = b[1], mm = b[2], dd = b[3];
    // Years are counted from 1900; some writers store two digits, so 0..79 means 20xx.
    Date d(yy < 80 ? 2000 + yy : 1900 + yy, mm, dd);
    h.lastUpdate = d.valid() ? d : Date();
    h.recordCount = le::get32(&b[4]);
    h.headerLength = le::get16(&b[8]);
    h.recordLength = le::get16(&b[10]);
    h.tableFlags = b[28];
    h.languageDriver = b[29];

    // Descriptors up to the terminator; some writers end them with 0x0A.
    size_t pos = kPrefix;
    int sum = 0;
    for (;;) {
        if (pos >= b.size())
            throw bad(ErrorCode::BadHeader, "the field descriptors have no 0x0D terminator");
        if (b[pos] == 0x0D || b[pos] == 0x0A) break;
        if (pos + kDescriptor > b.size())
            throw bad(ErrorCode::BadHeader, "file ends inside the field descriptors");
        const uint8_t* p = &b[pos];
        FieldDef f;
        size_t n = 0;
        while (n < 11 && p[n] != 0) ++n;
        f.name.assign(reinterpret_cast<const char*>(p), n);
        f.type = static_cast<char>(p[11]);
        f.length = p[16];
        f.decimals = p[17];
        f.flags = p[18];
        std::string label =
            "field " + std::to_string(h.fields.size() + 1) + " (" + printableName(f.name) + ")";
        if (f.type == 'C' || f.type == 'V') {
            f.length |= f.decimals << 8;
            f.decimals = 0;
        }
        if (!knownType(f.type))
            throw bad(ErrorCode::BadField, label + ": unknown field type " +
                                               hex2(static_cast<uint8_t>(f.type)) +
                                               (std::isprint(static_cast<uint8_t>(f.type))
                                                    ? std::string(" '") + f.type + "'"
                                                    : std::string()));
        // A field of width 0 holds no value, and readers disagree about where the next field
        // starts: the descriptor is damaged, whatever its type.
        if (f.length == 0) throw bad(ErrorCode::BadField, label + ": length 0");
        // Fixed widths of binary types are checked when a value is read, so a table with a
        // damaged descriptor still opens; these two every reader insists on.
        auto needLength = [&](bool ok, const char* what) {
            if (!ok)
                throw bad(ErrorCode::BadField, label + ": type " + std::string(1, f.type) +
                                                   " needs " + what + ", has length " +
                                                   std::to_string(f.length));
        };
        switch (f.type) {
        case 'L':
            needLength(f.length == 1, "length 1");
            break;
        case 'I':
        case '+':
            needLength(f.length == 4, "length 4");
            break;
        case 'N':
        case 'F':
            if (f.decimals > 18 || (f.length > 0 && f.decimals >= f.length))
                throw bad(ErrorCode::BadField, label + ": " + std::to_string(f.decimals) +
                                                   " decimals in width " +
                                                   std::to_string(f.length));
            break;
        default:
            break;
        }
        if (f.type == '0') {
            f.system = true;
            h.nullFlagsField = int(h.fields.size());
        }
        if (h.isVisualFoxPro() && (f.flags & 0x01)) f.system = true;
        f.offset = 1 + sum;
        sum += f.length;
        h.fields.push_back(std::move(f));
        pos += kDescriptor;
    }
    size_t terminator = pos;
    if (h.headerLength < terminator + 1)
        throw bad(ErrorCode::BadHeader,
                  "header length " + std::to_string(h.headerLength) +
                      " ends inside the field descriptors (they end at byte " +
                      std::to_string(terminator + 1) + ")");

    // Null and varchar bits of the _NullFlags field, in field order.
    if (h.nullFlagsField >= 0) {
        int bit = 0;
        for (auto& f : h.fields) {
            if (f.system) continue;
            if (f.type == 'V' || f.type == 'Q') f.varLengthBit = bit++;
            if (f.flags & 0x02) f.nullBit = bit++;
        }
        const FieldDef& nf = h.fields[size_t(h.nullFlagsField)];
        if (bit > nf.length * 8)
            throw bad(ErrorCode::BadField, "field _NullFlags is " + std::to_string(nf.length) +
                                               " bytes, too short for " + std::to_string(bit) +
                                               " flags");
    }

    uint64_t need = uint64_t(h.headerLength);
    if (1 + sum != h.recordLength) {
        if (1 + sum > h.recordLength) {
            // The fields do not fit the stated record length. Writers that forgot to count
            // the deleted mark exist; accept their files when the data is there at the
            // longer length.
            uint64_t longer = need + uint64_t(h.recordCount) * uint64_t(1 + sum);
            if (sum != h.recordLength || fileSize < longer || 1 + sum > 0xFFFF)
                throw bad(ErrorCode::BadHeader,
                          "record length " + std::to_string(h.recordLength) +
                              " is shorter than the deleted mark and the fields (" +
                              std::to_string(1 + sum) + " bytes)");
            h.recordLength = uint16_t(1 + sum);
        }
        // A longer record than the fields (padding after them) is harmless.
    }
    uint64_t dataEnd = need + uint64_t(h.recordCount) * h.recordLength;
    if (fileSize < need)
        throw bad(ErrorCode::BadHeader, "truncated: the header is " +
                                            std::to_string(h.headerLength) +
                                            " bytes but the file has " + std::to_string(fileSize));
    if (fileSize < dataEnd)
        throw bad(ErrorCode::BadHeader,
                  "truncated: the header says " + std::to_string(h.recordCount) + " records of " +
                      std::to_string(h.recordLength) + " bytes (" + std::to_string(dataEnd) +
                      " bytes with the header) but the file has " + std::to_string(fileSize));
    return h;
}

DbfHeader readDbfHeader(File& f) {
    uint64_t size = f.size();
    // The header length is 16 bits, so 64 KiB always holds the descriptors of a sane file.
    size_t want = size_t(std::min<uint64_t>(size, 65536 + kPrefix));
    std::vector<uint8_t> buf(want);
    size_t got = f.readAt(0, buf);
    buf.resize(got);
    return parseDbfHeader(buf, size, f.path());
}

void encodeHeaderPrefix(const DbfHeader& h, uint8_t out[32]) {
    std::fill(out, out + 32, uint8_t(0));
    out[0] = h.version;
    Date d = h.lastUpdate.empty() ? Date(1980, 1, 1) : h.lastUpdate;
    out[1] = uint8_t(d.year() - 1900);
    out[2] = uint8_t(d.month());
    out[3] = uint8_t(d.day());
    le::put32(out + 4, h.recordCount);
    le::put16(out + 8, h.headerLength);
    le::put16(out + 10, h.recordLength);
    out[28] = h.tableFlags;
    out[29] = h.languageDriver;
}

std::vector<uint8_t> encodeDbfHeader(const DbfHeader& h) {
    size_t minimal =
        kPrefix + h.fields.size() * kDescriptor + 1 + (h.isVisualFoxPro() ? kBacklink : 0);
    uint8_t prefix[kPrefix];
    encodeHeaderPrefix(h, prefix);
    std::vector<uint8_t> out(std::max<size_t>(minimal, h.headerLength), 0);
    std::copy(prefix, prefix + kPrefix, out.begin());
    size_t pos = kPrefix;
    for (const auto& f : h.fields) {
        uint8_t* p = &out[pos];
        std::copy_n(f.name.begin(), std::min<size_t>(f.name.size(), 10), p);
        p[11] = static_cast<uint8_t>(f.type);
        le::put32(p + 12, uint32_t(f.offset));
        if (f.type == 'C' || f.type == 'V') {
            p[16] = uint8_t(f.length & 0xFF);
            p[17] = uint8_t(f.length >> 8);
        } else {
            p[16] = uint8_t(f.length);
            p[17] = uint8_t(f.decimals);
        }
        p[18] = f.flags;
        pos += kDescriptor;
    }
    out[pos] = 0x0D;
    return out;
}

void layoutDbfHeader(DbfHeader& h) {
    int offset = 1;
    for (auto& f : h.fields) {
        f.offset = offset;
        offset += f.length;
    }
    h.recordLength = uint16_t(offset);
    h.headerLength = uint16_t(kPrefix + h.fields.size() * kDescriptor + 1 +
                              (h.isVisualFoxPro() ? kBacklink : 0));
}

} // namespace wz::store
