/*
 * Turns the current record of the work table into a WorkRow. The constructor resolves the column
 * names to indexes once; read() then works by index alone and can be called for record after
 * record with the same row. It does not move the table, so the caller positions it first. The
 * requested RowPart decides how far read() goes: texts first, then dates, then the number check,
 * each stage returning early when less was asked for.
 */
#include "eprescription/work_rows.h"

#include "core/rules/text.h"
#include "core/store/store_error.h"
#include "eprescription/eveny_columns.h"
#include "eprescription/read_step.h"

namespace wz::eprescription {
namespace {

// Throws on a missing column, so a table of the wrong structure is refused when the reader is
// built and read() can use the indexes unchecked.
int fieldOf(store::Table& evx, const char* name) {
    const int idx = evx.fieldIndex(name);
    if (idx < 0)
        throw store::StoreError(store::ErrorCode::NotFound, evx.path(),
                                std::string("no field ") + name);
    return idx;
}

// The field's text into `out`, reusing its room; blanks around it gone when `trim`.
void textInto(const store::Value& v, bool trim, std::string& out) {
    // A value that holds no string empties the target, so a reused row does not keep the previous
    // record's text.
    const auto* s = std::get_if<std::string>(&v);
    if (!s) {
        out.clear();
        return;
    }
    if (!trim) {
        out.assign(*s);
        return;
    }
    const std::string_view t = core::trim(*s);
    out.assign(t.data(), t.size());
}

// A value that holds no date becomes a default-constructed Date.
store::Date dateOf(const store::Value& v) {
    const auto* d = std::get_if<store::Date>(&v);
    return d ? *d : store::Date();
}

} // namespace

bool WorkRow::marked() const {
    return markedLeftOut(jel);
}

WorkRowReader::WorkRowReader(store::Table& evx) : evx_(evx) {
    // Entries must stay sorted by part, because read() stops at the first one beyond the part
    // asked for: a Marks entry placed after a Header one would be skipped when only the marks are
    // read.
    struct Text {
        const char* name;
        std::string WorkRow::*member;
        RowPart part;
        bool trimmed = true;
    };
    // The marks and the first letters are read as stored.
    const Text texts[] = {
        {"jel", &WorkRow::jel, RowPart::Marks, false},
        {"hiba", &WorkRow::hiba, RowPart::Marks},
        {"e_veny", &WorkRow::eVeny, RowPart::Line},
        {"p_veny", &WorkRow::pVeny, RowPart::Line},
        {"kiadttt", &WorkRow::kiadttt, RowPart::Line},
        {"felmeny", &WorkRow::felmeny, RowPart::Line},
        {"kiadmeny", &WorkRow::kiadmeny, RowPart::Line},
        {"kiadgysz", &WorkRow::kiadgysz, RowPart::Line},
        {"felttt", &WorkRow::felttt, RowPart::Line},
        {"taj", &WorkRow::taj, RowPart::Header},
        {"irpecs", &WorkRow::irpecs, RowPart::Header},
        {"irpecssz", &WorkRow::irpecssz, RowPart::Header},
        {"jogcim", &WorkRow::jogcim, RowPart::Header},
        {"irneak", &WorkRow::irneak, RowPart::Header},
        {"kiadmlap", &WorkRow::kiadmlap, RowPart::Header},
        {"kgyig", &WorkRow::kgyig, RowPart::Header},
        {"bno", &WorkRow::bno, RowPart::Header},
        {"szakpecs", &WorkRow::szakpecs, RowPart::Header},
        {"helyett", &WorkRow::helyett, RowPart::Header, false},
        {"surg", &WorkRow::surg, RowPart::Header, false},
        {"allamp", &WorkRow::allamp, RowPart::All},
        {"orszagkod", &WorkRow::orszagkod, RowPart::All},
        {"nev", &WorkRow::nev, RowPart::All},
        {"eucard", &WorkRow::eucard, RowPart::All},
    };
    for (const Text& t : texts)
        texts_.push_back({fieldOf(evx, t.name), t.trimmed, t.part, t.member});
    kivd_ = fieldOf(evx, "kivd");
    kiadd_ = fieldOf(evx, "kiadd");
    felird_ = fieldOf(evx, "felird");
    szakd_ = fieldOf(evx, "szakd");
    szuld_ = fieldOf(evx, "szuld");
    // Only columns flagged as loaded are checked, so a bad number elsewhere does not set
    // numberFault. The name is kept as a pointer, not copied, and must outlive the reader.
    for (const NumberColumn& n : numberColumns())
        if (n.loaded)
            numbers_.push_back(
                {fieldOf(evx, n.name), n.name, n.field.width, n.field.decimals, n.negativeAllowed});
}

void WorkRowReader::read(WorkRow& r, RowPart part) const {
    r.recno = evx_.recno();
    // The fields stand in the order of the parts, each part taking the ones before it.
    for (const Field& f : texts_) {
        // Relies on the enumerators' order, Marks < Line < Header < All, as do the early returns
        // below.
        if (f.part > part) break;
        textInto(evx_.get(f.index), f.trimmed, r.*f.member);
    }
    if (part < RowPart::Header) return;
    r.kivd = dateOf(evx_.get(kivd_));
    r.kiadd = dateOf(evx_.get(kiadd_));
    r.felird = dateOf(evx_.get(felird_));
    r.szakd = dateOf(evx_.get(szakd_));
    r.szuld = dateOf(evx_.get(szuld_));
    if (part < RowPart::All) return;
    // Cleared first because the row is reused; otherwise one faulty record would mark the good
    // ones after it.
    r.numberFault.clear();
    std::string text;
    for (const Number& n : numbers_) {
        textInto(evx_.get(n.index), true, text);
        // The first faulty number ends the check, so numberFault names a single column: "2 db" in
        // kiadmeny gives "kiadmeny: 2 db".
        if (checkNumber(text, {n.width, n.decimals}, n.negativeAllowed) != NumberFault::None) {
            r.numberFault = std::string(n.name) + ": " + text;
            break;
        }
    }
}

} // namespace wz::eprescription
