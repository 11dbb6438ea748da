/*
 * Turns the records of a table into a report with fixed columns and shows it in a preview. The
 * name picks one of two variants, item master or fund master, which share the first ten columns.
 * reportRows delivers the values and masterDataReport converts them into cells;
 * previewMasterDataReport builds on it and opens nothing when the name is unknown.
 */
#include "masterdata/screens/master_reports.h"

#include "core/domain/money.h"
#include "core/rules/format.h"
#include "core/ui/message_boxes.h"
#include "masterdata/report_rows.h"

namespace wz::masterdata {
namespace {

// The cell carries whole filler: 12.50 goes in as 1250.
ui::ReportAmount amount(const store::Decimal& d) {
    return {domain::Money::fromDecimal(d).filler()};
}

QString date(const store::Date& d) {
    return ui::qs(core::formatDate(d));
}

} // namespace

std::optional<ui::Report> masterDataReport(std::string_view name, store::Table& table,
                                           const QString& organisation) {
    const bool fund = name == "oep";
    if (!fund && name != "cikkek") return std::nullopt;
    ui::Report r;
    r.name = ui::qs(name);
    r.title = fund ? QStringLiteral("OEP törzs") : QStringLiteral("Saját cikkek");
    r.organisation = organisation;
    r.landscape = true;
    // Columns and cells match by position alone, so a change here needs the same change in the row
    // built below.
    r.columns = {ui::reportColumn("TTT", 9),
                 ui::reportColumn("ISO kód", 12),
                 ui::textColumn("Megnevezés", 30),
                 ui::textColumn("Kiszerelés", 12),
                 ui::reportColumn("Jogcímek", 8),
                 ui::reportColumn("TB %", 5, Qt::AlignRight),
                 ui::reportColumn("ÁFA", 4, Qt::AlignRight),
                 ui::amountColumn("Fogy. ár", 10, false),
                 ui::amountColumn("TB tám.", 10, false),
                 ui::amountColumn("Térítés", 10, false)};
    if (fund) r.columns.push_back(ui::reportColumn("Érvénybelépés", 10));
    r.columns.push_back(ui::reportColumn("Utolsó átárazás", 10));
    std::vector<ui::ReportRow> rows;
    for (const ReportRow& x : reportRows(table)) {
        ui::ReportRow row{ui::qs(x.cikk),     ui::qs(x.isokod), ui::qs(x.cikknev), ui::qs(x.kisz),
                          ui::qs(x.jogcimek), ui::qs(x.tbsz),   ui::qs(x.afa),     amount(x.far),
                          amount(x.tbft),     amount(x.terit)};
        // Present under the same condition as its column, giving twelve cells for the fund master
        // and eleven for the item master; otherwise the last date would slip under the wrong
        // heading.
        if (fund) row.push_back(date(x.datum));
        row.push_back(date(x.ufd));
        rows.push_back(std::move(row));
    }
    r.rows = ui::rowsFrom(std::move(rows));
    return r;
}

bool previewMasterDataReport(std::string_view name, store::Table& table,
                             const QString& organisation, QWidget* parent) {
    const std::optional<ui::Report> r = masterDataReport(name, table, organisation);
    if (!r) return false;
    ui::previewReport(*r, parent);
    return true;
}

} // namespace wz::masterdata
