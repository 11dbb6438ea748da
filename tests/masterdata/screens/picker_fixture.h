#pragma once
// A tiny installation for the item picker and the fund master screen: a main directory with
// DATA/oep and one organisation directory with its item master, and the run state pointing at
// them. Products are written as a few fields; the rest stay blank.
#ifndef Q_MOC_RUN
#include "core/rules/run_state.h"
#include "core/store/session.h"
#include "support/installation.h"
#endif

#include <string>
#include <vector>

namespace wz::masterdata::test {

struct Product {
    std::string cikk;
    std::string cikknev;
    std::string isokod = "";
    const char* far = "1000";
    const char* tbft = "0";
    std::string afa = " 27";
    std::string teljnev = "";
    std::vector<std::string> titles = {}; // logical fields set: "rhon", "r90", ...
    const char* tbar = "900";
    int datum = 0; // yyyymmdd, fund master only
};

struct PickerInstall {
    wz::test::InstallationBuilder build;
    wz::test::TempDir& dir = build.tmp;
    std::string data = build.data();
    std::string org = build.org();
    store::Session session;
    core::RunState state;

    PickerInstall() {
        build.tables(data, {"oep"}).tables(org, {"cikkek"});
        state.fokonyvtar = dir.path();
        state.aktdata = org + "/";
    }
    void addItem(const Product& p) { add(org + "/cikkek.dbf", p); }
    void addFund(const Product& p) { add(data + "/oep.dbf", p); }
    // The item master as a caller has it open before calling the picker.
    store::Table& openItems(const char* order) {
        return session.open(org + "/cikkek.dbf", store::openOptions("cikkek", order));
    }

private:
    static void add(const std::string& file, const Product& p) {
        store::Session w;
        store::Table& t = w.open(file);
        t.appendBlank();
        t.replace("cikk", p.cikk);
        t.replace("cikknev", p.cikknev);
        t.replace("isokod", p.isokod);
        t.replace("far", *store::Decimal::parse(p.far));
        t.replace("tbft", *store::Decimal::parse(p.tbft));
        t.replace("tbar", *store::Decimal::parse(p.tbar));
        t.replace("afa", p.afa);
        t.replace("tbsz", std::string(" 90"));
        t.replace("teljnev", p.teljnev);
        for (const std::string& f : p.titles) t.replace(f, true);
        if (p.datum != 0) t.replace("datum", store::Date(p.datum));
    }
};

} // namespace wz::masterdata::test
