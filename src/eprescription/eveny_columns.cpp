/*
 * Looks up the fields of table eveny by name in the schema and hands out their positions, so that
 * a changed field order needs no change here. The positions are the base for the rest: the number
 * checks pair them with field sizes taken from forgtet, and the reader's column list takes from
 * them how many leading fields the export fills. Positions and number checks are built on first
 * use and then shared, while the column list is made anew for each caller.
 */
#include "eprescription/eveny_columns.h"

#include "core/error/error.h"
#include "core/schema/schema.h"

#include <string>

#include <strings.h>

namespace wz::eprescription {
namespace {

// The three work fields the program adds after the export's columns.
constexpr int kWorkFields = 3;

// Lengths are compared first because strncasecmp alone would accept a longer field that merely
// begins with the name. Case is ignored. A name the layout lacks throws instead of giving -1, so a
// returned position can index t.fields without a check.
int indexOf(const core::TableDefn& t, std::string_view name) {
    for (size_t i = 0; i < t.fields.size(); ++i)
        if (t.fields[i].name.size() == name.size() &&
            ::strncasecmp(t.fields[i].name.c_str(), name.data(), name.size()) == 0)
            return int(i);
    throw core::UnknownName(t.name, "field " + std::string(name) + " missing from the layout");
}

} // namespace

const EvenyColumns& evenyColumns() {
    // A static local is initialised once, even with several threads. If a lookup throws, it stays
    // uninitialised and the next call tries again.
    static const EvenyColumns cols = [] {
        const core::TableDefn& t = core::tableDefn("eveny");
        auto f = [&t](std::string_view n) { return indexOf(t, n); };
        EvenyColumns c{};
        c.rpsta = f("rpsta");
        c.kuldnev = f("kuldnev");
        c.kuldd = f("kuldd");
        c.kiadnev = f("kiadnev");
        c.kiadd = f("kiadd");
        c.p_veny = f("p_veny");
        c.e_veny = f("e_veny");
        c.termtip = f("termtip");
        c.felird = f("felird");
        c.ervd = f("ervd");
        c.kivd = f("kivd");
        c.surg = f("surg");
        c.bno = f("bno");
        c.irtip = f("irtip");
        c.irnev = f("irnev");
        c.irpecs = f("irpecs");
        c.irpecssz = f("irpecssz");
        c.irintezm = f("irintezm");
        c.irneak = f("irneak");
        c.naplo = f("naplo");
        c.szakd = f("szakd");
        c.szakpecs = f("szakpecs");
        c.szaknev = f("szaknev");
        c.szaknaplo = f("szaknaplo");
        c.meltengsz = f("meltengsz");
        c.nem = f("nem");
        c.nev = f("nev");
        c.szuld = f("szuld");
        c.taj = f("taj");
        c.eucard = f("eucard");
        c.allamp = f("allamp");
        c.orszagkod = f("orszagkod");
        c.kgyig = f("kgyig");
        c.kgyd = f("kgyd");
        c.helyett = f("helyett");
        c.felcikkn = f("felcikkn");
        c.felttt = f("felttt");
        c.jogcim = f("jogcim");
        c.felmeny = f("felmeny");
        c.felme = f("felme");
        c.felkiho = f("felkiho");
        c.javgysz = f("javgysz");
        c.felhmeny = f("felhmeny");
        c.kiadcikkn = f("kiadcikkn");
        c.kiadttt = f("kiadttt");
        c.kiadmeny = f("kiadmeny");
        c.kiadme = f("kiadme");
        c.kiadkiho = f("kiadkiho");
        c.kiadgysz = f("kiadgysz");
        c.kiadmlap = f("kiadmlap");
        c.far = f("far");
        c.tamog = f("tamog");
        c.terit = f("terit");
        c.kvazi = f("kvazi");
        c.forghely = f("forghely");
        c.hiba = f("hiba");
        c.jel = f("jel");
        c.count = int(t.fields.size());
        // This holds only while the work fields stand last in the schema: with 60 fields,
        // positions 0 to 56 belong to the export. A work field placed earlier would shift the
        // columns after it.
        c.fileColumns = c.count - kWorkFields;
        // The lists copy positions, so they must come after the lookups above. Fields such as taj,
        // p_veny, irpecs, felttt and kiadttt are in neither list: a step that walks only the lists
        // does not reach them.
        c.copied = {c.rpsta,     c.kuldnev,  c.kuldd,   c.kiadnev,   c.kiadd,    c.termtip,
                    c.felird,    c.ervd,     c.kivd,    c.surg,      c.bno,      c.irtip,
                    c.irnev,     c.irintezm, c.naplo,   c.szakd,     c.szaknev,  c.szaknaplo,
                    c.meltengsz, c.nem,      c.nev,     c.szuld,     c.eucard,   c.allamp,
                    c.orszagkod, c.kgyig,    c.kgyd,    c.helyett,   c.felcikkn, c.jogcim,
                    c.felme,     c.felkiho,  c.javgysz, c.kiadcikkn, c.kiadme,   c.kiadkiho,
                    c.kiadgysz,  c.kiadmlap};
        c.numbers = {c.felmeny, c.felhmeny, c.kiadmeny, c.far, c.tamog, c.terit, c.kvazi};
        return c;
    }();
    return cols;
}

const std::vector<NumberColumn>& numberColumns() {
    // Length and decimals come from the forgtet field, not from eveny, so a number is measured
    // against the table it stands for.
    static const std::vector<NumberColumn> columns = [] {
        const core::TableDefn& lines = core::tableDefn("forgtet");
        auto field = [&lines](std::string_view name) {
            const core::FieldDefn& f = lines.fields[size_t(indexOf(lines, name))];
            return NumberField{f.length, f.decimals};
        };
        const EvenyColumns& c = evenyColumns();
        // Only felmeny and kiadmeny count as loaded, as the line builder takes just these two
        // numbers from a row and computes the amounts anew. felhmeny borrows the size of menny.
        return std::vector<NumberColumn>{
            {c.felmeny, "felmeny", field("fmenny"), false, true},
            {c.kiadmeny, "kiadmeny", field("menny"), false, true},
            {c.felhmeny, "felhmeny", field("menny"), false, false},
            {c.far, "far", field("far"), true, false},
            {c.tamog, "tamog", field("tbtam"), true, false},
            {c.terit, "terit", field("terit"), true, false},
            {c.kvazi, "kvazi", field("kvaft"), true, false},
        };
    }();
    return columns;
}

// Entry i describes field i of eveny, so the order follows the schema. Any type but 'D' is read as
// text cut at the field's length, numbers included.
std::vector<ExportColumn> exportColumns() {
    const core::TableDefn& t = core::tableDefn("eveny");
    std::vector<ExportColumn> out;
    const int n = evenyColumns().fileColumns;
    for (int i = 0; i < n; ++i)
        out.push_back({t.fields[size_t(i)].type == 'D' ? 'D' : 'C', t.fields[size_t(i)].length});
    return out;
}

} // namespace wz::eprescription
