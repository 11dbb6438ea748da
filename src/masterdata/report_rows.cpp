/*
 * Copies every record met between top and end of a table into report rows, then puts the table
 * back on its record.
 */
#include "masterdata/report_rows.h"

#include "core/domain/money.h"
#include "masterdata/fields.h"
#include "masterdata/picker.h"

namespace wz::masterdata {

std::vector<ReportRow> reportRows(store::Table& t) {
    const uint32_t recno = t.recno();
    const bool hasDatum = hasField(t, "datum", 'D');
    std::vector<ReportRow> rows;
    for (t.goTop(); !t.eof(); t.skip()) {
        ReportRow r;
        r.cikk = t.trimmed("cikk");
        r.isokod = t.trimmed("isokod");
        r.cikknev = t.trimmed("cikknev");
        r.kisz = t.trimmed("kisz");
        r.jogcimek = jogcimekCell(t);
        r.tbsz = t.text("tbsz");
        r.afa = t.text("afa");
        r.far = t.number("far");
        r.tbft = t.number("tbft");
        // Computed, not read from the table: far 1000 and tbft 350 give 650.
        r.terit = domain::round2(r.far - r.tbft);
        // Without a date field of this name the row keeps its default date.
        if (hasDatum) r.datum = t.date("datum");
        r.ufd = t.date("ufd");
        rows.push_back(std::move(r));
    }
    if (recno != 0)
        t.goTo(recno);
    else
        t.goTop();
    return rows;
}

} // namespace wz::masterdata
