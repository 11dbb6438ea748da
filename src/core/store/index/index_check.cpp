// The integrity checker: walks every tag from its root, checking what a reader relies on.
#include "core/store/index/index_file_impl.h"
#include "core/store/io/file.h"

#include <functional>
#include <optional>

namespace wz::store::idx {
namespace {

// A position in a tag's order. The key is only a view, so the node it came from must outlive the
// bound; visit keeps each parent in n while it recurses.
struct Bound {
    std::string_view key;
    uint32_t recno;
};

} // namespace

// Returns whether the whole tree could be walked, not whether it is sound: misplaced entries add a
// problem but leave the result true. The caller passes the same seen for each tag, so a page
// shared by two trees is reported at the second.
bool IndexFile::checkTag(int t, std::vector<uint8_t>& seen, std::vector<std::string>& problems) {
    const TagInfo& ti = hdr_.tags[size_t(t)];
    const bool desc = ti.descending;
    const std::string where = "tag " + ti.name + ": ";
    auto problem = [&](uint32_t pg, const std::string& what) {
        problems.push_back(where + "page " + std::to_string(pg) + ": " + what);
    };
    // Of each leaf in key order only what the link and order checks need, so the check of a
    // large tag does not hold its pages.
    struct Leaf {
        uint32_t pgno, left, right;
        std::string outOfOrder; // its first entry is not after the last of the leaf before
    };
    std::vector<Leaf> leaves;
    // Copied, not viewed, because the page of the previous leaf may be gone when the next one is
    // compared.
    std::string lastKey;
    uint32_t lastRecno = 0, lastFull = 0;
    bool anyFull = false;
    uint64_t entries = 0;
    bool complete = true;
    // Ranges are half open and a missing bound is no limit. With a separator (K, 5), entry (K, 4)
    // belongs before it and (K, 5) after it, in a descending tag as well, as record numbers still
    // ascend there.
    auto below = [&](std::string_view k, uint32_t r, const std::optional<Bound>& hi) {
        return !hi || detail::compareEntries(desc, k, r, hi->key, hi->recno) < 0;
    };
    auto atLeast = [&](std::string_view k, uint32_t r, const std::optional<Bound>& lo) {
        return !lo || detail::compareEntries(desc, k, r, lo->key, lo->recno) >= 0;
    };

    // Goes depth first and left to right, so leaves are gathered in the order their entries should
    // have. A subtree that cannot be entered clears complete, but its siblings are still visited.
    std::function<void(uint32_t, int, std::optional<Bound>, std::optional<Bound>)> visit =
        [&](uint32_t pg, int level, std::optional<Bound> lo, std::optional<Bound> hi) {
            // Must come before seen[pg], which has just pageCount elements.
            if (pg < fmt::HeaderPages || pg >= hdr_.pageCount) {
                problem(pg, "outside the file");
                complete = false;
                return;
            }
            // Also ends the walk when a child link leads back to an ancestor.
            if (seen[pg]) {
                problem(pg, "reached twice");
                complete = false;
                return;
            }
            seen[pg] = 1;
            std::shared_ptr<const detail::Node> n;
            try {
                n = node(pg);
            } catch (const StoreError& e) {
                problems.push_back(where + e.what());
                complete = false;
                return;
            }
            if (n->tag != t) problem(pg, "belongs to tag number " + std::to_string(n->tag));
            // The expected level falls by one per step: 2 at the root of a tag of depth 3, then 1,
            // then 0 at its leaves.
            if (n->level != level) {
                problem(pg, "at level " + std::to_string(n->level) + ", expected " +
                                std::to_string(level));
                complete = false;
                return;
            }
            if (n->leaf()) {
                for (size_t i = 0; i < n->count(); ++i)
                    if (!atLeast(n->key(i), n->recno(i), lo) ||
                        !below(n->key(i), n->recno(i), hi)) {
                        problem(pg, "entry " + std::to_string(i) +
                                        " lies outside the range of its parent's separators");
                        break;
                    }
                Leaf leaf{n->pgno, n->left, n->right, {}};
                // An empty leaf stays in the list for the link check but leaves lastKey alone, so
                // the next filled leaf is compared with the last real entry.
                if (n->count() > 0) {
                    // Equality counts as out of order, since (key, recno) pairs are unique within
                    // a tag.
                    if (anyFull && detail::compareEntries(desc, lastKey, lastRecno, n->key(0),
                                                          n->recno(0)) >= 0)
                        leaf.outOfOrder = "its first entry is not after the last of page " +
                                          std::to_string(lastFull);
                    const size_t last = n->count() - 1;
                    lastKey.assign(n->key(last));
                    lastRecno = n->recno(last);
                    lastFull = n->pgno;
                    anyFull = true;
                }
                leaves.push_back(std::move(leaf));
                entries += n->count();
                return;
            }
            // Cell 0 is skipped because its separator is stored empty.
            for (size_t i = 1; i < n->count(); ++i)
                if (!atLeast(n->key(i), n->recno(i), lo) || !below(n->key(i), n->recno(i), hi)) {
                    problem(pg, "separator " + std::to_string(i) + " lies outside its range");
                    break;
                }
            for (size_t i = 0; i < n->count(); ++i) {
                // With cells (unused, D, M) in the range lo to hi, the children get lo to D, D to
                // M and M to hi.
                std::optional<Bound> clo = i == 0 ? lo : Bound{n->key(i), n->recno(i)};
                std::optional<Bound> chi =
                    i + 1 < n->count() ? Bound{n->key(i + 1), n->recno(i + 1)} : hi;
                visit(n->child(i), level - 1, clo, chi);
            }
        };
    visit(ti.root, ti.depth - 1, std::nullopt, std::nullopt);

    for (size_t i = 0; i < leaves.size(); ++i) {
        const Leaf& l = leaves[i];
        uint32_t left = i > 0 ? leaves[i - 1].pgno : 0;
        uint32_t right = i + 1 < leaves.size() ? leaves[i + 1].pgno : 0;
        // After a gap in the walk the leaves beside it would seem wrongly linked, so links are
        // judged only when complete.
        if (complete && l.left != left)
            problem(l.pgno,
                    "left link " + std::to_string(l.left) + ", expected " + std::to_string(left));
        if (complete && l.right != right)
            problem(l.pgno, "right link " + std::to_string(l.right) + ", expected " +
                                std::to_string(right));
        if (!l.outOfOrder.empty()) problem(l.pgno, l.outOfOrder);
    }
    if (complete && entries != ti.entryCount)
        problems.push_back(where + "holds " + std::to_string(entries) +
                           " entries, the header says " + std::to_string(ti.entryCount));
    return complete;
}

std::vector<std::string> IndexFile::checkStructure() {
    UncachedScan scan(*this);
    return retrying([&] {
        std::vector<std::string> problems;
        if (file_->size() < uint64_t(hdr_.pageCount) * fmt::PageSize)
            problems.push_back("the file is shorter than its " + std::to_string(hdr_.pageCount) +
                               " pages");
        // Made anew on each attempt, like problems: marks left by an abandoned walk would read as
        // pages reached twice.
        std::vector<uint8_t> seen(hdr_.pageCount, 0);
        bool complete = true;
        for (size_t t = 0; t < hdr_.tags.size(); ++t)
            if (!checkTag(int(t), seen, problems)) complete = false;
        // Unreached pages are only worth a line when every tree could be walked.
        if (complete)
            for (uint32_t pg = fmt::HeaderPages; pg < hdr_.pageCount; ++pg)
                if (!seen[pg])
                    problems.push_back("page " + std::to_string(pg) + " is not used by any tag");
        return problems;
    });
}

} // namespace wz::store::idx
