/*
 * Converts the header block between its 8192 raw bytes and fmt::Header, and stamps the checksums
 * that readers verify. Encoding starts from a zeroed buffer and seals it last. Decoding checks
 * magic, length and checksum before it looks at the other fields, then range-checks counts and
 * lengths before using them as sizes. Node pages are sealed the same way, each sum covering
 * everything in front of its own checksum field.
 */
#include "core/store/index/index_format.h"

#include "core/store/io/bytes.h"

#include <cstring>
#include <random>

namespace wz::store::idx::fmt {

void sealHeader(uint8_t* header) {
    le::put32(header + HdrChecksum, checksum(header, HdrChecksum));
}
void sealPage(uint8_t* page) {
    le::put32(page + PgChecksum, checksum(page, PgChecksum));
}

// The generator is seeded once, on the first call, and later calls share its state without a lock.
uint64_t newCommitId() {
    static std::mt19937_64 gen{std::random_device{}()};
    return gen();
}

void encodeHeader(const Header& h, uint8_t* out) {
    // Padding and reserved fields are not written below, so they depend on this; decodeHeader ends
    // a short tag name at the first zero byte.
    std::memset(out, 0, HeaderSize);
    std::memcpy(out + HdrMagic, Magic, MagicLen);
    le::put16(out + HdrVersion, FormatVersion);
    le::put32(out + HdrPageSize, PageSize);
    le::put32(out + HdrPageCount, h.pageCount);
    le::put64(out + HdrCounter, h.counter);
    le::put32(out + HdrFlags, h.flags);
    le::put64(out + HdrCommitId, h.commitId);
    le::put32(out + HdrTagCount, uint32_t(h.tags.size()));
    // A longer identity is cut to 63 bytes, and the length byte records the cut size, so the two
    // agree.
    size_t idLen = std::min(h.identity.size(), MaxIdentity);
    out[HdrIdentityLen] = uint8_t(idLen);
    std::memcpy(out + HdrIdentity, h.identity.data(), idLen);
    le::put32(out + HdrRecordCount, h.signature.recordCount);
    le::put64(out + HdrDbfSize, h.signature.dbfSize);
    le::put32(out + HdrLayoutHash, h.signature.layoutHash);
    for (size_t i = 0; i < h.tags.size() && i < MaxTags; ++i) {
        const TagInfo& t = h.tags[i];
        uint8_t* d = out + HdrTags + i * TagStride;
        std::memcpy(d + TagName, t.name.data(), std::min(t.name.size(), MaxTagName));
        d[TagType] = uint8_t(t.type);
        d[TagFlags] = t.descending ? TagFlagDescending : 0;
        le::put32(d + TagRoot, t.root);
        le::put32(d + TagEntries, t.entryCount);
        d[TagDepth] = uint8_t(t.depth);
        size_t exprLen = std::min(t.expr.size(), MaxExpr);
        d[TagExprLen] = uint8_t(exprLen);
        std::memcpy(d + TagExpr, t.expr.data(), exprLen);
    }
    sealHeader(out);
}

// Fields are stored into h as they are read, so h is complete only when None is returned; after a
// failure it may hold a mix of old and new values.
HeaderProblem decodeHeader(const uint8_t* in, size_t len, Header& h, std::string& problem) {
    // The length is tested first so that memcmp stays inside a short buffer.
    if (len < MagicLen || std::memcmp(in + HdrMagic, Magic, MagicLen) != 0) {
        problem = "not an index file of this program";
        return HeaderProblem::Foreign;
    }
    auto damaged = [&](std::string what) {
        problem = std::move(what);
        return HeaderProblem::Damaged;
    };
    // The checksum sits at offset 8188, so a short buffer has to be turned away before it is read.
    if (len < HeaderSize) return damaged("the header is cut short");
    if (le::get32(in + HdrChecksum) != checksum(in, HdrChecksum))
        return damaged("the header checksum does not match");
    if (le::get16(in + HdrVersion) != FormatVersion)
        return damaged("unknown format version " + std::to_string(le::get16(in + HdrVersion)));
    if (le::get32(in + HdrPageSize) != PageSize) return damaged("unsupported page size");
    h.pageCount = le::get32(in + HdrPageCount);
    if (h.pageCount < HeaderPages) return damaged("impossible page count");
    h.counter = le::get64(in + HdrCounter);
    h.flags = le::get32(in + HdrFlags);
    h.commitId = le::get64(in + HdrCommitId);
    uint32_t tagCount = le::get32(in + HdrTagCount);
    if (tagCount > MaxTags) return damaged("impossible tag count");
    size_t idLen = in[HdrIdentityLen];
    if (idLen > MaxIdentity) return damaged("impossible collator identity");
    h.identity.assign(reinterpret_cast<const char*>(in + HdrIdentity), idLen);
    h.signature.recordCount = le::get32(in + HdrRecordCount);
    h.signature.dbfSize = le::get64(in + HdrDbfSize);
    h.signature.layoutHash = le::get32(in + HdrLayoutHash);
    h.tags.clear();
    for (uint32_t i = 0; i < tagCount; ++i) {
        const uint8_t* d = in + HdrTags + i * TagStride;
        TagInfo t;
        // A ten-byte name fills its field with no zero after it, hence the bound.
        size_t nameLen = 0;
        while (nameLen < MaxTagName && d[TagName + nameLen] != 0) ++nameLen;
        t.name.assign(reinterpret_cast<const char*>(d + TagName), nameLen);
        uint8_t type = d[TagType];
        if (nameLen == 0 || type < uint8_t(KeyType::Text) || type > uint8_t(KeyType::Logical))
            return damaged("tag " + std::to_string(i) + " is impossible");
        t.type = KeyType(type);
        t.descending = (d[TagFlags] & TagFlagDescending) != 0;
        t.root = le::get32(d + TagRoot);
        t.entryCount = le::get32(d + TagEntries);
        t.depth = d[TagDepth];
        size_t exprLen = d[TagExprLen];
        // A root must be a node page inside the file: with 5 pages, 2 to 4 pass. The expression
        // limit keeps the copy below inside the descriptor, as 24 + 120 = 144 of its 160 bytes.
        if (t.root < HeaderPages || t.root >= h.pageCount || t.depth < 1 || t.depth > MaxDepth ||
            exprLen > MaxExpr)
            return damaged("tag " + t.name + " has an impossible root, depth or expression");
        t.expr.assign(reinterpret_cast<const char*>(d + TagExpr), exprLen);
        h.tags.push_back(std::move(t));
    }
    problem.clear();
    return HeaderProblem::None;
}

} // namespace wz::store::idx::fmt
