#pragma once
// A tiny organisation for the prescription rules: forg, forgtet, cikkek and the fund's micikkek
// created from the schema in a temporary folder, one prescription header open in a transaction.
#include "core/domain/item.h"
#include "core/domain/item_codes.h"
#include "core/store/session.h"
#include "prescriptions/prescription_edit.h"
#include "support/installation.h"
#include "support/scripted_messages.h"

#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <string>

namespace wz::store {
inline void PrintTo(const Decimal& d, std::ostream* os) {
    *os << d.toString();
}
} // namespace wz::store

namespace wz::prescriptions::test {

using store::Decimal;
using store::Value;

inline Decimal m(const char* text) {
    return *Decimal::parse(text);
}

inline domain::Money ft(const char* text) {
    return domain::Money::fromDecimal(m(text));
}

// An item of the fixture's item master: the domain's record with the support type and VAT these
// tests take where they give none.
inline domain::Item rxItem() {
    domain::Item it;
    it.tbsz = " 90";
    it.afa = " 27";
    return it;
}

class RxFixture : public ::testing::Test {
protected:
    void SetUp() override {
        build.tables(dir.path(), {"forg", "forgtet", "cikkek", "micikkek", "bnotorzs"});
        forg = &session.open(dir.file("forg.dbf"), store::openOptions("forg", "sorszam"));
        forgtet = &session.open(dir.file("forgtet.dbf"), store::openOptions("forgtet", "sorszam"));
        cikkek = &session.open(dir.file("cikkek.dbf"), store::openOptions("cikkek", "cikk"));
        micikkek = &session.open(dir.file("micikkek.dbf"), store::openOptions("micikkek", "cikk"));
        session.begin();
        newHeader("     1");
        edit = std::make_unique<PrescriptionEdit>(*forg, *forgtet, *cikkek, messages);
        edit->setFundSource(micikkek);
    }
    void TearDown() override { session.rollbackAll(); }

    void newHeader(const std::string& sorszam) {
        forg->appendBlank();
        forg->replace("sorszam", sorszam);
        forg->replace("jog", Decimal(1, 0));
    }

    static void addItemTo(store::Table& t, domain::Item it) {
        if (it.cikknev.empty()) it.cikknev = "Termék " + it.cikk;
        if (it.kisz.empty()) it.kisz = "1 db";
        t.appendBlank();
        domain::writeItem(t, it);
    }
    void addItem(const domain::Item& it) { addItemTo(*cikkek, it); }

    // A line of the prescription as the entry form fills it when the item is picked.
    void addLine(const std::string& cikk, const char* menny, const std::string& tip = "A") {
        edit->appendLine();
        forgtet->replace("cikk", cikk);
        forgtet->replace("menny", m(menny));
        forgtet->replace("tip", tip);
        forgtet->replace("afa", std::string(" 27"));
        forgtet->replace("tbsz", std::string(" 90"));
    }
    // A line whose values are already computed, for the totals and the special lines.
    void addComputedLine(const std::string& cikk, const std::string& tbsz, const char* ertek,
                         const char* tbtam) {
        edit->appendLine();
        forgtet->replace("cikk", cikk);
        forgtet->replace("menny", m("1"));
        forgtet->replace("tip", std::string("A"));
        forgtet->replace("tbsz", tbsz);
        forgtet->replace("afa", std::string(" 27"));
        forgtet->replace("far", m(ertek));
        forgtet->replace("ertek", m(ertek));
        forgtet->replace("tbtam", m(tbtam));
        forgtet->replace("terit", m(ertek) - m(tbtam));
    }

    void setHeader(const char* field, const Value& v) { forg->replace(field, v); }
    void setDate(const char* field, int y, int mo, int d) {
        forg->replace(field, store::Date(y, mo, d));
    }
    Decimal line(const char* field) const { return forgtet->number(field); }
    Decimal head(const char* field) const { return forg->number(field); }

    // Item codes of the prescription's lines in line order.
    std::vector<std::string> lineItems() {
        std::vector<std::string> out;
        for (uint32_t r : edit->lineRecnos()) {
            forgtet->goTo(r);
            out.push_back(forgtet->trimmed("cikk"));
        }
        return out;
    }

    wz::test::InstallationBuilder build;
    wz::test::TempDir& dir = build.tmp;
    store::Session session;
    wz::test::ScriptedMessages messages;
    store::Table* forg = nullptr;
    store::Table* forgtet = nullptr;
    store::Table* cikkek = nullptr;
    store::Table* micikkek = nullptr;
    std::unique_ptr<PrescriptionEdit> edit;
};

} // namespace wz::prescriptions::test
