/*
 * Fills the organisation's header and line tables from plain structs, so a test states its data as
 * one nested list. The constructor creates both tables; add() then writes one header per
 * prescription and one row per line, joined by the same formatted number. Money is given in
 * fillér, and the header totals are summed from the lines, so the two agree. Both fillers are
 * finished before add() returns, so open the tables after it.
 */
#pragma once
// A few prescriptions with their lines in an organisation directory of a tiny installation,
// for the search, the list and the correction copy. Each row names only what its test is about.
#include "core/domain/prescription_number.h"
#include "support/installation.h"

#include <string>
#include <vector>

namespace wz::prescriptions::test {

struct FixtureLine {
    std::string cikk, cikknev;
    int64_t menny = 1;                       // whole pieces
    int64_t ertek = 0, tbtam = 0, terit = 0; // fillér
    std::string tip = "A", afa = " 27";
};

struct FixturePrescription {
    int sorszam = 0;
    int32_t datum = 0; // yyyymmdd
    std::string taj, orvos;
    int jog = 1;
    std::string forghely = "0001";
    bool korr = false;
    std::string javitas;
    std::vector<FixtureLine> lines;
};

class ForgFixture {
public:
    wz::test::InstallationBuilder build;
    // Initialised from build, so it has to stay declared after it.
    std::string org = build.org();

    ForgFixture() { build.tables(org, {"forg", "forgtet"}); }

    void add(const std::vector<FixturePrescription>& list) const {
        core::TableFiller forg = build.rows(org, "forg");
        core::TableFiller lines = build.rows(org, "forgtet");
        for (const FixturePrescription& p : list) {
            const std::string n = domain::sorszamText(p.sorszam);
            forg.row().set("sorszam", n).date("datum", p.datum).set("taj", p.taj);
            forg.set("orvos", p.orvos).number("jog", p.jog).set("forghely", p.forghely);
            forg.flag("korr", p.korr).set("javitas", p.javitas).date("fdat", p.datum);
            // The totals start anew for each prescription: lines of 1000 and 5000 fillér give
            // ertek 6000, that is 60.00.
            int64_t ertek = 0, tbtam = 0, terit = 0;
            for (const FixtureLine& l : p.lines) {
                lines.row().set("sorszam", n).set("cikk", l.cikk).set("cikknev", l.cikknev);
                lines.number("menny", l.menny).money("ertek", l.ertek).money("tbtam", l.tbtam);
                lines.money("terit", l.terit).set("tip", l.tip).set("afa", l.afa);
                lines.set("orvos", p.orvos).set("kisz", "1 db");
                ertek += l.ertek;
                tbtam += l.tbtam;
                terit += l.terit;
            }
            // Goes to the header row begun above; the line rows went to the other filler, so that
            // row is still the current one.
            forg.money("sertek", ertek).money("stbtam", tbtam).money("sterit", terit);
        }
        lines.finish();
        forg.finish();
    }

    std::string forgPath() const { return build.path(org, "forg"); }
    std::string forgtetPath() const { return build.path(org, "forgtet"); }
};

} // namespace wz::prescriptions::test
