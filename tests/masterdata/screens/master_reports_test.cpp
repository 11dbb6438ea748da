// The reports of the item master and the fund master: their columns, the rows in the table's
// order with amounts and dates as printed, a PDF that can be written, and on the demo data no
// code, amount, date or column title cut.
#ifndef Q_MOC_RUN
#include "core/rules/format.h"
#include "core/schema/schema.h"
#include "core/store/session.h"
#include "demo/demo_installation.h"
#include "support/temp_dir.h"
#endif
#include "masterdata/screens/master_reports.h"
#include "qt_test_main.h"

#include <QFile>
#include <QFontMetricsF>
#include <QPdfWriter>
#include <QProcess>
#include <QStringList>

namespace store = wz::store;
using wz::masterdata::masterDataReport;

namespace {

// A master with two products, written in the reverse of their code order.
struct Master {
    // Members are destroyed in reverse order, so the session with its open table goes before the
    // directory that holds the table's file.
    wz::test::TempDir dir;
    store::Session session;
    explicit Master(const char* name) {
        // The one name serves as file name, as key of the schema definition, and as the name by
        // which table() finds the open table.
        const std::string path = dir.file(std::string(name) + ".dbf");
        wz::core::createTable(wz::core::tableDefn(name), path);
        store::Table& t = session.open(path, store::openOptions(name, "cikk"));
        // Compared as a string_view because == on two const char* compares addresses. The flag
        // decides whether `datum` is filled, which the fund master's report prints as
        // Érvénybelépés.
        const bool fund = std::string_view(name) == "oep";
        struct P {
            const char* cikk;
            const char* nev;
            int64_t far, tbft; // fillér
        };
        // The higher code is written first, so a report in record order would start with 222222222
        // and fail the expected lines. The second product has no support, so its patient's share
        // is the full price.
        for (const P& p :
             {P{"222222222", "Mankó", 1000050, 800000}, P{"111111111", "Bot", 500000, 0}}) {
            t.appendBlank();
            t.replace("cikk", std::string(p.cikk));
            t.replace("cikknev", std::string(p.nev));
            // The 2 is the number of decimals: 1000050 fillér is stored as 10000.50 and comes back
            // from the report as 1000050.
            t.replace("far", store::Decimal(p.far, 2));
            t.replace("tbft", store::Decimal(p.tbft, 2));
            t.replace("ufd", store::Date(20250301));
            if (fund) t.replace("datum", store::Date(20250115));
        }
        t.goBottom();
    }
    store::Table& table(const char* name) { return session.table(name); }
};

// An amount comes back as its bare fillér count, so the expected lines do not depend on how
// amounts are formatted for print.
QString cell(const wz::ui::ReportCell& c) {
    if (const auto* s = std::get_if<QString>(&c)) return *s;
    return QString::number(std::get<wz::ui::ReportAmount>(c).filler);
}

// Cells appear in the order of `columns`, not of the report. The indexes are not range-checked, so
// each must exist in the report at hand.
QStringList lines(const wz::ui::Report& r, const QList<int>& columns) {
    QStringList out;
    r.rows([&](const wz::ui::ReportRow& row) {
        QStringList cells;
        for (int c : columns) cells << cell(row[size_t(c)]);
        out << cells.join(QLatin1Char('|'));
    });
    return out;
}

// Needs the external program pdftotext. If it does not start, runs over 60 seconds or exits with
// an error, the result is empty, which the caller notices when it looks for the codes.
QString pdfText(const QString& path) {
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), path, QStringLiteral("-")});
    if (!p.waitForFinished(60000) || p.exitCode() != 0) return {};
    return QString::fromUtf8(p.readAllStandardOutput());
}

QStringList titles(const wz::ui::Report& r) {
    QStringList out;
    for (const auto& c : r.columns) out << c.title;
    return out;
}

} // namespace

class MasterReportsTest : public QObject {
    Q_OBJECT
private slots:
    void itemMasterRows() {
        Master m("cikkek");
        store::Table& t = m.table("cikkek");
        const uint32_t before = t.recno();
        const auto r = masterDataReport("cikkek", t, QStringLiteral("Minta Kft."));
        QVERIFY(r);
        // The rows have not been read yet, so this covers building the report: it must leave the
        // caller's cursor where it was.
        QCOMPARE(t.recno(), before);
        QCOMPARE(r->organisation, QStringLiteral("Minta Kft."));
        QVERIFY(!titles(*r).contains(QStringLiteral("Érvénybelépés")));
        QCOMPARE(titles(*r).last(), QStringLiteral("Utolsó átárazás"));
        // Code order; far, support and the patient's share (far - tbft) in fillér.
        QCOMPARE(lines(*r, {0, 2, 7, 8, 9, 10}),
                 (QStringList{QStringLiteral("111111111|Bot|500000|0|500000|2025.03.01"),
                              QStringLiteral("222222222|Mankó|1000050|800000|200050|2025.03.01")}));
    }

    void fundMasterHasItsValidityDate() {
        Master m("oep");
        const auto r = masterDataReport("oep", m.table("oep"), {});
        QVERIFY(r);
        const QStringList t = titles(*r);
        QCOMPARE(t.mid(t.size() - 2),
                 (QStringList{QStringLiteral("Érvénybelépés"), QStringLiteral("Utolsó átárazás")}));
        // The validity date takes index 10 here and moves the repricing date to 11; in the item
        // master's report the repricing date is itself at 10.
        QCOMPARE(lines(*r, {0, 10, 11}),
                 (QStringList{QStringLiteral("111111111|2025.01.15|2025.03.01"),
                              QStringLiteral("222222222|2025.01.15|2025.03.01")}));
    }

    // Both lists on the demo installation: a code, amount or date column is as wide as its
    // widest value, every word of a title fits its column, the names that break are said so
    // in the closing note, and the printed page holds every code whole and no ellipsis.
    void demoListsCutNothing() {
        wz::test::TempDir dir;
        wz::core::buildDemoInstallation(dir.path());
        struct Case {
            const char* name;
            std::string path;
        };
        const Case cases[] = {{"cikkek", dir.file("D123456/cikkek.dbf")},
                              {"oep", dir.file("DATA/oep.dbf")}};
        for (const Case& c : cases) {
            store::Session session;
            store::Table& t = session.open(c.path, store::openOptions(c.name, "cikk"));
            const auto r = masterDataReport(c.name, t, QStringLiteral("Mozgásjavító Kft."));
            QVERIFY(r);
            const QString pdf = QString::fromStdString(dir.file(std::string(c.name) + ".pdf"));
            // Within this test the device is used for measuring, not painting. Resolution and page
            // layout are set before measureReport, because widths depend on both; exportPdf later
            // writes to the same path.
            QPdfWriter device(pdf);
            device.setResolution(300);
            wz::ui::setReportPageLayout(*r, device);
            const wz::ui::ReportLayout layout = wz::ui::measureReport(*r, device);
            // The cells are measured again with the size the layout settled on, plain for values
            // and bold for titles. Both metrics take the device, so their widths are in the same
            // units as the column widths.
            QFont body(QStringLiteral("DejaVu Sans"));
            body.setPointSizeF(layout.pointSize);
            QFont bold = body;
            bold.setBold(true);
            const QFontMetricsF fm(body, &device), fb(bold, &device);
            // The text width left between the two paddings, with half a unit of tolerance for
            // rounding: a column of 100 with padding 5 leaves 90.5.
            auto room = [&](size_t i) { return layout.columnWidths[i] - 2 * layout.padding + 0.5; };
            QStringList codes;
            int rows = 0;
            r->rows([&](const wz::ui::ReportRow& row) {
                ++rows;
                codes << cell(row[0]);
                for (size_t i = 0; i < row.size(); ++i) {
                    // Columns marked wrap may break onto further lines, so a value wider than the
                    // column is no cut there.
                    if (r->columns[i].wrap) continue;
                    const QString text = std::holds_alternative<QString>(row[i])
                                             ? std::get<QString>(row[i])
                                             : QString::fromStdString(wz::core::formatAmount(
                                                   std::get<wz::ui::ReportAmount>(row[i]).filler));
                    // QFAIL returns from this callback, not from the test function: the test is
                    // marked as failed, but the code after rows() may still run.
                    if (fm.horizontalAdvance(text) > room(i))
                        QFAIL(qPrintable(
                            QStringLiteral("%1: %2 cut").arg(QLatin1String(c.name), text)));
                }
            });
            // With no rows the width checks above and the code search below would pass without
            // having looked at anything.
            QVERIFY(rows > 10);
            // A title may break at its spaces, so each word has to fit alone, not the whole title.
            for (size_t i = 0; i < r->columns.size(); ++i)
                for (const QString& word : r->columns[i].title.split(QLatin1Char(' ')))
                    QVERIFY2(fb.horizontalAdvance(word) <= room(i), qPrintable(word));
            QVERIFY2(wz::ui::exportPdf(*r, pdf), c.name);
            const QString text = pdfText(pdf);
            // U+2026 is the ellipsis that elided text ends in. An empty text would pass here, but
            // not the search for the codes that follows.
            QVERIFY2(!text.contains(QChar(0x2026)), c.name);
            for (const QString& code : codes) QVERIFY2(text.contains(code), qPrintable(code));
            // The names that break onto a second line are named in the closing note.
            const size_t name = 2;
            // Checked in both directions: a wrapped name column must be mentioned in the note, and
            // an unwrapped one must not be.
            QCOMPARE(layout.wrapped[name], layout.note.contains(QStringLiteral("„Megnevezés”")));
            // The note can itself be broken over lines in the PDF, so runs of white space are
            // collapsed before its first 40 characters are searched.
            if (!layout.note.isEmpty()) QVERIFY(text.simplified().contains(layout.note.left(40)));
        }
    }

    void unknownNameIsNoReport() {
        Master m("cikkek");
        // The table is open and valid, so it is the name alone that leads to no report.
        QVERIFY(!masterDataReport("forghely", m.table("cikkek"), {}));
    }

    void writesPdf() {
        Master m("oep");
        const auto r = masterDataReport("oep", m.table("oep"), QStringLiteral("Minta Kft."));
        QVERIFY(r);
        const QString path = QString::fromStdString(m.dir.file("oep.pdf"));
        QString error;
        QVERIFY2(wz::ui::exportPdf(*r, path, &error), qPrintable(error));
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        // Every PDF starts with these five bytes, so an empty file or one of another kind fails.
        QCOMPARE(f.read(5), QByteArray("%PDF-"));
    }
};

WZ_QTEST_MAIN(MasterReportsTest)
#include "master_reports_test.moc"
