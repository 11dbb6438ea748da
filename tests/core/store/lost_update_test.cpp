// Workstations editing the same records, tested with real second processes: a record lock
// reads the record as stored now, and a commit writes only the fields its transaction
// changed, so nobody puts back a value another workstation has committed meanwhile.
#include "child_process.h"
#include "store_fixture.h"

#include <gtest/gtest.h>

#include <unistd.h>

using namespace wz::store;
using wz::test::ChildProcess;
using wz::test::TempDir;

namespace {

// Another workstation sets one field of record 1 and commits.
int setField(const std::string& path, const std::string& field, const Value& value) {
    Session s;
    Table& t = s.open(path);
    t.goTo(1);
    if (!t.lockRecord()) return 3;
    t.replace(field, value);
    t.unlockAll();
    return 0;
}

std::pair<Decimal, std::string> stored(const std::string& path) {
    Session s;
    Table& t = s.open(path);
    t.goTo(1);
    EXPECT_EQ(t.check(), std::vector<std::string>{});
    return {t.number("sertek"), t.trimmed("nev")};
}

} // namespace

// A is on record 1 while B changes one field; then A changes another field and commits.
TEST(LostUpdate, AnotherWorkstationsCommittedFieldIsKept) {
    struct Case {
        const char* name;
        bool lockAfterB;    // A locks after B's commit (else A's transaction began before it)
        const char* bField; // the field B sets (nev is a tag, sertek is not)
        const char* aField;
    } cases[] = {
        {"lock after the other commit", true, "sertek", "nev"},
        {"lock after the other commit, tag field", true, "nev", "sertek"},
        {"changed before the other commit", false, "sertek", "nev"},
        {"changed before the other commit, tag field", false, "nev", "sertek"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        std::string path = wz::test::makeHeaderTable(dir, "forg", 3, {"régi"});
        {
            Session s;
            Table& t = s.open(path);
            t.goTo(1);
            t.replace("sertek", Decimal(100000, 2));
        }
        const bool bSetsSertek = std::string_view(c.bField) == "sertek";
        const Value bValue = bSetsSertek ? Value(Decimal(12345, 2)) : Value(std::string("Béla"));
        const Value aValue = bSetsSertek ? Value(std::string("Anna")) : Value(Decimal(777, 2));

        Session a;
        Table& t = a.open(path, openOptions("", "nev"));
        t.goTo(1);
        if (!c.lockAfterB) {
            a.begin();
            t.replace(c.aField, aValue);
        }
        ChildProcess b([&] { return setField(path, c.bField, bValue); });
        ASSERT_EQ(b.wait(), 0);
        if (c.lockAfterB) {
            ASSERT_TRUE(t.lockRecord());
            // The lock shows what B committed.
            if (bSetsSertek)
                EXPECT_EQ(t.number("sertek"), Decimal(12345, 2));
            else
                EXPECT_EQ(t.trimmed("nev"), "Béla");
            a.begin();
            t.replace(c.aField, aValue);
        }
        a.commit();
        t.unlockAll();

        auto [sertek, nev] = stored(path);
        EXPECT_EQ(sertek, bSetsSertek ? Decimal(12345, 2) : Decimal(777, 2));
        EXPECT_EQ(nev, bSetsSertek ? "Anna" : "Béla");
        // The tag follows the merged record: B's name (or A's) is found, the old one is not.
        EXPECT_TRUE(t.seek(std::string(nev)));
        EXPECT_FALSE(t.seek(std::string("régi")));
    }
}

// A lock taken after this transaction changed the record keeps the transaction's fields and
// brings in the others; rolling back then shows the stored record.
TEST(LostUpdate, LockAfterOwnChangeMergesAndRollbackShowsTheStoredRecord) {
    TempDir dir;
    std::string path = wz::test::makeHeaderTable(dir, "forg", 2);
    Session a;
    Table& t = a.open(path);
    t.goTo(1);
    a.begin();
    t.replace("nev", std::string("saját"));
    ChildProcess b([&] { return setField(path, "sertek", Decimal(4242, 2)); });
    ASSERT_EQ(b.wait(), 0);
    ASSERT_TRUE(t.lockRecord());
    EXPECT_EQ(t.trimmed("nev"), "saját");
    EXPECT_EQ(t.number("sertek"), Decimal(4242, 2));
    a.rollback();
    t.goTo(1);
    EXPECT_EQ(t.trimmed("nev"), "");
    EXPECT_EQ(t.number("sertek"), Decimal(4242, 2));
    t.unlockAll();
}

// Several workstations add 1 to a counter the way the record form does: go to the record,
// pause, lock, add, commit, unlock. Not one increment may be lost.
TEST(LostUpdate, ConcurrentIncrementsUnderRecordLocksAllCount) {
    TempDir dir;
    std::string path = wz::test::makeHeaderTable(dir, "forg", 1);
    {
        Session s;
        Table& t = s.open(path);
        t.goTo(1);
        t.replace("sertek", Decimal(0, 2));
    }
    constexpr int kWriters = 3;
    constexpr int kEach = 60;
    auto incrementer = [&] {
        Session s;
        Table& t = s.open(path);
        for (int i = 0; i < kEach; ++i) {
            t.goTo(1);
            ::usleep(1000);
            while (!t.lockRecord()) ::usleep(300);
            s.begin();
            t.replace("sertek", Decimal(t.number("sertek").units() + 100, 2));
            s.commit();
            t.unlockAll();
        }
        return 0;
    };
    std::vector<std::unique_ptr<ChildProcess>> writers;
    for (int w = 0; w < kWriters; ++w)
        writers.push_back(std::make_unique<ChildProcess>(incrementer));
    for (auto& w : writers) EXPECT_EQ(w->wait(), 0);
    EXPECT_EQ(stored(path).first, Decimal(int64_t(kWriters) * kEach * 100, 2));
}

// A record another workstation appended after this one counted the table can be locked, and
// the lock reads it.
TEST(LostUpdate, LockOfARecordAppendedElsewhereReadsIt) {
    TempDir dir;
    std::string path = wz::test::makeHeaderTable(dir, "forg", 2);
    Session a;
    Table& t = a.open(path);
    ChildProcess b([&] {
        Session s;
        Table& u = s.open(path);
        u.appendBlank();
        u.replace("nev", std::string("máshol felvett"));
        return 0;
    });
    ASSERT_EQ(b.wait(), 0);
    ASSERT_TRUE(t.lockRecord(3));
    t.goTo(3);
    EXPECT_EQ(t.trimmed("nev"), "máshol felvett");
    t.replace("sertek", Decimal(300, 2));
    t.unlockAll();
    Session c;
    Table& v = c.open(path);
    v.goTo(3);
    EXPECT_EQ(v.trimmed("nev"), "máshol felvett");
    EXPECT_EQ(v.number("sertek"), Decimal(300, 2));
    EXPECT_EQ(v.check(), std::vector<std::string>{});
}
