/*
 * Builds a whole demo installation under one main directory: settings, shared code and item tables
 * in DATA, and a directory for each organisation. One list of generated fund items feeds the fund
 * master, the oep table and the item masters of both organisations, so their codes and prices
 * agree. The order of steps matters: empty tables are created before rows are filled in, and the
 * prescriptions and the e-prescription export follow because they are given the finished tables to
 * work from.
 */
#include "demo/demo_installation.h"

#include "core/error/error.h"
#include "core/rules/crypt.h"
#include "core/schema/new_installation.h"
#include "core/schema/schema.h"
#include "core/store/io/whole_file.h"
#include "core/store/session.h"
#include "core/store/store_error.h"
#include "demo/demo_codes.h"
#include "demo/demo_countries.h"
#include "demo/demo_eveny_export.h"
#include "demo/demo_prescriptions.h"
#include "demo/demo_products.h"
#include "demo/demo_random.h"
#include "demo/table_filler.h"

#include <filesystem>
#include <optional>

namespace wz::core {
namespace {

namespace fs = std::filesystem;
using store::Date;
using store::Decimal;
using store::Value;

// The day the demo's fund master was "rebuilt": fixed, so a seed gives identical files.
constexpr Date kRebuilt{20250102};

// Pads to three places: 5 gets two blanks in front, 27 gets one, 100 none. The size test keeps 3 -
// size from wrapping round in unsigned arithmetic for longer numbers, which pass unpadded.
std::string rightAligned3(int n) {
    std::string s = std::to_string(n);
    return std::string(s.size() < 3 ? 3 - s.size() : 0, ' ') + s;
}

// The fund master as the repricing rebuilds it from the source table.
std::string oepSupportType(const demo::FundItem& it) {
    // A fixed amount counts only when there is no percentage: tbsz 0 with tbft above 0 gives
    // "FIX", tbsz 85 gives " 85", and both zero give "  0".
    return it.tbsz == 0 && it.tbft > 0 ? "FIX" : rightAligned3(it.tbsz);
}
std::string oepVat(const demo::FundItem& it) {
    return it.afa == 0 ? "TAM" : rightAligned3(it.afa);
}

void writeMicikkek(const std::vector<demo::FundItem>& items, const std::string& path) {
    TableFiller f(tableDefn("micikkek"), path);
    auto yes = [](bool b) { return std::string(b ? "I" : "N"); };
    for (const auto& it : items) {
        f.row()
            .set("cikk", it.cikk)
            .set("cikknev", it.cikknev)
            .set("teljnev", it.teljnev)
            .set("kisz", it.kisz)
            .money("far", it.far)
            .money("tbar", it.tbar)
            .money("tbft", it.tbft)
            .number("tbsz", it.tbsz)
            .number("afa", it.afa)
            .set("rkgy", yes(it.rkgy))
            .set("rhon", yes(it.rhon))
            .set("ruba", yes(it.ruba))
            .set("r100", yes(it.r100))
            .set("r95", yes(it.r95))
            .money("r100ft", it.r100ft)
            .money("r95ft", it.r95ft)
            .set("isokod", it.isokod)
            .set("ccs", it.ccs)
            .date("erv", it.erv)
            .set("egyedi", yes(it.egyedi));
    }
    f.finish();
}

// oep and cikkek share these fields.
void putItemFields(TableFiller& f, const demo::FundItem& it) {
    // Fills the row the caller has just begun and leaves it open, so the caller can add fields of
    // its own, as writeOep does with datum. r95 and r95ft go into fields named r90 and r90ft, and
    // cikkjavit is set only for ccs 0083.
    f.set("cikk", it.cikk)
        .set("cikknev", it.cikknev)
        .set("teljnev", it.teljnev)
        .set("kisz", it.kisz)
        .money("far", it.far)
        .money("tbar", it.tbar)
        .money("tbft", it.tbft)
        .set("tbsz", oepSupportType(it))
        .set("afa", oepVat(it))
        .flag("rkgy", it.rkgy)
        .flag("rhon", it.rhon)
        .flag("ruba", it.ruba)
        .flag("r100", it.r100)
        .flag("r90", it.r95)
        .money("r100ft", it.r100ft)
        .money("r90ft", it.r95ft)
        .set("isokod", it.isokod)
        .flag("cikkjavit", it.ccs == "0083")
        .flag("egyedi", it.egyedi)
        .date("ufd", kRebuilt.ymd);
}

void writeOep(const std::vector<demo::FundItem>& items, const std::string& path) {
    TableFiller f(tableDefn("oep"), path);
    for (const auto& it : items) {
        putItemFields(f.row(), it);
        f.date("datum", it.erv);
    }
    f.finish();
}

// Items with these two codes are written to micikkek and oep but kept out of every organisation's
// cikkek.
bool special(const demo::FundItem& it) {
    return it.cikk == demo::kFeeItemCode || it.cikk == demo::kCapCorrectionCode;
}

// The organisation's item master: the fund's items (the special lines come from the source
// table, never from here) less a share left out, so that the fund master has products to take
// over (a larger share by the second organisation), and a few own items the fund does not
// list, marked by the leading blank of their name.
void writeCikkek(const std::vector<demo::FundItem>& items, int org, uint64_t seed,
                 const std::string& path) {
    // Each organisation draws from its own repeatable sequence: seed 1 gives 31 for the first and
    // 32 for the second.
    demo::Random rnd(seed * 31 + uint64_t(org));
    TableFiller f(tableDefn("cikkek"), path);
    for (const auto& it : items) {
        if (special(it)) continue;
        // rfind at position 0 tests for a prefix. Items with this isokod prefix are kept and, as
        // && stops early, take no draw; swapping the two tests would shift the draws of the items
        // after them.
        if (it.isokod.rfind("999999991200", 0) != 0 && rnd.chance(org > 0 ? 15 : 3)) continue;
        putItemFields(f.row(), it);
    }
    const char* own[] = {"Kerekesszék párna, saját gyártás", "Mankóvég, gumi",
                         "Sebtapasz, vegyes méret"};
    // One row of codes for each organisation, so their own items never share a code.
    const char* ownCodes[2][3] = {{"300000011", "300000012", "400000013"},
                                  {"300000021", "300000022", "400000023"}};
    for (int i = 0; i < 3; ++i) {
        demo::FundItem it;
        it.cikk = ownCodes[org > 0 ? 1 : 0][i];
        it.cikknev = std::string(" ") + own[i];
        it.kisz = "1 db";
        it.far = it.tbar = 150000 + 10000 * i;
        it.afa = 27;
        it.isokod = "0000000000000";
        putItemFields(f.row(), it);
    }
    f.finish();
}

struct Organisation {
    const char* code;
    const char* name;
    const char* irsz;
    const char* town;
    const char* street;
    const char* owner;
    const char* tbdb;
    const char* afakor;
    // The last settled day as yyyymmdd. For the first organisation it also sets the month of the
    // export: 20241231 leads to January 2025.
    int32_t tbzar;
    int tbsorsz;
    const char* placeName;
    const char* antsz;
};

// The order counts: the entry at index 0 gets the prescriptions, the export and the smaller share
// of left-out items.
const Organisation kOrganisations[] = {
    {kDemoCodes[0], "Mozgásjavító Gyógyászati Kft.", "1134", "Budapest", "Váci út 41.",
     "Szőke Ildikó", "1", "00", 20241231, 24, "Központi szaküzlet", "010100123"},
    {kDemoCodes[1], "Egészségpont Segédeszköz Bt.", "4024", "Debrecen", "Piac utca 17.",
     "Öreg Gábor", "2", "01", 20241215, 47, "Debreceni mintabolt", "150200456"},
};

void writeOrganisation(const Organisation& o, int index, const std::vector<demo::FundItem>& items,
                       uint64_t seed, const std::string& dir) {
    // Every table empty first, as a new installation has them; then the demo's rows.
    createOrganisationTables(dir);
    {
        TableFiller f(tableDefn("ceg"), tablePath(dir, "ceg"));
        f.row()
            .set("gyfnev", o.name)
            .set("irsz", o.irsz)
            .set("varos", o.town)
            .set("utca", o.street)
            .set("tulnev", o.owner)
            .set("tbkod", crypt(o.code))
            .set("tbdb", o.tbdb)
            .set("afakor", o.afakor)
            .date("tbzar", o.tbzar)
            .number("tbsorsz", o.tbsorsz);
        f.finish();
    }
    {
        TableFiller f(tableDefn("forghely"), tablePath(dir, "forghely"));
        // The same antsz is handed to writePrescriptions, so both must come from the same entry.
        f.row().set("forghely", "2000").set("forgnev", o.placeName).set("antsz", o.antsz);
        f.finish();
    }
    // Start-up gives an empty forg its blank record; the settlement tables stay empty.
    writeCikkek(items, index, seed, tablePath(dir, "cikkek"));
}

int writeCodeTables(const std::string& data) {
    {
        TableFiller f(tableDefn("korrtip"), tablePath(data, "korrtip"));
        for (const auto& k : demo::correctionTypes())
            f.row()
                .set("kod", k.kod)
                .set("szoveg", k.szoveg)
                .set("magyar1", k.magyar1)
                .set("magyar2", k.magyar2);
        f.finish();
    }
    {
        TableFiller f(tableDefn("engtip"), tablePath(data, "engtip"));
        for (const auto& k : demo::permitTypes()) f.row().set("szoveg", k.szoveg).set("kod", k.kod);
        f.finish();
    }
    {
        TableFiller f(tableDefn("nyomtip"), tablePath(data, "nyomtip"));
        for (const auto& k : demo::formTypes()) f.row().set("tipus", k.szoveg).set("kod", k.kod);
        f.finish();
    }
    {
        TableFiller f(tableDefn("bnotorzs"), tablePath(data, "bnotorzs"));
        // nem, kor_a and kor_f are the same in every row, so the diagnoses differ only in code,
        // name and validity.
        for (const auto& d : demo::diagnoses())
            f.row()
                .set("kod10", d.kod10)
                .set("nev", d.nev)
                .set("nem", "0")
                .number("kor_a", 0)
                .number("kor_f", 99)
                .set("erv_kezd", d.ervKezd)
                .set("erv_vege", d.ervVege);
        f.finish();
    }
    TableFiller f(tableDefn("orszag"), tablePath(data, "orszag"));
    for (const auto& c : demo::countries())
        f.row().set("nev", std::string(c.name)).set("orszag", std::string(c.code));
    f.finish();
    return int(demo::countries().size());
}

} // namespace

// Negative counts throw before anything is written. Zero prescriptions a day is allowed:
// writePrescriptions is then not called and the summary's prescription counts keep their initial
// values.
DemoSummary buildDemoInstallation(const std::string& mainDir, const DemoOptions& options) {
    if (options.productCount < 0) throw Error(mainDir, "negative product count");
    if (options.prescriptionsPerDay < 0) throw Error(mainDir, "negative prescription count");
    std::error_code ec;
    // Makes mainDir as well, with any missing parents; a directory already there is no error.
    fs::create_directories(mainDir + "/DATA", ec);
    if (ec)
        throw store::StoreError(store::ErrorCode::Io, mainDir,
                                "cannot create the directory: " + ec.message());
    DemoSummary summary;
    {
        TableFiller f(tableDefn("wzelbor"), tablePath(mainDir, "wzelbor"));
        // The 400-character settlement record has long been in force.
        f.row().set("aktdir", std::string("D") + kDemoCodes[0]).date("tb400dat", 20230101);
        f.finish();
    }
    store::writeWholeFile(mainDir + "/wzelbor.ini", std::string_view("tbcd=N\r\n"));

    std::string data = mainDir + "/DATA";
    createDataTables(data);
    std::vector<demo::FundItem> items = demo::generateFundItems(options.seed, options.productCount);
    writeMicikkek(items, tablePath(data, "micikkek"));
    writeOep(items, tablePath(data, "oep"));
    // Counts what was generated, which can be more than productCount: the command's test asks for
    // 40 and finds 50.
    summary.fundItems = int(items.size());
    summary.countries = writeCodeTables(data);

    int index = 0;
    for (const Organisation& o : kOrganisations) {
        const std::string dir = mainDir + "/D" + o.code;
        writeOrganisation(o, index, items, options.seed, dir);
        // A new user sees a full grid at once in the first organisation.
        if (index == 0 && options.prescriptionsPerDay > 0) {
            // micikkek is passed by path, so it has to be finished by now, as do the
            // organisation's tables in dir.
            const demo::PrescriptionCounts c =
                demo::writePrescriptions(dir, tablePath(data, "micikkek"), o.antsz, options.seed,
                                         options.prescriptionsPerDay);
            summary.prescriptions = c.prescriptions;
            summary.prescriptionLines = c.lines;
        }
        ++index;
        ++summary.organisations;
    }
    // Runs after the loop since it reads the first organisation's cikkek and stores its path in
    // the ceg record written there.
    writeDemoEvenyExport(mainDir, mainDir + "/D" + kOrganisations[0].code, kOrganisations[0].tbzar);
    return summary;
}

} // namespace wz::core
