/*
 * Supplies the base class for the master data tests, which gives every test fresh empty tables,
 * and the helpers that fill them. addSource and addItem each write one record through a session of
 * their own that ends with the call, so a test can then open the same file itself. Messages raised
 * by the code under test collect in one recorder, which also supplies scripted answers.
 */
#pragma once
// A tiny installation for the master data rules: a main directory with DATA (fund master,
// source table) and one organisation directory with its item master, built from the schema.
#include "core/store/session.h"
#include "masterdata/own_item.h"
#include "support/installation.h"
#include "support/scripted_messages.h"

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>

namespace wz::store {
// The test framework finds this by argument-dependent lookup, so it has to stay in the namespace
// of Decimal; elsewhere a failed comparison would not print the number.
inline void PrintTo(const Decimal& d, std::ostream* os) {
    *os << d.toString();
}
} // namespace wz::store

namespace wz::masterdata::test {

using store::Decimal;
using store::Value;

// The text must be a valid number, because the parse result is dereferenced directly.
inline Decimal m(const char* text) {
    return *Decimal::parse(text);
}

// One record of the fund's source table; texts as delivered ("I" flags).
struct Source {
    std::string cikk;
    std::string cikknev = "TERMEK";
    const char* far = "1000";
    const char* tbar = "900";
    const char* tbsz = "90";
    // The default amounts agree with one another: tbar 900 times tbsz 90 over 100 is 810. A test
    // that changes one of them may have to change the others.
    const char* tbft = "810";
    const char* afa = "27";
    std::string r100 = "", r95 = "", rkgy = "", rhon = "", ruba = "";
    const char* r100ft = "0";
    const char* r95ft = "0";
    std::string ccs = "0001";
    int erv = 20250101;
    std::string egyedi = "";
    std::string teljnev = "TELJES NEV";
    std::string isokod = "";
};

class MasterFixture : public ::testing::Test {
protected:
    // The paths are empty until this has run, so a derived fixture has to call it before using
    // them.
    void SetUp() override {
        main = build.main();
        data = build.data();
        org = build.org();
        build.tables(data, {"oep", "micikkek"}).tables(org, {"cikkek"});
    }

    void addSource(const Source& s) {
        store::Session w;
        auto& t = w.open(data + "/micikkek.dbf");
        t.appendBlank();
        t.replace("cikk", Value(s.cikk));
        t.replace("cikknev", Value(s.cikknev));
        t.replace("teljnev", Value(s.teljnev));
        t.replace("isokod", Value(s.isokod));
        t.replace("far", Value(m(s.far)));
        t.replace("tbar", Value(m(s.tbar)));
        t.replace("tbsz", Value(m(s.tbsz)));
        t.replace("tbft", Value(m(s.tbft)));
        t.replace("afa", Value(m(s.afa)));
        t.replace("r100", Value(s.r100));
        t.replace("r95", Value(s.r95));
        t.replace("rkgy", Value(s.rkgy));
        t.replace("rhon", Value(s.rhon));
        t.replace("ruba", Value(s.ruba));
        t.replace("r100ft", Value(m(s.r100ft)));
        t.replace("r95ft", Value(m(s.r95ft)));
        t.replace("ccs", Value(s.ccs));
        t.replace("erv", Value(store::Date(s.erv)));
        t.replace("egyedi", Value(s.egyedi));
    }

    void addItem(const domain::Item& i) {
        store::Session w;
        auto& t = w.open(org + "/cikkek.dbf");
        t.appendBlank();
        domain::writeItem(t, ownItem(i));
    }

    wz::test::InstallationBuilder build;
    // Refers into build, which therefore has to stay declared above it.
    wz::test::TempDir& dir = build.tmp;
    std::string main, data, org;
    wz::test::ScriptedMessages messages;
};

} // namespace wz::masterdata::test
