#pragma once
// A tiny installation for the item screens: a main directory with DATA (fund master, the fund's
// source table) and one organisation directory with its record, its item master and its
// archive directory, built from the schema.
#include "core/rules/run_state.h"
#include "core/store/session.h"
#include "masterdata/own_item.h"
#include "support/installation.h"

#include <string>

namespace wz::masterdata::test {

inline store::Decimal amount(const char* text) {
    return *store::Decimal::parse(text);
}

// One record of the fund's source table, texts as delivered.
struct Source {
    std::string cikk;
    const char* far = "1000";
    const char* tbar = "900";
    const char* tbft = "810";
    int erv = 20250101;
};

struct Install {
    wz::test::InstallationBuilder build;
    wz::test::TempDir& dir = build.tmp;
    std::string main = build.main();
    std::string data = build.data();
    std::string org = build.org();

    Install() {
        build.tables(data, {"oep", "micikkek"}).tables(org, {"cikkek", "ceg"});
        build.append(org, "ceg", {{"gyfnev", store::Value(std::string("Minta Kft."))}});
    }

    std::string items() const { return org + "/cikkek.dbf"; }

    // The run state of this installation, as start-up leaves it.
    core::RunState state(core::Date started = core::Date{20250101}) const {
        core::RunState r;
        r.fokonyvtar = main;
        r.kurdir = main;
        r.maktualis = "D123456";
        r.aktdata = org + "/";
        r.sysdat = started;
        return r;
    }

    // A session that finds the organisation's tables by bare name, as the menu's does.
    void searchHere(store::Session& s) const { s.searchPath().setDirectories({org, data}); }

    void addItem(const domain::Item& i, bool deleted = false) const {
        store::Session w;
        store::Table& t = w.open(items());
        t.appendBlank();
        domain::writeItem(t, ownItem(i));
        if (deleted) t.deleteRecord();
    }

    void addSource(const Source& s) const {
        store::Session w;
        store::Table& t = w.open(data + "/micikkek.dbf");
        t.appendBlank();
        t.replace("cikk", s.cikk);
        t.replace("cikknev", std::string("FORRAS"));
        t.replace("far", amount(s.far));
        t.replace("tbar", amount(s.tbar));
        t.replace("tbsz", amount("90"));
        t.replace("tbft", amount(s.tbft));
        t.replace("afa", amount("27"));
        t.replace("ccs", std::string("0001"));
        t.replace("erv", store::Date(s.erv));
    }
};

} // namespace wz::masterdata::test
