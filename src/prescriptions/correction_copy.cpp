/*
 * Duplicates a prescription header and its lines under a new serial number. The source records are
 * first read into memory and altered there, then the user is asked, and only after a Yes are the
 * copies appended, inside one numbered commit. Until that commit nothing is written, so both early
 * returns leave the stored data as it was.
 */
#include "prescriptions/correction_copy.h"

#include "core/domain/prescription_number.h"
#include "core/store/keep_place.h"
#include "core/store/numbering_lock.h"
#include "core/store/session.h"

#include <array>
#include <vector>

namespace wz::prescriptions {
namespace {

using Record = std::vector<store::Value>;

// Holding the values apart from the table lets the later appends move the record position without
// losing the source.
Record readRecord(const store::Table& t) {
    Record r;
    r.reserve(size_t(t.fieldCount()));
    for (int i = 0; i < t.fieldCount(); ++i) r.push_back(t.get(i));
    return r;
}

// Values are matched by field index, so the record must come from a table with the same field
// layout.
void appendRecord(store::Table& t, const Record& r) {
    t.appendBlank();
    for (int i = 0; i < int(r.size()); ++i) t.replace(i, r[size_t(i)]);
}

} // namespace

char correctionCodeKind(std::string_view javitas, std::string_view tip) {
    const bool material = tip == "A", labour = tip == "D";
    if (javitas == "J") return material ? 'J' : labour ? 'L' : 0;
    if (javitas == "K") return material ? 'R' : labour ? 'M' : 0;
    return 0;
}

CopyResult makeCorrectionCopy(store::Session& session, store::Table& forg, store::Table& forgtet,
                              std::string_view code, store::Date datum, core::Messages& messages) {
    // Declared before anything moves, so the places are restored on each return path.
    store::KeepPlace keepHeader(forg), keepLines(forgtet);
    const std::string source = forg.text("sorszam");
    Record header = readRecord(forg);

    // In this order the lines of one prescription are adjacent, so the loop can stop at the first
    // different number.
    forgtet.setOrder("sorszam");
    std::vector<Record> lines;
    if (forgtet.seek(source))
        for (; !forgtet.eof() && forgtet.text("sorszam") == source; forgtet.skip())
            lines.push_back(readRecord(forgtet));
    if (lines.empty()) {
        messages.warning("Hiányzó tétel(ek)!", "Hibás vény");
        return {CopyOutcome::NoLines, {}};
    }

    const int hSorszam = forg.fieldIndex("sorszam"), hKorr = forg.fieldIndex("korr"),
              hDatum = forg.fieldIndex("datum");
    const int lSorszam = forgtet.fieldIndex("sorszam"), lKorr = forgtet.fieldIndex("korr");
    // Changes the copy in memory only; the source header keeps its own mark and date.
    header[size_t(hKorr)] = true;
    header[size_t(hDatum)] = datum;
    for (Record& l : lines) l[size_t(lKorr)] = std::string(code);

    const bool withdrawal = code == kWithdrawalCode;
    if (!messages.question(withdrawal ? "Biztosan visszavonja?" : "Biztosan korrekciózza?", "",
                           core::Messages::Answer::No))
        return {CopyOutcome::Declined, {}};

    // The number is read only now, under the lock, and the lock is held until the commit.
    std::string sorszam;
    // The one number read here goes into each line and the header, which ties them together; the
    // header is appended last.
    store::commitNumbered(session, forg, [&] {
        sorszam = domain::nextSorszam(forg);
        header[size_t(hSorszam)] = sorszam;
        for (Record& l : lines) {
            l[size_t(lSorszam)] = sorszam;
            appendRecord(forgtet, l);
        }
        appendRecord(forg, header);
    });
    return {CopyOutcome::Made, sorszam};
}

} // namespace wz::prescriptions
