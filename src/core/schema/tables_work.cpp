// Work tables: made and dropped by one task. Defined here so that their names and layouts
// cannot collide.
#include "core/schema/table_lists.h"

#include <algorithm>

namespace wz::core::tables {

namespace {

// A header with its line fields beside it; a line field named like a header field is left
// out (the header's value stands for both).
std::vector<FieldDefn> joinedFields() {
    std::vector<FieldDefn> f = forgFields();
    for (FieldDefn& line : forgtetFields()) {
        bool taken = std::any_of(f.begin(), f.end(),
                                 [&](const FieldDefn& h) { return h.name == line.name; });
        if (!taken) f.push_back(std::move(line));
    }
    return f;
}

} // namespace

void addWorkTables(std::vector<TableDefn>& out) {
    out.push_back({"evx", TablePlace::Main, false, evenyFields(), {}});
    out.push_back({"tmpforg", TablePlace::Main, false, forgFields(), {}});
    out.push_back({"tmpforgtet", TablePlace::Main, false, forgtetFields(), {}});
    out.push_back({"cik_termek", TablePlace::Main, false, cikkekFields(), {}});
    out.push_back({"cik_dij", TablePlace::Main, false, cikkekFields(), {}});
    // forg1 serves the re-record copy in the organisation directory and the withdrawal copy
    // in the main directory: one layout for both.
    out.push_back({"forg1", TablePlace::Organisation, false, forgFields(), {}});
    out.push_back({"forgtet1", TablePlace::Organisation, false, forgtetFields(), {}});
    out.push_back({"forgtetx", TablePlace::Main, false, forgtetFields(), {}});
    out.push_back({"lista2", TablePlace::Main, false, joinedFields(), {}});
    out.push_back({"lista_", TablePlace::Main, false, joinedFields(), {}});
    out.push_back({"forvos", TablePlace::Memory, false, {C("orvos", 18), C("sorszam", 6)}, {}});
    out.push_back({"xlsforg",
                   TablePlace::Memory,
                   false,
                   {C("ttt", 9), C("cikknev", 40), C("isokod", 15), C("igenybe", 25),
                    C("pecset", 7), C("antsz", 9), C("fdat", 8), C("bdat", 8), C("kdat", 8),
                    C("elszdat", 8), C("tbft", 12), C("terit", 12), C("afa", 2)},
                   {}});
    out.push_back({"fej",
                   TablePlace::Memory,
                   false,
                   {C("oepver", 4), C("sver", 5), C("megye", 2), C("patika", 4), C("fldb", 2),
                    N("tetdb", 6), C("kezdet", 8), C("veg", 8), C("biz", 10), C("afakor", 2)},
                   {}});
    out.push_back({"fileok",
                   TablePlace::Memory,
                   false,
                   {C("filenev", 8), C("fileind", 8), N("rekdb", 5)},
                   {}});
    out.push_back({"cdir",
                   TablePlace::Memory,
                   false,
                   {C("nev", 20), C("hossz", 10), C("dat", 12), C("ido", 8), C("atr", 10),
                    C("rek", 100), L("jel")},
                   {}});
    out.push_back({"meghajto", TablePlace::Memory, false, {C("megh", 2), C("nev", 20)}, {}});
    // The conversion tool's control table; the user names it, "proba" is proposed.
    out.push_back({"proba",
                   TablePlace::Main,
                   false,
                   {C("filenev", 20), C("muvelet1", 240), C("muvelet2", 240), C("muvelet3", 240),
                    C("jel", 2)},
                   {}});
    out.push_back({"exenevek", TablePlace::Main, false, {C("nev", 50)}, {}});
    out.push_back({"sexenevek", TablePlace::Main, false, {C("nev", 50)}, {}});
    // The outside e-report program's queue: only these two fields are relied on.
    out.push_back({"ejelent", TablePlace::Outside, true, {C("sta", 2), D("dat")}, {}});
}

} // namespace wz::core::tables
