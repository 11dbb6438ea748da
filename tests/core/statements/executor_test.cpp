// The statement language over a small item table: each good statement with its effect on the
// table, each malformed or impossible one with its error and the table left byte for byte.
#include "core/statements/executor.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <sstream>

namespace wz::statements {
namespace {

using store::Date;
using store::Decimal;

// Binary mode keeps line ends and other control bytes as they are on disk, which an exact
// comparison needs.
std::string bytesOf(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

class StatementTest : public ::testing::Test {
protected:
    // Also called by hand for each good statement, so it has to start from a new table every time:
    // the expected columns count on just these three records.
    void SetUp() override {
        store::Session::createTable(dir.file("cikk.dbf"),
                                    {{"KOD", 'C', 9, 0},
                                     {"NEV", 'C', 12, 0},
                                     {"AR", 'N', 8, 2},
                                     {"DATUM", 'D', 8, 0},
                                     {"AKTIV", 'L', 1, 0}},
                                    {{"kod", "kod", store::idx::KeyType::Text}});
        // Filled through a session of its own, so the fixture's session has no table open when a
        // test begins.
        store::Session s;
        store::Table& t = s.open(dir.file("cikk.dbf"));
        const struct {
            const char* kod;
            const char* nev;
            int ar;
            Date datum;
            bool aktiv;
        } rows[] = {{"100", "Bot", 1000, Date(2025, 1, 15), true},
                    {"200", "Kerekesszék", 250000, Date(2024, 6, 1), true},
                    {"300", "Járókeret", 12000, Date(), false}};
        for (const auto& r : rows) {
            t.appendBlank();
            t.replace("KOD", std::string(r.kod));
            t.replace("NEV", std::string(r.nev));
            // The number is in hundredths: 1000 is stored as 10.00, 250000 as 2500.00 and 12000 as
            // 120.00. The conditions in the cases compare with these amounts.
            t.replace("AR", Decimal(r.ar, 2));
            // The third row has an empty date, which the empty(datum) case relies on.
            t.replace("DATUM", r.datum);
            t.replace("AKTIV", r.aktiv);
        }
        // Lets a statement name the table simply as cikk, without its folder.
        session.searchPath().setDirectories({dir.path()});
    }

    Outcome run(const std::string& text) { return executor.run(text); }

    // field values of every record, deleted ones included, as "kod:value" (a '*' for deleted)
    std::string column(const std::string& field) {
        // Reads through a second session, so it sees what is in the files and not what the
        // executor's session holds. Callers close their own tables first, since a table may have
        // been opened exclusively.
        store::Session s;
        store::Table& t = s.open(dir.file("cikk.dbf"));
        // Records marked by a delete must be listed too, for they show up as 200*200 where a live
        // one reads 200:200.
        t.setShowDeleted(true);
        std::string out;
        for (t.goTop(); !t.eof(); t.skip()) {
            store::Value v = t.get(field);
            std::string text;
            if (auto str = std::get_if<std::string>(&v)) text = *str;
            if (auto d = std::get_if<Decimal>(&v)) text = d->toString();
            if (auto d = std::get_if<Date>(&v)) text = std::to_string(d->ymd);
            if (auto b = std::get_if<bool>(&v)) text = *b ? "T" : "F";
            while (!text.empty() && text.back() == ' ') text.pop_back();
            out += (out.empty() ? "" : " ") + t.trimmed("KOD") + (t.deleted() ? "*" : ":") + text;
        }
        return out;
    }

    // The order matters at the end: members are destroyed in reverse, so the executor goes before
    // the session it refers to, and the session before the folder with its tables.
    test::TempDir dir;
    store::Session session;
    Executor executor{session};
};

// With ar > 100 and aktiv = .T. only 200 qualifies: 100 costs 10.00, and 300 costs 120.00 but is
// not active. Deleted records are hidden from count, so deleted() or ar >= 2500 finds just 200
// although 100 is deleted; recall does reach them and brings back two. In the date case 200
// matches by its day, 20240601, and 300 by its code.
TEST_F(StatementTest, GoodStatementsHaveTheirEffect) {
    const struct {
        std::vector<std::string> before; // run first, each must succeed
        std::string statement;
        std::string line;   // the first line it shows ("" for none)
        std::string field;  // then the column of this field ...
        std::string column; // ... reads so
    } cases[] = {
        {{}, "use cikk", "", "KOD", "100:100 200:200 300:300"},
        {{"USE cikk"},
         "replace nev with 'Mankó' for kod = '200'",
         "1 records replaced",
         "NEV",
         "100:Bot 200:Mankó 300:Járókeret"},
        {{"use cikk"},
         "REPLACE ALL ar WITH 5",
         "3 records replaced",
         "AR",
         "100:5.00 200:5.00 300:5.00"},
        {{"use cikk"},
         "replace ar with 1.5, aktiv with .F. for ar > 100 and aktiv = .T.",
         "1 records replaced",
         "AKTIV",
         "100:T 200:F 300:F"},
        {{"use cikk"},
         "replace nev with kod for empty(datum)",
         "1 records replaced",
         "NEV",
         "100:Bot 200:Kerekesszék 300:300"},
        {{"use cikk"},
         "replace datum with {2026.12.24} for datum < {2025.01.01} or kod = '300'",
         "2 records replaced",
         "DATUM",
         "100:20250115 200:20261224 300:20261224"},
        {{"use cikk"},
         "delete for not (kod = '100')",
         "2 records deleted",
         "KOD",
         "100:100 200*200 300*300"},
        {{"use cikk", "delete all"},
         "recall for kod <> '300'",
         "2 records recalled",
         "KOD",
         "100:100 200:200 300*300"},
        {{"use cikk", "delete for kod = '100'"},
         "count for deleted() or ar >= 2500",
         "1 records",
         "KOD",
         "100*100 200:200 300:300"},
        {{"use cikk exclusive", "delete for kod = '200'"},
         "pack",
         "2 records, 1 removed",
         "KOD",
         "100:100 300:300"},
        {{"use cikk exclusive"}, "zap", "0 records", "KOD", ""},
        {{"use cikk exclusive"},
         "alter widen nev 30",
         "",
         "NEV",
         "100:Bot 200:Kerekesszék 300:Járókeret"},
        {{"use cikk exclusive", "alter add isokod C(13)"},
         "replace all isokod with \"12 34\"",
         "3 records replaced",
         "ISOKOD",
         "100:12 34 200:12 34 300:12 34"},
        {{"use cikk exclusive"}, "reindex", "kod kod 3", "KOD", "100:100 200:200 300:300"},
        {{"use cikk"}, "check", "CIKK: no problems", "", ""},
        {{"use cikk"}, "list structure", "", "", ""},
        {{"use cikk"}, "close", "", "KOD", "100:100 200:200 300:300"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.statement);
        // The tables of the previous case are closed before SetUp() makes the file again, so no
        // case depends on the one before it.
        session.closeAll();
        SetUp();
        for (const auto& b : c.before) {
            Outcome before = run(b);
            // A failed preparation ends the whole test, as the statement after it would then run
            // on the wrong table.
            ASSERT_TRUE(before.ok) << b << ": " << before.error;
        }
        Outcome o = run(c.statement);
        ASSERT_TRUE(o.ok) << o.error;
        // An empty line or field in a case means that this part is not checked; list structure,
        // for one, only has to succeed here.
        if (!c.line.empty()) {
            ASSERT_FALSE(o.lines.empty());
            EXPECT_EQ(o.lines.front(), c.line);
        }
        // Closing comes before column(), which opens the same file again; the cases with exclusive
        // would otherwise still hold it.
        session.closeAll();
        if (!c.field.empty()) {
            EXPECT_EQ(column(c.field), c.column);
        }
    }
}

TEST_F(StatementTest, StructureListsFieldsAndTags) {
    ASSERT_TRUE(run("use cikk").ok);
    Outcome o = run("list structure");
    ASSERT_TRUE(o.ok);
    // One heading line, five fields and one tag make 7. Fields therefore start at index 1, which
    // puts AR, the third, at index 3 and the tag at index 6.
    ASSERT_EQ(o.lines.size(), 7u);
    EXPECT_NE(o.lines[0].find("3 records"), std::string::npos);
    EXPECT_EQ(o.lines[3], "AR         N    8  2");
    EXPECT_EQ(o.lines[6], "tag kod = kod");
}

// Errors of every stage are covered: reading the text, finding the table or field, matching types
// and sizes, and needing exclusive use. The long name has 19 letters for a field of 12, and c(300)
// goes beyond the limit of 254. The last case shows that a semicolon does not join two statements:
// neither the replace nor the zap takes effect.
TEST_F(StatementTest, BadStatementsSayWhyAndChangeNothing) {
    const struct {
        std::vector<std::string> before;
        std::string statement;
        std::string error; // a part of the message
    } cases[] = {
        {{}, "", "a statement expected"},
        {{}, "frobnicate cikk", "unknown statement FROBNICATE"},
        {{}, "replace all nev with 'x'", "no table is open"},
        {{}, "use nincsilyen", "NINCSILYEN: the table is not found"},
        {{"use cikk"}, "replace nev with 'x'", "ALL or FOR"},
        {{"use cikk"}, "replace nev 'x' all", "WITH expected"},
        {{"use cikk"}, "replace all nev with 'x", "no closing quote"},
        {{"use cikk"}, "replace all nincs with 'x'", "has no field NINCS"},
        {{"use cikk"}, "replace all ar with 'x'", "takes a number, not a text"},
        {{"use cikk"}, "replace all datum with {2025.02.30}", "is not a date"},
        {{"use cikk"}, "replace all nev with 'ez a név túl hosszú'", "holds 12"},
        {{"use cikk"}, "replace nev with 'x' for ar = 'y'", "cannot compare number with text"},
        {{"use cikk"}, "replace nev with 'x' for aktiv < .T.", "compare only with ="},
        {{"use cikk"}, "delete all for kod = '1'", "cannot stand together"},
        {{"use cikk"}, "delete for kod", "a comparison"},
        {{"use cikk"}, "delete for (kod = '1'", "')' expected"},
        {{"use cikk"}, "delete all extra", "unexpected 'EXTRA'"},
        {{"use cikk"}, "delete for kod = 12a", "is not a number"},
        {{"use cikk"}, "pack", "needs the table opened exclusively"},
        {{"use cikk"}, "zap", "needs the table opened exclusively"},
        {{"use cikk exclusive"}, "alter add nev c(5)", "has a field NEV already"},
        {{"use cikk exclusive"}, "alter add uj x(5)", "not a field type"},
        {{"use cikk exclusive"}, "alter add uj c", "needs its length"},
        {{"use cikk exclusive"}, "alter add uj c(300)", "whole number 1-254"},
        {{"use cikk exclusive"}, "alter widen nev 5", "widening needs a larger length"},
        {{"use cikk exclusive"}, "alter drop nev", "ADD or WIDEN"},
        {{"use cikk"}, "list", "STRUCTURE expected"},
        {{"use cikk"}, "do mentes", "screens run only inside the program"},
        {{"use cikk"}, "replace all ar with 1 for kod = '1' ; zap", "unexpected character"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.statement);
        session.closeAll();
        // Taken before the preparing statements, so opening the table, even exclusively, must
        // leave both files unchanged as well. The table is not made again between cases; each one
        // compares with the bytes it found.
        std::string dbf = bytesOf(dir.file("cikk.dbf"));
        std::string cdx = bytesOf(dir.file("cikk.cdx"));
        for (const auto& b : c.before) {
            ASSERT_TRUE(run(b).ok) << b;
        }
        Outcome o = run(c.statement);
        EXPECT_FALSE(o.ok);
        EXPECT_NE(o.error.find(c.error), std::string::npos) << o.error;
        // A refused statement shows nothing but its error, not even lines from work begun before
        // it failed.
        EXPECT_TRUE(o.lines.empty());
        session.closeAll();
        // Comparing inside EXPECT_TRUE keeps the raw file contents out of the failure message. The
        // index file is checked too, since a changed key could leave the table itself intact.
        EXPECT_TRUE(bytesOf(dir.file("cikk.dbf")) == dbf);
        EXPECT_TRUE(bytesOf(dir.file("cikk.cdx")) == cdx);
    }
}

// A replace whose value fits the first records but not a later one rolls back the earlier ones.
TEST_F(StatementTest, AFailureHalfwayUndoesTheWholeStatement) {
    ASSERT_TRUE(run("use cikk").ok);
    // "Bot" fits the code field, "Kerekesszék" does not
    Outcome o = run("replace all kod with nev");
    EXPECT_FALSE(o.ok);
    // The second name has 11 letters and the code field takes 9, so the failure comes only after
    // the first record was given its new value.
    EXPECT_NE(o.error.find("holds 9"), std::string::npos) << o.error;
    session.closeAll();
    // Read back from the files: the first record must show 100 again and not Bot.
    EXPECT_EQ(column("KOD"), "100:100 200:200 300:300");
}

TEST_F(StatementTest, DoRunsTheScreenByName) {
    std::string ran;
    // The callback's answer tells the executor whether such a screen exists. The fixture's own
    // executor has no callback, and there a do statement is refused.
    Executor withScreens(session, [&](const std::string& name) {
        ran = name;
        return name == "mentes";
    });
    EXPECT_TRUE(withScreens.run("DO Mentes").ok);
    // The name reaches the callback in small letters, although the statement wrote Mentes.
    EXPECT_EQ(ran, "mentes");
    Outcome o = withScreens.run("do semmi");
    EXPECT_FALSE(o.ok);
    EXPECT_EQ(o.error, "there is no screen semmi");
}

TEST_F(StatementTest, UseReplacesTheCurrentTableAndFailedUseKeepsIt) {
    store::Session::createTable(dir.file("masik.dbf"), {{"A", 'C', 2, 0}});
    ASSERT_TRUE(run("use cikk").ok);
    // The new table has to be found before the current one is given up, so a mistyped name costs
    // nothing.
    EXPECT_FALSE(run("use nincs").ok);
    EXPECT_TRUE(session.isOpen("CIKK"));
    Outcome o = run("use masik exclusive");
    ASSERT_TRUE(o.ok) << o.error;
    // The outcome reports that tables were closed, so a caller can tell that references to the
    // earlier table no longer hold.
    EXPECT_TRUE(o.closedTables);
    EXPECT_FALSE(session.isOpen("CIKK"));
    EXPECT_EQ(session.selected()->alias(), "MASIK");
}

} // namespace
} // namespace wz::statements
