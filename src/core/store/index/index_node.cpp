/*
 * Parses, searches and writes B+tree pages. parseNode validates the raw bytes once and records
 * where each cell starts; the Node accessors then read straight from the page through those
 * offsets, with no bounds checks of their own. For a change, toEdit copies the cells into strings
 * that can grow and move, and encodeNode packs them back into a sealed page. Both forms must agree
 * on the cell layout, including the sizes that EditNode::bytes adds up.
 */
#include "core/store/index/index_node.h"

#include "core/store/io/bytes.h"

#include <cstring>

namespace wz::store::idx::detail {

// The view points into this node's page buffer and lives no longer than it. A leaf key follows its
// 2-byte length; an internal key follows child, record number and length, 4 + 4 + 2 = 10 bytes.
std::string_view Node::key(size_t i) const {
    const uint8_t* c = page.data() + cells[i];
    if (leaf()) return {reinterpret_cast<const char*>(c + 2), le::get16(c)};
    return {reinterpret_cast<const char*>(c + 10), le::get16(c + 8)};
}

uint32_t Node::recno(size_t i) const {
    const uint8_t* c = page.data() + cells[i];
    if (leaf()) return le::get32(c + 2 + le::get16(c));
    return le::get32(c + 4);
}

// Valid on internal nodes only: a leaf cell starts with its key length, not a page number.
uint32_t Node::child(size_t i) const {
    return le::get32(page.data() + cells[i]);
}

// Returns count() when every cell sorts before the target, so the result must be checked before it
// is used as an index.
size_t Node::lowerBound(bool descending, std::string_view k, uint32_t r) const {
    size_t lo = 0, hi = count();
    while (lo < hi) {
        size_t mid = (lo + hi) / 2;
        if (compareEntries(descending, key(mid), recno(mid), k, r) < 0)
            lo = mid + 1;
        else
            hi = mid;
    }
    return lo;
}

// A binary search over cells 1 and up that steps back by one at the end. With separators 10 and 20
// in cells 1 and 2, a target of 15 ends with lo = 2 and gives child 1; a target below 10 gives
// child 0.
size_t Node::childFor(bool descending, std::string_view k, uint32_t r) const {
    // The last cell whose separator is <= the target; the first cell's separator is unused.
    size_t lo = 1, hi = count();
    while (lo < hi) {
        size_t mid = (lo + hi) / 2;
        if (compareEntries(descending, key(mid), recno(mid), k, r) <= 0)
            lo = mid + 1;
        else
            hi = mid;
    }
    return lo - 1;
}

std::string parseNode(std::vector<uint8_t> page, uint32_t pgno, const fmt::Header& h, Node& out) {
    using namespace fmt;
    if (page.size() != PageSize) return "cut short";
    const uint8_t* p = page.data();
    if (le::get32(p + PgChecksum) != checksum(p, PgChecksum)) return "checksum does not match";
    // An intact page stored at the wrong offset passes the checksum, so its own number is compared
    // as well.
    if (le::get32(p + PgNumber) != pgno) return "holds the contents of another page";
    out.pgno = pgno;
    out.type = p[PgType];
    out.tag = p[PgTag];
    out.level = p[PgLevel];
    out.left = le::get32(p + PgLeft);
    out.right = le::get32(p + PgRight);
    if (out.type != PageLeaf && out.type != PageInternal) return "unknown page type";
    if (out.tag >= h.tags.size()) return "belongs to no tag";
    if ((out.type == PageLeaf) != (out.level == 0) || out.level >= MaxDepth)
        return "impossible level";
    auto linkOk = [&](uint32_t l) {
        return l == 0 || (l >= HeaderPages && l < h.pageCount && l != pgno);
    };
    if (out.type == PageLeaf ? !linkOk(out.left) || !linkOk(out.right)
                             : out.left != 0 || out.right != 0)
        return "impossible sibling link";
    size_t n = le::get16(p + PgCount), used = le::get16(p + PgUsed);
    if (used > CellSpace) return "impossible cell size";
    // An empty leaf is accepted, since erasing can leave one behind. An internal page needs a cell
    // because childFor answers 0 even when no separator matches.
    if (out.type == PageInternal && n == 0) return "internal page without children";
    out.cells.clear();
    out.cells.reserve(n);
    size_t off = PgCells, end = PgCells + used;
    for (size_t i = 0; i < n; ++i) {
        size_t keyLen;
        if (out.type == PageLeaf) {
            // The length field itself must lie inside the used area before it is read; only then
            // can the whole cell be measured.
            if (off + 2 > end) return "cells run past their end";
            keyLen = le::get16(p + off);
            if (keyLen > MaxKeyLen || off + leafCellSize(keyLen) > end)
                return "cells run past their end";
            out.cells.push_back(uint16_t(off));
            off += leafCellSize(keyLen);
        } else {
            if (off + 10 > end) return "cells run past their end";
            keyLen = le::get16(p + off + 8);
            if (keyLen > MaxKeyLen || off + internalCellSize(keyLen) > end)
                return "cells run past their end";
            uint32_t child = le::get32(p + off);
            if (child < HeaderPages || child >= h.pageCount || child == pgno)
                return "impossible child page";
            out.cells.push_back(uint16_t(off));
            off += internalCellSize(keyLen);
        }
    }
    if (off != end) return "cell count and size disagree";
    // The page has to be in place before the order check, because key() and recno() read from it.
    out.page = std::move(page);
    bool desc = h.tags[out.tag].descending;
    // Cell 0 of an internal page has no real separator, so comparing starts with cells 1 and 2.
    // Equal neighbours fail too, which keeps (key, recno) unique within the page.
    for (size_t i = out.leaf() ? 1 : 2; i < n; ++i)
        if (compareEntries(desc, out.key(i - 1), out.recno(i - 1), out.key(i), out.recno(i)) >= 0)
            return "entries out of order";
    return {};
}

size_t EditNode::bytes() const {
    size_t total = 0;
    for (const Cell& c : cells)
        total += leaf() ? fmt::leafCellSize(c.key.size()) : fmt::internalCellSize(c.key.size());
    return total;
}

EditNode toEdit(const Node& n) {
    EditNode e;
    e.pgno = n.pgno;
    e.type = n.type;
    e.tag = n.tag;
    e.level = n.level;
    e.left = n.left;
    e.right = n.right;
    e.cells.resize(n.count());
    for (size_t i = 0; i < n.count(); ++i) {
        e.cells[i].key.assign(n.key(i));
        e.cells[i].recno = n.recno(i);
        if (!n.leaf()) e.cells[i].child = n.child(i);
    }
    return e;
}

// Nothing here checks the size: n.bytes() must not exceed CellSpace, or the cells would run over
// the checksum and the end of the buffer.
void encodeNode(const EditNode& n, uint8_t* page) {
    using namespace fmt;
    std::memset(page, 0, PageSize);
    page[PgType] = n.type;
    page[PgTag] = n.tag;
    page[PgLevel] = n.level;
    le::put16(page + PgCount, uint16_t(n.cells.size()));
    le::put32(page + PgNumber, n.pgno);
    le::put32(page + PgLeft, n.left);
    le::put32(page + PgRight, n.right);
    uint8_t* o = page + PgCells;
    for (const Cell& c : n.cells) {
        uint16_t len = uint16_t(c.key.size());
        if (n.leaf()) {
            le::put16(o, len);
            std::memcpy(o + 2, c.key.data(), len);
            le::put32(o + 2 + len, c.recno);
            o += leafCellSize(len);
        } else {
            le::put32(o, c.child);
            le::put32(o + 4, c.recno);
            le::put16(o + 8, len);
            std::memcpy(o + 10, c.key.data(), len);
            o += internalCellSize(len);
        }
    }
    // The used size comes from the write cursor, so it matches the cells just written, as
    // parseNode demands.
    le::put16(page + PgUsed, uint16_t(o - (page + PgCells)));
    sealPage(page);
}

} // namespace wz::store::idx::detail
