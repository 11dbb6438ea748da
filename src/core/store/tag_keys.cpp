/*
 * Turns tag expressions into field positions and records into index keys. tagsWithin drops the
 * definitions a table cannot serve, resolveAgainst binds the rest to field positions and a key
 * type, and addEntries feeds an index builder with the keys recordKey makes from each record.
 * tableSignature sums up the table's size and layout for storing with the index.
 */
#include "core/store/tag_keys.h"

#include "core/store/index/index_key.h"
#include "core/store/store_error.h"

#include <algorithm>
#include <cctype>
#include <cstdio>

namespace wz::store {

// Splits at each plus sign: "sorszam+cikk" looks up "sorszam", then "cikk" from position 8. On
// true, out holds at least one position, in key order; on false it may hold those found before the
// missing field.
bool tagFields(const DbfHeader& header, const std::string& expr, std::vector<int>& out) {
    out.clear();
    size_t start = 0;
    for (;;) {
        size_t plus = expr.find('+', start);
        int fi = header.fieldIndex(
            expr.substr(start, plus == std::string::npos ? std::string::npos : plus - start));
        if (fi < 0) return false;
        out.push_back(fi);
        if (plus == std::string::npos) return true;
        start = plus + 1;
    }
}

std::vector<ResolvedTag> resolveAgainst(const DbfHeader& header,
                                        const std::vector<idx::TagDef>& tags,
                                        const std::string& file) {
    std::vector<ResolvedTag> out;
    for (const auto& d : tags) {
        ResolvedTag t{d, {}};
        if (!tagFields(header, d.expr, t.fields))
            throw StoreError(ErrorCode::Usage, file,
                             "tag " + d.name + ": the table lacks a field of " + d.expr);
        // The table's own fields decide the key type, whatever type the definition carried.
        t.def.type = keyTypeOf(header, t.fields);
        out.push_back(std::move(t));
    }
    return out;
}

std::vector<idx::TagDef> tagsWithin(const DbfHeader& header, const std::vector<idx::TagDef>& tags) {
    std::vector<idx::TagDef> out;
    std::vector<int> fields;
    for (const auto& t : tags)
        if (tagFields(header, t.expr, fields)) out.push_back(t);
    return out;
}

// Needs at least one field. Several fields always make a text key; a single field that is not C, D
// or L counts as a number.
idx::KeyType keyTypeOf(const DbfHeader& header, const std::vector<int>& fields) {
    const FieldDef& fd = header.fields[size_t(fields.front())];
    if (fields.size() > 1 || fd.type == 'C') return idx::KeyType::Text;
    if (fd.type == 'D') return idx::KeyType::Date;
    if (fd.type == 'L') return idx::KeyType::Logical;
    return idx::KeyType::Number;
}

std::string recordKey(const RecordCodec& codec, idx::KeyType type, const std::vector<int>& fields,
                      const uint8_t* rec) {
    const DbfHeader& h = codec.header();
    if (type == idx::KeyType::Text) {
        if (fields.size() == 1 && h.fields[size_t(fields.front())].type == 'C' &&
            codec.codePage().singleByte()) {
            // ASCII bytes are their own UTF-8: no decoding for codes and numbers.
            std::string_view raw = codec.raw(rec, fields.front());
            bool ascii = true;
            for (char c : raw)
                if (static_cast<unsigned char>(c) >= 0x80) {
                    ascii = false;
                    break;
                }
            if (ascii) return idx::textKey(raw);
        }
        std::string text;
        for (int f : fields) {
            Value v = codec.get(rec, f, 0);
            if (auto* s = std::get_if<std::string>(&v))
                text += *s;
            else if (auto* d = std::get_if<Date>(&v)) {
                // dtos() inside a text expression: eight digits
                char buf[16];
                // Padding to a fixed width keeps the parts after the date aligned from key to key.
                std::snprintf(buf, sizeof buf, "%08d", d->ymd);
                text += buf;
            }
        }
        return idx::textKey(text);
    }
    Value v = codec.get(rec, fields.front(), 0);
    switch (type) {
    case idx::KeyType::Date:
        // A value that is not a date still gets a key, that of a default Date, so the record is
        // not missing from the tag.
        return idx::dateKey(std::holds_alternative<Date>(v) ? std::get<Date>(v) : Date());
    case idx::KeyType::Number: {
        // Every key of the tag uses the field's decimals as its scale, also for integers and for a
        // value that is no number, which is keyed as zero.
        int scale = h.fields[size_t(fields.front())].decimals;
        if (auto* d = std::get_if<Decimal>(&v)) return idx::numberKey(*d, scale);
        if (auto* i = std::get_if<int64_t>(&v)) return idx::numberKey(Decimal(*i, 0), scale);
        return idx::numberKey(Decimal(0, 0), scale);
    }
    case idx::KeyType::Logical:
        return idx::logicalKey(std::holds_alternative<bool>(v) && std::get<bool>(v));
    default:
        break;
    }
    return {};
}

void addEntries(const DbfFile& dbf, uint32_t count, const std::vector<ResolvedTag>& tags,
                idx::IndexBuilder& out) {
    constexpr uint32_t kBlock = 4096;
    const size_t len = dbf.header().recordLength;
    // The buffer never exceeds one block. With 10000 records the reads start at 1, 4097 and 8193,
    // the last taking 1808; with none the loop does not run.
    std::vector<uint8_t> buf(size_t(std::min(kBlock, std::max(count, 1u))) * len);
    for (uint32_t r = 1; r <= count;) {
        uint32_t n = std::min(kBlock, count - r + 1);
        dbf.readRecords(r, n, buf.data());
        for (uint32_t i = 0; i < n; ++i) {
            const uint8_t* rec = buf.data() + size_t(i) * len;
            // Deleted records get entries too, as no mark is looked at here. The position t must
            // match the order of the definitions the builder was given.
            for (size_t t = 0; t < tags.size(); ++t)
                out.add(t, recordKey(dbf.codec(), tags[t].def.type, tags[t].fields, rec), r + i);
        }
        r += n;
    }
}

idx::TableSignature tableSignature(const DbfHeader& h, uint32_t count) {
    uint32_t x = 2166136261u;
    auto mix = [&](uint32_t v) {
        x ^= v;
        x *= 16777619u;
    };
    // Field order changes the hash, but the case of a name does not. The record count stays out of
    // it, so appending records leaves layoutHash as it was.
    for (const auto& f : h.fields) {
        for (char c : f.name) mix(uint8_t(std::toupper(static_cast<unsigned char>(c))));
        mix(uint8_t(f.type));
        mix(uint32_t(f.length));
        mix(uint32_t(f.decimals));
    }
    mix(uint32_t(h.recordLength));
    mix(uint32_t(h.headerLength));
    idx::TableSignature s;
    s.recordCount = count;
    // Widened before multiplying, so a large table does not overflow 32 bits. A header of 296
    // bytes and 100 records of 50 give 5297.
    s.dbfSize = uint64_t(h.headerLength) + uint64_t(count) * h.recordLength + 1;
    s.layoutHash = x;
    return s;
}

} // namespace wz::store
