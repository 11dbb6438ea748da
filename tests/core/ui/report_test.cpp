// The report service end to end: reports written as PDF and read back with pdftotext
// (Hungarian letters, headings and column titles on every page, every row exactly once, totals
// after the last row, page numbers), a table walk as the row source, the printer and the
// preview over the same pages, and a file that cannot be written.
#ifndef Q_MOC_RUN
#include "core/store/session.h"
#include "core/store/table.h"
#include "support/temp_dir.h"
#endif
#include "core/ui/report.h"
#include "qt_test_main.h"

#include <QAction>
#include <QApplication>
#include <QFontMetricsF>
#include <QPdfWriter>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QScreen>
#include <QTimer>
#include <algorithm>
#include <numeric>
#include <string>

using namespace wz::ui;
namespace store = wz::store;

namespace {

// Stored as raw UTF-8 bytes and passed through u8() wherever it becomes a QString, in the reports
// and in the page checks alike, so both sides decode the same way.
const char* const kOrganisation = "Gyógyászati Segédeszköz Kft.";

// Decodes UTF-8 explicitly, so accented letters such as ű and ő reach the report and the expected
// texts as single characters.
QString u8(const char* s) {
    return QString::fromUtf8(s);
}

// A report of `rows` rows named "Árvíztűrő tükörfúrógép N", with amounts N * 1000,01 Ft
// summed and a quantity column that is not.
Report sample(int rows) {
    Report r;
    r.name = u8("Próbalista");
    r.title = u8("Kiadott eszközök listája");
    r.organisation = u8(kOrganisation);
    r.date = QDate(2024, 12, 30);
    r.columns = {reportColumn("Megnevezés", 4), reportColumn("Menny.", 1, Qt::AlignRight),
                 amountColumn("Összeg", 2)};
    // Amounts are whole hundredths: row 3 holds 100001 * 3 = 300003, which prints as 3 000,03. The
    // quantity is plain text, the amount a ReportAmount.
    std::vector<ReportRow> data;
    for (int i = 1; i <= rows; ++i)
        data.push_back({u8("Árvíztűrő tükörfúrógép %1").arg(i), QString::number(i),
                        ReportAmount{int64_t{100001} * i}});
    r.rows = rowsFrom(std::move(data));
    return r;
}

// The text of each page.
QStringList pdfPages(const QString& path) {
    // The final "-" sends the text to standard output, and -layout keeps the cells of a row side
    // by side on one line, which the searches for a name followed by a blank rely on.
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), path, QStringLiteral("-")});
    // A missing program, a timeout and a failing exit code all end as an empty list, which the
    // callers see as a wrong page count or a missing text.
    if (!p.waitForFinished(30000) || p.exitCode() != 0) return {};
    // pdftotext ends each page with a form feed, so two pages "A\fB\f" split into "A", "B" and an
    // empty piece. Only that trailing piece is dropped; an empty page in the middle would still
    // count.
    QStringList pages = QString::fromUtf8(p.readAllStandardOutput()).split(QChar(u'\f'));
    if (!pages.isEmpty() && pages.back().trimmed().isEmpty()) pages.removeLast();
    return pages;
}

// Writes and reads back in one step, because a second export into the same directory uses the same
// file name. A failed export gives an empty list and its error text is dropped.
QStringList exported(const Report& r, const wz::test::TempDir& dir) {
    QString path = QString::fromStdString(dir.file("lista.pdf"));
    QString error;
    if (!exportPdf(r, path, &error)) return {};
    return pdfPages(path);
}

// The rows that fit on a full page: those on the first page of a long report.
int rowsPerPage(const wz::test::TempDir& dir) {
    // Counts a word that stands once in each row and nowhere in the heading. The 300 rows must
    // overflow the first page for the count to mean a full page. After a failed export value(0) is
    // an empty string, so the result is 0.
    return exported(sample(300), dir).value(0).count(u8("tükörfúrógép"));
}

} // namespace

class ReportTest : public QObject {
    Q_OBJECT
private slots:
    void multiPagePdfReadsBack() {
        wz::test::TempDir dir;
        constexpr int kRows = 130;
        QStringList pages = exported(sample(kRows), dir);
        QVERIFY(pages.size() >= 3);
        const int n = static_cast<int>(pages.size());
        for (int i = 0; i < n; ++i) {
            const QString& page = pages[i];
            QVERIFY2(page.contains(u8(kOrganisation)), qPrintable(page));
            QVERIFY(page.contains(u8("2024.12.30.")));
            QVERIFY(page.contains(u8("Kiadott eszközök listája")));
            QVERIFY(page.contains(u8("Megnevezés")) && page.contains(u8("Összeg")) &&
                    page.contains(u8("Menny.")));
            QVERIFY(page.contains(pageFooter(i + 1, n)));
            // The totals after the last row only.
            QCOMPARE(page.contains(u8("Összesen:")), i == n - 1);
        }
        QString all = pages.join(QChar(u'\n'));
        // Every row exactly once, in order, none lost at a page break.
        qsizetype at = 0;
        for (int i = 1; i <= kRows; ++i) {
            // The blank at the end keeps row 1 from matching rows 10 to 19 and 100 to 130.
            QString name = u8("Árvíztűrő tükörfúrógép %1 ").arg(i);
            // Searching from the previous hit proves the order; a row that comes too early is not
            // found from there.
            qsizetype found = all.indexOf(name, at);
            QVERIFY2(found >= 0, qPrintable(name));
            // A second search, one character after the hit, catches a row repeated further on, for
            // example on both sides of a page break.
            QCOMPARE(all.indexOf(name, found + 1), qsizetype(-1));
            at = found;
        }
        // The first and last amounts, 100001 and 100001 * 130 = 13000130 hundredths, also show the
        // grouping of thousands and the decimal comma.
        QVERIFY(all.contains(u8("1 000,01")));
        QVERIFY(all.contains(u8("130 001,30")));
        // 1000,01 * (1 + ... + 130) = 8 515 085,15; the quantities are not summed
        QVERIFY(pages.back().contains(u8("8 515 085,15")));
        // 1 + ... + 130 = 130 * 131 / 2 = 8515 is what a summed quantity column would print. The
        // amount total does not match it, since its digits are grouped as "8 515".
        QVERIFY(!pages.back().contains(u8("8515 ")));
    }

    // More distinct values than the painter keeps shaped at once: every one of them is still
    // drawn as itself, and the file replaces the earlier list at the same path.
    void manyDistinctValuesReadBackInOrder() {
        wz::test::TempDir dir;
        QVERIFY(exported(sample(3), dir).size() == 1);
        constexpr int kRows = 9000;
        const QString all = exported(sample(kRows), dir).join(QChar(u'\n'));
        qsizetype at = 0;
        // The name, then the quantity: a value of digits alone drawn as itself.
        for (int i = 1; i <= kRows; ++i) {
            const QRegularExpression row(u8("Árvíztűrő tükörfúrógép %1 +%1 ").arg(i));
            const qsizetype found = all.indexOf(row, at);
            QVERIFY2(found >= 0, qPrintable(row.pattern()));
            at = found;
        }
        for (const char* amount : {"1 000,01", "4 097 040,97", "9 000 090,00"})
            QVERIFY2(all.contains(u8(amount)), amount);
    }

    void pageBreaksAroundTheTotals() {
        wz::test::TempDir dir;
        // Measured at run time, since the number of rows on a page follows from the fonts and the
        // layout; the cases below are built around it.
        const int per = rowsPerPage(dir);
        // Stops here if the measuring export failed: with 0 the third case would ask for -1 rows.
        QVERIFY(per > 10);
        // rowsOnLast counts the data rows on the last page, without the totals line. A null total
        // means that the amount is not compared.
        struct Case {
            const char* what;
            int rows;
            int pages;
            int rowsOnLast;
            const char* total;
        };
        const Case cases[] = {
            {"no rows: one page, zero total", 0, 1, 0, "0,00"},
            {"one row", 1, 1, 1, "1 000,01"},
            {"one row short of a full page: the totals still fit", per - 1, 1, per - 1, nullptr},
            // The totals need a line of their own under the rows.
            {"a full page: the totals on a page of their own", per, 2, 0, nullptr},
            {"a page and one row", per + 1, 2, 1, nullptr},
        };
        for (const Case& c : cases) {
            QStringList pages = exported(sample(c.rows), dir);
            // The page count is checked first because a failed QVERIFY2 leaves the slot, so back()
            // is not reached with an empty list.
            QVERIFY2(pages.size() == c.pages, c.what);
            QVERIFY2(pages.back().count(u8("tükörfúrógép")) == c.rowsOnLast, c.what);
            QVERIFY2(pages.back().contains(u8("Összesen:")), c.what);
            QVERIFY2(pages.back().contains(pageFooter(c.pages, c.pages)), c.what);
            if (c.total) QVERIFY2(pages.back().contains(u8(c.total)), c.what);
        }
    }

    void tableWalkAsRowSource() {
        wz::test::TempDir dir;
        std::string path = dir.file("kiadas.dbf");
        store::Session::createTable(path, {{"NEV", 'C', 20}, {"OSSZEG", 'N', 10, 2}},
                                    {{"nev", "nev", store::idx::KeyType::Text}});
        store::Session s;
        store::Table& t = s.open(path, store::openOptions("", "nev"));
        // Values are in hundredths, so 150 is 1,50. The names are not in alphabetical order, so
        // the order checked below cannot be the order of appending. The last two records must be
        // left out, and their amounts would change the total.
        const std::pair<const char*, int64_t> data[] = {
            {"Zsolt", 150}, {"Ödön", 20000}, {"Ágnes", -50}, {"Törölt", 999900}, {"Kihagyott", 7}};
        for (auto [nev, osszeg] : data) {
            t.appendBlank();
            t.replace("nev", std::string(nev));
            t.replace("osszeg", store::Decimal(osszeg, 2));
        }
        // Törölt was appended fourth, so it is record 4. The table is then parked on record 2, and
        // the last check of this slot expects to find it there after the walk.
        t.goTo(4);
        t.deleteRecord();
        t.goTo(2);
        Report r;
        r.title = u8("Tételek");
        r.organisation = u8(kOrganisation);
        r.columns = {reportColumn("Név", 3), amountColumn("Összeg", 1)};
        r.rows = tableRows(
            t,
            [](const store::Table& tb) {
                // Rescaling to two decimals makes units() the hundredths that ReportAmount takes.
                // A field that yields no value counts as 0.
                auto filler = tb.number("osszeg").rescaled(2);
                return ReportRow{QString::fromStdString(tb.trimmed("nev")),
                                 ReportAmount{filler ? filler->units() : 0}};
            },
            [](const store::Table& tb) { return tb.trimmed("nev") != "Kihagyott"; });
        QStringList pages = exported(r, dir);
        QCOMPARE(pages.size(), 1);
        const QString& page = pages[0];
        // Hungarian order, deleted and filtered records left out.
        qsizetype a = page.indexOf(u8("Ágnes")), o = page.indexOf(u8("Ödön")),
                  z = page.indexOf(u8("Zsolt"));
        // Comparing raw character codes would put Á and Ö after Z. Only the first position needs a
        // check against -1, as the others must be larger.
        QVERIFY(a >= 0 && a < o && o < z);
        QVERIFY(!page.contains(u8("Törölt")) && !page.contains(u8("Kihagyott")));
        QVERIFY(page.contains(u8("201,00"))); // 1,50 + 200,00 - 0,50
        QCOMPARE(t.recno(), 2u);
    }

    void printerAndPreviewShowTheSamePages() {
        wz::test::TempDir dir;
        Report r = sample(130);
        const int pages = static_cast<int>(exported(r, dir).size());
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        QString path = QString::fromStdString(dir.file("nyomtato.pdf"));
        printer.setOutputFileName(path);
        QVERIFY(printReport(r, printer));
        QStringList printed = pdfPages(path);
        QCOMPARE(printed.size(), pages);
        QVERIFY(printed.back().contains(u8("8 515 085,15")));

        QPrinter previewPrinter(QPrinter::HighResolution);
        std::unique_ptr<QPrintPreviewDialog> preview(makePreview(r, previewPrinter));
        preview->open();
        QApplication::processEvents();
        auto* widget = preview->findChild<QPrintPreviewWidget*>();
        QVERIFY(widget);
        widget->updatePreview();
        QCOMPARE(widget->pageCount(), pages);
        preview->reject();
    }

    // The preview says which report of which period it shows, and opens with the page's width
    // filling a window that takes most of the screen, not the whole page in a small window.
    void previewOpensReadableAndNamed() {
        struct Case {
            const char* title;
            const char* period;
            const char* caption;
        };
        const Case cases[] = {
            {"TB elszámolás hibalista", "2025.01.01 - 2025.01.31",
             "TB elszámolás hibalista – 2025.01.01 - 2025.01.31"},
            {"Saját cikkek", "", "Saját cikkek – 2024.12.30"},
            {"Forgalmi tételek 2025.01.01 - 2025.01.31", "2025.01.01 - 2025.01.31",
             "Forgalmi tételek 2025.01.01 - 2025.01.31"},
        };
        for (const Case& c : cases) {
            Report r = sample(3);
            r.title = u8(c.title);
            r.period = u8(c.period);
            QCOMPARE(previewTitle(r), u8(c.caption));
        }

        Report r = sample(60);
        r.period = u8("2025.01.01 - 2025.01.31");
        QPrinter printer(QPrinter::HighResolution);
        std::unique_ptr<QPrintPreviewDialog> preview(makePreview(r, printer));
        QCOMPARE(preview->windowTitle(), u8("Kiadott eszközök listája – 2025.01.01 - 2025.01.31"));
        preview->open();
        QApplication::processEvents();
        auto* widget = preview->findChild<QPrintPreviewWidget*>();
        QVERIFY(widget);
        QCOMPARE(widget->zoomMode(), QPrintPreviewWidget::FitToWidth);
        auto* fitWidth = preview->findChild<QAction*>(QStringLiteral("fitWidthAction"));
        QVERIFY(fitWidth && fitWidth->isChecked());
        const QRect room = preview->screen()->availableGeometry();
        QVERIFY(preview->width() >= std::min(room.width() * 8 / 10, 1000));
        QVERIFY(preview->height() >= room.height() * 8 / 10);
        const qreal widthZoom = widget->zoomFactor();
        widget->fitInView();
        QVERIFY2(
            widthZoom > widget->zoomFactor() * 1.2,
            qPrintable(QStringLiteral("%1 against %2").arg(widthZoom).arg(widget->zoomFactor())));
        preview->reject();
    }

    void printerDialogCancelled() {
        // Set before the call, because printWithDialog does not return while its dialog is open;
        // the timer fires in the dialog's own event loop. A closed dialog must give false.
        QTimer::singleShot(200, [] {
            if (QWidget* w = QApplication::activeModalWidget()) w->close();
        });
        QVERIFY(!printWithDialog(sample(3)));
    }

    // Columns sized from their values: a list that fits keeps the normal font and says nothing;
    // codes too wide for the page shrink the font; a long free text breaks at its blanks; a
    // value wider than the page even at the smallest font breaks anywhere. No value is cut,
    // and the closing note on the last page says what was done.
    void columnsSizedFromTheirValues() {
        wz::test::TempDir dir;
        // Gives each column a 13-digit code one higher than the last. With 7 columns the last one
        // is 1234567890126, the value looked for whole below.
        auto codes = [](int columns) {
            Report r = sample(0);
            r.columns.clear();
            ReportRow row;
            for (int i = 0; i < columns; ++i) {
                r.columns.push_back(reportColumn("Kód", 1));
                row.push_back(QStringLiteral("%1").arg(1234567890120 + i));
            }
            r.rows = rowsFrom({row});
            return r;
        };
        QString words;
        // The number makes each of the 40 words distinct, so a lost or misplaced one is noticed.
        for (int i = 0; i < 40; ++i) words += u8("tükörfúrógép%1 ").arg(i);
        Report longName = sample(0);
        longName.columns = {reportColumn("TTT", 1), textColumn("Megnevezés", 5),
                            amountColumn("Összeg", 1)};
        longName.rows =
            rowsFrom({{QStringLiteral("300000011"), words.trimmed(), ReportAmount{123456789}}});
        Report endless = sample(0);
        endless.columns = {reportColumn("Kód", 1)};
        // 400 digits without a blank leave no natural place to break.
        const QString endlessCode = QString(400, QLatin1Char('7'));
        endless.rows = rowsFrom({{endlessCode}});

        // whole lists texts that must come out unbroken on one line. It is empty for the endless
        // code, which is bound to be split.
        struct Case {
            const char* what;
            Report report;
            bool normalSize;
            const char* note; // nullptr: no note
            QStringList whole;
        };
        const Case cases[] = {
            {"fits", sample(3), true, nullptr, {u8("Árvíztűrő tükörfúrógép 3"), u8("3 000,03")}},
            {"codes too wide", codes(7), false, "pontos betűvel készült", {u8("1234567890126")}},
            {"a long name",
             longName,
             true,
             "„Megnevezés” oszlop",
             {u8("300000011"), u8("1 234 567,89")}},
            {"wider than the page", endless, false, "pontos betűvel", {}},
        };
        for (const Case& c : cases) {
            const QString path = QString::fromStdString(dir.file("meret.pdf"));
            QPdfWriter device(path);
            setReportPageLayout(c.report, device);
            // Measures directly on a PDF device, as font size and note are easier to check in the
            // layout than in the extracted text.
            const ReportLayout layout = measureReport(c.report, device);
            // 9 points is the normal size; a report that had to shrink must report another value.
            QVERIFY2((layout.pointSize == 9) == c.normalSize, c.what);
            QVERIFY2(c.note ? layout.note.contains(u8(c.note)) : layout.note.isEmpty(), c.what);
            QVERIFY2(exportPdf(c.report, path), c.what);
            const QStringList pages = pdfPages(path);
            QVERIFY2(!pages.isEmpty(), c.what);
            const QString all = pages.join(QChar(u'\n'));
            // U+2026 is the ellipsis, the usual sign of a shortened value.
            QVERIFY2(!all.contains(QChar(0x2026)), c.what);
            for (const QString& w : c.whole) QVERIFY2(all.contains(w), qPrintable(w));
            // simplified() turns line breaks into single blanks, so a note wrapped over two lines
            // still matches.
            if (c.note) QVERIFY2(pages.back().simplified().contains(u8(c.note)), c.what);
        }
        // The broken values are all there, in order.
        QStringList pages = exported(longName, dir);
        // Joins the broken name back into one run of words. The blank added at the end lets the
        // last word match too, since each is searched with a blank behind it to tell word 1 from
        // word 10.
        const QString text = pages.join(QChar(u' ')).simplified() + QLatin1Char(' ');
        qsizetype at = 0;
        for (const QString& w : words.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
            at = text.indexOf(w + QLatin1Char(' '), at);
            QVERIFY2(at >= 0, qPrintable(w));
        }
        pages = exported(endless, dir);
        QString digits = pages.join(QString());
        // Line and page breaks fall away with everything else that is not a 7, and the 400 digits
        // must remain. The title and date from sample() contain no 7 that would add to the count.
        digits.remove(QRegularExpression(QStringLiteral("[^7]")));
        QCOMPARE(digits.size(), endlessCode.size());
    }

    // A list too wide for the normal font gets the largest size at which every value is on one
    // line: at half a point more the values no longer fit beside each other.
    void shrinksToTheLargestSizeThatFits() {
        wz::test::TempDir dir;
        int shrunk = 0;
        for (int digits : {10, 11, 12, 13}) {
            const int columns = 7;
            Report r = sample(0);
            r.columns.clear();
            std::vector<ReportRow> rows(3);
            for (int i = 0; i < columns; ++i) {
                r.columns.push_back(reportColumn("K", 1));
                for (size_t k = 0; k < rows.size(); ++k)
                    rows[k].push_back(
                        QStringLiteral("%1").arg(1234567890120 + i * 7 + int(k)).left(digits));
            }
            r.rows = rowsFrom(rows);
            QPdfWriter device(QString::fromStdString(dir.file("meret.pdf")));
            setReportPageLayout(r, device);
            const ReportLayout layout = measureReport(r, device);
            shrunk += layout.shrunk ? 1 : 0;
            auto widths = [&](double points) {
                QFont font(QStringLiteral("DejaVu Sans"));
                font.setPointSizeF(points);
                const QFontMetricsF fm(font, &device);
                std::vector<double> w;
                for (size_t i = 0; i < size_t(columns); ++i) {
                    double widest = 0;
                    for (const ReportRow& row : rows)
                        widest = std::max(widest, fm.horizontalAdvance(std::get<QString>(row[i])));
                    w.push_back(widest + 2 * layout.padding);
                }
                return w;
            };
            const std::vector<double> chosen = widths(layout.pointSize);
            for (size_t i = 0; i < chosen.size(); ++i)
                QVERIFY(chosen[i] <= layout.columnWidths[i] + 1e-6);
            if (!layout.shrunk) continue;
            const std::vector<double> larger = widths(layout.pointSize + 0.5);
            QVERIFY(std::accumulate(larger.begin(), larger.end(), 0.0) > device.width());
        }
        QVERIFY(shrunk >= 2);
    }

    void unwritableFile() {
        // The directory does not exist, so the file cannot be created. The message has to name the
        // path, not only report a failure.
        QString path = u8("/nincs/ilyen/mappa/lista.pdf");
        QString error;
        QVERIFY(!exportPdf(sample(3), path, &error));
        QVERIFY(error.contains(path));
    }
};

// The macro sets the platform before QApplication is constructed, since that is when it is read,
// and creates the test object after it. The exit code is the result of qExec, so failures reach
// the caller.
WZ_QTEST_MAIN(ReportTest)
#include "report_test.moc"
