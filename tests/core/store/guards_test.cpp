// The transaction guard undoes exactly the level it opened, whatever failed inside it and
// whatever its caller had open; the opened-tables guard closes exactly what it opened.
#include "core/store/opened_tables.h"
#include "core/store/transaction_guard.h"
#include "store_fixture.h"

#include <gtest/gtest.h>

#include <stdexcept>

using namespace wz::store;
using wz::test::names;
using wz::test::TempDir;

namespace {

// Leaves the table positioned on recno. The change belongs to whichever transaction level is
// innermost at the time of the call.
void rename(Table& t, uint32_t recno, const std::string& name) {
    t.goTo(recno);
    t.replace("nev", name);
}

} // namespace

// The caller's level is 1, the guard's is 2 and the inner one is 3. Unwinding has to undo 3 and 2,
// which takes back the appended record and "guarded", and leave "outer" pending at level 1.
TEST(TransactionGuard, FailureUndoesItsLevelAndKeepsTheCallersOuterLevel) {
    TempDir dir;
    const std::string path = wz::test::makeHeaderTable(dir, "t", 2, {"a", "b"});
    Session s;
    Table& t = s.open(path);
    s.begin(); // the caller's own level
    rename(t, 1, "outer");
    try {
        TransactionGuard tx(s);
        rename(t, 2, "guarded");
        s.begin(); // an inner level left open by the failure
        t.appendBlank();
        throw std::runtime_error("half way");
    } catch (const std::runtime_error&) {
    }
    EXPECT_EQ(s.level(), 1);
    EXPECT_EQ(names(t), (std::vector<std::string>{"outer", "b"}));
    s.commit();
    // A second session shows what reached the file, apart from the state held by the first.
    Session other;
    EXPECT_EQ(names(other.open(path)), (std::vector<std::string>{"outer", "b"}));
    EXPECT_TRUE(t.check().empty());
}

TEST(TransactionGuard, CommitAndExplicitRollback) {
    TempDir dir;
    const std::string path = wz::test::makeHeaderTable(dir, "t", 2, {"a", "b"});
    Session s;
    Table& t = s.open(path);
    {
        TransactionGuard tx(s);
        rename(t, 1, "kept");
        tx.commit();
        // An inactive guard has nothing left to undo, so its destructor must leave "kept" in
        // place.
        EXPECT_FALSE(tx.active());
    }
    EXPECT_EQ(s.level(), 0);
    {
        TransactionGuard tx(s);
        rename(t, 2, "undone");
        tx.rollback();
        EXPECT_EQ(s.level(), 0);
        s.begin(); // a level of someone else's after the rollback is not the guard's
    }
    // A guard that rolled back again in its destructor would have brought this down to 0.
    EXPECT_EQ(s.level(), 1);
    s.rollback();
    Session other;
    EXPECT_EQ(names(other.open(path)), (std::vector<std::string>{"kept", "b"}));
}

TEST(TransactionGuard, CommitWithAnInnerLevelStillOpenIsRefused) {
    TempDir dir;
    const std::string path = wz::test::makeHeaderTable(dir, "t", 1, {"a"});
    Session s;
    Table& t = s.open(path);
    {
        TransactionGuard tx(s);
        rename(t, 1, "never");
        s.begin();
        // Caught by hand instead of with EXPECT_THROW so that the error code can be checked too.
        try {
            tx.commit();
            ADD_FAILURE() << "committed across an open inner level";
        } catch (const StoreError& e) {
            EXPECT_EQ(e.code(), ErrorCode::Transaction);
        }
        // The refused commit changes nothing: the guard's level and the inner one are both still
        // open, and the guard's destructor then undoes the two together.
        EXPECT_EQ(s.level(), 2);
    }
    EXPECT_EQ(s.level(), 0);
    EXPECT_EQ(names(t), (std::vector<std::string>{"a"}));
}

TEST(OpenedTables, ClosesExactlyWhatItOpened) {
    TempDir dir;
    const std::string a = wz::test::makeHeaderTable(dir, "forg", 3, {"c", "a", "b"});
    const std::string b = wz::test::makeHeaderTable(dir, "forgtet", 1);
    Session s;
    s.kinyit(a, "forg"); // the caller's
    {
        OpenedTables tables(s);
        // The return value lists what this call opened, so it is empty here. The requested order
        // is not applied either, since the table belongs to the caller.
        EXPECT_EQ(tables.kinyit(a, "forg", "nev"), ""); // already open: left as it is
        EXPECT_EQ(s.table("forg").order(), "");
        Table& t = tables.open(b, "tet", "sorszam");
        EXPECT_EQ(t.order(), "sorszam");
        EXPECT_EQ(&tables.open(a, "forg", "nev"), &s.table("forg"));
        EXPECT_EQ(s.table("forg").order(), "");
        OpenOptions o;
        o.alias = "MASIK";
        // The same file under a second alias counts as a table of its own and gets its own place
        // in the list.
        tables.open(b, o);
        EXPECT_EQ(tables.list(), "TET,MASIK,");
        EXPECT_THROW(tables.kinyit(dir.file("nincs.dbf"), "nincs"), StoreError);
        // A failed open must not leave its alias in the list, or the guard would later try to
        // close a table that was not opened.
        EXPECT_EQ(tables.list(), "TET,MASIK,");
    }
    EXPECT_EQ(s.aliases(), (std::vector<std::string>{"FORG"}));
}

TEST(OpenedTables, CloseAllAndRelease) {
    TempDir dir;
    const std::string a = wz::test::makeHeaderTable(dir, "forg", 1);
    Session s;
    OpenedTables tables(s);
    tables.kinyit(a);
    tables.closeAll();
    EXPECT_FALSE(s.isOpen("forg"));
    tables.kinyit(a);
    // Handing over the list also empties the guard, so the closeAll() below and the destructor
    // leave the table open.
    const std::string handed = tables.release();
    EXPECT_EQ(handed, "FORG,");
    EXPECT_EQ(tables.list(), "");
    tables.closeAll();
    EXPECT_TRUE(s.isOpen("forg")); // the caller that took the list closes it
    // Takes the comma-terminated list in the form release() returned it.
    s.becsuk(handed);
    EXPECT_FALSE(s.isOpen("forg"));
}
