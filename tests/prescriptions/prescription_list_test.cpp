/*
 * Checks which prescription lines the list selects and how the summary groups and adds them up.
 * The fixture stores five prescriptions and opens forg and forgtet in one session. Selection and
 * summary each come in two ways, from lines held in ListRows and from a walk over the tables, and
 * both must give the same result. A selection must also leave the orders of both tables and the
 * position in forg as it found them. The last test writes a summary out and reads it back through
 * a second session.
 */
#include "prescriptions/prescription_list.h"

#include "core/rules/text.h"
#include "core/store/session.h"
#include "prescriptions/forg_fixture.h"

#include <gtest/gtest.h>

#include <functional>

namespace wz::prescriptions {
namespace {

using store::Date;
using store::Decimal;

// Four of the dates sit at the edges of months, 31 January, 1 and 29 February and 1 March, so a
// limit off by one day changes a result. Bot has two codes, 111111111 in prescriptions 1, 3 and 5
// and 333333333 in 2, which the summary has to merge.
class PrescriptionListTest : public ::testing::Test {
protected:
    void SetUp() override {
        fx.add({{1,
                 20240131,
                 "100000001",
                 "1",
                 3,
                 "0001",
                 false,
                 "",
                 {{"111111111", "Bot", 1, 1000, 900, 100},
                  {"222222222", "Kerekesszék", 2, 5000, 4000, 1000, "A", "  5"}}},
                {2,
                 20240201,
                 "100000002",
                 "2",
                 3,
                 "0002",
                 false,
                 "",
                 {{"333333333", "Bot", 3, 3000, 2700, 300}}},
                {3,
                 20240215,
                 "100000003",
                 "3",
                 1,
                 "0001",
                 true,
                 "",
                 {{"111111111", "Bot", -1, -1000, -900, -100}}},
                {4,
                 20240229,
                 "100000001",
                 "4",
                 0,
                 "0001",
                 false,
                 "",
                 {{"444444444", "Ágytál", 1, 700, 0, 700}}},
                {5,
                 20240301,
                 "100000002",
                 "5",
                 1,
                 "0001",
                 false,
                 "",
                 {{"111111111", "Bot", 1, 1000, 900, 100}}}});
        // In taj order prescription 4 comes before 2, since it shares its taj with 1. The expected
        // lists run from 1 to 5, so the selection has to use another order and put this one back.
        forg = &session.open(fx.forgPath(), store::openOptions("forg", "taj"));
        forgtet = &session.open(fx.forgtetPath(), store::openOptions("forgtet", "sorcikk"));
    }

    static ListCriteria place2() {
        ListCriteria c;
        c.forghely = "0002";
        return c;
    }

    // "sorszam/cikk" of each selected line, in list order.
    std::vector<std::string> select(const ListCriteria& c) {
        ListRows rows = selectLines(*forg, *forgtet, c);
        std::vector<std::string> out;
        for (const ListedLine& r : rows.rows)
            out.push_back(rows.text(r, "sorszam") + "/" + rows.text(r, "cikk"));
        return out;
    }

    test::ForgFixture fx;
    store::Session session;
    store::Table* forg = nullptr;
    store::Table* forgtet = nullptr;
};

TEST_F(PrescriptionListTest, SelectsLinesMeetingEveryCriterion) {
    struct Case {
        const char* name;
        ListCriteria criteria;
        std::vector<std::string> lines;
    };
    // Both limits belong to the range: 1 February takes in prescription 2 and 29 February
    // prescription 4.
    const Date feb1(2024, 2, 1), feb29(2024, 2, 29);
    // Starts from default criteria, which select every line, so each case shows the effect of just
    // what it sets.
    auto with = [](const std::function<void(ListCriteria&)>& set) {
        ListCriteria c;
        set(c);
        return c;
    };
    const Case cases[] = {
        {"everything",
         {},
         {"1/111111111", "1/222222222", "2/333333333", "3/111111111", "4/444444444",
          "5/111111111"}},
        {"february",
         with([&](ListCriteria& c) { c.from = feb1, c.to = feb29; }),
         {"2/333333333", "3/111111111", "4/444444444"}},
        {"from only",
         with([&](ListCriteria& c) { c.from = feb29; }),
         {"4/444444444", "5/111111111"}},
        {"to only",
         with([](ListCriteria& c) { c.to = Date(2024, 1, 31); }),
         {"1/111111111", "1/222222222"}},
        {"place", with([](ListCriteria& c) { c.forghely = "0002"; }), {"2/333333333"}},
        {"legal title",
         with([](ListCriteria& c) { c.jog = 3; }),
         {"1/111111111", "1/222222222", "2/333333333"}},
        {"item",
         with([](ListCriteria& c) { c.cikk = "111111111"; }),
         {"1/111111111", "3/111111111", "5/111111111"}},
        {"corrections", with([](ListCriteria& c) { c.correctionsOnly = true; }), {"3/111111111"}},
        {"vat", with([](ListCriteria& c) { c.afa = "5"; }), {"1/222222222"}},
        {"taj", with([](ListCriteria& c) { c.taj = "100000002"; }), {"2/333333333", "5/111111111"}},
        {"nothing", with([](ListCriteria& c) { c.from = Date(2025, 1, 1); }), {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Puts forg on a known record, the first in taj order, to which both ways of selecting
        // must return.
        forg->goTop();
        const uint32_t at = forg->recno();
        EXPECT_EQ(select(c.criteria), c.lines);
        EXPECT_EQ(forg->order(), "taj");
        EXPECT_EQ(forgtet->order(), "sorcikk");
        EXPECT_EQ(forg->recno(), at);
        // The same lines one at a time, the tables left as they were.
        std::vector<std::string> visited;
        // The visitor gets the tables themselves, where sorszam has blanks on the left. It needs
        // core::trim for them, because trimmed() keeps leading blanks, as the subtotal titles in
        // the last test show.
        visitLines(*forg, *forgtet, c.criteria, [&](const store::Table& h, const store::Table& l) {
            visited.push_back(std::string(core::trim(h.text("sorszam"))) + "/" + l.trimmed("cikk"));
        });
        EXPECT_EQ(visited, c.lines);
        EXPECT_EQ(forg->order(), "taj");
        EXPECT_EQ(forgtet->order(), "sorcikk");
        EXPECT_EQ(forg->recno(), at);
    }
}

TEST_F(PrescriptionListTest, SelectedLinesCarryTheirHeader) {
    // One set of accessors reads both records: taj and datum come from the header, cikknev and
    // menny from the line.
    ListRows rows = selectLines(*forg, *forgtet, place2());
    ASSERT_EQ(rows.rows.size(), 1u);
    EXPECT_EQ(rows.text(rows.rows[0], "taj"), "100000002");
    EXPECT_EQ(rows.date(rows.rows[0], "datum"), Date(2024, 2, 1));
    EXPECT_EQ(rows.text(rows.rows[0], "cikknev"), "Bot");
    EXPECT_EQ(rows.number(rows.rows[0], "menny"), Decimal(3, 0));
    EXPECT_EQ(rows.text(rows.rows[0], "orvos"), "2"); // the header's identifier
}

TEST_F(PrescriptionListTest, SummaryGroupsByTitleAndNameWithSubtotals) {
    // menny is in whole units, the three amounts in hundredths: 700 with a scale of 2 is 7.00.
    struct Expect {
        SummaryRow::Kind kind;
        const char* munkalap;
        const char* cikk;
        const char* cikknev;
        int64_t menny, ertek, tbtam, terit;
    };
    using K = SummaryRow::Kind;
    // Groups follow the number of the legal title, 0, 1 and 3, not its name. In the last group Bot
    // adds up 1 + 3 = 4 units and 1000 + 3000 = 4000. The Normatív row stays although +1 and -1
    // cancel out. Subtotals leave menny at 0 instead of adding units of different items, and the
    // grand total is 700 + 0 + 9000 = 9700.
    const Expect expected[] = {
        {K::Item, "??????", "444444444", "Ágytál", 1, 700, 0, 700},
        {K::Subtotal, "    Összesen:", "", "", 0, 700, 0, 700},
        {K::Item, "Normatív", "111111111", "Bot", 0, 0, 0, 0},
        {K::Subtotal, "    Összesen:", "", "", 0, 0, 0, 0},
        // Two codes named alike fall into one row, under the code of the first line.
        {K::Item, "Közgyógy", "111111111", "Bot", 4, 4000, 3600, 400},
        {K::Item, "Közgyógy", "222222222", "Kerekesszék", 2, 5000, 4000, 1000},
        {K::Subtotal, "    Összesen:", "", "", 0, 9000, 7600, 1400},
        {K::GrandTotal, "Mindösszesen:", "", "", 0, 9700, 7600, 2100},
    };
    // From the selected lines held, and read from the tables one line at a time.
    const std::vector<SummaryRow> built[] = {summarise(selectLines(*forg, *forgtet, {})),
                                             summariseLines(*forg, *forgtet, {})};
    for (const std::vector<SummaryRow>& s : built) {
        ASSERT_EQ(s.size(), std::size(expected));
        for (size_t i = 0; i < s.size(); ++i) {
            SCOPED_TRACE(i);
            const Expect& e = expected[i];
            EXPECT_EQ(s[i].kind, e.kind);
            EXPECT_EQ(s[i].munkalap, e.munkalap);
            EXPECT_EQ(s[i].cikk, e.cikk);
            EXPECT_EQ(s[i].cikknev, e.cikknev);
            EXPECT_EQ(s[i].menny, Decimal(e.menny, 0));
            EXPECT_EQ(s[i].ertek, Decimal(e.ertek, 2));
            EXPECT_EQ(s[i].tbtam, Decimal(e.tbtam, 2));
            EXPECT_EQ(s[i].terit, Decimal(e.terit, 2));
        }
    }
    // No lines means no rows at all, not even a grand total of zero.
    EXPECT_TRUE(summarise(ListRows{}).empty());
    ListCriteria none;
    none.from = Date(2030, 1, 1);
    EXPECT_TRUE(summariseLines(*forg, *forgtet, none).empty());
}

TEST_F(PrescriptionListTest, SummaryTablesStayInTheMainDirectory) {
    const std::vector<SummaryRow> s = summarise(selectLines(*forg, *forgtet, place2()));
    // Both tables must get the same rows. Each is opened in a new session, so the rows are read
    // back from the main directory and not from the summary in memory.
    writeSummaryTables(s, fx.build.main());
    for (const char* name : {"lista2", "lista_"}) {
        SCOPED_TRACE(name);
        store::Session other;
        store::Table& t = other.open(fx.build.path(fx.build.main(), name));
        std::vector<std::string> rows;
        for (t.goTop(); !t.eof(); t.skip())
            rows.push_back(t.trimmed("munkalap") + "|" + t.trimmed("cikk") + "|" +
                           t.number("menny").toString() + "|" + t.number("ertek").toString());
        // One line of 3 units and 3000 hundredths gives three rows: the item with 30.00, its
        // subtotal and the grand total. The four blanks before the subtotal title are part of the
        // stored text.
        EXPECT_EQ(rows, (std::vector<std::string>{"Közgyógy|333333333|3.00|30.00",
                                                  "    Összesen:||0.00|30.00",
                                                  "Mindösszesen:||0.00|30.00"}));
    }
}

} // namespace
} // namespace wz::prescriptions
