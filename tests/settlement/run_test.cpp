// The run over a small organisation directory: what it writes into the settlement tables and
// files, what it rejects, and that it leaves the prescriptions alone.
#include "core/rules/messages.h"
#include "settlement/delivery.h"
#include "settlement/settle_period.h"
#include "settlement/settlement_file.h"
#include "settlement/settlement_run.h"
#include "settlement/settlement_tables.h"
#include "support/scripted_messages.h"
#include "support/settlement_fields.h"

#include "org_fixture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace wz::settlement {
namespace {

using wz::test::recordField;
using wz::test::recordFields;

using namespace test_support;

// Binary mode and stream-buffer iterators keep CR LF, spaces and the closing 0x1A, which the size
// checks below count. A file that cannot be opened gives an empty string, not a failure.
std::string slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// What a test can look at after a run, copied out before the session and its tables go.
struct Ran {
    RunResult result;
    SettlementOutput out;
    std::vector<std::vector<std::string>> errors; // hiba, sorszam, hibamezo
};

// Settles in a session of its own and closes it on return, so a test may reopen or compare the
// files afterwards. The opening and the run both take the line layout from
// in.settings.nineCharStamp and so cannot disagree. withBno is passed separately and has to be
// true when in.checkBno is.
Ran run(OrgFixture& org, const RunInput& in, bool withBno = false) {
    store::Session s;
    // Declared after the session, so it is destroyed first, while the session still exists.
    store::OpenedTables tables(s);
    openSettlement(s, tables, {org.dir.path(), org.dir.path(), in.settings.nineCharStamp, withBno});
    Ran r;
    const SettledPeriod settled = settlePeriod(s, {in, "1", org.dir.path() + "/tbfelad"});
    r.result = settled.result;
    r.out = settled.output;
    // The lines taken as the run wrote them are what its item table holds.
    EXPECT_EQ(std::vector<std::string>(r.out.items.begin(), r.out.items.end()),
              tableLines(s.table("tbforg")));
    // Each row holds five strings: 0 the error code, 1 the prescription number with its leading
    // spaces, 2 the field or message, 3 the doctor code, 4 the date as yyyymmdd. The tests index
    // by position, so a further column belongs at the end.
    store::Table& h = s.table("tbhiba");
    for (h.goTop(); !h.eof(); h.skip())
        r.errors.push_back({h.number("hiba").toString(), h.trimmed("sorszam"),
                            h.trimmed("hibamezo"), h.trimmed("orvos"),
                            std::to_string(h.date("datum").ymd)});
    return r;
}

// Overwrites bytes of a stored field of record recno, as a damaged file would hold them.
void damage(const std::string& path, const char* field, uint32_t recno, const std::string& bytes) {
    uint64_t at = 0;
    {
        // The session serves only to find the position and closes with this block, before the file
        // is changed behind it.
        store::Session s;
        store::Table& t = s.open(path);
        const auto& f = t.field(t.fieldIndex(field));
        at = t.header().headerLength + uint64_t(recno - 1) * t.header().recordLength +
             static_cast<uint64_t>(f.offset);
    }
    // in together with out keeps the existing content; out alone would empty the table.
    std::fstream io(path, std::ios::binary | std::ios::in | std::ios::out);
    io.seekp(static_cast<std::streamoff>(at));
    io.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Prescription 1 is settled with both its items, 2 and 4 are rejected, and 3 and 5 lie one day
// outside January on either side. Those two are passed over without an error row, so rejected is 2
// and not 4.
TEST(Run, SettlesThePeriodAndListsRejectedPrescriptions) {
    OrgFixture org;
    org.prescription(1, {}, {{}, {{"cikk", text("312345679")}}});
    org.prescription(2, {{"bno", text("")}}, {{}});
    org.prescription(3, {{"datum", date(2025, 2, 1)}}, {{}});           // next period
    org.prescription(4, {{"orvos", text("123456789012000001")}}, {{}}); // code of 1
    org.prescription(5, {{"datum", date(2024, 12, 31)}}, {{}});         // previous period
    // Raw bytes are compared at the end, so even a rewrite that leaves the field values equal but
    // touches a flag or padding would show.
    const std::string forgBefore = slurp(org.path("forg")) + slurp(org.path("forgtet"));

    const Ran r = run(org, org.input());
    ASSERT_EQ(r.out.items.size(), 2u);
    EXPECT_EQ(recordField(r.out.items[0], "magioszt"), "30");
    EXPECT_EQ(recordField(r.out.items[1], "magioszt"), "31");
    EXPECT_EQ(recordField(r.out.items[0], "orvos"), "123456789012000001");
    ASSERT_EQ(r.errors.size(), 2u);
    EXPECT_EQ(r.errors[0],
              (std::vector<std::string>{"1", "     2", "BNO", "123456789012000002", "20250110"}));
    // The message ends in the six-character number of the prescription that used the doctor code
    // first.
    EXPECT_EQ(r.errors[1], (std::vector<std::string>{"4", "     4", "Dupla orvoskód     1",
                                                     "123456789012000001", "20250110"}));
    // 51 characters without a line end. The 000002 before the two dates is the record count and
    // has to agree with the two item lines.
    EXPECT_EQ(r.out.header, "QZ1704.00123456010000022025010120250131000000000500");
    EXPECT_EQ(r.result.records, 2);
    EXPECT_EQ(r.result.rejected, 2);
    EXPECT_EQ(r.result.telepsz, 1);
    // Amounts are whole hundredths. Two lines of 40000 make 80000, and stamnet 76190 plus stamafa
    // 3810 add up to the same sum.
    EXPECT_EQ(r.result.summary.value("stam5br"), 80000);
    EXPECT_EQ(r.result.summary.value("stambr"), 80000);
    EXPECT_EQ(r.result.summary.value("stamnet"), 76190);
    EXPECT_EQ(r.result.summary.value("stamafa"), 3810);
    EXPECT_EQ(r.result.sumterit, 120000);
    EXPECT_EQ(slurp(org.path("forg")) + slurp(org.path("forgtet")), forgBefore);
}

// Prescription 1 keeps the fixture's own place and is otherwise fit to settle, so only the place
// filter can leave it out.
TEST(Run, OnePlaceOnly) {
    OrgFixture org;
    org.prescription(1, {}, {{}});
    org.prescription(2, {{"forghely", text("0002")}}, {{}});
    RunInput in = org.input();
    in.forghely = "0002";
    const Ran r = run(org, in);
    ASSERT_EQ(r.out.items.size(), 1u);
    EXPECT_EQ(recordField(r.out.items[0], "forghely"), "0002");
}

// With no prescription appended the run still makes a header, and both files are still delivered.
TEST(Run, EmptyPeriodGivesZeroCountAndAnItemFileOfOneByte) {
    OrgFixture org;
    const Ran r = run(org, org.input());
    EXPECT_TRUE(r.errors.empty());
    EXPECT_TRUE(r.out.items.empty());
    EXPECT_EQ(recordField(r.out.header, "recdb"), "000000");
    EXPECT_EQ(r.result.summary.value("stambr"), 0);
    wz::test::TempDir felad;
    DeliveryContext ctx;
    ctx.tbdb = "1";
    ctx.datum1 = core::Date(2025, 1, 1);
    ctx.datum2 = core::Date(2025, 1, 31);
    const auto w = writeTbfelad(felad.path(), r.out, ctx);
    ASSERT_TRUE(w);
    EXPECT_EQ(w->header, felad.file("Fej.txt"));
    EXPECT_EQ(w->items, felad.file("Frg01401.txt"));
    // The end mark stands alone, with no line end before it. The header is 51 characters, CR LF
    // and the end mark, 54 bytes.
    EXPECT_EQ(slurp(w->items), "\x1A");
    EXPECT_EQ(slurp(w->header).size(), 54u);
}

TEST(Run, FeeLinesMakeOneFeeRecordAtTheEnd) {
    OrgFixture org;
    const Fields fee = {{"cikk", text("999999999")},
                        {"menny", num(200)},
                        {"far", num(30000)},
                        {"tbft", num(0)},
                        {"tbar", num(0)},
                        {"tbsz", text("  0")}};
    // The first prescription has an ordinary item beside its fee line, the second has nothing but
    // the fee. Fee lines give no item line of their own, so one ordinary line and one collected
    // fee record remain.
    org.prescription(1, {{"jog", num(5, 0)}}, {{}, fee});
    org.prescription(2, {{"jog", num(5, 0)}}, {fee});
    const Ran r = run(org, org.input());
    ASSERT_EQ(r.out.items.size(), 2u);
    const std::string& last = r.out.items[1];
    EXPECT_EQ(recordField(last, "orvos"), "950345600000051297");
    EXPECT_EQ(recordField(last, "forgkod"), "61");
    EXPECT_EQ(recordField(last, "menny"), "     -1.000000");
    // The two fee lines of 30000 add up to 60000 hundredths, booked as a deduction of 600.00 with
    // a quantity of -1. Together with the ordinary item's 40000 this takes stambr to -20000.
    EXPECT_EQ(recordField(last, "tbft"), "     -600.00");
    EXPECT_EQ(r.result.summary.value("venykezbrutto"), -60000);
    EXPECT_EQ(r.result.summary.value("stambr"), 40000 - 60000);
}

TEST(Run, FileLinesOfBothLayouts) {
    for (bool nine : {false, true}) {
        OrgFixture org;
        org.prescription(1, {}, {{}});
        RunInput in = org.input();
        in.settings.nineCharStamp = nine;
        const Ran r = run(org, in);
        wz::test::TempDir felad;
        DeliveryContext ctx;
        ctx.tbdb = "1";
        ctx.datum1 = in.settings.datum1;
        ctx.datum2 = in.settings.datum2;
        const auto w = writeTbfelad(felad.path(), r.out, ctx);
        ASSERT_TRUE(w);
        const std::string items = slurp(w->items);
        // One line of 382 or 400 characters plus CR LF is 384 or 402 bytes, and the end mark adds
        // one.
        EXPECT_EQ(items.size(), (nine ? 402u : 384u) + 1) << nine;
        EXPECT_EQ(items.substr(items.size() - 3), "\r\n\x1A");
        EXPECT_EQ(slurp(w->header).substr(0, 53).size(), 53u);
        // The header text ends at position 51 in both layouts, and nothing may follow the end
        // mark.
        EXPECT_EQ(slurp(w->header).substr(51), "\r\n\x1A");
    }
}

// Each prescription has one item, so record 2 of forgtet belongs to prescription 2. The unreadable
// date costs prescription 1 and the unreadable quantity prescription 2, while the third is settled
// as usual.
TEST(Run, DamagedValuesAreListedNotFatal) {
    OrgFixture org;
    org.dir.keepUnchecked(); // damaged on purpose
    org.prescription(1, {}, {{}});
    org.prescription(2, {}, {{}});
    org.prescription(3, {}, {{}});
    damage(org.path("forg"), "fdat", 1, "2025AB05");
    damage(org.path("forgtet"), "menny", 2, "  1x.00");
    const Ran r = run(org, org.input());
    ASSERT_EQ(r.errors.size(), 2u);
    EXPECT_EQ(r.errors[0][2], "Felírás dátuma");
    EXPECT_EQ(r.errors[1][0], "1");
    EXPECT_EQ(r.errors[1][2], "menny");
    EXPECT_EQ(r.out.items.size(), 1u);
}

TEST(Run, RandomDamageNeverStopsTheRun) {
    OrgFixture org;
    org.dir.keepUnchecked(); // damaged on purpose
    for (int i = 1; i <= 12; ++i) org.prescription(i, {}, {{}, {{"cikk", text("412345678")}}});
    const char* forgFields[] = {"datum", "fdat", "jog",     "kolcsho", "korr",
                                "orvos", "taj",  "szuldat", "bno",     "hr100"};
    const char* itemFields[] = {"menny", "far", "tbft", "kvaft", "fmenny", "afa", "cikk"};
    // A fixed start value draws the same numbers on each run, so a failure can be repeated. The
    // arithmetic is unsigned, where wrapping round is well defined.
    uint32_t seed = 12345;
    auto next = [&seed] { return seed = seed * 1103515245u + 12345u; };
    for (int k = 0; k < 30; ++k) {
        // One to four characters from 0x20 to 0x7E. In a field narrower than that the rest spills
        // into its neighbours, so fields not listed above can be damaged too.
        std::string bytes(1 + next() % 4, ' ');
        for (char& c : bytes) c = static_cast<char>(0x20 + next() % 0x5F);
        if (k % 2 == 0)
            damage(org.path("forg"), forgFields[next() % 10], 1 + next() % 12, bytes);
        else
            damage(org.path("forgtet"), itemFields[next() % 7], 1 + next() % 24, bytes);
    }
    const Ran r = run(org, org.input());
    // Twelve prescriptions of two items make 24 item records, the ceiling for lines and rejections
    // together. How they divide depends on the damage and is left open.
    EXPECT_LE(r.result.rejected + static_cast<int64_t>(r.out.items.size()), 24);
    for (const auto& line : r.out.items) EXPECT_EQ(line.size(), 382u);
}

TEST(Run, MissingItemMasterRecordIsNoFault) {
    OrgFixture org;
    org.append("cikkek", {{"cikk", text("312345679")}, {"cikkjavit", store::Value(true)}});
    // The second item is the one with a record in cikkek. The first is settled all the same, with
    // 00 as its code, instead of being rejected.
    org.prescription(1, {}, {{{"gyartszam", text("G1")}}, {{"cikk", text("312345679")}}});
    const Ran r = run(org, org.input());
    ASSERT_EQ(r.out.items.size(), 2u);
    EXPECT_EQ(recordField(r.out.items[0], "forgkod"), "00"); // not in the master
    EXPECT_EQ(recordField(r.out.items[1], "forgkod"), "J0"); // a repair item of the master
}

TEST(Run, OverflowingAmountIsWrittenAsAsterisksAndReported) {
    OrgFixture org;
    org.prescription(1, {}, {{{"menny", num(999900)}, {"far", num(999999999)}}});
    const Ran r = run(org, org.input());
    ASSERT_EQ(r.out.items.size(), 1u);
    // An amount too wide for its 12 characters fills them with asterisks, so the fields after it
    // keep their places. The line is still written, and overflows names each field concerned.
    EXPECT_EQ(recordField(r.out.items[0], "far"), "************");
    EXPECT_EQ(r.result.overflows, (std::vector<std::string>{"1: far", "1: terit"}));
}

TEST(Run, DiagnosisMustBeValidOnTheRedemptionDay) {
    OrgFixture org;
    // The table has to exist before the record is appended and before run() opens the settlement
    // with withBno set.
    core::createTable(core::tableDefn("bnotorzs"), org.path("bnotorzs"));
    org.append(
        "bnotorzs",
        {{"kod10", text("M170")}, {"erv_kezd", text("20000101")}, {"erv_vege", text("20250106")}});
    // The last day of validity still counts: erv_vege is 20250106, so the 6th passes and the 7th
    // fails.
    org.prescription(1, {}, {{}});                           // redeemed on the 6th
    org.prescription(2, {{"bdat", date(2025, 1, 7)}}, {{}}); // a day too late
    org.prescription(3, {{"bno", text("M17")}}, {{}});       // a prefix only
    org.prescription(4, {{"bno", text("Z99")}, {"korr", store::Value(true)}},
                     {{{"korr", text("42")}}}); // corrections are not checked
    RunInput in = org.input();
    in.checkBno = true;
    const Ran r = run(org, in, true);
    ASSERT_EQ(r.errors.size(), 2u);
    EXPECT_EQ(r.errors[0][1], "     2");
    EXPECT_EQ(r.errors[0][2], "Érvénytelen BNO");
    EXPECT_EQ(r.errors[1][1], "     3");
    // The lines of prescriptions 1 and 4.
    EXPECT_EQ(r.out.items.size(), 2u);
}

TEST(Run, SerialNumberIsStoredInTheOrganisationRecord) {
    OrgFixture org;
    {
        store::Session s;
        storeSerialNumber(s.open(org.path("ceg")), 6);
    }
    // A new session reads the record back from the file after the writing one has closed. The
    // unchanged tbkod shows that the other fields were left alone.
    store::Session s;
    store::Table& ceg = s.open(org.path("ceg"));
    ceg.goTop();
    EXPECT_EQ(ceg.number("tbsorsz"), store::Decimal(6, 0));
    EXPECT_EQ(ceg.trimmed("tbkod"), "123456");
}

TEST(Run, SummaryFailureIsListedAndEndsThatPrescription) {
    OrgFixture org;
    // Two items but one line at the end: the failure at the first item stops the prescription
    // before the second gets a line, and the line that was written stays.
    org.prescription(1, {}, {{{"cikk", text("512345678")}}, {}});
    const Ran r = run(org, org.input());
    ASSERT_EQ(r.errors.size(), 1u);
    EXPECT_EQ(r.errors[0][0], "5");
    // The stored text has a CR LF in its middle, which trimmed() leaves in place.
    EXPECT_EQ(r.errors[0][2], "Elszámolás - \r\n12345");
    EXPECT_EQ(r.out.items.size(), 1u);
}

TEST(Run, FailureHalfWayUndoesTheRunsWritesAndLeavesNoLevelOpen) {
    OrgFixture org;
    org.prescription(1, {}, {{}});
    org.prescription(2, {}, {{}});
    // A header table without its last field fails the run after the item records are written.
    core::TableDefn tbfej = core::tableDefn("tbfej");
    tbfej.fields.pop_back();
    core::createTable(tbfej, org.path("tbfej"));
    store::Session s;
    // The opening accepts the shortened table, so the fault comes out only inside runSettlement.
    const std::string list = openSettlementTables(s, org.dir.path(), org.dir.path(), false, false);
    EXPECT_THROW(runSettlement(s, org.input()), store::StoreError);
    // The run has to close its own transaction level when it throws; one left open would still
    // hold the caller's session.
    EXPECT_EQ(s.level(), 0);
    EXPECT_EQ(s.table("tbforg").recordCount(), 0u);
    EXPECT_EQ(s.table("tbhiba").recordCount(), 0u);
    s.becsuk(list);
    // The counts above are the failed session's own view. A second session shows that the files
    // hold no item records either and that both prescriptions are still there.
    store::Session other;
    EXPECT_EQ(other.open(org.path("tbforg")).recordCount(), 0u);
    EXPECT_EQ(other.open(org.path("forg")).recordCount(), 2u);
}

TEST(Run, TablesHeldElsewhereStopTheOpeningWithNothingLeftOpen) {
    struct Case {
        const char* table;
        bool exclusive;
        std::string said;
    } cases[] = {
        // A reindex or a restore elsewhere: the table is named.
        {"forg", true,
         "A(z) forg táblát egy másik munkaállomás vagy program kizárólagosan használja, ezért a "
         "TB elszámolás most nem nyitható meg. Próbálja később!"},
        // A shared reader of a result table (the file check, say) keeps the run out too.
        {"tbhiba", false,
         "A(z) tbhiba táblát egy másik munkaállomás vagy program kizárólagosan használja, ezért "
         "a TB elszámolás most nem nyitható meg. Próbálja később!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.table);
        OrgFixture org;
        store::Session other;
        // Held until the end of the loop body, so the table is in use during the whole opening.
        other.open(org.path(c.table), store::openOptions("", "", c.exclusive));
        store::Session s;
        s.kinyit(org.path("ceg"), "ceg"); // the caller's own stays open
        store::OpenedTables tables(s);
        try {
            openSettlement(s, tables, {org.dir.path(), org.dir.path(), false, false});
            // Records the failure without leaving the test, so the remaining checks and the next
            // case still run.
            ADD_FAILURE() << "opened while another workstation held " << c.table;
        } catch (const SettlementInUse& e) {
            EXPECT_EQ(std::string(e.what()), c.said);
        }
        // The OpenedTables object is still alive here, so it is the failed opening itself that has
        // closed what it opened, not a destructor. The caller's ceg must survive that.
        EXPECT_EQ(s.aliases(), (std::vector<std::string>{"CEG"}));
    }
}

} // namespace
} // namespace wz::settlement
