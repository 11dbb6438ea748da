// Navigation over one tag. A cursor keeps its leaf page and its entry; when the file state
// changed since it landed (another commit, a rebuild) it finds its entry again by seeking.
#include "core/store/index/index_file_impl.h"

#include <functional>

namespace wz::store::idx {
namespace {

// A plain enum, since descend takes its mode as an int. First and Last ignore the key and recno
// passed along.
enum Mode { Seek = 0, First = 1, Last = 2 };

} // namespace

// The call to tag is there for its range check, which throws on a bad number. The cursor keeps a
// plain pointer to this IndexFile, so it must not outlive it, and it stands on no entry until
// first, last or seekGE succeeds.
std::unique_ptr<IndexFile::Cursor> IndexFile::cursor(int t) {
    tag(t);
    return std::unique_ptr<Cursor>(new Cursor(*this, t));
}

// The reference is to the cursor's own copy, which the next successful move overwrites.
const Entry& IndexFile::Cursor::entry() const {
    if (pos_ != Pos::On)
        throw StoreError(ErrorCode::Usage, f_->path_, "the cursor is not on an entry");
    return cur_;
}

// Copies the entry out of the page, because resync needs its key and recno after the page has gone
// out of date. The generation noted here is what resync compares later.
void IndexFile::Cursor::land(std::shared_ptr<const detail::Node> leaf, size_t slot) {
    cur_.key.assign(leaf->key(slot));
    cur_.recno = leaf->recno(slot);
    leaf_ = std::move(leaf);
    slot_ = slot;
    pos_ = Pos::On;
    generation_ = f_->generation_;
}

namespace {

// The next (or previous) leaf with entries along the sibling chain, or nullptr at the end.
// Checks every link, and that the entries keep going the right way, so a damaged chain can
// neither loop nor return entries out of order.
std::shared_ptr<const detail::Node>
walkLeaves(std::shared_ptr<const detail::Node> n, bool forward, int tag, bool descending,
           uint32_t pageCount, const std::string& path,
           const std::function<std::shared_ptr<const detail::Node>(uint32_t)>& load) {
    // The entry that the next one found must lie beyond: the last of the starting leaf going
    // forward, the first going back. It stays the same while empty leaves are skipped, and an
    // empty starting leaf gives nothing to compare with.
    std::shared_ptr<const detail::Node> boundPage;
    size_t boundSlot = 0;
    if (n->count()) {
        boundPage = n;
        boundSlot = forward ? n->count() - 1 : 0;
    }
    // A loop made only of empty leaves never reaches the order check, so the number of steps is
    // limited as well.
    for (uint32_t steps = 0;; ++steps) {
        uint32_t next = forward ? n->right : n->left;
        if (next == 0) return nullptr;
        if (steps > pageCount) throw damagedPage(path, next, "the leaf chain loops");
        auto m = load(next);
        // The link must hold both ways: going forward from page 7 to page 9, page 9 must name 7 as
        // its left neighbour.
        if (m->tag != tag || !m->leaf() || (forward ? m->left : m->right) != n->pgno)
            throw damagedPage(path, next,
                              "broken sibling link from page " + std::to_string(n->pgno));
        if (m->count()) {
            if (boundPage) {
                size_t s = forward ? 0 : m->count() - 1;
                int c =
                    detail::compareEntries(descending, m->key(s), m->recno(s),
                                           boundPage->key(boundSlot), boundPage->recno(boundSlot));
                if (forward ? c <= 0 : c >= 0)
                    throw damagedPage(path, next,
                                      "entries out of order with the neighbouring leaf");
            }
            return m;
        }
        n = std::move(m);
    }
}

} // namespace

// On success the cursor stands on an entry. On failure it is past the end it was heading for,
// which next and prev rely on to turn around.
bool IndexFile::Cursor::descend(std::string_view key, uint32_t recno, int mode) {
    const TagInfo& t = f_->tag(tag_);
    const bool desc = t.descending;
    uint32_t pg = t.root;
    int level = t.depth - 1;
    auto load = [this](uint32_t p) { return f_->node(p); };
    for (;;) {
        auto n = f_->node(pg);
        // The expected level falls by one with each step down, so damaged child pointers cannot
        // keep the descent going in circles.
        if (n->tag != tag_ || n->level != level)
            throw damagedPage(f_->path_, pg, "not where the tree of tag " + t.name + " expects it");
        if (!n->leaf()) {
            size_t i = mode == First  ? 0
                       : mode == Last ? n->count() - 1
                                      : n->childFor(desc, key, recno);
            pg = n->child(i);
            --level;
            continue;
        }
        // The rightmost leaf may be empty; the last entry is then in an earlier leaf.
        if (mode == Last) {
            if (n->count()) {
                land(n, n->count() - 1);
                return true;
            }
            auto p = walkLeaves(n, false, tag_, desc, f_->hdr_.pageCount, f_->path_, load);
            if (!p) break;
            land(p, p->count() - 1);
            return true;
        }
        size_t slot = mode == First ? 0 : n->lowerBound(desc, key, recno);
        // A slot equal to the count means that everything in this leaf sorts before the target: in
        // a leaf of 40 entries lowerBound gives 40, and the answer is slot 0 of the next leaf with
        // entries.
        if (slot < n->count()) {
            land(n, slot);
            return true;
        }
        auto p = walkLeaves(n, true, tag_, desc, f_->hdr_.pageCount, f_->path_, load);
        if (!p) break;
        land(p, 0);
        return true;
    }
    leaf_.reset();
    pos_ = mode == Last ? Pos::BeforeFirst : Pos::AfterLast;
    return false;
}

// False means that the entry is gone; the cursor is then on its successor, or after the last entry
// if there is none.
bool IndexFile::Cursor::resync() {
    if (pos_ != Pos::On || generation_ == f_->generation_) return true;
    // The copy is needed because land overwrites cur_ during the descent.
    Entry old = cur_;
    return descend(old.key, old.recno, Seek) && cur_ == old;
}

// Relies on leaf_ and slot_ being current, so the caller runs resync first.
bool IndexFile::Cursor::stepForward() {
    if (slot_ + 1 < leaf_->count()) {
        land(leaf_, slot_ + 1);
        return true;
    }
    const TagInfo& t = f_->tag(tag_);
    auto m = walkLeaves(leaf_, true, tag_, t.descending, f_->hdr_.pageCount, f_->path_,
                        [this](uint32_t p) { return f_->node(p); });
    if (!m) {
        leaf_.reset();
        pos_ = Pos::AfterLast;
        return false;
    }
    land(m, 0);
    return true;
}

bool IndexFile::Cursor::stepBackward() {
    // slot_ is unsigned, so slot 0 must go to the left neighbour before anything is subtracted.
    if (slot_ > 0) {
        land(leaf_, slot_ - 1);
        return true;
    }
    const TagInfo& t = f_->tag(tag_);
    auto m = walkLeaves(leaf_, false, tag_, t.descending, f_->hdr_.pageCount, f_->path_,
                        [this](uint32_t p) { return f_->node(p); });
    if (!m) {
        leaf_.reset();
        pos_ = Pos::BeforeFirst;
        return false;
    }
    land(m, m->count() - 1);
    return true;
}

bool IndexFile::Cursor::first() {
    return f_->retrying([&] { return descend({}, 0, First); });
}

bool IndexFile::Cursor::last() {
    return f_->retrying([&] { return descend({}, 0, Last); });
}

bool IndexFile::Cursor::seekGE(std::string_view key, uint32_t recno) {
    return f_->retrying([&] { return descend(key, recno, Seek); });
}

// After prev has run off the front this gives the first entry again. After the end, or on a cursor
// never placed, it returns false and stays there.
bool IndexFile::Cursor::next() {
    return f_->retrying([&] {
        if (pos_ == Pos::BeforeFirst) return descend({}, 0, First);
        if (pos_ != Pos::On) return false;
        // When our entry went away, the seek landed on its successor: that is the next one.
        if (!resync()) return pos_ == Pos::On;
        return stepForward();
    });
}

bool IndexFile::Cursor::prev() {
    return f_->retrying([&] {
        if (pos_ == Pos::AfterLast) return descend({}, 0, Last);
        if (pos_ != Pos::On) return false;
        // With entries 10, 20, 30 and the cursor on a deleted 20, the seek lands on 30 and the
        // step back gives 10. Had 30 been the deleted one, the seek would run off the end, and the
        // last entry left, 20, is the answer.
        if (!resync() && pos_ == Pos::AfterLast) return descend({}, 0, Last);
        return stepBackward();
    });
}

void IndexFile::collectEntries(int t, std::vector<Entry>& out) {
    out.clear();
    auto c = cursor(t);
    for (bool ok = c->first(); ok; ok = c->next()) out.push_back(c->entry());
}

} // namespace wz::store::idx
