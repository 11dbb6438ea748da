// The demo organisation's prescriptions: every kind of prescription, priced by the rules, and
// exactly the planted faults rejected by the settlement pre-check.
#include "core/domain/item.h"
#include "core/domain/item_codes.h"
#include "core/store/session.h"
#include "demo/demo_installation.h"
#include "settlement/precheck.h"
#include "settlement/prescription.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <map>
#include <set>

namespace wz::core {
namespace {

using store::Decimal;

// The installation is built once, in SetUpTestSuite, and both tests read the same files. A test
// must leave the tables as it found them, or its result would depend on which test ran first.
class DemoPrescriptions : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        dir_ = new test::TempDir;
        summary_ = buildDemoInstallation(dir_->path());
    }
    static void TearDownTestSuite() {
        delete dir_;
        dir_ = nullptr;
    }
    static std::string org(const char* table) {
        return dir_->path() + "/D123456/" + table + ".dbf";
    }
    static test::TempDir* dir_;
    static DemoSummary summary_;
};
test::TempDir* DemoPrescriptions::dir_ = nullptr;
DemoSummary DemoPrescriptions::summary_;

TEST_F(DemoPrescriptions, EveryKindIsThereAndTheTotalsAreTheLines) {
    store::Session s;
    // The walk needs sorszam order for the numbering check, and tet needs it for the seek below.
    store::Table& forg = s.open(org("forg"), store::openOptions("forg", "sorszam"));
    store::Table& tet = s.open(org("forgtet"), store::openOptions("forgtet", "sorszam"));
    EXPECT_GE(summary_.prescriptions, 2000);
    EXPECT_EQ(forg.recordCount(), uint32_t(summary_.prescriptions));
    EXPECT_EQ(tet.recordCount(), uint32_t(summary_.prescriptionLines));
    std::set<int> titles;
    std::map<std::string, int> kinds;
    int expected = 0;
    for (forg.goTop(); !forg.eof(); forg.skip()) {
        // The lambda lets p be const although it is filled in two steps, first the head and then
        // its lines.
        const settlement::Prescription p = [&] {
            settlement::Prescription x = settlement::readPrescription(forg);
            settlement::readItems(tet, x);
            return x;
        }();
        SCOPED_TRACE(p.sorszam);
        ASSERT_EQ(std::stoi(p.sorszam), ++expected) << "numbered from 1 without gaps";
        ASSERT_GE(p.datum, store::Date(2025, 1, 2));
        ASSERT_LE(p.datum, store::Date(2025, 2, 28));
        ASSERT_FALSE(p.items.empty());
        titles.insert(p.jog);
        if (!p.javitas.empty() && p.javitas != " ") {
            ++kinds["repair " + p.javitas];
            ASSERT_EQ(p.items.size(), 2u);
        }
        if (p.kolcsho > 0) ++kinds["rental"];
        if (!forg.trimmed("egyengszam").empty()) ++kinds["permit"];
        if (p.korr) ++kinds["correction"];
        // 348 is Hungary in ISO 3166-1, so it counts as home, as do an empty and a blank code.
        if (!p.orszag.empty() && p.orszag != "348" && p.orszag != "   ") ++kinds["foreign"];
        Decimal ertek, tbtam;
        // readItems has already used tet, so the cursor is placed anew on the first line of this
        // prescription; the loop ends where sorszam changes or the table does.
        tet.seek(p.sorszam);
        for (; !tet.eof() && tet.text("sorszam") == forg.text("sorszam"); tet.skip()) {
            ertek = ertek + tet.number("ertek");
            tbtam = tbtam + tet.number("tbtam");
            if (domain::isCapCorrectionItem(tet.trimmed("cikk"))) ++kinds["cap line"];
        }
        // The head must carry the exact sums of its own lines, so a line filed under another
        // number shows here.
        ASSERT_EQ(forg.number("sertek"), ertek);
        ASSERT_EQ(forg.number("stbtam"), tbtam);
    }
    // Set equality asks for both: each title from 1 to 9 occurs and no other does.
    EXPECT_EQ(titles, (std::set<int>{1, 2, 3, 4, 5, 6, 7, 8, 9}));
    // operator[] gives 0 for a kind never met, so the check fails with that kind's name.
    for (const char* k :
         {"repair J", "repair K", "rental", "permit", "correction", "foreign", "cap line"})
        EXPECT_GT(kinds[k], 0) << k;
}

TEST_F(DemoPrescriptions, TheSettlementPrecheckRejectsThePlantedFaultsOnly) {
    store::Session s;
    store::Table& forg = s.open(org("forg"), store::openOptions("forg", "datum"));
    store::Table& tet = s.open(org("forgtet"), store::openOptions("forgtet", "sorszam"));
    store::Table& items = s.open(org("cikkek"), store::openOptions("cikkek", "cikk"));
    std::vector<std::string> rejected;
    // Each month is checked as a settlement of its own over the whole table; the bounds let a
    // prescription into one of the two passes at most.
    for (int month : {1, 2}) {
        settlement::CheckContext ctx;
        ctx.datum1 = store::Date(2025, month, 1);
        ctx.datum2 = store::Date(2025, month, month == 1 ? 31 : 28);
        ctx.master = [&](std::string_view c) {
            settlement::ItemMaster m;
            if (const auto it = domain::lookupItem(items, c)) {
                m.found = true;
                m.egyedi = it->egyedi;
                m.cikkjavit = it->cikkjavit;
            }
            return m;
        };
        // Made anew for each month and handed to every check in it, so a code can only be found
        // repeated within one month.
        settlement::DuplicateCodes codes;
        for (forg.goTop(); !forg.eof(); forg.skip()) {
            settlement::Prescription p = settlement::readPrescription(forg);
            if (p.datum < ctx.datum1 || p.datum > ctx.datum2) continue;
            settlement::readItems(tet, p);
            const settlement::CheckResult r = settlement::ellen1(p, ctx, codes);
            // Code 0 is a pass; otherwise code and text are joined, as in "1 BNO".
            if (r.code != 0) rejected.push_back(std::to_string(r.code) + " " + r.text);
        }
    }
    // In the order of the days they sit on; the repeated code names the first prescription.
    EXPECT_EQ(rejected,
              (std::vector<std::string>{"1 Felírás dátuma", "1 TAJ szám", "1 BNO",
                                        "4 Dupla orvoskód     1", "2 Kiadás dátuma",
                                        "3 TTT hiba /1", "3 Korr.típus /1", "1 Közgyógyig. szám"}));
}

} // namespace
} // namespace wz::core
