/*
 * Builds the two printable reports from prescription data. They share the heading helpers and the
 * conversions of amounts and quantities, but get their rows differently: forglistReport() returns
 * a report whose row function walks the tables whenever it is called, while forgosszReport() turns
 * a finished summary into rows at once. The field readers accept a missing field, so a table
 * without it gives an empty value.
 */
#include "prescriptions/screens/prescription_reports.h"

#include "core/domain/money.h"
#include "core/rules/code_lists.h"
#include "core/rules/format.h"
#include "core/rules/text.h"
#include "core/store/table.h"
#include "core/ui/message_boxes.h"

namespace wz::prescriptions {
namespace {

ui::ReportAmount amount(const store::Decimal& d) {
    return {domain::Money::fromDecimal(d).filler()};
}

// The decimal point becomes a comma, so 2.5 is printed as "2,5".
QString quantity(const store::Decimal& d) {
    return ui::qs(d.toString()).replace(u'.', u',');
}

// A text field as the list shows it, without its padding; empty when the table lacks it.
QString textAt(const store::Table& t, int field) {
    if (field < 0) return {};
    const store::Value v = t.get(field);
    const std::string* s = std::get_if<std::string>(&v);
    return s ? ui::qs(core::trim(*s)) : QString();
}

// A missing field (negative index) or a value that isn't a number gives a default Decimal, so the
// caller needs no check of its own.
store::Decimal numberAt(const store::Table& t, int field) {
    if (field < 0) return {};
    const store::Value v = t.get(field);
    const store::Decimal* d = std::get_if<store::Decimal>(&v);
    return d ? *d : store::Decimal();
}

// Empty only when both dates are. With just one given, the dash is still printed and shows that
// the period is open on the other side.
QString periodOf(const ListHeading& h) {
    if (h.from.empty() && h.to.empty()) return {};
    return ui::qs(core::formatDate(h.from)) + QStringLiteral(" - ") +
           ui::qs(core::formatDate(h.to));
}

// Each part is added only if it has something to say: without dates, and with a `jog` that has no
// name, the heading is `what` alone.
QString headingText(const char* what, const ListHeading& h) {
    QString t = QString::fromUtf8(what);
    if (const QString period = periodOf(h); !period.isEmpty()) t += QStringLiteral(" ") + period;
    const std::string_view title = core::xjogcim(h.jog);
    if (!title.empty()) t += QStringLiteral(", jogcím: ") + ui::qs(title);
    return t;
}

} // namespace

// The row function holds references to both tables but its own copy of `criteria`, so the caller
// may change or drop the criteria after this returns.
ui::Report forglistReport(store::Table& forg, store::Table& forgtet, const ListCriteria& criteria,
                          const ListHeading& heading) {
    ui::Report r;
    r.name = QStringLiteral("forglist");
    r.title = headingText("Forgalmi tételek", heading);
    r.period = periodOf(heading);
    r.organisation = heading.organisation;
    r.landscape = true;
    // These twelve columns and the indexes row[0] to row[11] below go together; a change in one
    // needs the same change in the other.
    r.columns = {ui::reportColumn("Sorsz.", 6),    ui::reportColumn("Dátum", 10),
                 ui::reportColumn("TAJ", 10),      ui::reportColumn("Vényazonosító", 18),
                 ui::reportColumn("Jogcím", 10),   ui::reportColumn("TTT", 9),
                 ui::textColumn("Megnevezés", 30), ui::reportColumn("Menny.", 6, Qt::AlignRight),
                 ui::amountColumn("Érték", 10),    ui::amountColumn("TB támogatás", 10),
                 ui::amountColumn("Térítés", 10),  ui::reportColumn("Korr.", 4)};
    // Read from the tables while the report is painted: a month of lines is never held whole.
    r.rows = [&forg, &forgtet, criteria](const std::function<void(const ui::ReportRow&)>& sink) {
        // Field positions are looked up once for each pass over the tables, not again for each
        // line.
        const int sorszam = forg.fieldIndex("sorszam"), datum = forg.fieldIndex("datum"),
                  taj = forg.fieldIndex("taj"), orvos = forg.fieldIndex("orvos"),
                  jogField = forg.fieldIndex("jog");
        const int cikk = forgtet.fieldIndex("cikk"), cikknev = forgtet.fieldIndex("cikknev"),
                  menny = forgtet.fieldIndex("menny"), ertek = forgtet.fieldIndex("ertek"),
                  tbtam = forgtet.fieldIndex("tbtam"), terit = forgtet.fieldIndex("terit");
        // One row is reused for the whole list: each line overwrites all twelve cells, so a sink
        // that wants to keep a row must copy it.
        ui::ReportRow row(12);
        visitLines(forg, forgtet, criteria, [&](const store::Table& h, const store::Table& l) {
            // `h` is the prescription's record and `l` the line's: the number, dates and title
            // come from the first, the item, amounts and correction mark from the second.
            const store::Decimal jog = numberAt(h, jogField);
            // The short form keeps the detailed list on one line at the normal size.
            const std::string_view title =
                jog.scale() == 0 ? core::xjogcim2(int(jog.units())) : std::string_view{};
            const store::Value when = h.get(datum);
            // A value that isn't a date is printed as a default Date instead of stopping the list.
            const store::Date* d = std::get_if<store::Date>(&when);
            row[0] = textAt(h, sorszam);
            row[1] = ui::qs(core::formatDate(d ? *d : store::Date()));
            row[2] = textAt(h, taj);
            row[3] = textAt(h, orvos);
            row[4] = title.empty() ? QStringLiteral("???") : ui::qs(title);
            row[5] = textAt(l, cikk);
            row[6] = textAt(l, cikknev);
            row[7] = quantity(numberAt(l, menny));
            row[8] = amount(numberAt(l, ertek));
            row[9] = amount(numberAt(l, tbtam));
            row[10] = amount(numberAt(l, terit));
            row[11] = ui::qs(l.trimmed("korr"));
            sink(row);
        });
    };
    return r;
}

// The rows are made here and handed over to the report, so neither `summary` nor any table has to
// stay available for printing.
ui::Report forgosszReport(const std::vector<SummaryRow>& summary, const ListHeading& heading) {
    ui::Report r;
    r.name = QStringLiteral("forgossz");
    r.title = headingText("Forgalmi tételek összesítése jogcímenként, cikkenként", heading);
    r.period = periodOf(heading);
    r.organisation = heading.organisation;
    // Across the page, so the title with its period and legal title stays whole.
    r.landscape = true;
    // The summary's own subtotal and grand total rows are its totals.
    r.columns = {
        ui::reportColumn("Jogcím", 14),        ui::reportColumn("TTT", 9),
        ui::textColumn("Megnevezés", 30),      ui::reportColumn("Menny.", 6, Qt::AlignRight),
        ui::amountColumn("Érték", 10, false),  ui::amountColumn("TB támogatás", 10, false),
        ui::amountColumn("Térítés", 10, false)};
    std::vector<ui::ReportRow> rows;
    // The rows keep the order of `summary`. Only item rows show a quantity; subtotal and total
    // rows leave that cell blank and print their three amounts.
    for (const SummaryRow& s : summary)
        rows.push_back({ui::qs(s.munkalap), ui::qs(s.cikk), ui::qs(s.cikknev),
                        s.kind == SummaryRow::Kind::Item ? quantity(s.menny) : QString(),
                        amount(s.ertek), amount(s.tbtam), amount(s.terit)});
    r.rows = ui::rowsFrom(std::move(rows));
    return r;
}

} // namespace wz::prescriptions
