/*
 * Builds demo installations in temporary folders and reads them back through the store, the
 * settlement pre-check and the settlement run. The fixture's tests share one installation and the
 * summary the builder returned for it; they only read the tables, so they can run in any order.
 * The settlement run recreates tables and therefore works on an installation of its own. The last
 * tests use small builds to check the seed, a rebuild over existing data and a target that cannot
 * be created.
 */
#include "demo/demo_installation.h"

#include "core/domain/item.h"
#include "core/domain/item_codes.h"
#include "core/rules/code_lists.h"
#include "core/rules/crypt.h"
#include "core/rules/identifiers.h"
#include "core/store/session.h"
#include "core/store/store_error.h"
#include "settlement/precheck.h"
#include "settlement/prescription.h"
#include "settlement/settlement_run.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>

namespace wz::core {
namespace {

namespace fs = std::filesystem;
using store::Decimal;
using store::Session;

// One full demo installation shared by the checks below: building it is the slow part.
class DemoInstallation : public ::testing::Test {
protected:
    // Runs once, before the first test of the suite. The folder sits behind a pointer so that it
    // is created here and not during static initialisation.
    static void SetUpTestSuite() {
        dir_ = new test::TempDir;
        // The counts the builder reports are kept, because the tests compare them with what the
        // tables really hold.
        summary_ = buildDemoInstallation(dir_->path());
    }
    static void TearDownTestSuite() {
        // Deleting the TempDir runs the check installed for folders about to go, if the binary has
        // one, and then removes the whole installation.
        delete dir_;
        dir_ = nullptr;
    }
    static std::string path(const std::string& rel) { return dir_->path() + "/" + rel; }

    // Every visible record's values of the given text fields.
    static std::vector<std::map<std::string, std::string>>
    rows(const std::string& rel, const std::vector<std::string>& fields) {
        Session s;
        store::Table& t = s.open(path(rel));
        std::vector<std::map<std::string, std::string>> out;
        for (t.goTop(); !t.eof(); t.skip()) {
            // Keyed by field name as passed in. Reading a field that was not asked for with []
            // gives an empty string, so a test must list what it reads.
            std::map<std::string, std::string> r;
            for (const auto& f : fields) r[f] = t.trimmed(f);
            out.push_back(std::move(r));
        }
        return out;
    }

    // Set only between SetUpTestSuite and TearDownTestSuite; path() and rows() dereference it
    // without a check.
    static test::TempDir* dir_;
    static DemoSummary summary_;
};
test::TempDir* DemoInstallation::dir_ = nullptr;
DemoSummary DemoInstallation::summary_;

TEST_F(DemoInstallation, EveryTableOpensAndChecksClean) {
    int tables = 0;
    for (const auto& e : fs::recursive_directory_iterator(dir_->path())) {
        if (e.path().extension() != ".dbf") continue;
        SCOPED_TRACE(e.path().string());
        Session s;
        store::Table& t = s.open(e.path().string(), store::openOptions("", "", true));
        // Compared with an empty list, not just tested for emptiness, so a failure prints the
        // problems found.
        EXPECT_EQ(t.check(), std::vector<std::string>{});
        // Counted because the loop alone would also pass on a folder with no tables. The total of
        // 29 catches a missing table as well as an extra one.
        ++tables;
    }
    // main: wzelbor; DATA: 8; each organisation: 10.
    EXPECT_EQ(tables, 1 + 8 + 2 * 10);
}

TEST_F(DemoInstallation, RootTableAndOrganisations) {
    auto root = rows("wzelbor.dbf", {"aktdir"});
    ASSERT_EQ(root.size(), 1u);
    // The same form as the folder names built below: a D followed by the organisation's code.
    EXPECT_EQ(root[0]["aktdir"], "D123456");
    EXPECT_EQ(summary_.organisations, 2);
    for (const char* code : kDemoCodes) {
        SCOPED_TRACE(code);
        std::string dir = std::string("D") + code + "/";
        Session s;
        store::Table& ceg = s.open(path(dir + "ceg.dbf"));
        ASSERT_EQ(ceg.visibleCount(), 1u);
        ceg.goTop();
        EXPECT_NE(ceg.trimmed("tbkod"), code); // stored scrambled
        // Being different from the code is not enough, since any garbage is; the stored value must
        // also decrypt back to it.
        EXPECT_EQ(decrypt(ceg.trimmed("tbkod")), code);
        EXPECT_NE(ceg.date("tbzar").ymd, 0); // no first-run settings needed
        EXPECT_FALSE(ceg.trimmed("gyfnev").empty());
        EXPECT_NE(std::string("124").find(ceg.trimmed("tbdb")), std::string::npos);
        store::Table& places =
            s.open(path(dir + "forghely.dbf"), store::openOptions("", "forghely"));
        EXPECT_TRUE(places.seek("2000"));
        // Only the first organisation holds prescriptions.
        const bool first = std::string(code) == kDemoCodes[0];
        EXPECT_EQ(s.open(path(dir + "forg.dbf")).recordCount(),
                  first ? uint32_t(summary_.prescriptions) : 0u);
        EXPECT_EQ(s.open(path(dir + "forgtet.dbf")).recordCount(),
                  first ? uint32_t(summary_.prescriptionLines) : 0u);
        store::Table& tbforg6 = s.open(path(dir + "tbforg6.dbf"));
        EXPECT_EQ(tbforg6.header().recordLength, 401);
    }
}

TEST_F(DemoInstallation, FundMasterHoldsProductsFeesAndSpecialItems) {
    // 3000 products, 8 fees and 2 special items make 3010. The small builds further down rest on
    // the same 10 extra records.
    EXPECT_EQ(summary_.fundItems, 3000 + 8 + 2);
    Session s;
    store::Table& mi = s.open(path("DATA/micikkek.dbf"), store::openOptions("", "cikk"));
    store::Table& oep = s.open(path("DATA/oep.dbf"), store::openOptions("", "cikk"));
    EXPECT_EQ(mi.visibleCount(), uint32_t(summary_.fundItems));
    EXPECT_EQ(oep.visibleCount(), mi.visibleCount());
    for (const char* special : {"999999999", "310196026"}) {
        ASSERT_TRUE(mi.seek(special)) << special;
        EXPECT_FALSE(mi.trimmed("cikknev").empty());
    }
    // The loop above left the table on 310196026, so the fee has to be sought again before its
    // price is read.
    mi.seek("999999999");
    EXPECT_GT(mi.number("far").units(), 0); // the fee has a price

    std::set<std::string> fees;
    std::set<std::string> tbsz, afa;
    std::set<std::string> flagsSeen;
    for (oep.goTop(); !oep.eof(); oep.skip()) {
        std::string cikk = oep.trimmed("cikk");
        ASSERT_EQ(cikk.size(), 9u);
        EXPECT_TRUE(std::all_of(cikk.begin(), cikk.end(), ::isdigit)) << cikk;
        EXPECT_TRUE(cikk[0] == '3' || cikk[0] == '4' || cikk == "999999999") << cikk;
        std::string iso = oep.trimmed("isokod");
        // Compared as text, which orders these codes like numbers because they have the same
        // length: 9999999912003 falls between the two bounds. The set keeps distinct codes, so a
        // fee listed twice counts once towards the 8 expected.
        if (iso >= "9999999912001" && iso <= "9999999912008") {
            fees.insert(iso);
            EXPECT_TRUE(oep.logical("cikkjavit")) << cikk;
        }
        // Taken with text() and not trimmed(), because the blanks belong to the code: \" 98\" and
        // \" 90\" are looked up below with their leading blank.
        tbsz.insert(oep.text("tbsz"));
        afa.insert(oep.text("afa"));
        // Leaves a mark such as rkgy+ or rkgy- for each flag. Six flags with two states each give
        // the 12 marks expected at the end.
        for (const char* f : {"rkgy", "rhon", "ruba", "r100", "r90", "egyedi"})
            flagsSeen.insert(std::string(f) + (oep.logical(f) ? "+" : "-"));
        // The support may not exceed the price. units() is the number without its decimal point,
        // so the comparison relies on both fields having the same number of decimals.
        EXPECT_LE(oep.number("tbft").units(), oep.number("far").units()) << cikk;
    }
    EXPECT_EQ(fees.size(), 8u);
    // Codes from the program's lists only, and the kinds the subsidy rules treat apart.
    for (const auto& code : tbsz)
        EXPECT_NE(std::find(kXtamsz.begin(), kXtamsz.end(), code), kXtamsz.end()) << code;
    for (const auto& code : afa)
        EXPECT_NE(std::find(kXafa.begin(), kXafa.end(), code), kXafa.end()) << code;
    for (const char* code : {"FIX", " 98", "100", " 90"}) EXPECT_TRUE(tbsz.count(code)) << code;
    EXPECT_TRUE(afa.count("TAM"));
    EXPECT_EQ(flagsSeen.size(), 12u); // every legal-title flag both true and false
}

TEST_F(DemoInstallation, ItemMastersComeFromTheFundMaster) {
    Session s;
    store::Table& oep = s.open(path("DATA/oep.dbf"), store::openOptions("", "cikk"));
    // Filled in the order of kDemoCodes, so index 0 is the first organisation and index 1 the
    // second.
    std::vector<uint32_t> counts;
    for (const char* code : kDemoCodes) {
        SCOPED_TRACE(code);
        store::Table& items = s.open(path(std::string("D") + code + "/cikkek.dbf"),
                                     store::openOptions(std::string("c") + code, "cikk"));
        // The two special items stand in the fund master only and must not be carried over into an
        // organisation's own items.
        EXPECT_FALSE(items.seek("999999999"));
        EXPECT_FALSE(items.seek("310196026"));
        int own = 0;
        for (items.goTop(); !items.eof(); items.skip()) {
            // Besides answering whether the code is listed, a successful seek puts oep on the
            // matching record, which the comparisons at the end of the loop read.
            bool listed = oep.seek(items.trimmed("cikk"));
            // An item the fund does not list is marked by a leading blank.
            EXPECT_EQ(!listed, items.text("cikknev")[0] == ' ') << items.trimmed("cikk");
            // Without a match oep stands on no record belonging to this item, so the comparison
            // with the fund's values is skipped.
            if (!listed) {
                ++own;
                continue;
            }
            EXPECT_EQ(items.number("tbft").units(), oep.number("tbft").units());
            EXPECT_EQ(items.trimmed("tbsz"), oep.trimmed("tbsz"));
        }
        // Makes sure the marking of unlisted items was really tried; with none present the check
        // in the loop would prove little.
        EXPECT_GT(own, 0);
        counts.push_back(items.visibleCount());
    }
    EXPECT_GT(counts[0], counts[1]); // the second organisation keeps fewer items
    EXPECT_GT(counts[1], 2000u);
}

TEST_F(DemoInstallation, CorrectionTypesHaveEveryCode) {
    std::set<std::string> codes;
    for (auto& r : rows("DATA/korrtip.dbf", {"kod", "szoveg", "magyar1"})) {
        EXPECT_FALSE(r["szoveg"].empty()) << r["kod"];
        EXPECT_FALSE(r["magyar1"].empty()) << r["kod"];
        codes.insert(r["kod"]);
    }
    // Kind 4 has the digits 1 to 6, the other four kinds 2 to 6: 41 to 46, then J2 to J6 and so
    // on, 6 + 4 * 5 = 26 codes. The braces build a two-character string from the kind and the
    // digit.
    for (char kind : std::string("4JLMR"))
        for (char digit = kind == '4' ? '1' : '2'; digit <= '6'; ++digit)
            EXPECT_TRUE(codes.count(std::string{kind, digit})) << kind << digit;
    // A second pass over the same table: a code with 4 as its second character, such as 44 or J4,
    // must say in its text that it is a withdrawal.
    for (const auto& r : rows("DATA/korrtip.dbf", {"kod", "szoveg"}))
        if (r.at("kod")[1] == '4') {
            EXPECT_NE(r.at("szoveg").find("visszavonás"), std::string::npos);
        }
}

TEST_F(DemoInstallation, CountriesHaveTheirHungarianNames) {
    std::map<std::string, std::string> byCode;
    for (auto& r : rows("DATA/orszag.dbf", {"orszag", "nev"})) byCode[r["orszag"]] = r["nev"];
    // A code occurring twice would collapse into one map entry and make this count fall short.
    EXPECT_EQ(int(byCode.size()), summary_.countries);
    // Checked against a listing made independently of the generator.
    std::ifstream csv(std::string(WZ_TESTDATA_DIR) + "/hu/iso_3166-1_hu.csv");
    ASSERT_TRUE(csv) << "test data missing";
    std::string line;
    std::getline(csv, line); // heading
    int compared = 0;
    while (std::getline(csv, line)) {
        std::vector<std::string> col;
        size_t start = 0;
        // Cuts the line at each semicolon. The piece after the last one has no semicolon to end it
        // and is added after the loop: a;b;c gives a and b here, c below.
        for (size_t semi; (semi = line.find(';', start)) != std::string::npos; start = semi + 1)
            col.push_back(line.substr(start, semi - start));
        col.push_back(line.substr(start));
        ASSERT_GE(col.size(), 5u) << line;
        // Stops before the lookup below, where [] would quietly insert an empty name for a missing
        // code.
        ASSERT_TRUE(byCode.count(col[2])) << col[2];
        // Letters Windows-1250 lacks (Å, ã) lose their accent in the table.
        if (col[4].find("\xC3\x85") == std::string::npos &&
            col[4].find("\xC3\xA3") == std::string::npos) {
            EXPECT_EQ(byCode[col[2]], col[4]) << col[2];
        }
        // Counts lines whose name was not compared too, since their code was still found. Equal
        // totals then show that the table has no country the listing lacks.
        ++compared;
    }
    EXPECT_EQ(compared, summary_.countries);
    EXPECT_EQ(byCode["348"], "Magyarország");
    // One of the names left out of the comparison above, checked here in its unaccented form.
    EXPECT_EQ(byCode["248"], "Aland-szigetek");
}

TEST_F(DemoInstallation, CodeTablesAndDiagnoses) {
    EXPECT_GE(rows("DATA/engtip.dbf", {"kod"}).size(), 3u);
    auto forms = rows("DATA/nyomtip.dbf", {"kod", "tipus"});
    EXPECT_TRUE(std::any_of(forms.begin(), forms.end(), [](auto& r) { return r["kod"] == "01"; }));
    Session s;
    store::Table& bno = s.open(path("DATA/bnotorzs.dbf"), store::openOptions("", "bno"));
    EXPECT_GE(bno.visibleCount(), 10u);
    ASSERT_TRUE(bno.seek("M1700"));
    EXPECT_EQ(bno.trimmed("erv_kezd").size(), 8u);
    bool closed = false;
    // 29991231 is the end date of a code still valid, so one record with another value is enough.
    for (bno.goTop(); !bno.eof(); bno.skip()) closed |= bno.trimmed("erv_vege") != "29991231";
    EXPECT_TRUE(closed); // a code whose validity has ended
    store::Table& tpl = s.open(path("DATA/xtbforg.dbf"));
    EXPECT_NE(tpl.fieldIndex("venyaz"), -1);
    EXPECT_EQ(tpl.tagNames(), std::vector<std::string>{"venyaz"});
}

// The first organisation's prescriptions: every kind of prescription, priced by the rules, and
// exactly the planted faults rejected by the settlement pre-check.
TEST_F(DemoInstallation, EveryKindIsThereAndTheTotalsAreTheLines) {
    store::Session s;
    // Opened in the order of sorszam, which the check for gapless numbering in the loop depends
    // on.
    store::Table& forg = s.open(path("D123456/forg.dbf"), store::openOptions("forg", "sorszam"));
    store::Table& tet =
        s.open(path("D123456/forgtet.dbf"), store::openOptions("forgtet", "sorszam"));
    EXPECT_GE(summary_.prescriptions, 2000);
    EXPECT_EQ(forg.recordCount(), uint32_t(summary_.prescriptions));
    EXPECT_EQ(tet.recordCount(), uint32_t(summary_.prescriptionLines));
    std::set<int> titles;
    std::map<std::string, int> kinds;
    int expected = 0;
    for (forg.goTop(); !forg.eof(); forg.skip()) {
        // Built in a lambda called on the spot so that p can be const although two calls fill it.
        // The prescription is read first, because readItems adds the lines to it.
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
        // A prescription may count under several kinds: a repair that is also rented raises both
        // tallies.
        if (!p.javitas.empty() && p.javitas != " ") {
            ++kinds["repair " + p.javitas];
            ASSERT_EQ(p.items.size(), 2u);
        }
        // The stamp as the entry form stores it, with its two-digit suffix, so the settlement
        // files do not depend on whether a prescription was edited.
        ASSERT_EQ(forg.trimmed("pecset").size(), size_t(pecslen(forg.trimmed("orvos")) + 2));
        if (p.kolcsho > 0) ++kinds["rental"];
        if (!forg.trimmed("egyengszam").empty()) ++kinds["permit"];
        if (p.korr) ++kinds["correction"];
        // An empty or blank country means a domestic patient, as does 348, the code of Hungary.
        if (!p.orszag.empty() && p.orszag != "348" && p.orszag != "   ") ++kinds["foreign"];
        Decimal ertek, tbtam;
        // readItems has already moved through this table, so it is put back on the prescription's
        // first line before the amounts are added up.
        tet.seek(p.sorszam);
        for (; !tet.eof() && tet.text("sorszam") == forg.text("sorszam"); tet.skip()) {
            ertek = ertek + tet.number("ertek");
            tbtam = tbtam + tet.number("tbtam");
            if (domain::isCapCorrectionItem(tet.trimmed("cikk"))) ++kinds["cap line"];
        }
        ASSERT_EQ(forg.number("sertek"), ertek);
        ASSERT_EQ(forg.number("stbtam"), tbtam);
    }
    EXPECT_EQ(titles, (std::set<int>{1, 2, 3, 4, 5, 6, 7, 8, 9}));
    // A kind that never occurred is not in the map; [] then gives 0 and the check fails as it
    // should.
    for (const char* k :
         {"repair J", "repair K", "rental", "permit", "correction", "foreign", "cap line"})
        EXPECT_GT(kinds[k], 0) << k;
}

TEST_F(DemoInstallation, TheSettlementPrecheckRejectsThePlantedFaultsOnly) {
    store::Session s;
    // Opened by date, because the expected list below names the faults in the order of their days.
    store::Table& forg = s.open(path("D123456/forg.dbf"), store::openOptions("forg", "datum"));
    store::Table& tet =
        s.open(path("D123456/forgtet.dbf"), store::openOptions("forgtet", "sorszam"));
    store::Table& items = s.open(path("D123456/cikkek.dbf"), store::openOptions("cikkek", "cikk"));
    std::vector<std::string> rejected;
    for (int month : {1, 2}) {
        settlement::CheckContext ctx;
        ctx.datum1 = store::Date(2025, month, 1);
        ctx.datum2 = store::Date(2025, month, month == 1 ? 31 : 28);
        ctx.master = [&](std::string_view c) {
            settlement::ItemMaster m;
            // For an unknown code m keeps its defaults, so found is set only when the item exists.
            if (const auto it = domain::lookupItem(items, c)) {
                m.found = true;
                m.egyedi = it->egyedi;
                m.cikkjavit = it->cikkjavit;
            }
            return m;
        };
        // Carries the codes met so far from one ellen1 call to the next, so a repeat can be
        // noticed. It starts anew each month, like the settlement period.
        settlement::DuplicateCodes codes;
        for (forg.goTop(); !forg.eof(); forg.skip()) {
            settlement::Prescription p = settlement::readPrescription(forg);
            // Both ends of the month belong to it. Leaving before ellen1 also keeps other months'
            // codes out of the duplicate check.
            if (p.datum < ctx.datum1 || p.datum > ctx.datum2) continue;
            settlement::readItems(tet, p);
            const settlement::CheckResult r = settlement::ellen1(p, ctx, codes);
            if (r.code != 0) rejected.push_back(std::to_string(r.code) + " " + r.text);
        }
    }
    // In the order of the days they sit on; the repeated code names the first prescription.
    EXPECT_EQ(rejected,
              (std::vector<std::string>{"1 Felírás dátuma", "1 TAJ szám", "1 BNO",
                                        "4 Dupla orvoskód     1", "2 Kiadás dátuma",
                                        "3 TTT hiba /1", "3 Korr.típus /1", "1 Közgyógyig. szám"}));
}

// The settlement run itself over each month of the demo, the diagnosis check ticked as a shop
// ticks it: its error list is exactly the planted faults, every other prescription becomes item
// records, and no value overflows its field.
TEST(DemoSettlement, EachMonthsRunRejectsThePlantedFaultsOnly) {
    test::TempDir dir;
    buildDemoInstallation(dir.path());
    const std::string org = dir.path() + "/D123456";
    // The eight faults of the pre-check test split by month; month - 1 is the index.
    const std::vector<std::string> expected[] = {
        {"1 Felírás dátuma", "1 TAJ szám", "1 BNO", "4 Dupla orvoskód     1"},
        {"2 Kiadás dátuma", "3 TTT hiba /1", "3 Korr.típus /1", "1 Közgyógyig. szám"},
    };
    for (int month : {1, 2}) {
        SCOPED_TRACE(month);
        // Done before the session opens the tables, so that February does not start with January's
        // records and errors.
        settlement::recreateSettlementTables(org);
        Session s;
        const std::string list =
            settlement::openSettlementTables(s, org, dir.path() + "/DATA", true, true);
        settlement::RunInput in;
        in.settings.datum1 = store::Date(2025, month, 1);
        in.settings.datum2 = store::Date(2025, month, month == 1 ? 31 : 28);
        in.settings.tbkod = kDemoCodes[0];
        in.settings.nineCharStamp = true;
        in.checkBno = true;
        const settlement::RunResult r = settlement::runSettlement(s, in);
        EXPECT_GT(r.records, 1000);
        EXPECT_EQ(r.overflows, std::vector<std::string>{});
        std::vector<std::string> errors;
        store::Table& tbhiba = s.table("tbhiba");
        // Joined as number, blank and field, the same form the pre-check test uses, so both lists
        // read alike.
        for (tbhiba.goTop(); !tbhiba.eof(); tbhiba.skip())
            errors.push_back(tbhiba.number("hiba").toString() + " " + tbhiba.trimmed("hibamezo"));
        EXPECT_EQ(errors, expected[month - 1]);
        // Each rejected prescription leaves exactly one row in the error table.
        EXPECT_EQ(r.rejected, int64_t(errors.size()));
        s.becsuk(list);
    }
}

// Codes of the first fund items, which the seed decides.
std::vector<std::string> firstCodes(const std::string& dir) {
    Session s;
    store::Table& t = s.open(dir + "/DATA/micikkek.dbf");
    std::vector<std::string> out;
    // Code and price are joined, so two builds differ if either does; 20 records are enough to
    // tell seeds apart.
    for (t.goTop(); !t.eof() && out.size() < 20; t.skip())
        out.push_back(t.trimmed("cikk") + t.number("far").toString());
    return out;
}

TEST(DemoBuild, SameSeedSameDataAndRebuildReplaces) {
    test::TempDir a, b, c;
    DemoOptions small;
    small.productCount = 60;
    small.seed = 7;
    buildDemoInstallation(a.path(), small);
    buildDemoInstallation(b.path(), small);
    buildDemoInstallation(b.path(), small); // over an existing installation
    EXPECT_EQ(firstCodes(a.path()), firstCodes(b.path()));
    Session s;
    // 60 products and the 10 fixed records. Had the rebuild added to the old tables, there would
    // be more than 70.
    EXPECT_EQ(s.open(b.path() + "/DATA/oep.dbf").recordCount(), 60u + 10u);
    small.seed = 8;
    buildDemoInstallation(c.path(), small);
    EXPECT_NE(firstCodes(a.path()), firstCodes(c.path()));
}

TEST(DemoBuild, RefusesADirectoryItCannotCreate) {
    test::TempDir dir;
    // An ordinary file takes the place of the directory, so it cannot be created. The temporary
    // stream closes the file at the end of the statement, before the build starts.
    std::ofstream(dir.file("plain")).put('x');
    try {
        buildDemoInstallation(dir.file("plain"));
        FAIL() << "no error";
    } catch (const store::StoreError& e) {
        // Caught by hand because the message matters as well as the type: it has to name the path
        // that failed.
        EXPECT_NE(std::string(e.what()).find("plain"), std::string::npos);
    }
}

} // namespace
} // namespace wz::core
