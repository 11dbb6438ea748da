// The settlement header and item tables: every field is text, written into the settlement
// files at its full width, so order and widths here are the file layout.
#include "core/schema/table_lists.h"

namespace wz::core::tables {

std::vector<FieldDefn> settlementItemFields(bool wide) {
    return {
        C("fdat", 8),      C("bdat", 8),
        C("kdat", 8),      C("elszdat", 8),
        C("kho", 3),       C("kaktho", 3),
        C("kzaro", 1),     C("elszkod", 6),
        C("forghely", 4),  C("orvos", 18),
        C("antsz", 9),     C("pecset", wide ? 9 : 7),
        C("naplo", 10),    C("ttt", 9),
        C("fttt", 9),      C("ean", 13),
        C("munkalap", 18), C("gyartas", 18),
        C("forgkod", 2),   C("termekkod", 1),
        C("jogcimkod", 3), C("engszam", wide ? 25 : 10),
        C("magioszt", 2),  C("afa", 2),
        C("menny", 14),    C("far", 12),
        C("tbar", 12),     C("tbft", 12),
        C("terit", 12),    C("kvaft", 12),
        C("igenybe", 25),  C("szuldat", 8),
        C("kgyszam", 13),  C("bno", 5),
        C("kortorzs", 9),  C("kordolg", 9),
        C("trazonv", 32),  C("szpecs", wide ? 6 : 5),
        C("szjdat", 2),    C("swazon", 3),
        C("vcikdat", 1),   C("hely", 1),
        C("cito", 1),      C("fmenny", 14),
    };
}

namespace {

// The settlement file check's copies name the prescription code and the claimant after
// what it shows of them.
std::vector<FieldDefn> checkCopyFields(bool wide) {
    std::vector<FieldDefn> f = settlementItemFields(wide);
    f[9].name = "venyazon";
    f[30].name = "taj";
    return f;
}

} // namespace

void addSettlementTables(std::vector<TableDefn>& out) {
    out.push_back(
        {"tbfej",
         TablePlace::Organisation,
         false,
         {C("oephit", 4), C("swverzio", 5), C("megyekod", 2), C("elszkod", 4), C("floppydb", 2),
          C("recdb", 6), C("datum1", 8), C("datum2", 8), C("bizsorsz", 10), C("afakor", 2)},
         {}});
    out.push_back({"tbforg", TablePlace::Organisation, false, settlementItemFields(false), {}});
    out.push_back({"tbforg6", TablePlace::Organisation, false, settlementItemFields(true), {}});
    out.push_back({"xtbforg", TablePlace::Organisation, false, checkCopyFields(false), {}});
    out.push_back({"xtbforg6", TablePlace::Organisation, false, checkCopyFields(true), {}});
    out.push_back({"tbhiba",
                   TablePlace::Organisation,
                   false,
                   {N("hiba", 2), C("sorszam", 6), D("datum"), C("forghely", 4), C("orvos", 18),
                    N("jog", 1), C("hibamezo", 20)},
                   {}});
}

} // namespace wz::core::tables
