// The statement language over a small item table: each good statement with its effect on the
// table, each malformed or impossible one with its error and the table left byte for byte.
#include "core/statements/executor.h"
#include "core/statements/parser.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <sstream>

namespace wz::statements {
namespace {

using store::Date;
using store::Decimal;

// Reads the file unchanged, without line-end translation. A file that cannot be opened gives an
// empty string and no error.
std::string bytesOf(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Gives every test a fresh cikk table of three records and an executor over its own session. The
// executor keeps working on that session, so session is declared before it; dir comes first, so
// that it outlives the session that has files open in it.
class StatementTest : public ::testing::Test {
protected:
    // Also called by hand: one test rebuilds the table for each of its cases. It may run only
    // while session holds nothing open, since it makes the files again.
    void SetUp() override {
        store::Session::createTable(dir.file("cikk.dbf"),
                                    {{"KOD", 'C', 9, 0},
                                     {"NEV", 'C', 12, 0},
                                     {"AR", 'N', 8, 2},
                                     {"DATUM", 'D', 8, 0},
                                     {"AKTIV", 'L', 1, 0}},
                                    {{"kod", "kod", store::idx::KeyType::Text}});
        // A session of its own, local to the setup, does the filling, so that the tests begin with
        // nothing open and can ask for the table exclusively.
        store::Session s;
        store::Table& t = s.open(dir.file("cikk.dbf"));
        // The prices are in hundredths: 1000 with scale 2 is 10.00, 250000 is 2500.00 and 12000 is
        // 120.00. The third record has an empty date and is not active, for the conditions that
        // look for these.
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
            t.replace("AR", Decimal(r.ar, 2));
            t.replace("DATUM", r.datum);
            t.replace("AKTIV", r.aktiv);
        }
        session.searchPath().setDirectories({dir.path()});
    }

    Outcome run(const std::string& text) { return executor.run(text); }

    // field values of every record, deleted ones included, as "kod:value" (a '*' for deleted)
    std::string column(const std::string& field) {
        // Opens the table anew, so what is read comes from the files and not from the session
        // under test. A table still held exclusively there could not be opened; callers therefore
        // run closeAll first.
        store::Session s;
        store::Table& t = s.open(dir.file("cikk.dbf"));
        t.setShowDeleted(true);
        std::string out;
        for (t.goTop(); !t.eof(); t.skip()) {
            // A value holds one type at a time, so one of the four branches gives the text: AR as
            // 5.00, DATUM as 20250115, AKTIV as T or F. Trailing blanks that pad a character field
            // are cut afterwards.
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

    test::TempDir dir;
    store::Session session;
    Executor executor{session};
};

TEST_F(StatementTest, GoodStatementsHaveTheirEffect) {
    // Some results are not obvious. With ar > 100 and aktiv = .T., both 200 (2500.00) and 300
    // (120.00) are dear enough, but 300 is not active, so one record changes. In the count, 100 is
    // deleted and would satisfy deleted(), yet 1 is expected, for 200 alone: deleted records are
    // passed over. RECALL does reach them, or it could not restore the two.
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
         "1 rekord módosítva",
         "NEV",
         "100:Bot 200:Mankó 300:Járókeret"},
        {{"use cikk"},
         "REPLACE ALL ar WITH 5",
         "3 rekord módosítva",
         "AR",
         "100:5.00 200:5.00 300:5.00"},
        {{"use cikk"},
         "replace ar with 1.5, aktiv with .F. for ar > 100 and aktiv = .T.",
         "1 rekord módosítva",
         "AKTIV",
         "100:T 200:F 300:F"},
        {{"use cikk"},
         "replace nev with kod for empty(datum)",
         "1 rekord módosítva",
         "NEV",
         "100:Bot 200:Kerekesszék 300:300"},
        {{"use cikk"},
         "replace datum with {2026.12.24} for datum < {2025.01.01} or kod = '300'",
         "2 rekord módosítva",
         "DATUM",
         "100:20250115 200:20261224 300:20261224"},
        {{"use cikk"},
         "delete for not (kod = '100')",
         "2 rekord törölve",
         "KOD",
         "100:100 200*200 300*300"},
        {{"use cikk", "delete all"},
         "recall for kod <> '300'",
         "2 rekord visszaállítva",
         "KOD",
         "100:100 200:200 300*300"},
        {{"use cikk", "delete for kod = '100'"},
         "count for deleted() or ar >= 2500",
         "1 rekord",
         "KOD",
         "100*100 200:200 300:300"},
        {{"use cikk exclusive", "delete for kod = '200'"},
         "pack",
         "2 rekord, 1 eltávolítva",
         "KOD",
         "100:100 300:300"},
        {{"use cikk exclusive"}, "zap", "0 rekord", "KOD", ""},
        {{"use cikk exclusive"},
         "alter widen nev 30",
         "",
         "NEV",
         "100:Bot 200:Kerekesszék 300:Járókeret"},
        {{"use cikk exclusive", "alter add isokod C(13)"},
         "replace all isokod with \"12 34\"",
         "3 rekord módosítva",
         "ISOKOD",
         "100:12 34 200:12 34 300:12 34"},
        {{"use cikk exclusive"}, "reindex", "kod kod 3", "KOD", "100:100 200:200 300:300"},
        {{"use cikk"}, "check", "CIKK: nincs hiba", "", ""},
        {{"use cikk"}, "list structure", "", "", ""},
        {{"use cikk"}, "close", "", "KOD", "100:100 200:200 300:300"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.statement);
        // The case before may have left the table open, even exclusively. It must be released
        // before SetUp makes the files again, and the rebuilding gives each case the same three
        // records.
        session.closeAll();
        SetUp();
        for (const auto& b : c.before) {
            Outcome before = run(b);
            ASSERT_TRUE(before.ok) << b << ": " << before.error;
        }
        Outcome o = run(c.statement);
        ASSERT_TRUE(o.ok) << o.error;
        // An empty line in the case means that the output is not checked, not that there is none:
        // LIST STRUCTURE shows seven lines.
        if (!c.line.empty()) {
            ASSERT_FALSE(o.lines.empty());
            EXPECT_EQ(o.lines.front(), c.line);
        }
        // column() opens the table in another session, which an exclusive hold left by the case
        // would refuse.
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
    // One heading, five fields and one tag. AR, the third field, is therefore at index 3 and the
    // tag at 6.
    ASSERT_EQ(o.lines.size(), 7u);
    EXPECT_NE(o.lines[0].find("3 rekord"), std::string::npos);
    EXPECT_EQ(o.lines[3], "AR         N    8  2");
    EXPECT_EQ(o.lines[6], "index kod = kod");
}

TEST_F(StatementTest, BadStatementsSayWhyAndChangeNothing) {
    // Two cases turn on widths: 'ez a név túl hosszú' has 19 characters for the 12 of NEV, and
    // 1000000 written with two decimals, 1000000.00, takes 10 places where AR has 8.
    const struct {
        std::vector<std::string> before;
        std::string statement;
        std::string error; // a part of the message
    } cases[] = {
        {{}, "", "Utasítás következne, de itt az utasítás vége áll."},
        {{}, "frobnicate cikk", "Ismeretlen utasítás: FROBNICATE."},
        {{}, "replace all nev with 'x'", "Nincs megnyitott tábla"},
        {{}, "use nincsilyen", "A(z) NINCSILYEN tábla nem található."},
        {{"use cikk"}, "replace nev with 'x'", "ALL, vagy FOR és egy feltétel"},
        {{"use cikk"}, "replace nev 'x' all", "WITH következne, de itt érték áll."},
        {{"use cikk"}, "replace all nev with 'x", "nincs záró idézőjele"},
        {{"use cikk"}, "replace all nincs with 'x'", "A(z) CIKK táblában nincs NINCS nevű mező."},
        {{"use cikk"}, "replace all ar with 'x'", "A(z) AR mezőbe szám kell, nem szöveg."},
        {{"use cikk"}, "replace all datum with {2025.02.30}", "{2025.02.30} nem dátum"},
        {{"use cikk"},
         "replace all nev with 'ez a név túl hosszú'",
         "a(z) NEV mezőbe legfeljebb 12 karakter fér"},
        {{"use cikk"},
         "replace nev with 'x' for ar = 'y'",
         "Nem hasonlítható össze: szám és szöveg."},
        {{"use cikk"}, "replace nev with 'x' for aktiv < .T.", "Logikai érték csak = és <> jellel"},
        {{"use cikk"}, "delete all for kod = '1'", "Az ALL és a FOR nem állhat együtt."},
        {{"use cikk"}, "delete for kod", "Összehasonlítás (=, <>, <, <=, >, >=) következne"},
        {{"use cikk"}, "delete for (kod = '1'", "')' következne, de itt az utasítás vége áll."},
        {{"use cikk"}, "delete all extra", "Fölösleges 'EXTRA' az utasítás végén."},
        {{"use cikk"}, "delete for kod = 12a", "12a nem szám."},
        {{"use cikk"},
         "pack",
         "A(z) PACK utasításhoz a táblát kizárólagosan kell megnyitni (USE CIKK EXCLUSIVE)."},
        {{"use cikk"}, "zap", "A(z) ZAP utasításhoz"},
        {{"use cikk exclusive"}, "alter add nev c(5)", "A(z) CIKK táblában már van NEV nevű mező."},
        {{"use cikk exclusive"}, "alter add uj x(5)", "X nem mezőtípus (C, N, F, D vagy L)."},
        {{"use cikk exclusive"},
         "alter add uj c",
         "A(z) C típusú mezőnek meg kell adni a hosszát, pl. C(10)."},
        {{"use cikk exclusive"}, "alter add uj c(300)", "egész szám 1 és 254 között"},
        {{"use cikk exclusive"},
         "alter widen nev 5",
         "A(z) NEV mező már 12 széles: a szélesítéshez nagyobb hossz kell."},
        {{"use cikk exclusive"}, "alter drop nev", "Az ALTER után ADD vagy WIDEN áll, nem DROP."},
        {{"use cikk"}, "list", "STRUCTURE következne"},
        {{"use cikk"}, "do mentes", "Képernyőt csak a programban lehet futtatni."},
        {{"use cikk"}, "replace all ar with 1 for kod = '1' ; zap", "Váratlan karakter: ';'."},
        {{"use cikk"},
         "replace all ar with 1000000",
         "Az érték nem fér el a(z) AR mezőben (N(8,2))."},
    };
    // Unlike the good statements, these share one table without rebuilding it, since each must
    // leave it as found.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.statement);
        session.closeAll();
        // Taken after closing and before the preparing statements, which are plain USEs here, so a
        // byte that differs at the end comes from the case itself.
        std::string dbf = bytesOf(dir.file("cikk.dbf"));
        std::string cdx = bytesOf(dir.file("cikk.cdx"));
        for (const auto& b : c.before) {
            ASSERT_TRUE(run(b).ok) << b;
        }
        Outcome o = run(c.statement);
        EXPECT_FALSE(o.ok);
        EXPECT_NE(o.error.find(c.error), std::string::npos) << o.error;
        EXPECT_TRUE(o.lines.empty());
        // Closing first, so that nothing the session still holds back is missed by the comparison.
        // Table and index are compared separately, as a change could reach one alone.
        session.closeAll();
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
    EXPECT_NE(o.error.find("legfeljebb 9 karakter fér"), std::string::npos) << o.error;
    session.closeAll();
    // Had the first record kept its change, this would begin with Bot:Bot, since the code is both
    // the label and the value shown here.
    EXPECT_EQ(column("KOD"), "100:100 200:200 300:300");
}

// Every step after the parser recurses over the condition's tree, so a deep one must be refused
// with a message before it is built, whether it nests by parentheses, NOTs or a long chain.
TEST_F(StatementTest, DeeplyNestedConditionsAreRefusedWithoutACrash) {
    auto repeat = [](const std::string& s, int n) {
        std::string out;
        for (int i = 0; i < n; ++i) out += s;
        return out;
    };
    auto parens = [&](int n) { return repeat("(", n) + "kod = '100'" + repeat(")", n); };
    // n counts comparisons, not ANDs: chain(3) is the first one and two more joined by and.
    auto chain = [&](int n) { return "kod = '100'" + repeat(" and kod = '100'", n - 1); };
    // The limit is tried from both sides. kMaxConditionDepth - 1 parentheses pass and one more is
    // refused, while a chain of kMaxConditionDepth comparisons still passes. The sizes of 20000
    // and 30000 are there for the stack: unchecked recursion that deep could end the process
    // instead of failing a test.
    const struct {
        std::string condition;
        bool refused;
    } cases[] = {
        {parens(kMaxConditionDepth - 1), false},
        {parens(kMaxConditionDepth), true},
        {parens(20000), true},
        {repeat("not ", kMaxConditionDepth - 1) + "kod = '100'", false},
        {repeat("not ", 30000) + "kod = '100'", true},
        {chain(kMaxConditionDepth), false},
        {chain(20000), true},
        {repeat("(", 30000), true}, // never closed: refused for its depth, not read on
    };
    ASSERT_TRUE(run("use cikk").ok);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.condition.substr(0, 40));
        Outcome o = run("count for " + c.condition);
        if (c.refused) {
            EXPECT_FALSE(o.ok);
            EXPECT_NE(o.error.find("A feltétel túl mélyen tagolt: legfeljebb 200 szint"),
                      std::string::npos)
                << o.error;
        } else {
            ASSERT_TRUE(o.ok) << o.error;
            // kod = '100' fits one of the three records and its negation the other two, so 1 and 2
            // are the possible counts.
            ASSERT_EQ(o.lines.size(), 1u);
            // an odd count of NOTs turns the match around
            EXPECT_TRUE(o.lines[0] == "1 rekord" || o.lines[0] == "2 rekord") << o.lines[0];
        }
    }
}

TEST_F(StatementTest, DoRunsTheScreenByName) {
    std::string ran;
    // The callback gets the screen's name in lower case although the statement spells it Mentes,
    // and answers whether there is such a screen. False turns into the error below. The fixture's
    // own executor is made without a callback and refuses the DO among the bad statements.
    Executor withScreens(session, [&](const std::string& name) {
        ran = name;
        return name == "mentes";
    });
    EXPECT_TRUE(withScreens.run("DO Mentes").ok);
    EXPECT_EQ(ran, "mentes");
    Outcome o = withScreens.run("do semmi");
    EXPECT_FALSE(o.ok);
    EXPECT_EQ(o.error, "Nincs semmi nevű képernyő.");
}

TEST_F(StatementTest, UseReplacesTheCurrentTableAndFailedUseKeepsIt) {
    store::Session::createTable(dir.file("masik.dbf"), {{"A", 'C', 2, 0}});
    ASSERT_TRUE(run("use cikk").ok);
    // A failed USE must keep the old table, so the new name has to be resolved before CIKK is
    // closed.
    EXPECT_FALSE(run("use nincs").ok);
    EXPECT_TRUE(session.isOpen("CIKK"));
    Outcome o = run("use masik exclusive");
    ASSERT_TRUE(o.ok) << o.error;
    EXPECT_TRUE(o.closedTables);
    EXPECT_FALSE(session.isOpen("CIKK"));
    EXPECT_EQ(session.selected()->alias(), "MASIK");
}

} // namespace
} // namespace wz::statements
