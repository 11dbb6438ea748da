#pragma once
// Fills a table the way the journal does in the program: record bytes at recordOffset() and
// the 32-byte prefix with the new count. Enough for tests of the file layer.
#include "core/store/dbf/dbf_file.h"
#include "core/store/io/bytes.h"

#include <vector>

namespace wz::test {

struct Row {
    std::vector<store::Value> values;
    bool deleted = false;
};

inline void appendRows(const std::string& path, const std::vector<Row>& rows) {
    using namespace wz::store;
    auto t = DbfFile::open(path, OpenMode::ReadWrite);
    DbfHeader h = t->header();
    uint32_t n = h.recordCount;
    for (const auto& row : rows) {
        std::vector<uint8_t> rec = t->codec().blankRecord();
        for (size_t i = 0; i < row.values.size(); ++i)
            t->codec().set(rec.data(), int(i), row.values[i]);
        RecordCodec::setDeleted(rec.data(), row.deleted);
        ++n;
        t->file().writeAt(t->recordOffset(n), rec);
    }
    const uint8_t eof = 0x1A;
    t->file().writeAt(t->recordOffset(n + 1), std::span<const uint8_t>(&eof, 1));
    h.recordCount = n;
    uint8_t prefix[32];
    encodeHeaderPrefix(h, prefix);
    t->file().writeAt(0, prefix);
}

// Every record's values, read back through DbfFile.
inline std::vector<Row> readRows(const std::string& path) {
    using namespace wz::store;
    auto t = DbfFile::open(path, OpenMode::ReadOnly);
    std::vector<Row> out;
    std::vector<uint8_t> rec(t->header().recordLength);
    for (uint32_t r = 1; r <= t->header().recordCount; ++r) {
        t->readRecord(r, rec.data());
        Row row;
        row.deleted = RecordCodec::isDeleted(rec.data());
        for (size_t i = 0; i < t->header().fields.size(); ++i)
            row.values.push_back(t->codec().get(rec.data(), int(i), r));
        out.push_back(std::move(row));
    }
    return out;
}

} // namespace wz::test
