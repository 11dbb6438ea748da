// A transaction's keys of one tag, spilled to sorted runs, answer every step exactly as the
// same keys kept in one ordered set: entries added, removed and added again across runs,
// walks forward and back from any point, in ascending and descending tags.
#include "core/store/overlay_keys.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <set>
#include <string>

using wz::store::OverlayKeys;

namespace {

using Entry = std::pair<std::string, uint32_t>;

struct Model {
    explicit Model(bool descending) : entries(OverlayKeys::Less{descending}) {}
    std::set<Entry, OverlayKeys::Less> entries;

    bool next(const Entry* from, Entry& out) const {
        auto it = from ? entries.upper_bound(*from) : entries.begin();
        if (it == entries.end()) return false;
        out = *it;
        return true;
    }
    bool prev(const Entry* from, Entry& out) const {
        auto it = from ? entries.lower_bound(*from) : entries.end();
        if (it == entries.begin()) return false;
        out = *std::prev(it);
        return true;
    }
};

// Keys from a small alphabet, so many entries share a key and differ in record number only.
std::string keyOf(std::mt19937& rng) {
    static const char* const kKeys[] = {"", "A", "AB", "ABC", "B", "BA", "C", "\x01", "\xff", "Z"};
    return std::string(kKeys[rng() % 10]) + std::string(rng() % 3, 'x');
}

void expectSameWalks(OverlayKeys& keys, const Model& model, std::mt19937& rng) {
    // From the ends, and from points that are entries and points that are not.
    std::vector<Entry> from = {{"", 0}, {"M", 5}};
    for (const auto& e : model.entries)
        if (rng() % 4 == 0) from.push_back(e);
    for (int i = 0; i < 20; ++i) from.push_back({keyOf(rng), uint32_t(rng() % 50)});
    Entry first, last;
    ASSERT_EQ(keys.next(nullptr, first), !model.entries.empty());
    ASSERT_EQ(keys.prev(nullptr, last), !model.entries.empty());
    for (const auto& f : from) {
        Entry a, b;
        const bool na = keys.next(&f, a), nb = model.next(&f, b);
        ASSERT_EQ(na, nb) << f.first << "/" << f.second;
        if (na) {
            ASSERT_EQ(a, b);
        }
        const bool pa = keys.prev(&f, a), pb = model.prev(&f, b);
        ASSERT_EQ(pa, pb) << f.first << "/" << f.second;
        if (pa) {
            ASSERT_EQ(a, b);
        }
    }
    // A whole walk each way.
    std::vector<Entry> fwd, back;
    Entry at;
    for (bool ok = keys.next(nullptr, at); ok;) {
        fwd.push_back(at);
        Entry here = at;
        ok = keys.next(&here, at);
    }
    for (bool ok = keys.prev(nullptr, at); ok;) {
        back.push_back(at);
        Entry here = at;
        ok = keys.prev(&here, at);
    }
    std::vector<Entry> expected(model.entries.begin(), model.entries.end());
    ASSERT_EQ(fwd, expected);
    std::reverse(expected.begin(), expected.end());
    ASSERT_EQ(back, expected);
}

} // namespace

TEST(OverlayKeys, SpilledRunsAnswerAsOneOrderedSet) {
    struct Case {
        const char* what;
        bool descending;
        size_t budget;
    };
    const Case cases[] = {{"in memory", false, size_t(1) << 30},
                          {"a run for every change", false, 0},
                          {"runs of a few hundred entries", false, 20000},
                          {"descending, runs of a few hundred entries", true, 20000}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::mt19937 rng(7);
        OverlayKeys keys(c.descending);
        keys.setMemoryBudget(c.budget);
        Model model(c.descending);
        for (int round = 0; round < 6; ++round) {
            // Adds outnumber removals, and a removal often hits an entry of an earlier run.
            for (int i = 0; i < 600; ++i) {
                if (rng() % 3 != 0 || model.entries.empty()) {
                    Entry e{keyOf(rng), uint32_t(rng() % 50)};
                    keys.insert(e.first, e.second);
                    model.entries.insert(e);
                } else {
                    auto it = model.entries.begin();
                    std::advance(it, long(rng() % model.entries.size()));
                    keys.erase(it->first, it->second);
                    model.entries.erase(it);
                }
                if (rng() % 50 == 0) keys.erase("nincs", 9999); // not there: no change
            }
            ASSERT_NO_FATAL_FAILURE(expectSameWalks(keys, model, rng));
        }
        if (c.budget < 100000) {
            EXPECT_TRUE(keys.spilled());
        }
        // Everything removed: nothing is left to walk.
        for (const auto& e : model.entries) keys.erase(e.first, e.second);
        model.entries.clear();
        ASSERT_NO_FATAL_FAILURE(expectSameWalks(keys, model, rng));
        keys.clear();
        EXPECT_TRUE(keys.empty());
    }
}
