// Transactions: a session reads its own writes at once (the entry form reads the lines it
// just added), nobody else sees them before the commit, and rollback undoes the innermost
// level, other tables included.
#include "store_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>

using namespace wz::store;
using wz::test::names;
using wz::test::TempDir;

// Every case runs with the transaction held in memory and with everything it holds spilled
// to temporary files: changed records' images, appended records and each tag's keys.
class Transaction : public ::testing::TestWithParam<size_t> {};

INSTANTIATE_TEST_SUITE_P(Held, Transaction, ::testing::Values(size_t(64) << 20, size_t(0)),
                         [](const auto& held) { return held.param ? "InMemory" : "Spilled"; });

TEST_P(Transaction, OwnWritesAreSeenAtOnceAndByOthersOnlyAfterCommit) {
    TempDir dir;
    std::string path = wz::test::makeHeaderTable(dir, "forgtet", 3, {"a", "b", "c"});
    Session mine, other;
    mine.setSpillThreshold(GetParam());
    Table& t = mine.open(path, openOptions("", "sorszam"));
    Table& o = other.open(path, openOptions("", "sorszam"));

    mine.begin();
    t.appendBlank();
    t.replace("sorszam", std::string("     7"));
    t.replace("nev", std::string("új sor"));
    t.goTo(2);
    t.replace("nev", std::string("bé"));

    // The session finds the line it just added through the index, and the changed one.
    EXPECT_TRUE(t.seek(std::string("     7")));
    EXPECT_EQ(t.trimmed("nev"), "új sor");
    EXPECT_EQ(names(t), (std::vector<std::string>{"a", "bé", "c", "új sor"}));
    EXPECT_EQ(t.recordCount(), 4u);

    // The other session sees the committed state only.
    EXPECT_FALSE(o.seek(std::string("     7")));
    EXPECT_EQ(names(o), (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_EQ(o.recordCount(), 3u);

    mine.commit();
    EXPECT_TRUE(o.seek(std::string("     7")));
    EXPECT_EQ(o.recno(), 4u);
    EXPECT_EQ(names(o), (std::vector<std::string>{"a", "bé", "c", "új sor"}));
}

TEST_P(Transaction, KeyChangeMovesTheRecordInTheOrder) {
    TempDir dir;
    std::string path = wz::test::makeHeaderTable(dir, "t", 3, {"b", "d", "f"});
    Session s;
    s.setSpillThreshold(GetParam());
    Table& t = s.open(path, openOptions("", "nev"));
    s.begin();
    ASSERT_TRUE(t.seek(std::string("f")));
    t.replace("nev", std::string("a"));
    EXPECT_EQ(names(t), (std::vector<std::string>{"a", "b", "d"}));
    EXPECT_FALSE(t.seek(std::string("f")));
    s.commit();
    EXPECT_EQ(names(t), (std::vector<std::string>{"a", "b", "d"}));
}

TEST_P(Transaction, RollbackUndoesEverythingSinceBeginInEveryTable) {
    TempDir dir;
    std::string p1 = wz::test::makeHeaderTable(dir, "forg", 5, {"1", "2", "3", "4", "5"});
    std::string p2 = wz::test::makeHeaderTable(dir, "forgtet", 2, {"x", "y"});
    Session s;
    s.setSpillThreshold(GetParam());
    Table& a = s.open(p1, openOptions("", "sorszam"));
    Table& b = s.open(p2);
    a.goTo(5);
    s.begin();
    a.appendBlank();
    a.replace("nev", std::string("new"));
    b.goTo(1);
    b.replace("nev", std::string("changed"));
    b.deleteRecord();
    b.appendBlank();
    s.rollback();
    EXPECT_EQ(a.recordCount(), 5u);
    EXPECT_EQ(b.recordCount(), 2u);
    EXPECT_EQ(names(b), (std::vector<std::string>{"x", "y"}));
    EXPECT_EQ(names(a), (std::vector<std::string>{"1", "2", "3", "4", "5"}));
}

TEST_P(Transaction, NestedLevelsRollBackInnermostFirst) {
    TempDir dir;
    std::string path = wz::test::makeHeaderTable(dir, "t", 2, {"a", "b"});
    Session s;
    s.setSpillThreshold(GetParam());
    Table& t = s.open(path);
    s.begin();
    t.goTo(1);
    t.replace("nev", std::string("outer"));
    t.appendBlank();
    t.replace("nev", std::string("outer-new"));
    s.begin();
    t.goTo(1);
    t.replace("nev", std::string("inner"));
    t.appendBlank();
    t.replace("nev", std::string("inner-new"));
    EXPECT_EQ(s.level(), 2);
    s.rollback();
    EXPECT_EQ(names(t), (std::vector<std::string>{"outer", "b", "outer-new"}));
    s.begin();
    t.goTo(2);
    t.replace("nev", std::string("kept"));
    s.commit(); // into the outer level
    EXPECT_EQ(names(t), (std::vector<std::string>{"outer", "kept", "outer-new"}));
    s.rollbackAll();
    EXPECT_EQ(s.level(), 0);
    EXPECT_EQ(names(t), (std::vector<std::string>{"a", "b"}));
}

TEST_P(Transaction, WritesOutsideATransactionCommitEachOnTheirOwn) {
    TempDir dir;
    std::string path = wz::test::makeHeaderTable(dir, "t", 1, {"a"});
    Session s, other;
    s.setSpillThreshold(GetParam());
    Table& t = s.open(path);
    Table& o = other.open(path);
    t.appendBlank();
    t.replace("nev", std::string("b"));
    EXPECT_EQ(o.recordCount(), 2u);
    EXPECT_EQ(names(o), (std::vector<std::string>{"a", "b"}));
}

TEST_P(Transaction, RefusedValueChangesNothing) {
    TempDir dir;
    std::string path = wz::test::makeHeaderTable(dir, "t", 1, {"a"});
    Session s;
    s.setSpillThreshold(GetParam());
    Table& t = s.open(path);
    t.goTo(1);
    // A letter Windows-1250 cannot hold is refused naming the table and the field.
    try {
        t.replace("nev", std::string("Ж"));
        FAIL() << "accepted a value the code page cannot hold";
    } catch (const StoreError& e) {
        EXPECT_EQ(e.code(), ErrorCode::CodePage);
        std::string msg = e.what();
        EXPECT_NE(msg.find("NEV"), std::string::npos) << msg;
        EXPECT_NE(msg.find("t"), std::string::npos) << msg;
    }
    EXPECT_THROW(t.replace("sertek", Decimal(int64_t(1) << 60, 0)), StoreError);
    EXPECT_EQ(t.trimmed("nev"), "a");
    EXPECT_FALSE(s.inTransaction());
}

TEST_P(Transaction, ALineAppendedOutsideIsRestoredWhenAnInnerLevelRollsBack) {
    // The entry form appends a line, then edits it again in a nested level and undoes that.
    TempDir dir;
    std::string path = wz::test::makeHeaderTable(dir, "t", 0);
    Session s;
    s.setSpillThreshold(GetParam());
    Table& t = s.open(path);
    s.begin();
    t.appendBlank();
    t.replace("nev", std::string("első"));
    uint32_t line = t.recno();
    s.begin();
    t.goTo(line);
    t.replace("nev", std::string("második"));
    t.appendBlank();
    t.replace("nev", std::string("harmadik"));
    s.rollback();
    EXPECT_EQ(names(t), (std::vector<std::string>{"első"}));
    s.commit();
    EXPECT_EQ(names(t), (std::vector<std::string>{"első"}));
}

// A delete or recall keeps the record's keys as the index holds them, whatever comes before
// or after it in the transaction: a key change, a rollback of either, another delete. Each
// case runs on records named b, d, f ordered by name; the order seen inside the transaction,
// after rolling back the inner level, and after the commit must all match, and the committed
// files must pass the check.
TEST_P(Transaction, DeletesMixedWithKeyChangesKeepTheOrderRight) {
    struct Step {
        enum Kind { Delete, Recall, Rename, Begin } kind;
        std::string name; // the record, by its name at that moment
        std::string to;   // Rename: the new name
    };
    struct Case {
        const char* what;
        std::vector<Step> steps;
        std::vector<std::string> inside;     // the order at the end of the steps
        std::vector<std::string> rolledBack; // after rolling back the inner level, if any
    };
    using S = Step;
    const std::vector<Case> cases = {
        {"delete only", {{S::Delete, "d", ""}}, {"b", "f"}, {}},
        {"delete then recall", {{S::Delete, "d", ""}, {S::Recall, "d", ""}}, {"b", "d", "f"}, {}},
        {"delete, recall, rename",
         {{S::Delete, "f", ""}, {S::Recall, "f", ""}, {S::Rename, "f", "a"}},
         {"a", "b", "d"},
         {}},
        {"rename then delete", {{S::Rename, "b", "z"}, {S::Delete, "d", ""}}, {"f", "z"}, {}},
        {"rename inside, rolled back, after a delete",
         {{S::Delete, "b", ""}, {S::Recall, "b", ""}, {S::Begin, "", ""}, {S::Rename, "b", "x"}},
         {"d", "f", "x"},
         {"b", "d", "f"}},
        {"delete inside, rolled back, after a rename",
         {{S::Rename, "d", "a"}, {S::Begin, "", ""}, {S::Delete, "a", ""}},
         {"b", "f"},
         {"a", "b", "f"}},
        {"renamed back and forth, deleted, recalled",
         {{S::Rename, "d", "e"}, {S::Delete, "e", ""}, {S::Recall, "e", ""}, {S::Rename, "e", "d"}},
         {"b", "d", "f"},
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        std::string path = wz::test::makeHeaderTable(dir, "t", 3, {"b", "d", "f"});
        Session s;
        s.setSpillThreshold(GetParam());
        Table& t = s.open(path, openOptions("", "nev"));
        t.setShowDeleted(false);
        s.begin();
        for (const Step& st : c.steps) {
            if (st.kind == S::Begin) {
                s.begin();
                continue;
            }
            t.setShowDeleted(true);
            ASSERT_TRUE(t.seek(st.name)) << st.name;
            t.setShowDeleted(false);
            if (st.kind == S::Delete) t.deleteRecord();
            if (st.kind == S::Recall) t.recall();
            if (st.kind == S::Rename) t.replace("nev", st.to);
        }
        EXPECT_EQ(names(t), c.inside);
        std::vector<std::string> expected = c.inside;
        if (s.level() > 1) {
            s.rollback();
            EXPECT_EQ(names(t), c.rolledBack);
            expected = c.rolledBack;
        }
        s.commit();
        EXPECT_EQ(names(t), expected);
        s.closeAll();

        Session fresh;
        Table& f = fresh.open(path, openOptions("", "nev", true));
        EXPECT_EQ(names(f), expected);
        EXPECT_TRUE(f.check().empty());
    }
}

// A record this transaction deleted whose key another workstation changes meanwhile is found
// under its new key once recalled, and the commit leaves the index matching the table.
TEST_P(Transaction, AKeyChangedElsewhereUnderADeleteIsKept) {
    TempDir dir;
    std::string path = wz::test::makeHeaderTable(dir, "t", 3, {"b", "d", "f"});
    Session mine, other;
    mine.setSpillThreshold(GetParam());
    Table& t = mine.open(path, openOptions("", "nev"));
    Table& o = other.open(path, openOptions("", "nev"));
    mine.begin();
    ASSERT_TRUE(t.seek(std::string("d")));
    t.deleteRecord();
    ASSERT_TRUE(o.seek(std::string("d")));
    o.replace("nev", std::string("a"));
    EXPECT_EQ(names(t), (std::vector<std::string>{"b", "f"}));
    mine.commit();
    EXPECT_EQ(names(o), (std::vector<std::string>{"b", "f"}));
    mine.closeAll();
    other.closeAll();
    Session fresh;
    Table& f = fresh.open(path, openOptions("", "nev", true));
    f.setShowDeleted(true);
    EXPECT_EQ(names(f), (std::vector<std::string>{"a", "b", "f"}));
    EXPECT_TRUE(f.check().empty());
}

// A record first changed in an inner level that commits hands its undoing on to the outer
// level: a later change there, another inner level's rollback over it, and the outer level's
// rollback or commit each leave what the levels above them wrote.
TEST_P(Transaction, ARecordHandedOnByAnInnerCommitUndoesToEachLevel) {
    for (bool commitAtEnd : {false, true}) {
        SCOPED_TRACE(commitAtEnd ? "committed" : "rolled back");
        TempDir dir;
        std::string path = wz::test::makeHeaderTable(dir, "t", 2, {"a", "b"});
        Session s;
        s.setSpillThreshold(GetParam());
        Table& t = s.open(path);
        s.begin();
        s.begin();
        t.goTo(1);
        t.replace("nev", std::string("inner"));
        s.commit();
        t.goTo(1);
        t.replace("nev", std::string("outer"));
        t.goTo(2);
        t.deleteRecord();
        s.begin();
        t.goTo(1);
        t.replace("nev", std::string("gone"));
        t.goTo(2);
        t.recall();
        s.rollback();
        EXPECT_EQ(names(t), (std::vector<std::string>{"outer"}));
        if (commitAtEnd)
            s.commit();
        else
            s.rollback();
        std::vector<std::string> expected =
            commitAtEnd ? std::vector<std::string>{"outer"} : std::vector<std::string>{"a", "b"};
        EXPECT_EQ(names(t), expected);
        s.closeAll();
        Session fresh;
        Table& f = fresh.open(path, openOptions("", "nev", true));
        EXPECT_EQ(names(f), expected);
        EXPECT_TRUE(f.check().empty());
    }
}

namespace {
std::vector<uint8_t> fileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}
} // namespace

// A commit whose writes, and a transaction whose appended records, wait in a temporary file
// leave the same table and index as when they are kept in memory: changed keys, deletes and
// appends alike, an appended record read and changed again after its pages went to the file.
TEST(SpilledTransaction, ASpilledCommitWritesTheSameFiles) {
    TempDir dir;
    std::vector<std::string> names;
    for (int i = 0; i < 400; ++i) names.push_back("név " + std::to_string(i * 7 % 400));
    const std::string first = wz::test::makeHeaderTable(dir, "mem", 400, names);
    const std::string second = dir.file("spill.dbf");
    std::filesystem::copy_file(first, second);
    std::filesystem::copy_file(dir.file("mem.cdx"), dir.file("spill.cdx"));
    for (const auto& [path, threshold] :
         {std::pair{first, size_t(64) << 20}, std::pair{second, size_t(0)}}) {
        Session s;
        s.setSpillThreshold(threshold);
        Table& t = s.open(path);
        s.begin();
        for (uint32_t r = 1; r <= 400; ++r) {
            t.goTo(r);
            if (r % 3 == 0) t.deleteRecord();
            if (r % 5 == 0) t.replace("nev", "új " + std::to_string(400 - r));
            if (r % 7 == 0) t.replace("datum", Date(2023, 1 + int(r % 12), 1));
        }
        // Enough appended records that the spilled ones hand their first pages back.
        for (int k = 0; k < 30000; ++k) {
            t.appendBlank();
            t.replace("nev", "hozzá " + std::to_string(k));
        }
        t.setOrder("nev");
        ASSERT_TRUE(t.seek(std::string("hozzá 7")));
        t.replace("orvos", std::string("az első lapokon"));
        t.setOrder("");
        s.commit();
        EXPECT_TRUE(t.check().empty());
    }
    EXPECT_EQ(fileBytes(first), fileBytes(second));
    // The index files differ only in the random commit id and the header checksum over it.
    std::vector<uint8_t> a = fileBytes(dir.file("mem.cdx")), b = fileBytes(dir.file("spill.cdx"));
    ASSERT_EQ(a.size(), b.size());
    ASSERT_GE(a.size(), 8192u);
    for (auto* v : {&a, &b}) {
        std::fill(v->begin() + 112, v->begin() + 120, 0);
        std::fill(v->begin() + 8188, v->begin() + 8192, 0);
    }
    EXPECT_TRUE(a == b);
}
