#pragma once
// A tiny installation for the organisation screens: the root table `wzelbor`, the list `cegek`,
// DATA, and two organisation directories D123456 and D222222 with their record and `forg`.
// A screen sees it through a session whose search path is the main directory, the current
// organisation directory and DATA, as start-up leaves it.
#ifndef Q_MOC_RUN
#include "core/rules/crypt.h"
#include "core/rules/run_state.h"
#include "core/startup/main_window.h"
#include "core/store/session.h"
#include "support/installation.h"
#endif

#include <QApplication>
#include <QMainWindow>
#include <QTest>
#include <QWidget>
#include <string>
#include <vector>

namespace wz::masterdata::test {

struct OrgRecord {
    const char* dir;
    const char* gyfnev;
    const char* varos;
    int tbzar = 20250131;
    int tbsorsz = 12;
};

struct OrgInstallation {
    wz::test::InstallationBuilder build;
    wz::test::TempDir& dir = build.tmp;
    std::string main = build.main();
    std::vector<OrgRecord> orgs{{"D123456", "Első Kft.", "Szeged"},
                                {"D222222", "Második Bt.", "Pécs"}};
    core::RunState state;
    store::Session session;

    explicit OrgInstallation(const char* aktdir = "D123456") {
        build.data();
        build.tables(main, {"wzelbor", "cegek"});
        build.append(main, "wzelbor", {{"aktdir", store::Value(std::string(aktdir))}});
        core::TableFiller cegek = build.rows(main, "cegek");
        for (const OrgRecord& o : orgs) {
            const std::string d = build.org(std::string_view(o.dir).substr(1));
            build.tables(d, {"ceg", "forg"});
            const std::string code = core::crypt(std::string(o.dir).substr(1));
            build.append(d, "ceg",
                         {{"gyfnev", store::Value(std::string(o.gyfnev))},
                          {"varos", store::Value(std::string(o.varos))},
                          {"tbkod", store::Value(code)},
                          {"tbdb", store::Value(std::string("2"))},
                          {"afakor", store::Value(std::string("01"))},
                          {"tbzar", store::Value(store::Date(o.tbzar))},
                          {"tbsorsz", store::Value(store::Decimal(o.tbsorsz, 0))}});
            cegek.row().set("gyfnev", o.gyfnev).set("varos", o.varos).set("tbkod", code);
        }
        cegek.finish();
        state = core::initialRunState(main, core::Date(20261222), "");
        state.maktualis = aktdir;
        state.aktdata = core::aktdataFor(main, aktdir);
        session.searchPath().setDirectories({main, dir / aktdir, dir / "DATA"});
    }

    std::string org(const char* name) const { return dir / name; }

    // Sets a field of an organisation record, as if someone had stored it before.
    void set(const char* field, const store::Value& v, const char* org = "D123456") {
        store::Session w;
        store::Table& t = w.open(dir / org + "/ceg.dbf");
        t.goTop();
        t.replace(field, v);
    }

    // A record as another workstation sees it now.
    template <class Read> auto committed(const std::string& path, Read read) {
        store::Session s;
        store::Table& t = s.open(path);
        t.goTop();
        return read(t);
    }
    store::Date tbzar(const char* org = "D123456") {
        return committed(dir / org + "/ceg.dbf", [](store::Table& t) { return t.date("tbzar"); });
    }
    store::Decimal tbsorsz(const char* org = "D123456") {
        return committed(dir / org + "/ceg.dbf",
                         [](store::Table& t) { return t.number("tbsorsz"); });
    }
    std::string text(const char* field, const char* org = "D123456") {
        return committed(dir / org + "/ceg.dbf",
                         [field](store::Table& t) { return t.trimmed(field); });
    }
    std::string aktdir() {
        return committed(dir / "wzelbor.dbf", [](store::Table& t) { return t.trimmed("aktdir"); });
    }
};

// The main window as the organisation switch sees it: the captions it was given and whether
// the end of the run restored it.
class RecordingMainWindow : public QMainWindow, public core::MainWindowUi {
public:
    void setupMainWindow(std::string_view) override {}
    void setCaption(std::string_view c) override { captions.emplace_back(c); }
    void restoreMainWindow() override { ++restored; }
    std::vector<std::string> captions;
    int restored = 0;
};

} // namespace wz::masterdata::test
