// Scripted navigation over a small built file: first, last, next, prev, seeks, both ends,
// duplicates, a descending tag, an empty tag and a tag of one entry.
#include "index_test_util.h"

#include "core/store/store_error.h"

#include <algorithm>

namespace wz::store::idx {
namespace {

using test::TempDir;

// Record numbers are deliberately out of key order, so a cursor that walked by record would fail.
// Records 2 and 4 differ only in case and get the same key, which makes them the duplicates that
// the scripts expect in record order.
const std::vector<std::pair<uint32_t, std::string>> kNames = {
    {1, "Szabó"}, {2, "Kovács"}, {3, "Nagy"}, {4, "kovács"},
    {5, "Kiss"},  {6, "Nagyné"}, {7, "Ács"},  {8, "Zsolt"}};

enum class Op { First, Last, Next, Prev, Seek, SeekRec };
// One cursor call and what it must give. The defaults let a script row stop early: a row that ends
// in false needs no record, and exact matters only for Seek.
struct Step {
    Op op;
    const char* text = ""; // Seek: the value looked for
    uint32_t recno = 0;    // SeekRec: the record number looked for
    bool found = true;     // what the call returns
    uint32_t expect = 0;   // the record the cursor is on (when found)
    bool exact = false;    // Seek: the key found equals the key looked for
};

// The name becomes part of the test's name, so it may hold only letters, digits and underscores,
// and must be unique among the scripts.
struct Script {
    const char* name;
    const char* tag;
    std::vector<Step> steps;
};

// The scripts share one index file, built once before the first of them. They only read it, so
// their order does not matter; a script that changed the file would break the others.
class Navigation : public ::testing::TestWithParam<Script> {
protected:
    static void SetUpTestSuite() {
        dir_ = new TempDir;
        std::vector<TagDef> tags = {{"NAME", "UPPER(NAME)", KeyType::Text, false},
                                    {"DNAME", "NAME", KeyType::Text, true},
                                    {"EMPTY", "X", KeyType::Text, false},
                                    {"ONE", "Y", KeyType::Text, false}};
        // Slot i holds the entries of tag i, so the order here must follow the tag list. Slot 2
        // stays empty on purpose, for the tag without entries.
        std::vector<std::vector<Entry>> entries(4);
        for (auto& [r, n] : kNames) {
            entries[0].push_back({textKey(n), r});
            // The descending tag gets the same keys as the ascending one; the reversal comes from
            // its definition, not from the keys handed in.
            entries[1].push_back({textKey(n), r});
        }
        entries[3].push_back({textKey("Egyetlen"), 9});
        IndexFile::build(dir_->file("t.cdx"), tags, entries, test::kSig);
    }
    static void TearDownTestSuite() { delete dir_; }
    static TempDir* dir_;
};
TempDir* Navigation::dir_ = nullptr;

// A single cursor lives through the whole script, so each step starts where the last one left it,
// even after a failed call. Steps can therefore not be reordered or dropped without working out
// the expected records again.
TEST_P(Navigation, Script) {
    auto f = test::openOk(dir_->file("t.cdx"));
    ASSERT_TRUE(f);
    // Tag names are found in any case, which the backward walk relies on by asking for "name".
    int tag = f->tagIndex(GetParam().tag);
    ASSERT_GE(tag, 0);
    auto c = f->cursor(tag);
    int i = 0;
    for (const Step& s : GetParam().steps) {
        SCOPED_TRACE("step " + std::to_string(i++));
        std::string key = textKey(s.text);
        bool got = false;
        switch (s.op) {
        case Op::First:
            got = c->first();
            break;
        case Op::Last:
            got = c->last();
            break;
        case Op::Next:
            got = c->next();
            break;
        case Op::Prev:
            got = c->prev();
            break;
        case Op::Seek:
            // Lands on the first entry at or after the key in the tag's own order. In the
            // descending tag that is the largest key not above the one sought: "Nagyz" gives
            // Nagyné, and "Á" finds nothing because even Ács sorts above it.
            got = c->seekGE(key);
            break;
        case Op::SeekRec:
            // The record number breaks ties between equal keys: Kovács with 3 skips record 2 and
            // gives 4, while Kovács with 5 is past both and gives Nagy, record 3.
            got = c->seekGE(key, s.recno);
            break;
        }
        // Must stop the test on a mismatch, since the checks below read the entry.
        ASSERT_EQ(got, s.found);
        ASSERT_EQ(c->valid(), s.found);
        if (!s.found) {
            // Off either end there is no entry to read, yet the cursor remains usable. Repeated
            // calls past an end do not add up: after two failed Next calls, one Prev is back on
            // the last record.
            EXPECT_THROW(c->entry(), StoreError);
            continue;
        }
        EXPECT_EQ(c->entry().recno, s.expect);
        if (s.op == Op::Seek) {
            EXPECT_EQ(c->entry().key == key, s.exact);
        }
    }
    test::expectSound(*f);
}

// Ascending order: Ács 7, Kiss 5, Kovács 2, kovács 4, Nagy 3, Nagyné 6, Szabó 1, Zsolt 8.
INSTANTIATE_TEST_SUITE_P(
    Index, Navigation,
    ::testing::Values(
        Script{"WalkForwardPastTheEnd",
               "NAME",
               {{Op::First, "", 0, true, 7},
                {Op::Next, "", 0, true, 5},
                {Op::Next, "", 0, true, 2},
                {Op::Next, "", 0, true, 4},
                {Op::Next, "", 0, true, 3},
                {Op::Next, "", 0, true, 6},
                {Op::Next, "", 0, true, 1},
                {Op::Next, "", 0, true, 8},
                {Op::Next, "", 0, false},
                {Op::Next, "", 0, false},
                {Op::Prev, "", 0, true, 8}}},
        Script{"WalkBackwardPastTheBeginning",
               "name",
               {{Op::Last, "", 0, true, 8},
                {Op::Prev, "", 0, true, 1},
                {Op::Prev, "", 0, true, 6},
                {Op::First, "", 0, true, 7},
                {Op::Prev, "", 0, false},
                {Op::Prev, "", 0, false},
                {Op::Next, "", 0, true, 7}}},
        Script{"Seeks",
               "NAME",
               {{Op::Seek, "KOVÁCS", 0, true, 2, true},
                {Op::Next, "", 0, true, 4},
                {Op::Next, "", 0, true, 3},
                {Op::Seek, "kovacs", 0, true, 2, false}, // the accent counts
                {Op::Seek, "Nagy   ", 0, true, 3, true}, // trailing blanks do not
                {Op::Seek, "Nag", 0, true, 3, false},    // a prefix never matches
                {Op::Seek, "Nagyn", 0, true, 6, false},
                {Op::Seek, "", 0, true, 7, false},
                {Op::Seek, "Zsz", 0, false}, // zs is one letter after z
                {Op::Prev, "", 0, true, 8},
                {Op::SeekRec, "Kovács", 3, true, 4},
                {Op::SeekRec, "Kovács", 5, true, 3}}},
        // Descending: Zsolt 8, Szabó 1, Nagyné 6, Nagy 3, Kovács 2, kovács 4, Kiss 5, Ács 7.
        Script{"Descending",
               "DNAME",
               {{Op::First, "", 0, true, 8},
                {Op::Next, "", 0, true, 1},
                {Op::Seek, "Nagy", 0, true, 3, true},
                {Op::Next, "", 0, true, 2},
                {Op::Next, "", 0, true, 4},
                {Op::Seek, "Nagyz", 0, true, 6, false},
                {Op::Seek, "O", 0, true, 6, false},
                {Op::Seek, "Á", 0, false},
                {Op::Last, "", 0, true, 7},
                {Op::Prev, "", 0, true, 5},
                {Op::SeekRec, "kovács", 3, true, 4}}},
        Script{"EmptyTag",
               "EMPTY",
               {{Op::First, "", 0, false},
                {Op::Last, "", 0, false},
                {Op::Next, "", 0, false},
                {Op::Prev, "", 0, false},
                {Op::Seek, "a", 0, false}}},
        Script{"OneEntry",
               "ONE",
               {{Op::First, "", 0, true, 9},
                {Op::Next, "", 0, false},
                {Op::Last, "", 0, true, 9},
                {Op::Prev, "", 0, false},
                {Op::Seek, "egyetlen", 0, true, 9, true},
                {Op::Seek, "f", 0, false}}}),
    [](const auto& p) { return std::string(p.param.name); });

// The outer loop adds the same three key and record pairs twice, and three entries must remain.
// Only a full pair counts as a duplicate; equal keys with different records are all kept, as the
// navigation scripts show.
TEST(IndexFileBuild, DropsDuplicatesAndKeepsTagDefinitions) {
    TempDir dir;
    std::vector<TagDef> tags = {{"Kod", "KOD10", KeyType::Number, false}};
    std::vector<std::vector<Entry>> entries(1);
    for (int rep = 0; rep < 2; ++rep)
        for (uint32_t r = 1; r <= 3; ++r) entries[0].push_back({numberKey(Decimal(r, 0), 0), r});
    IndexFile::build(dir.file("k.cdx"), tags, entries, test::kSig);
    auto f = test::openOk(dir.file("k.cdx"));
    ASSERT_TRUE(f);
    ASSERT_EQ(f->tags().size(), 1u);
    EXPECT_EQ(f->tags()[0].name, "Kod");
    EXPECT_EQ(f->tags()[0].expr, "KOD10");
    EXPECT_EQ(f->tags()[0].type, KeyType::Number);
    EXPECT_EQ(f->tags()[0].entryCount, 3u);
    // Lookup ignores case but needs the whole name, while the stored name keeps its spelling.
    EXPECT_EQ(f->tagIndex("KOD"), 0);
    EXPECT_EQ(f->tagIndex("KO"), -1);
    EXPECT_TRUE(f->signature() == test::kSig);
    test::expectSound(*f);
}

// Values run from -500 to 499 with 60 records each, so runs of equal keys and the change of sign
// are both covered, in each direction.
TEST(IndexFileBuild, ManyEntriesMakeADeepTreeThatWalksAndSeeks) {
    TempDir dir;
    std::vector<TagDef> tags = {{"N", "N", KeyType::Number, false},
                                {"ND", "N", KeyType::Number, true}};
    const uint32_t n = 60000;
    std::vector<std::vector<Entry>> entries(2);
    for (uint32_t r = 1; r <= n; ++r) {
        // Values repeat every 1000 records: duplicates ordered by record number.
        std::string k = numberKey(Decimal(int64_t(r % 1000) - 500, 0), 0);
        entries[0].push_back({k, r});
        entries[1].push_back({k, r});
    }
    IndexFile::build(dir.file("n.cdx"), tags, entries, test::kSig);
    auto f = test::openOk(dir.file("n.cdx"));
    ASSERT_TRUE(f);
    // Guards the test itself: with a single level, the walks and seeks below would not show that
    // moving between tree levels works.
    EXPECT_GE(f->tags()[0].depth, 2);
    for (int t = 0; t < 2; ++t) {
        std::vector<Entry> got;
        f->collectEntries(t, got);
        // Key order (reversed for the descending tag), then record number.
        std::vector<Entry> expected = entries[size_t(t)];
        std::sort(expected.begin(), expected.end(), [&](const Entry& a, const Entry& b) {
            // Only the key order turns round for the descending tag; record numbers rise within
            // equal keys in both.
            if (a.key != b.key) return t == 1 ? a.key > b.key : a.key < b.key;
            return a.recno < b.recno;
        });
        ASSERT_EQ(got, expected) << "tag " << t;
        // Backwards gives the same entries reversed.
        auto c = f->cursor(t);
        size_t i = got.size();
        for (bool ok = c->last(); ok; ok = c->prev()) ASSERT_EQ(c->entry(), got[--i]);
        // Reaches zero only if the backward walk gave as many entries as the forward collection.
        EXPECT_EQ(i, 0u);
    }
    auto c = f->cursor(0);
    ASSERT_TRUE(c->seekGE(numberKey(Decimal(17, 0), 0)));
    // Record r holds r % 1000 - 500, so 17 first occurs at 517 and next at 1517. Asking from 518
    // on must skip the first.
    EXPECT_EQ(c->entry().recno, 517u);
    ASSERT_TRUE(c->seekGE(numberKey(Decimal(17, 0), 0), 518));
    EXPECT_EQ(c->entry().recno, 1517u);
    test::expectSound(*f);
}

// Each call has one reason to fail: a name of 11 characters, two entry lists for one tag, then a
// key of 2000 bytes. The long key is added last so that it cannot be the cause of the earlier
// refusals.
TEST(IndexFileBuild, RefusesBadDefinitions) {
    TempDir dir;
    std::vector<std::vector<Entry>> one(1);
    std::vector<TagDef> longName = {{"TOOLONGNAME", "X", KeyType::Text, false}};
    EXPECT_THROW(IndexFile::build(dir.file("a.cdx"), longName, one, test::kSig), StoreError);
    std::vector<TagDef> ok = {{"A", "X", KeyType::Text, false}};
    std::vector<std::vector<Entry>> two(2);
    EXPECT_THROW(IndexFile::build(dir.file("a.cdx"), ok, two, test::kSig), StoreError);
    one[0].push_back({std::string(2000, 'x'), 1});
    EXPECT_THROW(IndexFile::build(dir.file("a.cdx"), ok, one, test::kSig), StoreError);
    // A refused build must leave neither the index nor its temporary file behind.
    EXPECT_FALSE(std::filesystem::exists(dir.file("a.cdx")));
    EXPECT_FALSE(std::filesystem::exists(dir.file("a.cdx.tmp")));
}

} // namespace
} // namespace wz::store::idx
