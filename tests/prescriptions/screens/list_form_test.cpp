// The print form: its criteria as the user sets them, and both reports written as PDF and
// read back (Hungarian letters, subtotals, totals, page numbers), with the summary table kept
// in the main directory.
#ifndef Q_MOC_RUN
#include "core/store/session.h"
#include "core/store/store_error.h"
#include "prescriptions/forg_fixture.h"
#endif
#include "prescriptions/screens/list_form.h"
#include "qt_test_main.h"
#include "ui_test_support.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QTimer>
#include <functional>

using wz::prescriptions::ListForm;
namespace store = wz::store;
namespace rx = wz::prescriptions;

namespace {

// The tables both reports are made from: two prescriptions in February 2024, one in March, and on
// request extra ones to fill more pages. fx is declared before session, so the session is
// destroyed first.
struct Installation {
    rx::test::ForgFixture fx;
    store::Session session;
    explicit Installation(int extraLines = 0) {
        fx.build.tables(fx.org, {"ceg", "cikkek", "forghely"});
        fx.build.append(fx.org, "ceg",
                        {{"gyfnev", store::Value(std::string("Őszi Gyógyár Kft."))}});
        // Only place 0002 is on file, though prescriptions 1 and 3 carry 0001. The first entry
        // after the top one in the form's place box is therefore 0002.
        fx.build.append(fx.org, "forghely",
                        {{"forghely", store::Value(std::string("0002"))},
                         {"forgnev", store::Value(std::string("Fiók"))}});
        fx.build.append(fx.org, "cikkek",
                        {{"cikk", store::Value(std::string("111111111"))},
                         {"cikknev", store::Value(std::string("Járókeret"))}});
        // Money is given in hundredths: 1000000 is 10 000,00. The three amounts of a line add up,
        // as 1000000 = 900000 + 100000. Prescription 3, of 2024.03.01, is there to be left out of
        // a February list.
        std::vector<rx::test::FixturePrescription> list = {
            {1,
             20240205,
             "100000001",
             "1",
             3,
             "0001",
             false,
             "",
             {{"111111111", "Járókeret", 1, 1000000, 900000, 100000},
              {"222222222", "Kerekesszék", 2, 5000, 4000, 1000, "A", "  5"}}},
            {2,
             20240210,
             "100000002",
             "2",
             1,
             "0002",
             false,
             "",
             {{"333333333", "Ülőpárna", 3, 3000, 2700, 300}}},
            {3,
             20240301,
             "100000003",
             "3",
             1,
             "0001",
             false,
             "",
             {{"333333333", "Ülőpárna", 1, 1000, 900, 100}}}};
        // Each extra prescription has one line worth 1,00, so n of them raise the total by n
        // forints. The number 10 + i keeps clear of 1 to 3, and up to 90 extra ones it has two
        // digits, which makes the taj nine characters long.
        for (int i = 0; i < extraLines; ++i)
            list.push_back({10 + i,
                            20240220,
                            "2000000" + std::to_string(10 + i),
                            "9",
                            1,
                            "0001",
                            false,
                            "",
                            {{"444444444", "Gyógycipő", 1, 100, 90, 10}}});
        fx.add(list);
        session.searchPath().setDirectories({fx.org});
    }
};

QString pdfText(const QString& path) {
    QProcess p;
    // -layout keeps the columns of a row on one text line, which the row checks rely on, and "-"
    // sends the text to standard output.
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), path, QStringLiteral("-")});
    // If the tool does not start, runs longer than 60 seconds or ends with an error, the result is
    // an empty string, and the checks for expected text then fail.
    if (!p.waitForFinished(60000) || p.exitCode() != 0) return {};
    return QString::fromUtf8(p.readAllStandardOutput());
}

// The form with its report written as a PDF into the installation's main directory.
struct Form {
    // Held by reference, so the Installation has to outlive the Form. The tests declare it first.
    Installation& in;
    std::vector<std::string> picked; // the names the item picker was asked for
    std::string pickerAnswer = "111111111";
    ListForm f;
    QString pdf;
    // The last argument before the picker is the form's day, 2024.02.14, from which it takes its
    // first period. Both callbacks capture this, so they hold only while this Form stays where it
    // was built.
    explicit Form(Installation& i)
        : in(i), f(i.session, i.fx.build.main(), store::Date(2024, 2, 14),
                   [this](std::string_view name, QWidget*) {
                       picked.emplace_back(name);
                       // Besides returning the code, the picker leaves the session's item table
                       // standing on the chosen item. The table must already be open in the
                       // session under this name.
                       in.session.table("cikkek").seek(pickerAnswer);
                       return pickerAnswer;
                   }) {
        // Takes the place of the real output: the report goes to a PDF named after it. pdf is set
        // only here, so an empty path means that no report was put out.
        f.setReportOutput([this](const wz::ui::Report& r, QWidget*) {
            pdf = QString::fromStdString(in.fx.build.main()) + QStringLiteral("/") + r.name +
                  QStringLiteral(".pdf");
            QString error;
            QVERIFY2(wz::ui::exportPdf(r, pdf, &error), qPrintable(error));
        });
        wz::ui::test::activate(&f);
    }
    // Prints with the criteria set so far and returns the text of the PDF. The output callback has
    // to have run by the time pdf is read.
    QString print() {
        f.printButton()->click();
        QApplication::processEvents();
        return pdfText(pdf);
    }
};

// Runs the screen as its opener does, with `act` done once it is shown: the failure that
// reached the opener, "" when none did.
template <class S> std::string failureReachingTheOpener(S& screen, std::function<void()> act) {
    // A timer of 0 ms fires only once an event loop runs, so act waits until run() has started its
    // own. Capturing act by reference holds because this function does not return before run()
    // does.
    QTimer::singleShot(0, [&] { act(); });
    try {
        screen.run();
    } catch (const wz::store::StoreError& e) {
        // Only a StoreError is turned into text. Another exception passes on to the test and is
        // not mistaken for the expected failure.
        return e.what();
    }
    return {};
}

// The message is unusual enough to be recognised again in what() after its way through the form.
void throwStoreError() {
    throw wz::store::StoreError(wz::store::ErrorCode::Io, "forg.dbf", "a lemez megtelt");
}

} // namespace

// Each test builds its own Installation and Form, so criteria, files and the recorded picker calls
// start afresh.
class ListFormTest : public QObject {
    Q_OBJECT

private slots:
    void defaultsAndCriteria() {
        Installation in;
        Form form(in);
        ListForm& f = form.f;
        QCOMPARE(f.windowTitle(), QStringLiteral("Nyomtatás"));
        // The period offered is the whole month of the form's day: 2024.02.14 gives 02.01 to
        // 02.29, 2024 being a leap year.
        QCOMPARE(f.fromEdit()->text(), QStringLiteral("2024.02.01"));
        QCOMPARE(f.toEdit()->text(), QStringLiteral("2024.02.29"));
        // A new start date moves the end to the last day of its own month: 2023.04.10 gives
        // 2023.04.30.
        wz::ui::test::retype(f.fromEdit(), QStringLiteral("2023.04.10"));
        QCOMPARE(f.toEdit()->text(), QStringLiteral("2023.04.30"));

        // A typed name goes to the picker; its code is the criterion while the name is shown.
        wz::ui::test::retype(f.itemEdit(), QStringLiteral("Já"));
        QCOMPARE(form.picked, (std::vector<std::string>{"Já"}));
        QCOMPARE(f.itemEdit()->text(), QStringLiteral("Járókeret"));
        QCOMPARE(f.itemCodeLabel()->text(), QStringLiteral("111111111"));
        QCOMPARE(f.criteria().cikk, std::string("111111111"));
        // Emptying the name drops the code as well and does not ask the picker, whose list still
        // holds the one call from before.
        wz::ui::test::retype(f.itemEdit(), QString());
        QCOMPARE(f.criteria().cikk, std::string());
        QCOMPARE(form.picked.size(), size_t(1));

        f.placeBox()->setCurrentIndex(1);
        f.titleBox()->setCurrentIndex(3);
        f.vatBox()->setCurrentIndex(2);
        f.correctionsBox()->setChecked(true);
        wz::ui::test::retype(f.tajEdit(), QStringLiteral(" 100000002 "));
        // The criteria are not the raw contents of the boxes: place index 1 becomes the code 0002,
        // the VAT rate comes without padding as "5", and the blanks typed around the taj are gone.
        const rx::ListCriteria c = f.criteria();
        QCOMPARE(c.forghely, std::string("0002"));
        QCOMPARE(c.jog, 3);
        QCOMPARE(c.afa, std::string("5"));
        QVERIFY(c.correctionsOnly);
        QCOMPARE(c.taj, std::string("100000002"));
        f.exitButton()->click();
        QVERIFY(!f.isVisible());
        // Leaving by the exit button must not put out a report, so the path is still empty.
        QVERIFY(form.pdf.isEmpty());
    }

    void detailListReadsBack() {
        // Forty extra lines make the list run over one page, which the page number checks below
        // need.
        Installation in(40);
        Form form(in);
        const QString text = form.print();
        QVERIFY(!form.f.isVisible());
        QVERIFY2(text.contains(QStringLiteral("Őszi Gyógyár Kft.")), qPrintable(text));
        QVERIFY(text.contains(QStringLiteral("Forgalmi tételek 2024.02.01 - 2024.02.29")));
        QVERIFY(text.contains(QStringLiteral("Járókeret")));
        QVERIFY(text.contains(QStringLiteral("Ülőpárna")));
        // The width of the gaps depends on the layout, so the pattern takes one or more blanks
        // between the columns.
        QVERIFY(text.contains(QRegularExpression(QStringLiteral("100000001 +1 +Kgy +111111111"))));
        QVERIFY(!text.contains(QStringLiteral("2024.03.01"))); // outside the period
        // 10 000 + 50 + 30 + 40 × 1 forints of value.
        QVERIFY2(text.contains(QRegularExpression(QStringLiteral("Összesen:.*10 120,00"))),
                 qPrintable(text));
        const QRegularExpressionMatch pages =
            QRegularExpression(QStringLiteral("Oldal: 1 / (\\d+)")).match(text);
        QVERIFY(pages.hasMatch());
        QVERIFY(pages.captured(1).toInt() > 1);
        // arg puts the count into both places, so for two pages this looks for "Oldal: 2 / 2", the
        // foot of the last page.
        QVERIFY(text.contains(QStringLiteral("Oldal: %1 / %1").arg(pages.captured(1))));
    }

    void summaryReadsBackAndStaysAsATable() {
        Installation in;
        Form form(in);
        form.f.titleBox()->setCurrentIndex(0);
        form.f.summaryBox()->setChecked(true);
        const QString text = form.print();
        // The title whole, its period included.
        QVERIFY2(text.contains(QStringLiteral(
                     "összesítése jogcímenként, cikkenként 2024.02.01 - 2024.02.29")),
                 qPrintable(text));
        const QStringList lines = text.split(QLatin1Char('\n'));
        // Finds a row by its start after runs of blanks are reduced to one, so the expected texts
        // need not know the column widths. Without a match the string is empty and the comparison
        // fails.
        auto line = [&](const QString& start) {
            for (const QString& l : lines)
                if (l.simplified().startsWith(start)) return l.simplified();
            return QString();
        };
        // Only prescription 2 counts here. The same item in prescription 3 falls in March; with it
        // the quantity would be 4,00 and the value 40,00.
        QCOMPARE(line(QStringLiteral("Normatív")),
                 QStringLiteral("Normatív 333333333 Ülőpárna 3,00 30,00 27,00 3,00"));
        QCOMPARE(line(QStringLiteral("Közgyógy 111111111")),
                 QStringLiteral("Közgyógy 111111111 Járókeret 1,00 10 000,00 9 000,00 1 000,00"));
        // Value 10 000 + 50 + 30 = 10 080, support 9 000 + 40 + 27 = 9 067, fee 1 000 + 10 + 3 = 1
        // 013.
        QCOMPARE(line(QStringLiteral("Mindösszesen:")),
                 QStringLiteral("Mindösszesen: 10 080,00 9 067,00 1 013,00"));
        // One subtotal for each of the two titles. The count is case-sensitive, so "Mindösszesen:"
        // with its small ö is not included.
        QCOMPARE(text.count(QStringLiteral("Összesen:")), 2);
        QVERIFY(text.contains(QStringLiteral("Oldal: 1 / 1")));

        store::Session other;
        // Opened through another session after the form has closed, which shows that the summary
        // is a file in the main directory and not only a table in the form's memory.
        store::Table& kept = other.open(in.fx.build.path(in.fx.build.main(), "lista_"));
        QCOMPARE(kept.visibleCount(), 6u);
    }

    // Each line of a correction shows its own correction code, though the header has a flag
    // of the same name.
    void theDetailShowsEachLinesCorrectionCode() {
        Installation in;
        // A correction has negative quantity and amounts, and its header flag is true. The line's
        // own code is written separately below.
        in.fx.add({{7,
                    20240212,
                    "100000007",
                    "7",
                    1,
                    "0001",
                    true,
                    "",
                    {{"333333333", "Ülőpárna", -1, -1000, -900, -100}}}});
        {
            // The block ends this session before the form is built, so the form opens the table
            // with the code already in it.
            store::Session s;
            auto& lines = s.open(in.fx.forgtetPath(), store::openOptions("t"));
            for (lines.goTop(); !lines.eof(); lines.skip())
                if (lines.text("sorszam") == "     7") lines.replace("korr", std::string("44"));
        }
        Form form(in);
        const QString text = form.print();
        QString row;
        for (const QString& l : text.split(QLatin1Char('\n')))
            if (l.contains(QStringLiteral("100000007"))) row = l.simplified();
        // The row ends in 44, the line's code, after the amounts: -1000 hundredths are shown as
        // -10,00. The header's flag in that column would fail the check.
        QVERIFY2(row.endsWith(QStringLiteral("-10,00 -9,00 -1,00 44")), qPrintable(row));
    }

    // A store failure while the list is printed closes the form and reaches its opener.
    void aStoreErrorInPrintingReachesTheOpener() {
        Installation in;
        Form form(in);
        // Replaces the PDF output set by Form, so the failure arises in the middle of printing,
        // after the list has been put together.
        form.f.setReportOutput([](const wz::ui::Report&, QWidget*) { throwStoreError(); });
        // The click has to come from inside run(), as with a user, because the failure is expected
        // to leave through run() to the caller.
        const std::string failure =
            failureReachingTheOpener(form.f, [&] { form.f.printButton()->click(); });
        QVERIFY(failure.find("a lemez megtelt") != std::string::npos);
        QVERIFY(!form.f.isVisible());
    }
};

WZ_QTEST_MAIN(ListFormTest)
#include "list_form_test.moc"
