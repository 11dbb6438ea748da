// The shared tables of DATA. All but eveny arrive with the installation or with updates:
// the widths here are those the demo installation and the program's own copies use.
#include "core/schema/table_lists.h"

namespace wz::core::tables {

// Gives the fields of eveny in file order: 93 named ones, the eight m_ fields and three work
// fields, 104 together. The longest names have ten characters, the most a dBase field name can
// hold.
std::vector<FieldDefn> evenyFields() {
    // Only the types C and D occur, so far and terit are text here, while oep holds far and
    // forgtet holds both as numbers of the Money layout. Code that moves them between these tables
    // has to convert.
    std::vector<FieldDefn> f = {
        C("rpsta", 20),       C("kuldnev", 60),    D("kuldd"),         C("kiadnev", 60),
        D("kiadd"),           C("abeknev", 80),    D("adbekd"),        C("retaxnev", 80),
        D("retaxd"),          C("p_veny", 20),     C("e_veny", 20),    C("termtip", 40),
        D("felird"),          D("ervd"),           D("kivd"),          C("surg", 10),
        C("bno", 10),         C("irkateg", 40),    C("irtip", 40),     C("irnev", 60),
        C("irpecs", 10),      C("irpecssz", 10),   C("irintezm", 60),  C("irszerv", 60),
        C("irneak", 10),      C("naplo", 20),      D("szakd"),         C("szakpecs", 10),
        C("szaknev", 60),     C("szaknaplo", 20),  C("pacnyil", 10),   C("elleng", 20),
        D("allvaltd"),        D("mervaltd"),       C("meltengsz", 20), D("meltervkd"),
        D("meltervvd"),       C("nem", 10),        C("nev", 60),       D("szuld"),
        C("taj", 20),         C("eucard", 20),     C("eunyomt", 20),   C("allamp", 40),
        C("orszagkod", 10),   C("irsz", 10),       C("varos", 40),     C("utca", 60),
        C("egyebcim", 60),    C("kgyig", 10),      D("kgyd"),          C("helyett", 10),
        C("helyindok", 60),   C("felcikkn", 100),  C("felttt", 10),    C("feliso", 20),
        C("jogcim", 20),      C("felmeny", 20),    C("felme", 20),     C("felindok", 60),
        C("felkiho", 20),     C("felmeret", 40),   C("felegyedi", 40), C("feloldal", 20),
        C("feltajek", 40),    C("javgysz", 20),    C("adagtip", 40),   C("felhgyak", 40),
        C("felhmeny", 20),    C("felhgyake", 20),  C("adagolas", 80),  C("utasit", 100),
        C("utasitgyse", 100), C("kiadcikkn", 100), C("kiadttt", 10),   C("kiadiso", 20),
        C("kiadmeny", 20),    C("kiadme", 20),     C("kiadindok", 80), C("kiadkiho", 20),
        C("kiadmeret", 40),   C("kiadegyedi", 40), C("kiadoldal", 20), C("kiadtajek", 40),
        C("kiadgysz", 20),    C("kiadgar", 20),    C("kiadmlap", 20),  C("kiadmegj", 80),
        C("nyilhely", 60),    C("far", 20),        C("tamog", 20),     C("terit", 20),
        C("kvazi", 20),
    };
    // Gives m_093 to m_100, the zero keeping the numbers at three digits. The number equals the
    // field's position counted from 0, as 93 fields stand before m_093; adding or removing a field
    // above breaks that match.
    for (int i = 93; i <= 100; ++i)
        f.push_back(C("m_" + std::string(i < 100 ? "0" : "") + std::to_string(i), 80));
    // The program's own work fields after the 101 columns of the export file.
    f.push_back(C("forghely", 4));
    // Further work fields belong at this end too, where they leave the positions of the export
    // columns unchanged.
    f.push_back(C("hiba", 80));
    f.push_back(C("jel", 10));
    return f;
}

// Each definition leaves its tag list empty; attachTags fills it later by table name.
// createDataTables asks for oep, micikkek, korrtip, engtip, nyomtip and orszag through tableDefn,
// so renaming one of them only here ends in UnknownName there. bnotorzs and eveny are not in that
// list.
void addDataTables(std::vector<TableDefn>& out) {
    // cikkekFields repeats this layout field by field except for datum, so a width changed here
    // has to change there too. micikkek differs in types: its flags are one-character texts
    // instead of L, and its tbsz and afa are numbers instead of texts.
    out.push_back(
        {"oep",
         TablePlace::Data,
         true,
         {
             C("cikk", 9),   C("cikknev", 40), C("teljnev", 200), C("kisz", 20), Money("far"),
             Money("tbar"),  Money("tbft"),    C("tbsz", 3),      C("afa", 3),   L("rkgy"),
             L("rhon"),      L("ruba"),        L("r100"),         L("r90"),      N("r100ft", 12, 2),
             Money("r90ft"), C("isokod", 13),  L("cikkjavit"),    L("egyedi"),   D("datum"),
             D("ufd"),
         },
         {}});
    // tbsz and afa are percentages of up to three digits.
    out.push_back(
        {"micikkek",
         TablePlace::Data,
         true,
         {
             C("cikk", 9),   C("cikknev", 40), C("teljnev", 200), C("kisz", 20), Money("far"),
             Money("tbar"),  Money("tbft"),    N("tbsz", 3),      N("afa", 3),   C("rkgy", 1),
             C("rhon", 1),   C("ruba", 1),     C("r100", 1),      C("r95", 1),   Money("r100ft"),
             Money("r95ft"), C("isokod", 13),  C("ccs", 4),       D("erv"),      C("egyedi", 1),
         },
         {}});
    // Descriptions get room for the longest texts the pick lists show (60), explanation
    // lines a full box line (80).
    out.push_back({"korrtip",
                   TablePlace::Data,
                   true,
                   {C("kod", 2), C("szoveg", 60), C("magyar1", 80), C("magyar2", 80)},
                   {}});
    // The layout the fund publishes its diagnosis master in.
    out.push_back({"bnotorzs",
                   TablePlace::Data,
                   true,
                   {C("kod10", 5), C("jel", 1), C("nev", 150), C("nem", 1), N("kor_a", 2),
                    N("kor_f", 2), C("erv_kezd", 8), C("erv_vege", 8)},
                   {}});
    // The text comes before the code here, the reverse of korrtip; received tables are read by
    // field name, so the order does not matter to readers.
    out.push_back({"engtip", TablePlace::Data, true, {C("szoveg", 60), C("kod", 3)}, {}});
    // The text column is called tipus, not szoveg as in korrtip and engtip, and kod has the two
    // characters of nyomtip in forgFields.
    out.push_back({"nyomtip", TablePlace::Data, true, {C("tipus", 60), C("kod", 2)}, {}});
    // The longest Hungarian country name has 49 letters.
    out.push_back({"orszag", TablePlace::Data, true, {C("nev", 50), C("orszag", 3)}, {}});
    // The one table of this group not marked as received, so its field order and widths are the
    // program's own to keep.
    out.push_back({"eveny", TablePlace::Data, false, evenyFields(), {}});
}

} // namespace wz::core::tables
