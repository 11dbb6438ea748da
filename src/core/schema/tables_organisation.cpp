// The tables of the main directory and of an organisation directory.
#include "core/schema/table_lists.h"

namespace wz::core::tables {

// A numeric width counts the point and the sign: N(12,2) holds 999999999.99 but on the negative
// side only -99999999.99. Several texts have the width of the same field in settlementItemFields,
// such as orvos 18, antsz 9, kgyszam 13 and bno 5; widening one here alone allows values that the
// settlement record has no room for.
std::vector<FieldDefn> forgFields() {
    return {
        C("sorszam", 6),
        D("datum"),
        C("forghely", 4),
        N("jog", 1),
        C("antsz", 9),
        C("orvos", 18),
        C("taj", 20),
        C("pecset", 8),
        C("szpecs", 6),
        D("fdat"),
        D("bdat"),
        D("kdat"),
        D("szuldat"),
        C("kgyszam", 13),
        C("munkalap", 18),
        C("orszag", 3),
        C("nyomtip", 2),
        N("sertek", 12, 2),
        N("stbtam", 12, 2),
        N("sterit", 12, 2),
        C("egyengszam", 25), // 25 while the 400-character settlement record is in force
        C("egyengtip", 3),
        // The settlement record carries three digits of months.
        N("kolcsho", 3),
        N("kolcsaktho", 3),
        C("bno", 5),
        C("javitas", 1),
        L("korr"),
        L("hr100"),
        N("fmenny", 8, 2), // as forgtet.menny
        C("hely", 1),
        C("fttt", 9),
        // The 43-character specialist barcode, with room for a stray suffix.
        C("evk", 50),
        C("szjdat", 2),
        C("swazon", 3),
        C("vcikdat", 1),
        C("cito", 1),
        C("engszam", 25),
    };
}

// sorszam is six characters wide, as in forgFields and tbhiba; keep the three equal, so that a
// value written to one fits the others. menny and fmenny share N(8,2), which -9999.99 fills
// exactly.
std::vector<FieldDefn> forgtetFields() {
    return {
        C("sorszam", 6),    C("cikk", 9),   C("cikknev", 40), C("kisz", 20),
        N("menny", 8, 2), // 4 integer digits, 2 decimals and the sign of a correction
        Money("far"),       Money("tbar"),  Money("tbft"),    C("tbsz", 3),
        Money("kvaft"),     Money("etbft"), Money("etbar"),   C("afa", 3),
        Money("ertek"),     Money("tbtam"), Money("terit"),   C("tip", 1),
        C("gyartszam", 18), C("korr", 2),   C("fcikk", 9),    N("fmenny", 8, 2),
        C("orvos", 18),
    };
}

// The fields of oep in the same order and widths, without datum. While both lists agree, a value
// of one fits the field of that name in the other.
std::vector<FieldDefn> cikkekFields() {
    return {
        C("cikk", 9),
        C("cikknev", 40),
        // Copied from the fund master, whose full names are 200 characters.
        C("teljnev", 200),
        C("kisz", 20),
        Money("far"),
        Money("tbar"),
        Money("tbft"),
        C("tbsz", 3),
        C("afa", 3),
        L("rkgy"),
        L("rhon"),
        L("ruba"),
        L("r100"),
        L("r90"),
        N("r100ft", 12, 2),
        Money("r90ft"),
        C("isokod", 13),
        L("cikkjavit"),
        L("egyedi"),
        D("ufd"),
    };
}

void addMainTables(std::vector<TableDefn>& out) {
    // aktdir takes the name of the organisation directory; createEmptyInstallation stores D and
    // the six-digit code, seven of the 30 characters.
    out.push_back(
        {"wzelbor", TablePlace::Main, false, {C("aktdir", 30), C("uni", 20), D("tb400dat")}, {}});
    // gyfnev, varos and tbkod have the same widths as in ceg: 40, 30 and 6.
    out.push_back(
        {"cegek", TablePlace::Main, false, {C("gyfnev", 40), C("varos", 30), C("tbkod", 6)}, {}});
    // The 240 characters stay under 254, the longest character field of a classic dBase file.
    out.push_back({"muvelet", TablePlace::Main, false, {N("sor", 10), C("muvelet", 240)}, {}});
}

void addOrganisationTables(std::vector<TableDefn>& out) {
    out.push_back({"ceg",
                   TablePlace::Organisation,
                   true,
                   {
                       C("gyfnev", 40),
                       C("irsz", 4),
                       C("varos", 30),
                       C("utca", 30),
                       C("tulnev", 40),
                       C("tbkod", 6),
                       C("tbdb", 1),
                       C("afakor", 2),
                       D("tbzar"),
                       N("tbsorsz", 6), // six digits are entered
                       C("ejelnev", 20),
                       C("ejelpass", 120), // sealed: marker, nonce, MAC and the password in base64
                       C("evpath", 80),
                   },
                   {}});
    out.push_back({"forg", TablePlace::Organisation, true, forgFields(), {}});
    out.push_back({"forgtet", TablePlace::Organisation, true, forgtetFields(), {}});
    out.push_back({"forghely",
                   TablePlace::Organisation,
                   true,
                   {C("forghely", 4), C("forgnev", 40), C("antsz", 9)},
                   {}});
    out.push_back({"cikkek", TablePlace::Organisation, true, cikkekFields(), {}});
}

} // namespace wz::core::tables
