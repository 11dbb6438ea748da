#pragma once
// The index file format. All numbers little-endian, read and written with le:: helpers.
//
// The file is a sequence of 4096-byte pages. Pages 0 and 1 together are the header block
// (32 tag descriptors with their expression texts do not fit one page); every other page is
// a B+tree node of exactly one tag.
//
// Header block (8192 bytes):
//   offset size
//      0     5  magic "WZIDX"
//      5     1  0
//      6     2  format version (1)
//      8     4  page size (4096)
//     12     4  page count, header pages included
//     16     8  change counter: even when the file is consistent, odd while a writer applies
//               its page writes (and the table's record writes of the same commit, which
//               lie between the odd and the even header write); readers drop their cached
//               pages when it moves
//     24     4  flags: bit 0 "replaced" (a rebuilt file was renamed over this one: reopen by path)
//     28     4  tag count (0..32)
//     32     1  length of the collator identity
//     33    63  collator identity ("hu;<collator version>;<UCA version>"), zero padded
//     96     4  table signature: record count
//    100     8  table signature: size of the .dbf file
//    108     4  table signature: layout hash (fields, widths)
//    112     8  commit id: a random number per commit, so that a writer recognises its own
//               commit and keeps its cached pages
//    120     8  reserved (0)
//    128  32*160 tag directory, one descriptor each:
//           0   10  name, zero padded
//          10    1  key type (KeyType)
//          11    1  flags: bit 0 descending
//          12    4  root page
//          16    4  entry count
//          20    1  depth (levels; 1 = the root is a leaf)
//          21    1  length of the key expression
//          22    2  reserved (0)
//          24  120  key expression text, zero padded
//   8188     4  checksum of bytes 0..8187
//
// Node page (4096 bytes):
//      0     1  type: 1 leaf, 2 internal
//      1     1  tag number
//      2     1  level (0 for leaves)
//      3     1  reserved (0)
//      4     2  cell count
//      6     2  bytes used by the cells
//      8     4  this page's own number (a page written to the wrong place is detected)
//     12     4  left sibling (leaves; 0 = none)
//     16     4  right sibling (leaves; 0 = none)
//     20  ....  cells, packed, in the tag's order:
//               leaf:     u16 key length, key bytes, u32 record number
//               internal: u32 child page, u32 record number, u16 key length, key bytes;
//                         (key, recno) is the smallest entry of the child's subtree; the first
//                         cell's separator is not used (stored empty)
//   4092     4  checksum of bytes 0..4091
//
// Entries of a tag are unique by (key, recno) and sorted by key bytes (shorter first on a
// common prefix; reversed for a descending tag), then by record number ascending.
#include "core/store/index/index_key.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace wz::store::idx {

// What the index was built from; a mismatch with the table means the index is stale.
struct TableSignature {
    uint32_t recordCount = 0;
    uint64_t dbfSize = 0;
    uint32_t layoutHash = 0;
    friend bool operator==(const TableSignature&, const TableSignature&) = default;
};

struct TagInfo {
    std::string name;
    std::string expr;
    KeyType type = KeyType::Text;
    bool descending = false;
    uint32_t root = 0;
    uint32_t entryCount = 0;
    int depth = 1;
};

namespace fmt {

constexpr uint32_t PageSize = 4096;
constexpr uint32_t HeaderPages = 2;
constexpr uint32_t HeaderSize = PageSize * HeaderPages;
constexpr char Magic[] = "WZIDX";
constexpr size_t MagicLen = 5;
constexpr uint16_t FormatVersion = 1;

constexpr size_t MaxTags = 32;
constexpr size_t MaxTagName = 10;
constexpr size_t MaxExpr = 120;
constexpr size_t MaxIdentity = 63;
constexpr size_t MaxKeyLen = 1024; // three cells always fit a page, so a split never fails
constexpr int MaxDepth = 24;

constexpr size_t HdrMagic = 0;
constexpr size_t HdrVersion = 6;
constexpr size_t HdrPageSize = 8;
constexpr size_t HdrPageCount = 12;
constexpr size_t HdrCounter = 16;
constexpr size_t HdrFlags = 24;
constexpr size_t HdrTagCount = 28;
constexpr size_t HdrIdentityLen = 32;
constexpr size_t HdrIdentity = 33;
constexpr size_t HdrRecordCount = 96;
constexpr size_t HdrDbfSize = 100;
constexpr size_t HdrLayoutHash = 108;
constexpr size_t HdrCommitId = 112;
constexpr size_t HdrTags = 128;
constexpr size_t TagStride = 160;
constexpr size_t HdrChecksum = HeaderSize - 4;

constexpr uint32_t FlagReplaced = 1;
constexpr uint8_t TagFlagDescending = 1;

constexpr size_t TagName = 0;
constexpr size_t TagType = 10;
constexpr size_t TagFlags = 11;
constexpr size_t TagRoot = 12;
constexpr size_t TagEntries = 16;
constexpr size_t TagDepth = 20;
constexpr size_t TagExprLen = 21;
constexpr size_t TagExpr = 24;

constexpr uint8_t PageLeaf = 1;
constexpr uint8_t PageInternal = 2;
constexpr size_t PgType = 0;
constexpr size_t PgTag = 1;
constexpr size_t PgLevel = 2;
constexpr size_t PgCount = 4;
constexpr size_t PgUsed = 6;
constexpr size_t PgNumber = 8;
constexpr size_t PgLeft = 12;
constexpr size_t PgRight = 16;
constexpr size_t PgCells = 20;
constexpr size_t PgChecksum = PageSize - 4;
constexpr size_t CellSpace = PgChecksum - PgCells;

constexpr size_t leafCellSize(size_t keyLen) {
    return 2 + keyLen + 4;
}
constexpr size_t internalCellSize(size_t keyLen) {
    return 4 + 4 + 2 + keyLen;
}

// A Fletcher-style sum over 32-bit words: fast enough to run on every page read, and any
// change of a single byte changes it. The seeds keep an all-zero page from passing.
inline uint32_t checksum(const uint8_t* p, size_t n) {
    uint32_t s1 = 0x57A1u, s2 = 0x1DE7u;
    size_t i = 0;
    for (; i + 8 <= n; i += 8) {
        uint32_t a = uint32_t(p[i]) | uint32_t(p[i + 1]) << 8 | uint32_t(p[i + 2]) << 16 |
                     uint32_t(p[i + 3]) << 24;
        uint32_t b = uint32_t(p[i + 4]) | uint32_t(p[i + 5]) << 8 | uint32_t(p[i + 6]) << 16 |
                     uint32_t(p[i + 7]) << 24;
        s1 += a + s2;
        s2 += b + s1;
    }
    for (; i < n; ++i) {
        s1 += p[i] + s2;
        s2 += s1;
    }
    return s1 ^ (s2 * 0x9E3779B1u);
}

// The in-memory form of the header block.
struct Header {
    uint32_t pageCount = HeaderPages;
    uint64_t counter = 0;
    uint32_t flags = 0;
    uint64_t commitId = 0;
    std::string identity;
    TableSignature signature;
    std::vector<TagInfo> tags;
};

enum class HeaderProblem { None, Foreign, Damaged };

// Fills a HeaderSize buffer, checksum included.
void encodeHeader(const Header& h, uint8_t* out);
// Checks magic, checksum and every value that can be checked without reading other pages;
// `problem` tells what is wrong for the error message.
HeaderProblem decodeHeader(const uint8_t* in, size_t len, Header& h, std::string& problem);
// Sets the checksum field of a header block or of a node page.
void sealHeader(uint8_t* header);
void sealPage(uint8_t* page);
// A fresh commit id.
uint64_t newCommitId();

} // namespace fmt
} // namespace wz::store::idx
