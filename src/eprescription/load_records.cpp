/*
 * Turns the work rows of a prescription into records of names and values, and writes such records
 * to tables. A PrescriptionBuilder is used in a fixed order: start with the first row, line for
 * the rows, header last, because the header carries the sums that line has gathered. WidthCheck
 * reports a decimal that its field cannot hold, and RecordWriter appends a record; both find
 * fields through FieldSlots. The builder refills the same two records, so a returned reference
 * shows new values after the next call of that method.
 */
#include "eprescription/load_records.h"

#include "core/domain/text.h"
#include "core/rules/text.h"
#include "eprescription/line_computation.h"
#include "eprescription/load_step.h"
#include "eprescription/selection.h"

namespace wz::eprescription {
namespace {

using store::Value;

// A kind of value not listed here counts as filled and is therefore written.
bool isBlankValue(const Value& v) {
    if (const auto* t = std::get_if<std::string>(&v)) return core::isBlank(*t);
    if (const auto* d = std::get_if<store::Decimal>(&v)) return d->isZero();
    if (const auto* d = std::get_if<store::Date>(&v)) return d->empty();
    return false;
}

// The specialist's stamp is stored by its last digits where the field is narrower.
bool keepsLastCharacters(const char* name) {
    return std::string_view(name) == "szpecs";
}

// The first character in capitals; the accented letters of Hungarian included.
std::string upperFirst(std::string_view utf8) {
    if (utf8.empty()) return {};
    // The lead byte tells how many bytes the character takes: 0xC3, which starts "é", gives 2.
    // Cutting at one byte would split it. The rest of the text is dropped.
    const auto b = static_cast<unsigned char>(utf8[0]);
    const size_t len = b < 0x80 ? 1 : (b & 0xE0) == 0xC0 ? 2 : (b & 0xF0) == 0xE0 ? 3 : 4;
    return domain::hungarianUpper(utf8.substr(0, len));
}

// Values into a record of a fixed shape: the first build names its fields, later ones only
// replace the values, so the field names and the vector's room are kept.
class Filler {
public:
    explicit Filler(OutRecord& record) : record_(record) {}
    // The name is not compared on later builds, so a build must put the same fields in the same
    // order each time. A put made only under a condition would move the values after it under
    // wrong names.
    void operator()(const char* name, Value value) {
        if (at_ < record_.size())
            record_[at_].second = std::move(value);
        else
            record_.emplace_back(name, std::move(value));
        ++at_;
    }

private:
    OutRecord& record_;
    size_t at_ = 0;
};

} // namespace

// Remembers the field index per position in the record. Names are compared as pointers, which is
// enough for literals: another address only costs a new lookup. A missing field is remembered too,
// as a negative index.
int FieldSlots::at(size_t position, const char* name) {
    if (position < slots_.size() && slots_[position].first == name) return slots_[position].second;
    if (position >= slots_.size()) slots_.resize(position + 1, {nullptr, -1});
    slots_[position] = {name, table_.fieldIndex(name)};
    return slots_[position].second;
}

void RecordWriter::append(const OutRecord& record) {
    store::Table& table = slots_.table();
    table.appendBlank();
    for (size_t k = 0; k < record.size(); ++k) {
        const auto& [name, value] = record[k];
        // Every replace re-keys the record in each tag: a value the blank record already holds
        // is not written.
        if (isBlankValue(value)) continue;
        const int idx = slots_.at(k, name);
        // A name the table lacks is passed over, not treated as an error.
        if (idx < 0) continue;
        const auto* text = std::get_if<std::string>(&value);
        if (text && keepsLastCharacters(name)) {
            // With a field of 5 characters, "123456" is stored as "23456".
            const auto width = size_t(table.field(idx).length);
            table.replace(idx, Value(std::string(core::rightChars(*text, width))));
        } else {
            table.replace(idx, value);
        }
    }
}

// Gives the first decimal that does not fit as "name: value", or an empty text when all fit. Other
// kinds of value are not checked.
std::string WidthCheck::tooWide(const OutRecord& record) {
    for (size_t k = 0; k < record.size(); ++k) {
        const auto& [name, value] = record[k];
        const auto* d = std::get_if<store::Decimal>(&value);
        if (!d) continue;
        const int idx = slots_.at(k, name);
        if (idx < 0) continue;
        const auto& f = slots_.table().field(idx);
        // The value is measured as it would be stored, at the field's own decimals: for length 6
        // with 2 decimals, 1234.50 needs 7 characters and is too wide. A failed rescale counts as
        // too wide as well.
        const std::optional<store::Decimal> stored = d->rescaled(f.decimals);
        if (!stored || stored->toString().size() > size_t(f.length))
            return std::string(name) + ": " + d->toString();
    }
    return {};
}

// Codes not found are kept as empty entries, so each code is sought at most once. Later changes to
// the item master are not seen by this builder.
const std::optional<domain::Item>& PrescriptionBuilder::masterItem(const std::string& code) {
    auto it = items_.find(code);
    if (it != items_.end()) return it->second;
    std::optional<domain::Item> m;
    if (!code.empty() && cikkek_.seek(code)) m = domain::readItem(cikkek_);
    return items_.emplace(code, std::move(m)).first->second;
}

// The sums must go back to zero here, or the previous prescription's amounts would run into this
// one.
void PrescriptionBuilder::start(const WorkRow& first) {
    first_ = first;
    jog_ = jognum(core::asciiUpper(first.jogcim));
    sertek_ = stbtam_ = sterit_ = domain::Money();
}

// Title, dispensing date and doctor come from the first row, the item and quantities from r. Each
// call adds to the sums, so a row may be passed only once.
const OutRecord& PrescriptionBuilder::line(const WorkRow& r, const std::string& sorszam) {
    const std::optional<domain::Item>& m = masterItem(r.kiadttt);
    const store::Decimal rowFmenny(hundredthsOf(r.felmeny), 2);
    store::Decimal menny(hundredthsOf(r.kiadmeny), 2);
    // Without a dispensed quantity the prescribed one counts: kiadmeny 0 and felmeny 2 give 2.00.
    if (menny.isZero()) menny = rowFmenny;
    const LoadedLine loaded = computeLine(m ? &*m : nullptr, jog_, first_.kivd, r.kiadttt, menny);
    const domain::LineValues& v = loaded.values;
    sertek_ += v.ertek;
    stbtam_ += v.tbtam;
    sterit_ += v.terit;
    Filler put(line_);
    put("sorszam", Value(sorszam));
    put("cikk", Value(r.kiadttt));
    put("cikknev", Value(m ? m->cikknev : std::string()));
    put("kisz", Value(m ? m->kisz : std::string()));
    put("menny", Value(menny));
    put("far", Value(v.far.toDecimal()));
    put("tbar", Value(v.tbar.toDecimal()));
    put("tbft", Value(v.tbft.toDecimal()));
    put("tbsz", Value(m ? m->tbsz : std::string()));
    put("kvaft", Value(v.kvaft.toDecimal()));
    put("etbft", Value(v.etbft.toDecimal()));
    put("etbar", Value(loaded.etbar.toDecimal()));
    put("afa", Value(m ? m->afa : std::string()));
    put("ertek", Value(v.ertek.toDecimal()));
    put("tbtam", Value(v.tbtam.toDecimal()));
    put("terit", Value(v.terit.toDecimal()));
    put("tip", Value(std::string("A")));
    put("gyartszam", Value(r.kiadgysz));
    put("fcikk", Value(r.felttt));
    put("fmenny", Value(rowFmenny));
    put("orvos", Value(first_.id()));
    return line_;
}

const OutRecord& PrescriptionBuilder::header(const std::string& sorszam,
                                             const std::string& country) {
    const WorkRow& f = first_;
    Filler put(header_);
    put("sorszam", Value(sorszam));
    put("datum", Value(f.kivd));
    put("forghely", Value(forghely_));
    put("jog", Value(store::Decimal(jog_, 0)));
    put("antsz", Value(f.irneak));
    put("orvos", Value(f.id()));
    put("taj", Value(f.taj));
    put("pecset", Value(headerStamp(f.irpecs, f.irpecssz)));
    put("szpecs", Value(f.szakpecs));
    put("fdat", Value(f.felird));
    put("bdat", Value(f.kivd));
    put("kdat", Value(f.kiadd));
    put("szuldat", Value(f.szuld));
    put("kgyszam", Value(f.kgyig));
    put("munkalap", Value(f.kiadmlap));
    put("orszag", Value(country.substr(0, 3)));
    put("nyomtip", Value(country.substr(3, 2)));
    put("sertek", Value(sertek_.toDecimal()));
    put("stbtam", Value(stbtam_.toDecimal()));
    put("sterit", Value(sterit_.toDecimal()));
    put("bno", Value(f.bno));
    put("szjdat", Value(monthsBetween(f.felird, f.szakd)));
    put("hely", Value(upperFirst(f.helyett)));
    // The quantity and fttt are those of the first row, not a total over the lines.
    put("fmenny", Value(store::Decimal(hundredthsOf(f.felmeny), 2)));
    put("fttt", Value(f.felttt));
    put("cito", Value(upperFirst(f.surg)));
    return header_;
}

// A five-character stamp gets a leading zero: "12345" with "67" gives "01234567". Any other length
// but six gives an empty text, which the writer then leaves out.
std::string headerStamp(std::string_view irpecs, std::string_view irpecssz) {
    const std::string_view stamp = core::trim(irpecs);
    if (stamp.size() == 5) return "0" + std::string(stamp) + std::string(irpecssz);
    if (stamp.size() == 6) return std::string(stamp) + std::string(irpecssz);
    return {};
}

// Counts calendar months in either direction and ignores the days: 2023-11 and 2024-01 give 24287
// and 24289, so "02". From 97 months on the result is "99", which keeps it at two digits.
std::string monthsBetween(store::Date felird, store::Date szakd) {
    const int a = 12 * felird.year() + felird.month();
    const int b = 12 * szakd.year() + szakd.month();
    const int diff = a > b ? a - b : b - a;
    if (diff > 96) return "99";
    return std::string(1, char('0' + diff / 10)) + char('0' + diff % 10);
}

} // namespace wz::eprescription
