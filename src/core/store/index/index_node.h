#pragma once
// Node pages in memory: the parsed, read-only form kept in the page cache, and the editable
// form an update works on. Internal to the index layer.
#include "core/store/index/index_format.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace wz::store::idx::detail {

// Thrown by a page read that saw the change counter move: the caller refreshes and retries.
// Never leaves the index layer.
struct ConcurrentChange {};

// The order of entries in a tag.
inline int compareEntries(bool descending, std::string_view ak, uint32_t ar, std::string_view bk,
                          uint32_t br) {
    int c = compareKeys(ak, bk);
    if (descending) c = -c;
    if (c != 0) return c;
    return ar < br ? -1 : (ar > br ? 1 : 0);
}

struct Node {
    uint32_t pgno = 0;
    uint8_t type = 0;
    uint8_t tag = 0;
    uint8_t level = 0;
    uint32_t left = 0;
    uint32_t right = 0;
    std::vector<uint8_t> page;
    std::vector<uint16_t> cells; // offset of each cell in page

    bool leaf() const { return type == fmt::PageLeaf; }
    size_t count() const { return cells.size(); }
    std::string_view key(size_t i) const;
    uint32_t recno(size_t i) const;
    uint32_t child(size_t i) const;
    // First cell >= (key, recno) (leaves), or the child to descend into (internal nodes).
    size_t lowerBound(bool descending, std::string_view key, uint32_t recno) const;
    size_t childFor(bool descending, std::string_view key, uint32_t recno) const;
};

// Checks a page read from disk (checksum, own number, cell bounds, links, key order) and
// parses it. Returns the problem, empty when the page is sound.
std::string parseNode(std::vector<uint8_t> page, uint32_t pgno, const fmt::Header& h, Node& out);

struct Cell {
    std::string key;
    uint32_t recno = 0;
    uint32_t child = 0;
};

struct EditNode {
    uint32_t pgno = 0;
    uint8_t type = 0;
    uint8_t tag = 0;
    uint8_t level = 0;
    uint32_t left = 0;
    uint32_t right = 0;
    std::vector<Cell> cells;

    bool leaf() const { return type == fmt::PageLeaf; }
    size_t bytes() const;
};

EditNode toEdit(const Node& n);
// Writes the page with its checksum; the cells must fit.
void encodeNode(const EditNode& n, uint8_t* page);

} // namespace wz::store::idx::detail
