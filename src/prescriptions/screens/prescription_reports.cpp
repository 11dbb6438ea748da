#include "prescriptions/screens/prescription_reports.h"

#include "core/domain/money.h"
#include "core/rules/code_lists.h"
#include "core/rules/format.h"
#include "core/ui/message_boxes.h"

namespace wz::prescriptions {
namespace {

ui::ReportAmount amount(const store::Decimal& d) {
    return {domain::Money::fromDecimal(d).filler()};
}

QString quantity(const store::Decimal& d) {
    return ui::qs(d.toString()).replace(u'.', u',');
}

QString periodOf(const ListHeading& h) {
    if (h.from.empty() && h.to.empty()) return {};
    return ui::qs(core::formatDate(h.from)) + QStringLiteral(" - ") +
           ui::qs(core::formatDate(h.to));
}

QString headingText(const char* what, const ListHeading& h) {
    QString t = QString::fromUtf8(what);
    if (const QString period = periodOf(h); !period.isEmpty()) t += QStringLiteral(" ") + period;
    const std::string_view title = core::xjogcim(h.jog);
    if (!title.empty()) t += QStringLiteral(", jogcím: ") + ui::qs(title);
    return t;
}

} // namespace

ui::Report forglistReport(const ListRows& lista, const ListHeading& heading) {
    ui::Report r;
    r.name = QStringLiteral("forglist");
    r.title = headingText("Forgalmi tételek", heading);
    r.period = periodOf(heading);
    r.organisation = heading.organisation;
    r.landscape = true;
    r.columns = {ui::reportColumn("Sorsz.", 6),    ui::reportColumn("Dátum", 10),
                 ui::reportColumn("TAJ", 10),      ui::reportColumn("Vényazonosító", 18),
                 ui::reportColumn("Jogcím", 10),   ui::reportColumn("TTT", 9),
                 ui::textColumn("Megnevezés", 30), ui::reportColumn("Menny.", 6, Qt::AlignRight),
                 ui::amountColumn("Érték", 10),    ui::amountColumn("TB támogatás", 10),
                 ui::amountColumn("Térítés", 10),  ui::reportColumn("Korr.", 4)};
    std::vector<ui::ReportRow> rows;
    rows.reserve(lista.rows.size());
    for (const ListedLine& l : lista.rows) {
        const store::Decimal jog = lista.number(l, "jog");
        // The short form keeps the detailed list on one line at the normal size.
        const std::string_view title =
            jog.scale() == 0 ? core::xjogcim2(int(jog.units())) : std::string_view{};
        rows.push_back(
            {ui::qs(lista.text(l, "sorszam")), ui::qs(core::formatDate(lista.date(l, "datum"))),
             ui::qs(lista.text(l, "taj")), ui::qs(lista.text(l, "orvos")),
             title.empty() ? QStringLiteral("???") : ui::qs(title), ui::qs(lista.text(l, "cikk")),
             ui::qs(lista.text(l, "cikknev")), quantity(lista.number(l, "menny")),
             amount(lista.number(l, "ertek")), amount(lista.number(l, "tbtam")),
             amount(lista.number(l, "terit")), ui::qs(l.lineKorr)});
    }
    r.rows = ui::rowsFrom(std::move(rows));
    return r;
}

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
    for (const SummaryRow& s : summary)
        rows.push_back({ui::qs(s.munkalap), ui::qs(s.cikk), ui::qs(s.cikknev),
                        s.kind == SummaryRow::Kind::Item ? quantity(s.menny) : QString(),
                        amount(s.ertek), amount(s.tbtam), amount(s.terit)});
    r.rows = ui::rowsFrom(std::move(rows));
    return r;
}

} // namespace wz::prescriptions
