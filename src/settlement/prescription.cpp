#include "settlement/prescription.h"

#include "core/rules/text.h"
#include "core/store/store_error.h"

namespace wz::settlement {

namespace {

// Reads one field, turning a damaged value into a named problem instead of an exception.
class Reader {
public:
    // Keeps references to the table and to the caller's `badField`, so both must outlive the
    // reader.
    Reader(store::Table& t, std::string& badField) : t_(t), bad_(badField) {}

    std::string text(const char* name) {
        // A field the table does not have reads as empty and is not noted as damaged; the other
        // readers treat it the same way.
        if (t_.fieldIndex(name) < 0) return {};
        try {
            return t_.text(name);
        } catch (const store::StoreError&) {
            note(name);
            return {};
        }
    }
    // Accepts both decimal and integer storage. Null gives the default Decimal without a note,
    // while a value of another type is noted as damaged.
    store::Decimal number(const char* name) {
        if (t_.fieldIndex(name) < 0) return {};
        try {
            const store::Value v = t_.get(name);
            if (const auto* d = std::get_if<store::Decimal>(&v)) return *d;
            if (const auto* i = std::get_if<int64_t>(&v)) return store::Decimal(*i, 0);
            if (store::isNull(v)) return {};
            note(name);
        } catch (const store::StoreError&) {
            note(name);
        }
        return {};
    }
    // Unlike the other readers this one never notes the field, so a damaged date shows up only
    // where a check refuses an empty one.
    core::Date date(const char* name) {
        if (t_.fieldIndex(name) < 0) return {};
        try {
            const store::Value v = t_.get(name);
            if (const auto* d = std::get_if<store::Date>(&v)) {
                if (!d->empty() && !d->valid()) return {}; // unusable counts as empty
                return *d;
            }
        } catch (const store::StoreError&) {
            // A date holding garbage is empty to the checks, which then name it.
        }
        return {};
    }
    bool logical(const char* name) {
        if (t_.fieldIndex(name) < 0) return false;
        try {
            const store::Value v = t_.get(name);
            if (const auto* b = std::get_if<bool>(&v)) return *b;
        } catch (const store::StoreError&) {
            note(name);
        }
        return false;
    }
    int integer(const char* name) {
        const store::Decimal d = number(name);
        auto r = d.rescaled(0);
        // A number that cannot be brought to scale 0 becomes 0, and the field is not noted.
        return r ? static_cast<int>(r->units()) : 0;
    }

private:
    void note(const char* name) {
        // Only the first problem is kept, so the order of the reads decides which damaged field
        // gets named: with both `jog` and `korr` unreadable, it is `jog`.
        if (bad_.empty()) bad_ = name;
    }
    store::Table& t_;
    std::string& bad_;
};

} // namespace

Prescription readPrescription(store::Table& forg) {
    Prescription p;
    Reader r(forg, p.badField);
    p.sorszam = r.text("sorszam");
    p.forghely = r.text("forghely");
    p.antsz = r.text("antsz");
    p.orvos = r.text("orvos");
    p.taj = r.text("taj");
    p.pecset = r.text("pecset");
    p.szpecs = r.text("szpecs");
    p.kgyszam = r.text("kgyszam");
    p.munkalap = r.text("munkalap");
    p.orszag = r.text("orszag");
    p.nyomtip = r.text("nyomtip");
    p.egyengszam = r.text("egyengszam");
    p.egyengtip = r.text("egyengtip");
    p.bno = r.text("bno");
    p.javitas = r.text("javitas");
    p.hely = r.text("hely");
    p.szjdat = r.text("szjdat");
    p.swazon = r.text("swazon");
    p.vcikdat = r.text("vcikdat");
    p.datum = r.date("datum");
    p.fdat = r.date("fdat");
    p.bdat = r.date("bdat");
    p.kdat = r.date("kdat");
    p.szuldat = r.date("szuldat");
    p.jog = r.integer("jog");
    p.korr = r.logical("korr");
    p.hr100 = r.logical("hr100");
    p.kolcsho = r.integer("kolcsho");
    p.kolcsaktho = r.integer("kolcsaktho");
    return p;
}

// Clears the old items before the seek, so a reused Prescription whose key is not found ends up
// with none.
void readItems(store::Table& forgtet, Prescription& p) {
    p.items.clear();
    const std::string key(core::trimRight(p.sorszam));
    if (!forgtet.seek(key)) return;
    // Relies on the table's order: the lines of one prescription stand together, so the first
    // different `sorszam` ends the loop.
    for (; !forgtet.eof(); forgtet.skip()) {
        // A new reader for each line still writes to the same `badField`, so the first damaged
        // line stays the one named.
        Reader r(forgtet, p.badField);
        if (!core::sameText(r.text("sorszam"), key)) break;
        Item it;
        it.cikk = r.text("cikk");
        it.tbsz = r.text("tbsz");
        it.afa = r.text("afa");
        it.tip = r.text("tip");
        it.gyartszam = r.text("gyartszam");
        it.korr = r.text("korr");
        it.fcikk = r.text("fcikk");
        it.menny = r.number("menny");
        it.far = r.number("far");
        it.tbar = r.number("tbar");
        it.tbft = r.number("tbft");
        it.kvaft = r.number("kvaft");
        it.fmenny = r.number("fmenny");
        p.items.push_back(std::move(it));
    }
}

} // namespace wz::settlement
