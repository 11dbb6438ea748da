/*
 * Builds two reports as plain row lists: the error list from the `tbhiba` table, and the
 * settlement summary from a finished run. Every row must have as many cells as its report has
 * columns, in the same order, since cells are matched by position. The small row helpers keep the
 * summary's rows at six cells, and periodText() gives the period its common form.
 */
#include "settlement/screens/settlement_reports.h"

#include "core/rules/format.h"
#include "core/rules/text.h"
#include "core/store/table.h"
#include "core/ui/message_boxes.h"

namespace wz::settlement {

namespace {

using ui::qs;

QString dateText(core::Date d) {
    return qs(core::formatDate(d));
}

// Ties one bucket of the summary to its form line and caption. The line number is printed as it
// stands and is not raised per rate, so all rates of Stam appear under 14.
struct BucketLine {
    Bucket bucket;
    int line; // the line of the fund's summary form
    const char* caption;
};
// The order here is the order of the printed rows.
constexpr BucketLine kBucketLines[] = {
    {Stam, 14, "Gyógyászati segédeszköz forgalom"},
    {Seng, 38, "Egyedi engedélyes forgalom"},
    {Skot, 62, "Kötszer forgalom"},
    {Skolcs, 79, "Kölcsönzés"},
    {Sjav, 92, "Javítás, karbantartás, munkadíj"},
    {Sktam, 113, "Gyógyászati segédeszköz korrekció"},
    {Skkot, 150, "Kötszer korrekció"},
    {Skjav, 175, "Javítás korrekció"},
};

// Takes an index into kRateNames, which must be below its size. The name "tam" is not a percentage
// and becomes "TAM"; a name such as "5" would become "5 %".
QString rateText(size_t r) {
    const std::string_view n = kRateNames[r];
    return n == "tam" ? QStringLiteral("TAM") : qs(n) + QStringLiteral(" %");
}

// The value sits in the third cell, the rate column of the summary, and the amount cells stay
// empty.
ui::ReportRow textRow(const QString& caption, const QString& value) {
    return {QString(), caption, value, QString(), QString(), QString()};
}

// The amounts go in as ReportAmount rather than as ready text, in the column order gross, net,
// tax.
ui::ReportRow amountRow(const QString& line, const QString& caption, const QString& rate,
                        const Totals& t) {
    return {line,
            caption,
            rate,
            ui::ReportAmount{t.br},
            ui::ReportAmount{t.net},
            ui::ReportAmount{t.afa}};
}

} // namespace

QString periodText(core::Date first, core::Date last) {
    return dateText(first) + QStringLiteral(" - ") + dateText(last);
}

// Walks the whole table in its current order and moves its record position, so the caller must not
// rely on the position it had before.
ui::Report errorListReport(store::Table& tbhiba, const QString& organisation,
                           const QString& period) {
    ui::Report r;
    r.name = QStringLiteral("tbhiba");
    r.title = QString::fromUtf8("TB elszámolás hibalista");
    r.period = period;
    r.organisation = organisation;
    r.columns = {ui::reportColumn("Hiba", 0.5, Qt::AlignRight),
                 ui::reportColumn("Sorszám", 1, Qt::AlignRight),
                 ui::reportColumn("Dátum", 1),
                 ui::reportColumn("Forg. hely", 0.7),
                 ui::reportColumn("Vényazonosító", 2),
                 ui::reportColumn("Jog", 0.4, Qt::AlignRight),
                 ui::textColumn("Hibás adat", 2)};
    std::vector<ui::ReportRow> rows;
    for (tbhiba.goTop(); !tbhiba.eof(); tbhiba.skip())
        rows.push_back({qs(tbhiba.number("hiba").toString()),
                        qs(core::trim(tbhiba.text("sorszam"))), dateText(tbhiba.date("datum")),
                        qs(tbhiba.trimmed("forghely")), qs(tbhiba.trimmed("orvos")),
                        qs(tbhiba.number("jog").toString()), qs(tbhiba.trimmed("hibamezo"))});
    // Leaves the table on its first record instead of past the end.
    tbhiba.goTop();
    r.rows = ui::rowsFrom(std::move(rows));
    r.totalLabel.clear();
    return r;
}

// The first day alone decides the form, so a period that runs over a rule change keeps the name of
// the rules it began under. Before2009 breaks out of the switch to the plain name at the end.
QString summaryReportName(core::Date datum1) {
    switch (ruleSetFor(datum1)) {
    case RuleSet::From2012:
        return QStringLiteral("tbelszam_120101");
    case RuleSet::From2009:
        return QStringLiteral("tbelszam_090701");
    case RuleSet::Before2009:
        break;
    }
    return QStringLiteral("tbelszam");
}

// The row order is fixed: heading data, bucket amounts by rate, the fee, the overall totals, then
// the counts.
ui::Report summaryReport(const RunResult& res, const SummaryHeading& h) {
    const RunSettings& s = res.settings;
    ui::Report r;
    r.name = summaryReportName(s.datum1);
    r.title = QString::fromUtf8("TB elszámolás összesítő");
    r.period = periodText(s.datum1, s.datum2);
    r.organisation = h.nev;
    r.columns = {
        ui::reportColumn("Sor", 0.4, Qt::AlignRight), ui::textColumn("Megnevezés", 3),
        ui::reportColumn("ÁFA", 0.6, Qt::AlignRight), ui::amountColumn("Bruttó", 1.2, false),
        ui::amountColumn("Nettó", 1.2, false),        ui::amountColumn("ÁFA összeg", 1.2, false)};
    std::vector<ui::ReportRow> rows;
    rows.push_back(textRow(QString::fromUtf8("Elszámoló"), h.nev));
    rows.push_back(textRow(QString::fromUtf8("Tulajdonos"), h.tnev));
    rows.push_back(textRow(QString::fromUtf8("Cím"), h.cim));
    rows.push_back(textRow(QString::fromUtf8("TB kód"), qs(s.tbkod)));
    rows.push_back(textRow(QString::fromUtf8("Időszak"), r.period));
    rows.push_back(textRow(QString::fromUtf8("Elszámolás sorszáma"), QString::number(s.tbsorsz)));
    rows.push_back(textRow(QString::fromUtf8("Telephelyek száma"), QString::number(res.telepsz)));
    for (const BucketLine& b : kBucketLines)
        for (size_t rate = 0; rate < kRateNames.size(); ++rate) {
            const Totals& t = res.summary.bucket(b.bucket, int(rate));
            // A row is left out only when all three amounts are zero. With gross 0, net -5 and tax
            // 5 it is still printed, so amounts that cancel out remain visible.
            if (t.br != 0 || t.net != 0 || t.afa != 0)
                rows.push_back(amountRow(QString::number(b.line), QString::fromUtf8(b.caption),
                                         rateText(rate), t));
        }
    // The fee row depends on its gross amount alone, and the totals below are printed even when
    // they are zero.
    if (res.summary.fee.br != 0)
        rows.push_back(amountRow(QString(), QString::fromUtf8("Vényforgalmi díj"), QString(),
                                 res.summary.fee));
    rows.push_back(
        amountRow(QString(), QString::fromUtf8("Forgalom összesen"), QString(), res.summary.sale));
    rows.push_back(amountRow(QString(), QString::fromUtf8("Korrekció összesen"), QString(),
                             res.summary.correction));
    // Built by hand because this total has a single amount: it goes into the gross column, with
    // net and tax left empty.
    rows.push_back({QString(), QString::fromUtf8("Térítési díjak összesen"), QString(),
                    ui::ReportAmount{res.sumterit}, QString(), QString()});
    rows.push_back(
        textRow(QString::fromUtf8("Korrekciós tételek száma"), QString::number(res.korrdb)));
    rows.push_back(
        textRow(QString::fromUtf8("Elutasított vények száma"), QString::number(res.rejected)));
    rows.push_back(textRow(QString::fromUtf8("Önkorrekciós jegyzőkönyvek száma"),
                           QString::number(h.onkorrjkv)));
    rows.push_back(
        textRow(QString::fromUtf8("Egyedi engedélyek fénymásolata"), QString::number(h.egyedidb)));
    // The rows are moved into the report, so nothing may be added to the list after this.
    r.rows = ui::rowsFrom(std::move(rows));
    r.totalLabel.clear();
    return r;
}

} // namespace wz::settlement
