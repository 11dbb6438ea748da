// Navigation conformance: top, bottom, skip, seek and go-to on empty tables, one record,
// deleted records, with and without an order, each checked against record number, beginning,
// end and found.
#include "store_fixture.h"

#include <gtest/gtest.h>

using namespace wz::store;
using wz::test::TempDir;

namespace {

// The expected cursor. At the end of the table recno is 0; on an empty table bof and eof are both
// true.
struct State {
    uint32_t recno;
    bool bof;
    bool eof;
};

// Uses EXPECT rather than ASSERT, so one wrong step reports all the values that differ, labelled
// with where.
void expectState(const Table& t, State s, const char* where) {
    EXPECT_EQ(t.recno(), s.recno) << where;
    EXPECT_EQ(t.bof(), s.bof) << where;
    EXPECT_EQ(t.eof(), s.eof) << where;
}

// Collects record numbers in the current order, honouring whether deleted records are shown. Going
// backward, the loop must watch bof: skip(-1) on the first record stays on that record and only
// sets the flag, so its number alone would not end the walk.
std::vector<uint32_t> walk(Table& t, bool forward) {
    std::vector<uint32_t> out;
    if (forward)
        for (t.goTop(); !t.eof(); t.skip()) out.push_back(t.recno());
    else
        for (t.goBottom(); !t.bof() && !t.eof(); t.skip(-1)) out.push_back(t.recno());
    return out;
}

} // namespace

TEST(Navigation, EmptyTableInEveryOrder) {
    TempDir dir;
    std::string path = wz::test::makeHeaderTable(dir, "forg", 0);
    Session s;
    Table& t = s.open(path);
    // The empty name means plain record order without a tag.
    for (std::string order : {"", "sorszam", "datum"}) {
        t.setOrder(order);
        t.goTop();
        expectState(t, {0, true, true}, "goTop");
        t.goBottom();
        expectState(t, {0, true, true}, "goBottom");
        t.skip();
        EXPECT_TRUE(t.eof());
        EXPECT_FALSE(t.hasRecord());
        // The sought value has to suit the key type of the tag: a date for datum, text for
        // sorszam.
        if (order == "datum") {
            EXPECT_FALSE(t.seek(Value(Date(2024, 1, 1))));
            EXPECT_TRUE(t.eof());
        } else if (!order.empty()) {
            EXPECT_FALSE(t.seek(std::string("     1")));
            EXPECT_TRUE(t.eof());
        } else {
            EXPECT_THROW(t.seek(std::string("     1")), StoreError); // no order to seek in
        }
        // A record number beyond the table leads to the end instead of throwing.
        t.goTo(1);
        EXPECT_TRUE(t.eof());
    }
    EXPECT_EQ(t.recordCount(), 0u);
    EXPECT_EQ(t.visibleCount(), 0u);
}

TEST(Navigation, OneRecord) {
    TempDir dir;
    std::string path = wz::test::makeHeaderTable(dir, "forg", 1);
    Session s;
    Table& t = s.open(path, openOptions("", "sorszam"));
    t.goTop();
    expectState(t, {1, false, false}, "top");
    // Each step starts from the state the one before left, so the order of these calls matters.
    t.skip(-1);
    expectState(t, {1, true, false}, "before first stays on it");
    // bof is a flag, not a place before record 1: one step forward from here goes past record 1 to
    // the end.
    t.skip(1);
    expectState(t, {0, false, true}, "past last");
    // recno is 0 at the end, yet a step back still finds the last record.
    t.skip(-1);
    expectState(t, {1, false, false}, "back from the end");
    EXPECT_TRUE(t.seek(std::string("     1")));
    EXPECT_TRUE(t.found());
    expectState(t, {1, false, false}, "seek");
}

TEST(Navigation, DeletedRecordsAreInvisibleToWalksSeeksAndCounts) {
    TempDir dir;
    std::string path = wz::test::makeHeaderTable(dir, "forg", 6);
    Session s;
    Table& t = s.open(path);
    // The first, a middle and the last record are deleted, so goTop and goBottom have to pass over
    // deleted records at both ends as well as skip.
    for (uint32_t r : {1u, 4u, 6u}) {
        t.goTo(r);
        t.deleteRecord();
    }
    // recordCount includes the deleted records; visibleCount leaves them out, 6 - 3 = 3.
    EXPECT_EQ(t.recordCount(), 6u);
    EXPECT_EQ(t.visibleCount(), 3u);
    for (std::string order : {"", "sorszam", "orvos"}) {
        t.setOrder(order);
        EXPECT_EQ(walk(t, true), (std::vector<uint32_t>{2, 3, 5})) << order;
        EXPECT_EQ(walk(t, false), (std::vector<uint32_t>{5, 3, 2})) << order;
    }
    t.setOrder("sorszam");
    // Record 4 is still stored, but a seek for its key fails and leaves the table at the end.
    EXPECT_FALSE(t.seek(std::string("     4")));
    EXPECT_TRUE(t.eof());
    EXPECT_TRUE(t.seek(std::string("     5")));
    EXPECT_EQ(t.recno(), 5u);
    // goTo reaches a deleted record; recall brings it back into every walk.
    t.goTo(4);
    EXPECT_TRUE(t.deleted());
    // recall acts on the current record, which is why goTo comes first. Records 1 and 6 stay
    // hidden until deleted ones are shown.
    t.recall();
    EXPECT_EQ(walk(t, true), (std::vector<uint32_t>{2, 3, 4, 5}));
    t.setShowDeleted(true);
    EXPECT_EQ(walk(t, true), (std::vector<uint32_t>{1, 2, 3, 4, 5, 6}));
}

TEST(Navigation, ExactSeekComparesWholeValuesIgnoringTrailingBlanks) {
    TempDir dir;
    std::string path =
        wz::test::makeHeaderTable(dir, "cikk", 4, {"Alma", "almafa", "Körte", "cseresznye"});
    Session s;
    Table& t = s.open(path, openOptions("", "nev"));
    struct Case {
        const char* sought;
        bool found;
        uint32_t recno;
    } cases[] = {
        {"alma", true, 1},       // case-insensitive
        {"ALMA   ", true, 1},    // trailing blanks ignored
        {"alm", false, 0},       // a prefix never matches
        {"almafa", true, 2},     //
        {"korte", false, 0},     // accents are significant
        {"KÖRTE", true, 3},      //
        {"cseresznye", true, 4}, //
    };
    for (const auto& c : cases) {
        // A failed seek leaves the table at its end, so the expected record number of each miss is
        // 0.
        EXPECT_EQ(t.seek(std::string(c.sought)), c.found) << c.sought;
        EXPECT_EQ(t.recno(), c.recno) << c.sought;
    }
    // seekNear positions on the first key not less than the value.
    EXPECT_FALSE(t.seekNear(std::string("alm")));
    EXPECT_EQ(t.trimmed("nev"), "Alma");
    EXPECT_FALSE(t.seekNear(std::string("d")));
    EXPECT_EQ(t.trimmed("nev"), "Körte"); // cs < d < k in Hungarian
    // No key follows "zzz", so there is nothing to stand on and the table is at its end.
    EXPECT_FALSE(t.seekNear(std::string("zzz")));
    EXPECT_TRUE(t.eof());
}

TEST(Navigation, HungarianOrderThroughATag) {
    TempDir dir;
    // The mixed capitals check that case does not split the order: "Nagy" must stand between
    // "gyár" and "nyúl".
    std::vector<std::string> words = {"zsák", "cukor", "csók", "ccs", "Ödön", "olasz",  "nyúl",
                                      "Nagy", "gyár",  "gép",  "őz",  "ügy",  "uszoda", "szabad"};
    std::string path = wz::test::makeHeaderTable(dir, "szavak", int(words.size()), words);
    Session s;
    Table& t = s.open(path, openOptions("", "nev"));
    std::vector<std::string> got;
    for (t.goTop(); !t.eof(); t.skip()) got.push_back(t.trimmed("nev"));
    // c < cs, and a doubled digraph ccs is cs + cs; o < ö, n < ny, u < ü, z < zs.
    std::vector<std::string> want = {"cukor", "ccs",  "csók", "gép",    "gyár",   "Nagy", "nyúl",
                                     "olasz", "Ödön", "őz",   "szabad", "uszoda", "ügy",  "zsák"};
    // "ccs" counts as cs + cs and "csók" as cs + ó, so "ccs" comes first; both follow "cukor",
    // whose first letter is a plain c. Likewise gy is a letter after g, which puts "gép" before
    // "gyár".
    EXPECT_EQ(got, want);
}

TEST(Navigation, DateAndNumberOrders) {
    TempDir dir;
    std::string path = wz::test::makeHeaderTable(dir, "forg", 30);
    Session s;
    Table& t = s.open(path, openOptions("", "datum"));
    // Starts as a default date, which must not compare greater than the first date in the table.
    Date last;
    int n = 0;
    for (t.goTop(); !t.eof(); t.skip(), ++n) {
        // Equal neighbours are allowed, since several records may share a date.
        EXPECT_LE(last, t.date("datum"));
        last = t.date("datum");
    }
    // Without the count, a walk that missed records or found none would pass the comparison above.
    EXPECT_EQ(n, 30);
    // Seeks 5 May 2024, as 1 + 4 % 28 is 5. An exact match or a stop on a later date will do; only
    // a miss that ends at eof fails.
    EXPECT_TRUE(t.seekNear(Date(2024, 5, 1 + (4 % 28))) || !t.eof());
    EXPECT_THROW(t.seek(std::string("x")), StoreError); // a date tag takes a date
}

TEST(Navigation, RightAlignedSerialNumbersSortAsNumbers) {
    // A new serial number is the highest + 1, found at the bottom of the sorszam order.
    TempDir dir;
    std::string path = wz::test::makeHeaderTable(dir, "forg", 12);
    Session s;
    Table& t = s.open(path, openOptions("", "sorszam"));
    t.goBottom();
    // The text is padded on the left to six characters. A blank sorts before a digit, so "     2"
    // precedes "    12"; without the padding "12" would come before "2" and the bottom would not
    // be the highest number.
    EXPECT_EQ(t.text("sorszam"), "    12");
    std::vector<uint32_t> want;
    // Records were numbered as they were added, so number order must equal record order, 1 to 12.
    for (uint32_t r = 1; r <= 12; ++r) want.push_back(r);
    EXPECT_EQ(walk(t, true), want);
}

// A natural-order scan over several read-ahead blocks that changes records as it goes: every
// value read is the record's own, a change shows at once on the current record and stays
// after the scan has moved past it and after the commit.
TEST(Navigation, AScanThatChangesRecordsReadsEachRecordsOwnValues) {
    TempDir dir;
    const std::string path = dir.file("nagy.dbf");
    constexpr uint32_t kRecords = 40000; // 14 bytes a record: beyond one block read ahead
    Session::createTable(path, {{"KOD", 'C', 6}, {"OSSZEG", 'N', 7, 0}});
    Session s;
    Table& t = s.open(path, openOptions("", "", true));
    s.begin();
    for (uint32_t i = 1; i <= kRecords; ++i) {
        t.appendBlank();
        t.replace(0, std::string_view(std::to_string(i)));
        t.replace(1, Decimal(i, 0));
    }
    s.commit();
    s.begin();
    uint32_t seen = 0;
    for (t.goTop(); !t.eof(); t.skip()) {
        const uint32_t r = t.recno();
        ++seen;
        ASSERT_EQ(t.number(1).units(), int64_t(r)) << r;
        ASSERT_EQ(t.trimmed("kod"), std::to_string(r)) << r;
        if (r % 7 == 0) {
            t.replace(1, Decimal(-int64_t(r), 0));
            ASSERT_EQ(t.number(1).units(), -int64_t(r)) << r;
            ASSERT_EQ(t.trimmed("kod"), std::to_string(r)) << r;
        }
        if (r % 11 == 0) {
            t.deleteRecord();
            ASSERT_TRUE(t.deleted()) << r;
        }
    }
    EXPECT_EQ(seen, kRecords);
    s.commit();
    int64_t sum = 0, expected = 0;
    for (t.goTop(); !t.eof(); t.skip()) sum += t.number(1).units();
    for (uint32_t r = 1; r <= kRecords; ++r)
        if (r % 11 != 0) expected += r % 7 == 0 ? -int64_t(r) : int64_t(r);
    EXPECT_EQ(sum, expected);
    // Every record as changed, the deleted ones included.
    t.setShowDeleted(true);
    seen = 0;
    for (t.goTop(); !t.eof(); t.skip()) {
        const uint32_t r = ++seen;
        ASSERT_EQ(t.recno(), r);
        ASSERT_EQ(t.trimmed("kod"), std::to_string(r)) << r;
        ASSERT_EQ(t.number(1).units(), r % 7 == 0 ? -int64_t(r) : int64_t(r)) << r;
        ASSERT_EQ(t.deleted(), r % 11 == 0) << r;
    }
    EXPECT_EQ(seen, kRecords);
}
