/*
 * Checks the item picker, the fund screen, taking a fund product over and the report rows against
 * table files on disk. The fixture keeps one session with the item master open in it, and the
 * picker works on that same table, so the tests read where a search or choice landed from the
 * table itself. Fund records are written to oep.dbf before the picker or browser that needs them
 * is made. What the user would be told collects in the message list, and several tests require
 * that list to stay empty.
 */
#include "core/domain/item.h"
#include "core/domain/money.h"
#include "masterdata/fund_browser.h"
#include "masterdata/picker.h"
#include "masterdata/report_rows.h"
#include "masterdata/takeover.h"

#include "md_fixture.h"

#include <tuple>

namespace wz::masterdata::test {
namespace {

// The net is gross * 100 / (100 + rate), rounded to two decimals: 10 at 27 gives 7.874, so 7.87,
// and 0.01 gives 0.00787, which rounds up to 0.01. TAM and a blank rate both count as zero, so the
// gross comes back unchanged. A negative gross keeps its sign.
TEST(NetAmount, GrossTimesHundredOverHundredPlusRate) {
    struct Case {
        const char* gross;
        const char* afa;
        const char* net;
    } cases[] = {
        {"12700", " 27", "10000.00"}, {"1000", "TAM", "1000.00"}, {"105", "  5", "100.00"},
        {"10", " 27", "7.87"},        {"0.01", " 27", "0.01"},    {"-12700", " 27", "-10000.00"},
        {"100", "", "100.00"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.gross) + " " + c.afa);
        const auto net = domain::Money::fromDecimal(m(c.gross)).netOfVat(domain::vatRate(c.afa));
        EXPECT_EQ(net.toDecimal().toString(), c.net);
    }
}

// Holds the session and the item table that the pickers share. The items pointer refers to a table
// opened in session, so it can be used only while that table stays open there.
class PickerTest : public MasterFixture {
protected:
    void SetUp() override {
        MasterFixture::SetUp();
        addItem({.cikk = "100000001", .cikknev = "ALFA BETA", .isokod = "1234567890123"});
        addItem({.cikk = "100000005", .cikknev = "ALFA ZETA"});
        // GAMMA alone has amounts chosen to divide evenly by 1.27, so that the net figures in the
        // panel test come out whole. The other items take the defaults.
        addItem({.cikk = "100000009",
                 .cikknev = "GAMMA",
                 .far = ft("12700"),
                 .tbft = ft("2540"),
                 .afa = " 27"});
        addItem({.cikk = "100000003", .cikknev = "ÁRAM KÉSZÜLÉK"});
        // Opened after the items are written, under the alias cikkek and in code order.
        items = &session.open(org + "/cikkek.dbf", store::openOptions("cikkek", "cikk"));
    }
    ItemPicker picker() { return ItemPicker(session, *items, messages, data + "/oep.dbf"); }
    // Spells a position past the last record as EOF, so that a failed positioning can stand in the
    // case tables beside ordinary codes.
    std::string current() { return items->hasRecord() ? items->trimmed("cikk") : "EOF"; }
    std::vector<std::string> texts() {
        std::vector<std::string> out;
        for (const auto& s : messages.shown) out.push_back(s.text);
        return out;
    }
    store::Session session;
    store::Table* items = nullptr;
};

// Only an exact code returns a result and so needs no further choice. A missing code leaves the
// list on the next higher one (100000004 lands on 100000005), or at EOF when there is none.
// Anything that is not all digits, the empty text included, switches to name order, where lower
// case finds upper case names.
TEST_F(PickerTest, StartPositionFromTheParameter) {
    struct Case {
        const char* parameter;
        std::optional<std::string> result;
        std::string at;
        ListOrder order;
    } cases[] = {
        {"100000005", "100000005", "100000005", ListOrder::Code},
        {"100000004", std::nullopt, "100000005", ListOrder::Code},
        {"100000099", std::nullopt, "EOF", ListOrder::Code},
        {"10000000X", std::nullopt, "100000001", ListOrder::Name}, // a name: digits sort first
        {"", std::nullopt, "100000001", ListOrder::Name},
        {"alfa", std::nullopt, "100000001", ListOrder::Name},
        // First word finds "ALFA BETA"; its first word with the rest positions further.
        {"alf zet", std::nullopt, "100000005", ListOrder::Name},
        {"ár", std::nullopt, "100000003", ListOrder::Name},
        {"zzz", std::nullopt, "EOF", ListOrder::Name},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.parameter);
        auto p = picker();
        EXPECT_EQ(p.start(c.parameter), c.result);
        EXPECT_EQ(current(), c.at);
        EXPECT_EQ(p.list().order(), c.order);
        p.close();
    }
    EXPECT_TRUE(messages.shown.empty()); // positioning by parameter never speaks
}

// A full-length code or ISO number that is not found gets the "no exact match" warning, while a
// shorter pattern without a match gets "Nincs ilyen!". A prefix that does match, such as 1000000,
// moves silently. A leading ? looks for the text inside the name and, unlike the plain name
// search, respects case.
TEST_F(PickerTest, SearchFieldMessages) {
    struct Case {
        ListOrder order;
        const char* pattern;
        std::string at;
        std::vector<std::string> shown;
    } cases[] = {
        {ListOrder::Code, "100000004", "100000005", {"Nincs pontosan egyező TTT-kód!"}},
        {ListOrder::Code, "100000099", "100000009", {"Nincs pontosan egyező TTT-kód!"}},
        {ListOrder::Code, "1000000", "100000001", {}},
        {ListOrder::Code, "2", "100000009", {"Nincs ilyen!"}},
        {ListOrder::Iso, "1234567890124", "100000009", {"Nincs pontosan egyező ISO-kód!"}},
        {ListOrder::Iso, "1234567890123", "100000001", {}},
        {ListOrder::Name, "gam", "100000009", {}},
        {ListOrder::Name, "ZZ", "100000009", {"Nincs ilyen!"}},
        {ListOrder::Name, "?ETA", "100000001", {}},
        {ListOrder::Name, "?eta", "100000009", {"Nincs ilyen!"}}, // case-sensitive
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pattern);
        messages.shown.clear();
        auto p = picker();
        // Every case begins on GAMMA, so a search that finds nothing must show as still standing
        // on 100000009.
        p.start("100000009");
        p.list().setOrder(c.order);
        p.list().search(c.pattern);
        EXPECT_EQ(current(), c.at);
        EXPECT_EQ(texts(), c.shown);
        for (const auto& s : messages.shown) EXPECT_EQ(s.kind, "warning");
        p.close();
    }
}

// The matches for ?ETA are AAA ZETA, ALFA BETA and ALFA ZETA in name order, though the first was
// stored last. The walk must therefore follow the index and not the record numbers.
TEST_F(PickerTest, SearchOnWalksTheMatchesInNameOrderThenSaysNoMore) {
    addItem({.cikk = "100000007", .cikknev = "AAA ZETA"}); // stored last, named first
    auto p = picker();
    p.start("");
    p.list().search("?ETA");
    EXPECT_EQ(current(), "100000007");
    p.list().searchOn();
    EXPECT_EQ(current(), "100000001");
    EXPECT_TRUE(p.list().searchOnShown());
    p.list().searchOn();
    EXPECT_EQ(current(), "100000005");
    p.list().searchOn();
    // With no match left, the position stays on the last one found instead of running to EOF, and
    // the search-on control disappears along with the single message.
    EXPECT_EQ(current(), "100000005");
    EXPECT_FALSE(p.list().searchOnShown());
    EXPECT_EQ(texts(), std::vector<std::string>{"Nincs több!"});
}

// The picker puts back the order it found, but leaves the table on the chosen record. It closes
// the fund master only if it had opened it itself.
TEST_F(PickerTest, CloseRestoresOrderAndOwnFundMaster) {
    items->setOrder("cikkiso");
    {
        auto p = picker();
        EXPECT_TRUE(session.isOpen("oep"));
        p.start("alfa zeta");
        EXPECT_EQ(p.choose(), "100000005");
        p.close();
        // Cancelling yields nine blanks, the width of a code, and not an empty string.
        EXPECT_EQ(p.cancel(), std::string(9, ' '));
    }
    EXPECT_EQ(items->order(), "cikkiso");
    EXPECT_EQ(current(), "100000005");
    EXPECT_FALSE(session.isOpen("oep"));
    // A fund master the caller had open stays open.
    session.open(data + "/oep.dbf", store::openOptions("oep", "cikknev"));
    picker().close();
    EXPECT_TRUE(session.isOpen("oep"));
}

TEST_F(PickerTest, PanelsShowNetAmountsAndTheFundRecordOnlyWhenListed) {
    {
        // Written through a session of its own, which ends with this block, before the picker
        // opens the same file.
        store::Session w;
        auto& oep = w.open(data + "/oep.dbf");
        oep.appendBlank();
        oep.replace("cikk", Value(std::string("100000009")));
        oep.replace("far", Value(m("1000")));
        oep.replace("tbft", Value(m("400")));
        oep.replace("afa", Value(std::string("TAM")));
        oep.replace("rhon", Value(true));
    }
    auto p = picker();
    p.start("100000009");
    const Detail d = p.detail();
    EXPECT_EQ(d.amounts.nettoFar, m("10000"));
    // terit is far less tbft: 12700 - 2540 = 10160. Its net is 10160 / 1.27 = 8000, and that of
    // tbft is 2540 / 1.27 = 2000.
    EXPECT_EQ(d.amounts.terit, m("10160"));
    EXPECT_EQ(d.amounts.nettoTerit, m("8000"));
    EXPECT_EQ(d.amounts.nettoTbft, m("2000"));
    auto panel = p.fundPanel();
    ASSERT_TRUE(panel);
    EXPECT_EQ(panel->amounts.nettoFar, m("1000"));
    // The fund record is rated TAM, so nothing is taken off: 1000 - 400 = 600.
    EXPECT_EQ(panel->amounts.nettoTerit, m("600"));
    EXPECT_TRUE(panel->rhon);
    // The cell is filled from the item record alone, so the rhon mark set in the fund record
    // leaves it blank, at its full width of 25.
    EXPECT_EQ(jogcimekCell(*items), std::string(25, ' '));
    p.list().setOrder(ListOrder::Code);
    // The panel follows the record the item table stands on. No fund record carries this code, so
    // it comes back empty.
    items->seek("100000001");
    EXPECT_FALSE(p.fundPanel());
}

TEST_F(PickerTest, TakeOverUsesTheFundConsumerPriceAndTurnsTheRowGreen) {
    store::Table& oep = session.open(data + "/oep.dbf", store::openOptions("oep"));
    oep.appendBlank();
    oep.replace("cikk", Value(std::string("200000001")));
    oep.replace("cikknev", Value(std::string("UJ TERMEK")));
    oep.replace("teljnev", Value(std::string("UJ TERMEK TELJES *U")));
    oep.replace("far", Value(m("5000")));
    oep.replace("tbar", Value(m("4000")));
    oep.replace("tbft", Value(m("3000")));
    oep.replace("r100ft", Value(m("4500")));
    oep.replace("r90", Value(true));
    oep.replace("ufd", Value(store::Date(20250101)));
    items->setOrder("cikknev");
    items->goTop();
    // Styling a row has to look the fund code up in the item master, so the position and the order
    // are both checked to be unchanged afterwards. A list that is drawing itself depends on that.
    const uint32_t before = items->recno();
    EXPECT_FALSE(fundRowStyle(oep, *items).green);
    EXPECT_TRUE(fundRowStyle(oep, *items).strongYellow);
    EXPECT_EQ(items->recno(), before);
    EXPECT_EQ(items->order(), "cikknev");
    takeOver(oep, *items);
    EXPECT_TRUE(fundRowStyle(oep, *items).green);
    ASSERT_TRUE(inItemMaster(*items, "200000001"));
    items->setOrder("cikk");
    ASSERT_TRUE(items->seek("200000001"));
    // The new item's tbar comes from the fund's far, 5000, and not from the fund's own tbar of
    // 4000.
    EXPECT_EQ(items->number("tbar"), m("5000"));
    EXPECT_EQ(items->number("tbft"), m("3000"));
    EXPECT_EQ(items->number("r100ft"), m("4500"));
    EXPECT_TRUE(items->logical("r90"));
    EXPECT_EQ(items->trimmed("teljnev"), "UJ TERMEK TELJES *U");
    // The fund's ufd is not carried over; a product just taken over has an empty date.
    EXPECT_TRUE(items->date("ufd") == store::Date());
}

// ZULU has the code of the own item GAMMA, so it counts as already taken even though the names
// differ. BRAVO is the only product that can be taken over, and only once.
TEST_F(PickerTest, FundScreenTakesOverOnlyProductsNotYetOwn) {
    {
        store::Session w;
        auto& oep = w.open(data + "/oep.dbf");
        for (auto [code, name, iso] : {std::tuple{"100000009", "ZULU", "1111111111111"},
                                       std::tuple{"300000001", "BRAVO", "2222222222222"}}) {
            oep.appendBlank();
            oep.replace("cikk", Value(std::string(code)));
            oep.replace("cikknev", Value(std::string(name)));
            oep.replace("isokod", Value(std::string(iso)));
            oep.replace("far", Value(m("100")));
        }
    }
    FundBrowser b(session, messages, data + "/oep.dbf", org + "/cikkek.dbf");
    EXPECT_EQ(b.fund().trimmed("cikknev"), "BRAVO"); // name order, first product
    EXPECT_TRUE(b.takeOverShown());
    EXPECT_TRUE(b.takeOver());
    EXPECT_TRUE(b.rowStyle().green);
    EXPECT_FALSE(b.takeOverShown());
    EXPECT_FALSE(b.takeOver()); // no second copy
    b.list().setOrder(ListOrder::Iso);
    b.list().search("1111111111111");
    EXPECT_EQ(b.choose(), "100000009");
    EXPECT_FALSE(b.takeOverShown()); // already an own item
    EXPECT_TRUE(messages.shown.empty());
    b.close();
    EXPECT_FALSE(session.isOpen("oep"));
    EXPECT_TRUE(session.isOpen("cikkek")); // the caller's, left open
    // Read through the fixture's own table, which shows that the browser's copy is visible there
    // and that closing the browser did not invalidate items.
    items->setOrder("cikk");
    ASSERT_TRUE(items->seek("300000001"));
    EXPECT_EQ(items->trimmed("cikknev"), "BRAVO");
}

TEST_F(PickerTest, ReportListsTheItemsInTheCurrentOrder) {
    items->setOrder("cikknev");
    ASSERT_TRUE(items->seek("GAMMA"));
    // Called while standing on the last name, yet it must return all four rows from the top and
    // then go back to GAMMA.
    const auto rows = reportRows(*items);
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows[0].cikknev, "ALFA BETA");
    EXPECT_EQ(rows[2].cikknev, "ÁRAM KÉSZÜLÉK"); // Á sorts with A, after ALFA
    EXPECT_EQ(rows[3].cikk, "100000009");
    EXPECT_EQ(rows[3].terit, m("10160"));
    EXPECT_EQ(items->trimmed("cikknev"), "GAMMA");
}

TEST_F(PickerTest, AnAmountBeyondWholeFillerIsRefusedNotShownAsZero) {
    // A foreign item master whose price field is wider than any amount of ours.
    const std::string path = org + "/wide.dbf";
    store::Session::createTable(path, {{"cikk", 'C', 9},
                                       {"cikknev", 'C', 40},
                                       {"far", 'N', 20, 0},
                                       {"tbft", 'N', 12, 2},
                                       {"afa", 'C', 3},
                                       {"tbsz", 'C', 3},
                                       {"kisz", 'C', 20},
                                       {"isokod", 'C', 13},
                                       {"ufd", 'D', 8}});
    store::Session w;
    store::Table& t = w.open(path);
    t.appendBlank();
    t.replace("cikk", Value(std::string("100000001")));
    // In fillér this is 10^19, more than a signed 64-bit integer can hold (about 9.22 * 10^18).
    // Both readers must throw rather than return a wrong amount.
    t.replace("far", Value(Decimal(100000000000000000LL, 0))); // 10^17 Ft
    EXPECT_THROW(detailOf(t), domain::AmountOutOfRange);
    EXPECT_THROW(reportRows(t), domain::AmountOutOfRange);
    // The same record with an ordinary price reads normally, so the refusal came from the amount
    // and not from the foreign table layout.
    t.replace("far", Value(Decimal(1270, 0)));
    EXPECT_EQ(detailOf(t).amounts.far, m("1270"));
}

} // namespace
} // namespace wz::masterdata::test
