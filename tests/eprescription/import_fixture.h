/*
 * Builds an empty installation on disk and gives import tests the means to fill it: export text
 * from ExportRow values, item records and stored prescriptions. The paths set in SetUp are the
 * ones a test hands to the read and the load, together with the shared session and the scripted
 * answers. Helpers open a table under an alias of their own and close it again, so the code under
 * test finds the session free of them.
 */
#pragma once
// A tiny installation for the import: main directory, DATA and one organisation directory with
// forg, forgtet and cikkek, and export files written from named columns.
#include "core/store/session.h"
#include "eprescription/import_paths.h"
#include "eprescription/interfaces.h"
#include "export_rows.h"
#include "support/installation.h"
#include "support/scripted_messages.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

namespace wz::eprescription::test {

// Stands in for the country dialog: it gives the same answer to every question and records the
// patient names, so a test can check who was asked about. An answer is a three-digit country code
// followed by a two-character type, as in "040E1".
class ScriptedCountries : public CountryChooser {
public:
    std::string answer = "040E1";
    std::vector<std::string> asked; // patient names
    std::string choose(std::string_view name, std::string_view, std::string_view,
                       std::string_view) override {
        asked.emplace_back(name);
        return answer;
    }
};

class ImportFixture : public ::testing::Test {
protected:
    // The work directory starts without tables, while the organisation's three tables exist but
    // are empty, so numbering begins at 1 unless a test stores a prescription first.
    void SetUp() override {
        paths.mainDir = build.main();
        paths.dataDir = build.data();
        paths.orgDir = build.org();
        paths.workDir = dir.mkdir("work");
        build.tables(paths.orgDir, {"forg", "forgtet", "cikkek"});
    }

    // An empty heading leaves the heading line out altogether. A second export in the same test
    // needs another name, or it overwrites the first.
    std::string writeExport(const std::vector<ExportRow>& rows, const std::string& name = "e.csv",
                            const std::string& heading = "Státusz;Küldő;Küldés dátuma") {
        std::string text = heading.empty() ? "" : heading + "\r\n";
        for (const ExportRow& r : rows) text += r.line() + "\r\n";
        return writeFile(name, text);
    }
    std::string writeFile(const std::string& name, const std::string& bytes) {
        const std::string path = dir.file(name);
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }

    void addItem(const std::string& cikk, const std::string& name, double far, double tbar,
                 double tbft, bool allFlags = false) {
        store::Table& t =
            session.open(core::tablePath(paths.orgDir, "cikkek"), store::openOptions("fx_cikkek"));
        t.appendBlank();
        t.replace("cikk", store::Value(cikk));
        t.replace("cikknev", store::Value(name));
        t.replace("kisz", store::Value(std::string("db")));
        // Adds half a fillér before truncating, so that a product such as 400 * 0.9 becomes 36000
        // hundredths even if the double lies just below it. This rounds correctly for amounts of
        // zero or more only.
        auto money = [](double v) { return store::Decimal(int64_t(v * 100 + 0.5), 2); };
        t.replace("far", store::Value(money(far)));
        t.replace("tbar", store::Value(money(tbar)));
        t.replace("tbft", store::Value(money(tbft)));
        t.replace("tbsz", store::Value(std::string(" 80")));
        t.replace("afa", store::Value(std::string("  5")));
        for (const char* f : {"rkgy", "rhon", "ruba", "r100", "r90"})
            t.replace(f, store::Value(allFlags));
        // These two amounts are derived from tbar: 400 gives 360.00 here and 320.00 in r90ft.
        t.replace("r100ft", store::Value(money(tbar * 0.9)));
        t.replace("r90ft", store::Value(money(tbar * 0.8)));
        session.close("fx_cikkek");
    }

    // A stored prescription with this number and id.
    void addPrescription(const std::string& sorszam, const std::string& orvos) {
        store::Table& t =
            session.open(core::tablePath(paths.orgDir, "forg"), store::openOptions("fx_forg"));
        t.appendBlank();
        t.replace("sorszam", store::Value(sorszam));
        t.replace("orvos", store::Value(orvos));
        session.close("fx_forg");
    }

    // Order matters: dir refers into build, so build comes first. The session is destroyed before
    // build, hence before the directory that holds its tables.
    wz::test::InstallationBuilder build;
    wz::test::TempDir& dir = build.tmp;
    ImportPaths paths;
    store::Session session;
    wz::test::ScriptedMessages messages;
    ScriptedCountries countries;
};

} // namespace wz::eprescription::test
