// Copy-on-write updates checked against a std::set model, and what other readers of the same
// file see after a commit or a rebuild.
#include "index_test_util.h"

#include "core/store/store_error.h"

#include <algorithm>
#include <set>

namespace wz::store::idx {
namespace {

using test::TempDir;

// Both tags index the same expression, tag 0 ascending and tag 1 descending, so one list of
// entries can check both directions.
std::vector<TagDef> twoTags() {
    return {{"K", "K", KeyType::Text, false}, {"KD", "K", KeyType::Text, true}};
}

// Orders a std::set the way a tag orders its entries. Descending turns round the keys only; equal
// keys go by rising recno either way. With b/1, a/2 and b/3 the ascending order is a/2, b/1, b/3
// and the descending one b/1, b/3, a/2.
struct Model {
    bool descending;
    bool operator()(const Entry& a, const Entry& b) const {
        int c = compareKeys(a.key, b.key);
        if (descending) c = -c;
        return c != 0 ? c < 0 : a.recno < b.recno;
    }
};

std::string randomKey(std::mt19937& gen) {
    // Lengths up to 300 bytes: few entries per page, so splits happen early and often.
    std::uniform_int_distribution<int> len(0, 300), byte(0, 3);
    // A length of 0 is possible, so the empty key is tested as well.
    std::string k(size_t(len(gen)), '\0');
    for (char& ch : k) ch = char('a' + byte(gen));
    return k;
}

TEST(IndexUpdate, RandomInsertsAndErasesMatchAModel) {
    TempDir dir;
    const std::string path = dir.file("u.cdx");
    std::vector<std::vector<Entry>> none(2);
    IndexFile::build(path, twoTags(), none, test::kSig);
    auto f = test::openOk(path);
    ASSERT_TRUE(f);
    std::set<Entry, Model> model[2] = {std::set<Entry, Model>(Model{false}),
                                       std::set<Entry, Model>(Model{true})};
    std::mt19937 gen(12345);
    std::vector<Entry> live;
    for (int round = 0; round < 12; ++round) {
        // Each round starts a new update on the state left by the last one, which is why the
        // writes are applied and f refreshed before the loop comes round.
        auto u = f->beginUpdate();
        for (int op = 0; op < 400; ++op) {
            // About one operation in three erases. The emptiness test comes first and also keeps
            // the modulo below from dividing by zero.
            bool erase = !live.empty() && gen() % 3 == 0;
            if (erase) {
                size_t i = gen() % live.size();
                Entry e = live[i];
                // Moving the last entry into the gap removes one without shifting the rest; the
                // order of live doesn't matter.
                live[i] = live.back();
                live.pop_back();
                for (int t = 0; t < 2; ++t) {
                    // The entry may have been inserted earlier in this same round, so the update
                    // has to find its own uncommitted changes.
                    EXPECT_TRUE(u->erase(t, e.key, e.recno));
                    model[t].erase(e);
                }
                EXPECT_FALSE(u->erase(0, e.key, e.recno)); // already gone
            } else {
                Entry e{randomKey(gen), uint32_t(gen() % 50)};
                for (int t = 0; t < 2; ++t) {
                    u->insert(t, e.key, e.recno);
                    // A random entry can repeat one already present, which the index must take
                    // without adding it again. It joins live only when the model found it new, and
                    // once for both tags; otherwise a later erase would pick an entry that is
                    // already gone.
                    if (model[t].insert(e).second && t == 0) live.push_back(e);
                }
            }
        }
        // The writes from finish() reach the file only through apply(), and f shows them only
        // after refresh(), so the order of these calls is fixed.
        test::apply(path, u->finish());
        f->refresh();
        test::expectSound(*f);
    }
    // Makes sure the run really split pages; a tree of a single leaf would prove little.
    EXPECT_GT(f->tags()[0].depth, 1);
    for (int t = 0; t < 2; ++t) {
        std::vector<Entry> got;
        f->collectEntries(t, got);
        std::vector<Entry> want(model[t].begin(), model[t].end());
        EXPECT_EQ(got, want) << "tag " << t;
        EXPECT_EQ(f->tags()[size_t(t)].entryCount, want.size());
    }
    // A fresh reader of the file sees the same.
    auto g = test::openOk(path);
    ASSERT_TRUE(g);
    std::vector<Entry> got;
    g->collectEntries(1, got);
    EXPECT_EQ(got, std::vector<Entry>(model[1].begin(), model[1].end()));
    test::expectSound(*g);
}

// One update of thousands of pages, most of them parked encoded (past the decoded ones and
// past the parked ones kept in memory) and taken up again by later changes, gives the tree
// the model says.
TEST(IndexUpdate, ALargeUpdateGivesTheSameTree) {
    TempDir dir;
    const std::string path = dir.file("big.cdx");
    std::vector<std::vector<Entry>> none(2);
    IndexFile::build(path, twoTags(), none, test::kSig);
    auto f = test::openOk(path);
    ASSERT_TRUE(f);
    std::set<Entry, Model> model[2] = {std::set<Entry, Model>(Model{false}),
                                       std::set<Entry, Model>(Model{true})};
    std::mt19937 gen(99);
    std::vector<Entry> added;
    // One update spans the whole loop, so nothing is committed until finish().
    auto u = f->beginUpdate();
    for (int i = 0; i < 45000; ++i) {
        // Keys are 250 to 290 bytes long, and their first letter cycles through seven values.
        // Neighbouring inserts thus land in distant parts of the tree, and pages are left and
        // revisited. The recno is unique, so no entry repeats.
        Entry e{std::string(250, char('a' + i % 7)) + randomKey(gen).substr(0, 40),
                uint32_t(i + 1)};
        for (int t = 0; t < 2; ++t) {
            u->insert(t, e.key, e.recno);
            model[t].insert(e);
        }
        added.push_back(e);
        if (i % 5 == 4) { // an entry of a page parked long ago goes again
            const Entry gone = added[size_t(gen() % added.size())];
            for (int t = 0; t < 2; ++t) {
                // Erased entries stay in added, so the pick may already be gone. The model decides
                // whether the index is asked to erase it.
                if (model[t].erase(gone) == 1) {
                    EXPECT_TRUE(u->erase(t, gone.key, gone.recno));
                }
            }
        }
    }
    auto writes = u->finish();
    // Fails if the update becomes too small to put the parking of pages to the test.
    EXPECT_GT(writes.size(), 5000u);
    test::apply(path, writes);
    f->refresh();
    test::expectSound(*f);
    for (int t = 0; t < 2; ++t) {
        std::vector<Entry> got;
        f->collectEntries(t, got);
        // Compared inside EXPECT_TRUE so that a failure names the tag instead of printing keys of
        // hundreds of bytes.
        EXPECT_TRUE(got == std::vector<Entry>(model[t].begin(), model[t].end())) << "tag " << t;
    }
}

TEST(IndexUpdate, WritesAreOrderedWithOddThenEvenCounter) {
    TempDir dir;
    const std::string path = dir.file("w.cdx");
    std::vector<std::vector<Entry>> none(2);
    IndexFile::build(path, twoTags(), none, test::kSig);
    auto f = test::openOk(path);
    // The counter goes up by two per commit: from 4, the first write would carry 5 and the last 6.
    // The file thus holds the middle value while the pages in between are written.
    uint64_t before = f->changeCounter();
    auto u = f->beginUpdate();
    u->insert(0, "abc", 1);
    TableSignature sig{43, 5000, 0xABCD};
    u->setSignature(sig);
    auto ws = u->finish();
    // The least a change can need is the opening header, one page and the closing header.
    ASSERT_GE(ws.size(), 3u);
    auto counterOf = [](const IndexFile::Update::PageWrite& w) {
        fmt::Header h;
        std::string problem;
        // Each header write must decode without a problem by itself, since either may be what a
        // reader finds. EXPECT is used because ASSERT can't return from a lambda that yields a
        // value.
        EXPECT_EQ(fmt::decodeHeader(w.bytes.data(), w.bytes.size(), h, problem),
                  fmt::HeaderProblem::None);
        return h.counter;
    };
    EXPECT_EQ(ws.front().offset, 0u);
    EXPECT_EQ(counterOf(ws.front()), before + 1);
    EXPECT_EQ(ws.back().offset, 0u);
    EXPECT_EQ(counterOf(ws.back()), before + 2);
    // Skips the first and last write; those between must stay clear of the header, or they would
    // disturb the counter.
    for (size_t i = 1; i + 1 < ws.size(); ++i) EXPECT_GE(ws[i].offset, fmt::HeaderSize);
    test::apply(path, ws);
    f->refresh();
    EXPECT_EQ(f->changeCounter(), before + 2);
    // The signature set on the update arrives with the same commit as the entry.
    EXPECT_TRUE(f->signature() == sig);
    EXPECT_THROW(u->insert(0, "x", 2), StoreError); // spent
    test::expectSound(*f);
}

TEST(IndexUpdate, AbandonedUpdateLeavesEverythingAsItWas) {
    TempDir dir;
    const std::string path = dir.file("a.cdx");
    std::vector<std::vector<Entry>> es(2);
    for (uint32_t r = 1; r <= 500; ++r) {
        es[0].push_back({textKey("név " + std::to_string(r)), r});
        es[1].push_back(es[0].back());
    }
    IndexFile::build(path, twoTags(), es, test::kSig);
    const auto bytes = test::readAll(path);
    auto f = test::openOk(path);
    std::vector<Entry> before;
    f->collectEntries(0, before);
    {
        // This update is destroyed at the end of the block without finish(), which drops its 2000
        // inserts and its erase.
        auto u = f->beginUpdate();
        for (uint32_t r = 1000; r < 3000; ++r) u->insert(0, textKey("új " + std::to_string(r)), r);
        EXPECT_TRUE(u->erase(0, before[0].key, before[0].recno));
    }
    std::vector<Entry> after;
    // There is no refresh() before this, so it also shows that the update left the pages f holds
    // in memory alone.
    f->collectEntries(0, after);
    EXPECT_EQ(after, before);
    EXPECT_EQ(f->tags()[0].entryCount, 500u);
    EXPECT_EQ(test::readAll(path), bytes);
    test::expectSound(*f);
}

TEST(IndexUpdate, AnotherReaderSeesTheCommitAndKeepsItsPlace) {
    TempDir dir;
    const std::string path = dir.file("r.cdx");
    std::vector<std::vector<Entry>> es(2);
    // Keys are the even numbers 2 to 6000 with half the value as recno, so key 1000 belongs to
    // record 500.
    for (uint32_t r = 1; r <= 3000; ++r) es[0].push_back({numberKey(Decimal(r * 2, 0), 0), r});
    IndexFile::build(path, twoTags(), es, test::kSig);
    auto writer = test::openOk(path);
    auto reader = test::openOk(path);
    auto c = reader->cursor(0);
    ASSERT_TRUE(c->seekGE(numberKey(Decimal(1000, 0), 0)));
    ASSERT_EQ(c->entry().recno, 500u);

    // The writer erases the reader's entry and inserts odd values around it.
    auto u = writer->beginUpdate();
    EXPECT_TRUE(u->erase(0, numberKey(Decimal(1000, 0), 0), 500));
    // Adds the 3000 odd values up to 5999. Their recnos lie above 10000 while the old ones end at
    // 3000, so the recno tells which state an entry came from.
    for (uint32_t v = 1; v < 6000; v += 2) u->insert(0, numberKey(Decimal(v, 0), 0), 10000 + v);
    test::apply(path, u->finish());

    // Without a refresh the reader goes on from its cached leaf; its first page read after
    // that notices the change and continues in the new state, in order throughout.
    std::vector<Entry> seen;
    // Enough steps are taken to leave the cached leaf, so that both states come into play.
    for (int i = 0; i < 400 && c->next(); ++i) seen.push_back(c->entry());
    ASSERT_EQ(seen.size(), 400u);
    // All values differ, so the comparison is strict: an entry shown twice or a step back at the
    // change of state fails.
    for (size_t i = 1; i < seen.size(); ++i) ASSERT_LT(seen[i - 1].key, seen[i].key) << i;
    EXPECT_TRUE(
        std::any_of(seen.begin(), seen.end(), [](const Entry& e) { return e.recno > 10000; }));

    reader->refresh();
    ASSERT_TRUE(c->seekGE(numberKey(Decimal(1000, 0), 0)));
    // Key 1000 was erased, so the seek lands on 1001, one of the inserted values.
    EXPECT_EQ(c->entry().recno, 10000u + 1001u);
    std::vector<Entry> all;
    reader->collectEntries(0, all);
    EXPECT_EQ(all.size(), 3000u - 1 + 3000u);
    test::expectSound(*reader);
    test::expectSound(*writer);
}

TEST(IndexUpdate, ReaderOfARebuiltFileSeesTheNewFileAfterRefresh) {
    TempDir dir;
    const std::string path = dir.file("b.cdx");
    std::vector<std::vector<Entry>> es(2);
    es[0].push_back({textKey("régi"), 1});
    IndexFile::build(path, twoTags(), es, test::kSig);
    auto reader = test::openOk(path);
    auto c = reader->cursor(0);
    // Places the cursor on the only entry, which the rebuild below takes away.
    ASSERT_TRUE(c->first());

    std::vector<std::vector<Entry>> fresh(2);
    for (uint32_t r = 1; r <= 5; ++r) fresh[0].push_back({textKey("új"), r});
    TableSignature sig{5, 1000, 1};
    // Builds over the path the reader still has open.
    IndexFile::build(path, twoTags(), fresh, sig);

    reader->refresh();
    EXPECT_TRUE(reader->signature() == sig);
    EXPECT_EQ(reader->tags()[0].entryCount, 5u);
    std::vector<Entry> got;
    reader->collectEntries(0, got);
    // The new entries share one key and have rising recnos, so fresh[0] is already in index order
    // and needs no sorting.
    EXPECT_EQ(got, fresh[0]);
    // The old cursor finds its place in the new file: its entry is gone, so the next is "új".
    ASSERT_TRUE(c->next());
    EXPECT_EQ(c->entry().key, textKey("új"));
    test::expectSound(*reader);
}

TEST(IndexUpdate, RefusesBadCalls) {
    TempDir dir;
    const std::string path = dir.file("x.cdx");
    std::vector<std::vector<Entry>> none(2);
    IndexFile::build(path, twoTags(), none, test::kSig);
    auto f = test::openOk(path);
    auto u = f->beginUpdate();
    // Tags are numbered 0 and 1, so 2 is the first number out of range; the key on the next line
    // is one byte over the limit.
    EXPECT_THROW(u->insert(2, "a", 1), StoreError);
    EXPECT_THROW(u->insert(0, std::string(fmt::MaxKeyLen + 1, 'a'), 1), StoreError);
    EXPECT_THROW(f->cursor(-1), StoreError);
    // The refused calls leave no trace in the update, and an update without changes gives no
    // writes at all, not even the two headers.
    EXPECT_TRUE(u->finish().empty()); // nothing changed
    test::expectSound(*f);
}

} // namespace
} // namespace wz::store::idx
