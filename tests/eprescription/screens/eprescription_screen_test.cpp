// The import screen over export files written here: the read with its list and detail area,
// marks and places, the load with its questions, counters and the country dialog, the failing
// file, and a load that fails half way.
#ifndef Q_MOC_RUN
#include "core/rules/run_state.h"
#include "core/schema/schema.h"
#include "core/store/io/fault_file.h"
#include "core/store/io/file.h"
#include "core/store/session.h"
#include "eprescription/export_reader.h"
#include "eprescription/export_rows.h" // tests/eprescription
#include "support/installation.h"
#endif
#include "core/ui/field_formats.h"
#include "core/ui/table_grid.h"
#include "eprescription/screens/country_dialog.h"
#include "eprescription/screens/eprescription_screen.h"
#include "qt_test_main.h"
#include "support/scripted_file_chooser.h"
#include "support/scripted_message_boxes.h"
#include "ui_test_support.h"

#include <QComboBox>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <filesystem>
#include <fstream>

using wz::eprescription::CountryDialog;
using wz::eprescription::EPrescriptionScreen;
using wz::eprescription::test::eid;
using wz::eprescription::test::ExportRow;
using wz::eprescription::test::goodRow;
using wz::ui::ShownBox;
namespace store = wz::store;
namespace core = wz::core;

namespace {

// Main directory, DATA with the code tables, one organisation whose last settled period ended
// on 2024.02.29 (so March 2024 comes next) with one place, one item and its prescription tables.
struct Installation {
    // The directories below are initialised from build, so it has to stay the first member.
    // Members are destroyed in reverse order, which closes session before build goes.
    wz::test::InstallationBuilder build;
    std::string main = build.main();
    std::string data = build.data();
    std::string org = build.org();
    // The screens are given this object itself, so a test can read afterwards what a run left in
    // it, such as err_ret.
    core::RunState state;
    store::Session session;

    // The values here are what the expected texts of the tests rest on: the closing date sets the
    // period offered, the single place is chosen by itself, and the single item decides which rows
    // count as known.
    Installation() {
        // Both code tables feed the country dialog: Ausztria is stored as 040 and the one form
        // type as E1.
        build.tables(data, {"orszag", "nyomtip"});
        build.append(data, "orszag",
                     {{"nev", store::Value(std::string("Ausztria"))},
                      {"orszag", store::Value(std::string("040"))}});
        build.append(data, "orszag",
                     {{"nev", store::Value(std::string("Németország"))},
                      {"orszag", store::Value(std::string("276"))}});
        build.append(data, "nyomtip",
                     {{"tipus", store::Value(std::string("Európai egészségbiztosítási kártya"))},
                      {"kod", store::Value(std::string("E1"))}});
        build.tables(org, {"ceg", "forghely", "cikkek", "forg", "forgtet"});
        build.append(org, "ceg",
                     {{"gyfnev", store::Value(std::string("Első Kft."))},
                      {"tbdb", store::Value(std::string("1"))},
                      {"tbzar", store::Value(store::Date(2024, 2, 29))}});
        // With a single place the screen preselects it, which is why listed rows end in 2000. A
        // test that adds a second place starts with none chosen.
        build.append(org, "forghely",
                     {{"forghely", store::Value(std::string("2000"))},
                      {"forgnev", store::Value(std::string("Bolt"))}});
        // The one item the master knows. Rows with 555555555 are therefore red for a missing item.
        // The decimals are given in hundredths, so 800000 with two places is 8000.00.
        build.append(org, "cikkek",
                     {{"cikk", store::Value(std::string("123456789"))},
                      {"cikknev", store::Value(std::string("Mankó"))},
                      {"kisz", store::Value(std::string("db"))},
                      {"tbsz", store::Value(std::string(" 80"))},
                      {"far", store::Value(store::Decimal(1000000, 2))},
                      {"tbar", store::Value(store::Decimal(900000, 2))},
                      {"tbft", store::Value(store::Decimal(800000, 2))}});
        // The run date lies in April, yet the period offered is March, because it follows the
        // closing date in ceg and not the current month.
        state = core::initialRunState(main, core::Date(20240405), "");
        state.aktdata = org + "/";
    }

    // Binary mode keeps CR LF and single-byte characters exactly as given. The stream is a
    // temporary, so the file is closed and complete before the path is returned.
    std::string file(const std::string& name, const std::string& bytes) const {
        const std::string path = build.tmp.file(name);
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }
    // The export as the service writes it: a heading line, CR LF, in either encoding.
    std::string exportFile(const std::vector<ExportRow>& rows, bool windows1250,
                           const std::string& name = "e.csv") const {
        std::string text = "Státusz;Küldő;Küldés dátuma\r\n";
        for (const ExportRow& r : rows) text += r.line() + "\r\n";
        // The text is put together in UTF-8 and converted as a whole at the end, so both encodings
        // carry the same content.
        return file(name, windows1250 ? wz::eprescription::utf8ToWindows1250(text) : text);
    }
    // Fields of every record of an organisation table, "a|b" per record.
    std::vector<std::string> rows(const char* table, std::initializer_list<const char*> fields) {
        // A separate session reads what is stored on disk, apart from the session the screen works
        // with.
        store::Session s;
        store::Table& t = s.open(core::tablePath(org, table));
        std::vector<std::string> out;
        for (t.goTop(); !t.eof(); t.skip()) {
            std::string row;
            for (const char* f : fields) {
                // Numbers are stored right-aligned and trimmed leaves their leading blanks, so
                // these are cut here: five blanks and a 4 become 4. For an empty value the search
                // gives npos, which min turns into the length, and substr then returns an empty
                // string instead of throwing.
                const std::string v = t.trimmed(f);
                // The bar is put in once the row has text, so an empty last field still leaves its
                // bar, as in the expected 348| of a patient without a form type.
                row += (row.empty() ? "" : "|") +
                       v.substr(std::min(v.find_first_not_of(' '), v.size()));
            }
            out.push_back(row);
        }
        return out;
    }
    // Adds a prescription head without any lines. The number is passed already padded to six
    // characters, as the stored numbers are right-aligned.
    void addPrescription(const std::string& sorszam, const std::string& orvos) {
        build.append(org, "forg",
                     {{"sorszam", store::Value(sorszam)}, {"orvos", store::Value(orvos)}});
    }
};

// The rows of the list as the user reads them: "E-vény TTT Menny. Forg.hely", a "!" for a
// red row and a "-" for a struck one.
QStringList listed(EPrescriptionScreen& screen) {
    QStringList out;
    // Without a successful read there is no grid; an empty list lets a test compare that case like
    // the others.
    if (!screen.grid()) return out;
    auto* m = screen.grid()->model();
    for (int r = 0; r < m->rowCount(); ++r) {
        QString row = m->index(r, 3).data().toString() + QLatin1Char(' ') +
                      m->index(r, 6).data().toString() + QLatin1Char(' ') +
                      m->index(r, 7).data().toString() + QLatin1Char(' ') +
                      m->index(r, 9).data().toString();
        // Column 0 stands for the whole row: a valid background means the row is red, whatever the
        // colour is.
        if (m->index(r, 0).data(Qt::BackgroundRole).isValid()) row += QStringLiteral(" !");
        // A row without a font of its own yields a default QFont, which is not struck out, so
        // unmarked rows need no separate check.
        if (m->index(r, 0).data(Qt::FontRole).value<QFont>().strikeOut())
            row += QStringLiteral(" -");
        out << row;
    }
    return out;
}

// The title comes last here because most boxes have none, while the structure itself holds it
// before the text.
ShownBox box(const char* kind, const std::string& text, const std::string& title = "") {
    return {kind, title, text};
}

// Asked by the load when a red row is among those to be loaded. The comparison is exact, line
// break included.
const std::string kQuestion =
    "Van(nak) tétel(ek), melyek a betöltés után vizsgálatra / kiegészítésre szorul(nak)!\n"
    "Folytatja ?";

} // namespace

// Columns of test data travel through QVariant, which needs these types declared. The macro
// specialises a Qt template, so it stands outside the unnamed namespace.
Q_DECLARE_METATYPE(std::vector<ExportRow>)
Q_DECLARE_METATYPE(std::vector<int>)
Q_DECLARE_METATYPE(std::vector<bool>)
Q_DECLARE_METATYPE(std::vector<ShownBox>)
Q_DECLARE_METATYPE(std::vector<std::string>)

class EPrescriptionScreenTest : public QObject {
    Q_OBJECT
private slots:
    // Each test builds an Installation of its own, so none depends on what an earlier one stored.
    void opensWithTheRememberedFileAndTheNextPeriod();
    void browsingRemembersTheChosenFile();
    void periodDates();
    // Qt Test pairs this with readAndLoad by the _data suffix and runs that test once per row;
    // renaming one without the other breaks the link.
    void readAndLoad_data();
    void readAndLoad();
    void detailArea();
    void aNumberThatIsNoneIsShownAsWritten();
    void placeAndMarksGoIntoTheCurrentRow();
    void foreignPatientAsksForTheCountry();
    void unreadableFileIsNamedAndTheScreenGoesOn();
    void loadFailingBeforeItsCommitChangesNothing();
    void loadFailingAfterItsCommitSaysWhatWasLoaded();
    void twoWorkstationsReadingAtOnceKeepTheirOwnRows();
    void aReadKeepsTheWindowsSizeWithinTheDisplay();
    void aStoreErrorInASlotReachesTheOpener();
};

// Checks the window before anything is read: the remembered path, the month after the closing
// date, the single place, and the buttons that stay disabled until there are rows.
void EPrescriptionScreenTest::opensWithTheRememberedFileAndTheNextPeriod() {
    Installation in;
    // An earlier import's template is replaced by an empty one.
    in.build.tables(in.data, {"eveny"});
    // One record in the installation's own eveny makes the two tables distinguishable below: the
    // screen's has none, this one must still have its one.
    in.build.append(in.data, "eveny", {{"rpsta", store::Value(std::string("Kiadott"))}});
    {
        // The block closes this session before the screen opens, so the screen finds the path
        // already stored.
        store::Session s;
        store::Table& ceg = s.open(core::tablePath(in.org, "ceg"));
        ceg.replace("evpath", store::Value(std::string("/srv/ev/marcius.csv")));
    }
    wz::ui::ScriptedMessageBoxes boxes;
    EPrescriptionScreen screen(in.session, in.state);
    QCOMPARE(screen.windowTitle(), QString::fromUtf8("Letöltött E-vények beolvasása a forgalomba"));
    QCOMPARE(screen.fileField()->text(), QStringLiteral("/srv/ev/marcius.csv"));
    // The closing date 2024.02.29 gives the next whole month, from its first day to its last.
    QCOMPARE(screen.fromField()->text(), QStringLiteral("2024.03.01"));
    QCOMPARE(screen.toField()->text(), QStringLiteral("2024.03.31"));
    QCOMPARE(screen.placeBox()->currentData().toString(), QStringLiteral("2000"));
    QVERIFY(!screen.loadButton()->isEnabled());
    QVERIFY(!screen.markButton()->isEnabled());
    QVERIFY(!screen.itemMissingShown());
    // The template and the work tables are this workstation's own, not the installation's.
    store::Session s, t;
    QCOMPARE(s.open(core::tablePath(screen.paths().workDir, "eveny")).recordCount(), 0u);
    QCOMPARE(t.open(core::tablePath(in.data, "eveny")).recordCount(), 1u);
    QVERIFY(!QString::fromStdString(screen.paths().workDir)
                 .startsWith(QString::fromStdString(in.main)));
}

// Follows the path through the dialog, the field and ceg: a choice is stored at once, while a
// cancelled dialog empties the field and leaves the stored path alone.
void EPrescriptionScreenTest::browsingRemembersTheChosenFile() {
    Installation in;
    const std::string path = in.exportFile({goodRow(eid(1))}, false, "marcius.csv");
    wz::ui::ScriptedMessageBoxes boxes;
    wz::ui::ScriptedFileChooser files;
    EPrescriptionScreen screen(in.session, in.state);
    // The answer is queued before the click, because the chooser is asked within the click itself.
    files.choose(path);
    QTest::mouseClick(screen.findChild<QPushButton*>(QStringLiteral("talloz")), Qt::LeftButton);
    QCOMPARE(files.requests().size(), size_t(1));
    QCOMPARE(files.requests()[0].kind, std::string("open"));
    QCOMPARE(files.requests()[0].request.title,
             QString::fromUtf8("Letöltött E-vények kiválasztása"));
    QCOMPARE(files.requests()[0].request.acceptCaption, QStringLiteral("Megnyit"));
    QVERIFY(files.requests()[0].request.filter.contains(QStringLiteral("*.csv")));
    QCOMPARE(screen.fileField()->text(), QString::fromStdString(path));
    QCOMPARE(in.rows("ceg", {"evpath"}), std::vector<std::string>{path});
    // The read gives the screen a list and an enabled load button, so that the later checks show
    // these being withdrawn.
    screen.read();
    QVERIFY(screen.loadButton()->isEnabled());
    // The next choice starts in the folder of the last; choosing again drops the list of the
    // read, and cancelling empties the field and keeps the remembered file.
    files.cancel();
    screen.browse();
    QCOMPARE(files.requests().back().request.folder, std::filesystem::path(path).parent_path());
    QCOMPARE(screen.fileField()->text(), QString());
    QVERIFY(!screen.loadButton()->isEnabled());
    QVERIFY(!screen.markButton()->isEnabled());
    QVERIFY(!screen.grid());
    QCOMPARE(in.rows("ceg", {"evpath"}), std::vector<std::string>{path});
}

// Covers the two linked date fields and then a read without a start date.
void EPrescriptionScreenTest::periodDates() {
    Installation in;
    wz::ui::ScriptedMessageBoxes boxes;
    EPrescriptionScreen screen(in.session, in.state);
    // The window has to be active, since the checks depend on typing into a field, leaving it and
    // seeing where the focus lands.
    wz::ui::test::activate(&screen);
    // A new start date moves the end to the last day of that month; 2024 is a leap year, so this
    // is the 29th.
    wz::ui::test::retype(screen.fromField(), QStringLiteral("2024.02.10"));
    QCOMPARE(screen.toField()->text(), QStringLiteral("2024.02.29"));
    // A valid date, but one day before the start, so it is refused with a message and the focus
    // stays on the field.
    wz::ui::test::retype(screen.toField(), QStringLiteral("2024.02.09"));
    QCOMPARE(boxes.shown, (std::vector<ShownBox>{box("information", "Hibás dátum!")}));
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(screen.toField()));
    // Without a period the read does nothing.
    boxes.shown.clear();
    // The file is a good one, so the empty start date alone is what stops the read.
    screen.fileField()->setText(QString::fromStdString(in.exportFile({goodRow(eid(1))}, false)));
    screen.fromField()->clear();
    screen.read();
    QVERIFY(boxes.shown.empty());
    QVERIFY(!screen.grid());
}

// Each row gives the file, the actions and the outcome in the order of the columns added here. The
// numbers in forg start at 5 because readAndLoad first records a prescription with number 4.
void EPrescriptionScreenTest::readAndLoad_data() {
    QTest::addColumn<bool>("windows1250");
    QTest::addColumn<std::vector<ExportRow>>("rows");
    QTest::addColumn<std::vector<int>>("marks");    // rows marked before the load
    QTest::addColumn<std::vector<bool>>("answers"); // to the load's questions
    QTest::addColumn<QStringList>("list");          // after the read
    QTest::addColumn<std::vector<ShownBox>>("readBoxes");
    QTest::addColumn<std::vector<ShownBox>>("loadBoxes");
    QTest::addColumn<QString>("counters"); // Olvasott Hibás Már létező Törölt Betöltött
    QTest::addColumn<std::vector<std::string>>("forg"); // sorszam|orvos after the load

    const std::string done = "A beolvasás megtörtént.";
    const QString e1 = QString::fromStdString(eid(1)), e2 = QString::fromStdString(eid(2));
    // The same expectations hold for both encodings. Two lines with one id make one prescription,
    // so three rows count as 2 read and 2 loaded under the numbers 5 and 6. The quantity 2.5 is
    // shown with a decimal comma.
    for (bool cp : {false, true}) {
        QTest::addRow("%s: two prescriptions, one with two lines", cp ? "cp1250" : "utf8")
            << cp
            << std::vector<ExportRow>{goodRow(eid(1)).set("nev", "Árvíztűrő Tükörfúrógép"),
                                      goodRow(eid(1)).set("kiadmeny", "2.5"), goodRow(eid(2))}
            << std::vector<int>{} << std::vector<bool>{}
            << QStringList{e1 + QLatin1String(" 123456789 1 2000"),
                           e1 + QLatin1String(" 123456789 2,5 2000"),
                           e2 + QLatin1String(" 123456789 1 2000")}
            << std::vector<ShownBox>{} << std::vector<ShownBox>{box("information", done)}
            << QStringLiteral("2 0 0 0 2")
            << std::vector<std::string>{"5|" + eid(1), "6|" + eid(2)};
    }
    // The recorded id is red after the read already. With the question accepted the load passes
    // over it: 2 read, 1 existing, 1 loaded, and the other prescription takes number 5, so no
    // number is lost.
    QTest::addRow("a prescription already recorded")
        << false << std::vector<ExportRow>{goodRow(eid(7)), goodRow(eid(2))} << std::vector<int>{}
        << std::vector<bool>{true}
        << QStringList{QString::fromStdString(eid(7)) + QLatin1String(" 123456789 1 2000 !"),
                       e2 + QLatin1String(" 123456789 1 2000")}
        << std::vector<ShownBox>{}
        << std::vector<ShownBox>{box("yesNoWarning", kQuestion, "FIGYELEM !"),
                                 box("warning", "Már betöltött E-vény: " + eid(7)),
                                 box("information", done)}
        << QStringLiteral("2 0 1 0 1") << std::vector<std::string>{"5|" + eid(2)};
    // The mark is on the second line of the first id. The deleted counter counts that row, but the
    // prescription keeps its other line, so 2 are still read and loaded.
    QTest::addRow("a row marked left out")
        << false << std::vector<ExportRow>{goodRow(eid(1)), goodRow(eid(1)), goodRow(eid(2))}
        << std::vector<int>{1} << std::vector<bool>{}
        << QStringList{e1 + QLatin1String(" 123456789 1 2000"),
                       e1 + QLatin1String(" 123456789 1 2000"),
                       e2 + QLatin1String(" 123456789 1 2000")}
        << std::vector<ShownBox>{} << std::vector<ShownBox>{box("information", done)}
        << QStringLiteral("2 0 0 1 2") << std::vector<std::string>{"5|" + eid(1), "6|" + eid(2)};
    // Declining stops the load before anything is counted or stored, so all the counters stay 0
    // and the closing message does not appear.
    QTest::addRow("the question about rows to complete declined")
        << false << std::vector<ExportRow>{goodRow(eid(1), "555555555")} << std::vector<int>{}
        << std::vector<bool>{false} << QStringList{e1 + QLatin1String(" 555555555 1 2000 !")}
        << std::vector<ShownBox>{}
        << std::vector<ShownBox>{box("yesNoWarning", kQuestion, "FIGYELEM !")}
        << QStringLiteral("0 0 0 0 0") << std::vector<std::string>{};
    // With its one row marked there is nothing to load; the screen says so without asking and
    // without counting the row as deleted.
    QTest::addRow("every row marked")
        << false << std::vector<ExportRow>{goodRow(eid(1))} << std::vector<int>{0}
        << std::vector<bool>{} << QStringList{e1 + QLatin1String(" 123456789 1 2000")}
        << std::vector<ShownBox>{}
        << std::vector<ShownBox>{box("warning", "Nincs feldolgozható tétel!")}
        << QStringLiteral("0 0 0 0 0") << std::vector<std::string>{};
    // The period is March 2024 with its last day included: 2024.04.01 and 2024-02-29 fall outside,
    // 2024.03.31 is kept. The fourth row is left out for its status. Dates are written with dots
    // and with dashes.
    QTest::addRow("rows out of the period or of a status not taken")
        << true
        << std::vector<ExportRow>{goodRow(eid(1)).set("kiadd", "2024.04.01."),
                                  goodRow(eid(2)).set("kiadd", "2024.03.31."),
                                  goodRow(eid(3)).set("kiadd", "2024-02-29"),
                                  goodRow(eid(4)).set("rpsta", "Visszavont")}
        << std::vector<int>{} << std::vector<bool>{}
        << QStringList{e2 + QLatin1String(" 123456789 1 2000")} << std::vector<ShownBox>{}
        << std::vector<ShownBox>{box("information", done)} << QStringLiteral("1 0 0 0 1")
        << std::vector<std::string>{"5|" + eid(2)};
    // The message comes from the read here. The test ends after an empty list, so the load columns
    // of this row are not compared.
    QTest::addRow("no row of the period")
        << false << std::vector<ExportRow>{goodRow(eid(1)).set("kiadd", "2024.04.01.")}
        << std::vector<int>{} << std::vector<bool>{} << QStringList{}
        << std::vector<ShownBox>{box("warning", "Nincs feldolgozható tétel!")}
        << std::vector<ShownBox>{} << QStringLiteral("0 0 0 0 0") << std::vector<std::string>{};
}

// Runs one row of the data: read, compare the list, mark, load, then compare boxes, counters and
// records. The order matters, since marks apply to rows of the list and answers to questions of
// the load.
void EPrescriptionScreenTest::readAndLoad() {
    QFETCH(bool, windows1250);
    QFETCH(std::vector<ExportRow>, rows);
    QFETCH(std::vector<int>, marks);
    QFETCH(std::vector<bool>, answers);
    QFETCH(QStringList, list);
    QFETCH(std::vector<ShownBox>, readBoxes);
    QFETCH(std::vector<ShownBox>, loadBoxes);
    QFETCH(QString, counters);
    QFETCH(std::vector<std::string>, forg);

    Installation in;
    // Every case starts after one recorded prescription, number 4 of the id eid(7).
    in.addPrescription("     4", eid(7));
    wz::ui::ScriptedMessageBoxes boxes;
    EPrescriptionScreen screen(in.session, in.state);
    screen.fileField()->setText(QString::fromStdString(in.exportFile(rows, windows1250)));
    screen.read();
    QCOMPARE(boxes.shown, readBoxes);
    QCOMPARE(listed(screen), list);
    QCOMPARE(screen.loadButton()->isEnabled(), !list.isEmpty());
    // An empty read leaves no grid to mark and nothing to load.
    if (list.isEmpty()) return;
    // The patient's name of either encoding reaches the detail area whole.
    if (rows[0].values.at("nev") != "Teszt Elek")
        QVERIFY(screen.detailText().contains(QString::fromUtf8("Árvíztűrő Tükörfúrógép")));
    for (int m : marks) {
        // Marks act on the current row, so each row is selected first. The indexes count from 0 in
        // the order of the list.
        screen.grid()->selectRow(m);
        screen.toggleMark();
    }
    // Cleared so that the next comparison holds the boxes of the load alone.
    boxes.shown.clear();
    boxes.answers.assign(answers.begin(), answers.end());
    screen.load();
    QCOMPARE(boxes.shown, loadBoxes);
    QCOMPARE(QStringList({screen.counter(QStringLiteral("Olvasott:")),
                          screen.counter(QString::fromUtf8("Hibás:")),
                          screen.counter(QString::fromUtf8("Már létező:")),
                          screen.counter(QString::fromUtf8("Törölt:")),
                          screen.counter(QString::fromUtf8("Betöltött:"))})
                 .join(QLatin1Char(' ')),
             counters);
    std::vector<std::string> stored = in.rows("forg", {"sorszam", "orvos"});
    // Drops the prescription recorded before the read, which comes first in the table; what
    // remains was added by the load.
    stored.erase(stored.begin());
    QCOMPARE(stored, forg);
    // The closing message tells a finished load from one declined or without rows. After a
    // finished load the button is disabled, so the same rows cannot be loaded twice; otherwise it
    // stays available.
    const bool loaded = loadBoxes.size() && loadBoxes.back().text == "A beolvasás megtörtént.";
    QCOMPARE(screen.loadButton()->isEnabled(), !loaded);
    // The list still shows the rows after the load.
    QCOMPARE(screen.grid()->model()->rowCount(), int(list.size()));
}

// The first row fills the fields the detail area formats, the second has an unknown item and an
// unknown title. The area is read first without selecting, so it also shows that the first row is
// current after a read.
void EPrescriptionScreenTest::detailArea() {
    Installation in;
    wz::ui::ScriptedMessageBoxes boxes;
    EPrescriptionScreen screen(in.session, in.state);
    screen.fileField()->setText(QString::fromStdString(
        in.exportFile({goodRow(eid(1))
                           .set("p_veny", "212345678901234599")
                           .set("rpsta", "Kiadott")
                           .set("irintezm", "Szent Kórház")
                           .set("kiadcikkn", "Mankó, könyök")
                           .set("irpecs", " 12345 ")
                           .set("irpecssz", "7")
                           .set("far", "10000.5")
                           .set("tamog", "8000")
                           .set("terit", "2000.5"),
                       goodRow(eid(2), "555555555").set("jogcim", "Közgyógy")},
                      false)));
    screen.read();
    const QString first = screen.detailText();
    // Some values are shown changed: the seal number loses its blanks and 7 becomes 07, 10000.5
    // becomes 10 000,50, and the legal title and the place are followed by their codes.
    for (const char* part : {"Kiadott", "Szent Kórház", "Papírvény: 212345678901234599",
                             "Teszt Elek", "Mankó, könyök", "Pecsét: 12345 / 07", "Normatív (1)",
                             "10 000,50", "2 000,50", "Bolt (2000)", "80", "8 000,00"})
        QVERIFY2(first.contains(QString::fromUtf8(part)), part);
    QVERIFY(!screen.itemMissingShown());
    QVERIFY(!screen.problemShown());
    // Selecting the other row has to refresh the text and both warning signs, which were off for
    // the first row.
    screen.grid()->selectRow(1);
    QVERIFY(screen.itemMissingShown());
    QVERIFY(screen.problemShown());
    QVERIFY(screen.detailText().contains(QString::fromUtf8(" Hiba: Cikkhiány")));
    QVERIFY(screen.detailText().contains(QString::fromUtf8("Közgyógy")));
    // A title that was not recognised is shown as the file has it, with no code in brackets after
    // it.
    QVERIFY(!screen.detailText().contains(QString::fromUtf8("Közgyógy (")));
}

// A number the file writes in a form no field takes is shown as written, in a red row.
void EPrescriptionScreenTest::aNumberThatIsNoneIsShownAsWritten() {
    // Both bad values could be parsed as floating point numbers, 12e3 as 12000, but the exponent
    // form is refused. The good amount 100 stands beside them to show that formatting goes on for
    // the other fields.
    Installation in;
    wz::ui::ScriptedMessageBoxes boxes;
    EPrescriptionScreen screen(in.session, in.state);
    screen.fileField()->setText(QString::fromStdString(in.exportFile(
        {goodRow(eid(1)).set("kiadmeny", "1e308").set("far", "12e3").set("tamog", "100")}, false)));
    screen.read();
    QCOMPARE(listed(screen), QStringList{QString::fromStdString(eid(1)) +
                                         QLatin1String(" 123456789 1e308 2000 !")});
    const QString detail = screen.detailText();
    QVERIFY2(detail.contains(QStringLiteral("12e3")), qPrintable(detail));
    QVERIFY2(detail.contains(QStringLiteral("100,00")), qPrintable(detail));
    // Both refused fields are named in one problem text, so the first fault does not hide the
    // second.
    QVERIFY(detail.contains(QString::fromUtf8(" Hiba: Hibás kiadmeny Hibás far")));
}

// Shows the two ways a place reaches a row: the place chosen before the read goes into the rows as
// they are read, and a later choice changes the current row alone.
void EPrescriptionScreenTest::placeAndMarksGoIntoTheCurrentRow() {
    Installation in;
    in.build.append(in.org, "forghely",
                    {{"forghely", store::Value(std::string("2500"))},
                     {"forgnev", store::Value(std::string("Fiók"))}});
    wz::ui::ScriptedMessageBoxes boxes;
    EPrescriptionScreen screen(in.session, in.state);
    // Two places: none is chosen for the user.
    QCOMPARE(screen.placeBox()->currentData().toString(), QString());
    // Index 0 is the empty entry, so the places 2000 and 2500 are at 1 and 2.
    screen.placeBox()->setCurrentIndex(1);
    screen.fileField()->setText(
        QString::fromStdString(in.exportFile({goodRow(eid(1)), goodRow(eid(2))}, false)));
    screen.read();
    const QString e1 = QString::fromStdString(eid(1)), e2 = QString::fromStdString(eid(2));
    QCOMPARE(listed(screen), (QStringList{e1 + QLatin1String(" 123456789 1 2000"),
                                          e2 + QLatin1String(" 123456789 1 2000")}));
    screen.grid()->selectRow(1);
    screen.placeBox()->setCurrentIndex(2);
    // Qt sends activated for a choice by the user and not for setCurrentIndex, so the test has to
    // emit it for the screen to take the new place.
    emit screen.placeBox()->activated(2);
    screen.toggleMark();
    QCOMPARE(listed(screen), (QStringList{e1 + QLatin1String(" 123456789 1 2000"),
                                          e2 + QLatin1String(" 123456789 1 2500 -")}));
    screen.toggleMark(); // a second time clears the mark
    QCOMPARE(listed(screen), (QStringList{e1 + QLatin1String(" 123456789 1 2000"),
                                          e2 + QLatin1String(" 123456789 1 2500")}));
}

// The nationality decides who is foreign: the first patient is asked about, while the second,
// Hungarian by nationality but with the country code AT, is stored with 348 and no form type.
void EPrescriptionScreenTest::foreignPatientAsksForTheCountry() {
    Installation in;
    wz::ui::ScriptedMessageBoxes boxes;
    EPrescriptionScreen screen(in.session, in.state);
    screen.fileField()->setText(QString::fromStdString(in.exportFile(
        {goodRow(eid(1)).set("allamp", "osztrák").set("nev", "Hans Muster").set("eucard", "AT77"),
         goodRow(eid(2)).set("allamp", "magyar").set("orszagkod", "AT")},
        false)));
    screen.read();
    QStringList asked;
    wz::ui::test::whenModal<CountryDialog>([&](CountryDialog* d) {
        // The texts are collected before anything is chosen, so they show what the dialog offers
        // the user about the patient.
        for (QLineEdit* e : d->findChildren<QLineEdit*>()) asked << e->text();
        // reject is virtual, so the call through the base class still runs the dialog's own
        // handling, the same way the Esc key does.
        static_cast<QDialog*>(d)->reject(); // Esc does not leave the dialog
        QVERIFY(d->isVisible());
        d->countryBox()->setCurrentIndex(d->countryBox()->findText(QStringLiteral("Ausztria")));
        d->formTypeBox()->setCurrentIndex(1);
        d->okButton()->click();
    });
    screen.load();
    QCOMPARE(asked, (QStringList{QStringLiteral("Hans Muster"), QString::fromUtf8("osztrák"),
                                 QString(), QStringLiteral("AT77")}));
    // Ausztria comes back as 040 and the second entry of the form types as E1. The bar at the end
    // of the second record is its empty form type.
    QCOMPARE(in.rows("forg", {"orvos", "orszag", "nyomtip"}),
             (std::vector<std::string>{eid(1) + "|040|E1", eid(2) + "|348|"}));
}

// Two failures in turn: a file that is no export, and a path where there is no file. Each has its
// own message, and the screen stays usable between them.
void EPrescriptionScreenTest::unreadableFileIsNamedAndTheScreenGoesOn() {
    Installation in;
    wz::ui::ScriptedMessageBoxes boxes;
    EPrescriptionScreen screen(in.session, in.state);
    // A good read first: the failing file must not leave its list behind.
    screen.fileField()->setText(QString::fromStdString(in.exportFile({goodRow(eid(1))}, false)));
    screen.read();
    QVERIFY(screen.grid());
    // The length is given because the bytes contain zeros, at the first of which a plain C string
    // would end: 8 bytes of PNG signature, 4 of length and 4 of chunk name make 16.
    const std::string bad = in.file("kep.csv", std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16));
    screen.fileField()->setText(QString::fromStdString(bad));
    boxes.shown.clear();
    // The read offers to delete the file it cannot use; the refusal is checked below by the file
    // still being there.
    boxes.answers = {false}; // do not delete it
    screen.read();
    QCOMPARE(boxes.shown.size(), size_t(2));
    QCOMPARE(boxes.shown[0].kind, std::string("yesNoWarning"));
    QVERIFY(boxes.shown[0].text.find("Nem feldolgozható fájlnév!") != std::string::npos);
    QCOMPARE(boxes.shown[1], box("warning", "Nem feldolgozható fájl: " + bad));
    QVERIFY(std::filesystem::exists(bad));
    // The list and the button of the earlier good read must both be gone, or the user could load
    // rows that do not belong to the file named in the field.
    QVERIFY(!screen.loadButton()->isEnabled());
    QVERIFY(!screen.grid());
    QCOMPARE(in.state.err_ret, 1);
    // A missing file says so.
    boxes.shown.clear();
    screen.fileField()->setText(QString::fromStdString(in.build.tmp.file("nincs.csv")));
    screen.read();
    QCOMPARE(boxes.shown, (std::vector<ShownBox>{box("warning", "Nincs beolvasható fájl!")}));
}

// Lets the first write of the load fail and checks that both tables, the list and the load button
// are as they were, so the user can try again.
void EPrescriptionScreenTest::loadFailingBeforeItsCommitChangesNothing() {
    Installation in;
    // A record that exists beforehand makes the check on forg meaningful: unchanged here means
    // this one record and not an empty table.
    in.addPrescription("     1", eid(900));
    wz::ui::ScriptedMessageBoxes boxes;
    EPrescriptionScreen screen(in.session, in.state);
    screen.fileField()->setText(
        QString::fromStdString(in.exportFile({goodRow(eid(1)), goodRow(eid(2))}, false)));
    screen.read();
    // The disk is gone from the load's first write on.
    store::FaultPlan plan;
    // Writes are counted from 1. With sticky set the later ones fail as well, so the load cannot
    // recover by trying again.
    plan.failWrite = 1;
    plan.sticky = true;
    store::FaultInjector faults(plan);
    {
        // The faulty file system is in force for the load alone; the read before it and the
        // comparisons after it use the real one.
        store::ScopedFileSystem scoped(faults);
        screen.load();
    }
    // Confirms that the planned failure really took place; without it an untouched table would
    // prove nothing.
    QVERIFY(faults.counters().failed);
    QCOMPARE(boxes.shown.size(), size_t(1));
    QCOMPARE(boxes.shown[0].kind, std::string("error"));
    // A search from the end limited to position 0 tests for a prefix, which leaves the cause
    // written after this sentence open.
    QVERIFY(boxes.shown[0].text.rfind("A betöltés nem sikerült, a forgalom nem változott.", 0) ==
            0);
    QCOMPARE(in.rows("forg", {"sorszam"}), std::vector<std::string>{"1"});
    QVERIFY(in.rows("forgtet", {"sorszam"}).empty());
    QVERIFY(screen.loadButton()->isEnabled());
    QCOMPARE(screen.grid()->model()->rowCount(), 2);
}

// The counterpart of the test before: the failure comes when the prescriptions are already stored,
// so the message must say what was loaded and under which numbers.
void EPrescriptionScreenTest::loadFailingAfterItsCommitSaysWhatWasLoaded() {
    Installation in;
    wz::ui::ScriptedMessageBoxes boxes;
    EPrescriptionScreen screen(in.session, in.state);
    // The second patient is foreign so that the load opens the country dialog, which gives the
    // test a moment to act in the middle of the load.
    screen.fileField()->setText(QString::fromStdString(
        in.exportFile({goodRow(eid(1)), goodRow(eid(2)).set("allamp", "osztrák")}, false)));
    screen.read();
    // The work copy of the load cannot be opened once the prescriptions are committed.
    const std::string work = core::tablePath(screen.paths().workDir, "tmpforg");
    wz::ui::test::whenModal<CountryDialog>([&](CountryDialog* d) {
        // A directory under the table's own name makes opening it fail, where a file merely
        // removed might be created anew.
        std::filesystem::remove(work);
        std::filesystem::create_directory(work);
        d->okButton()->click();
    });
    screen.load();
    // One warning takes the place of the usual closing message. It gives the count and the range
    // of numbers, 2 prescriptions from 1 to 2, and then the cause on a new line.
    QCOMPARE(boxes.shown.size(), size_t(1));
    QCOMPARE(boxes.shown[0].kind, std::string("warning"));
    QVERIFY2(boxes.shown[0].text.rfind("A betöltés a forgalomba megtörtént: 2 vény (sorszám 1 - "
                                       "2), de utána hiba történt:\n",
                                       0) == 0,
             boxes.shown[0].text.c_str());
    QCOMPARE(in.rows("forg", {"orvos"}), (std::vector<std::string>{eid(1), eid(2)}));
    // Loaded is loaded: the rows are not offered a second time.
    QVERIFY(!screen.loadButton()->isEnabled());
    QCOMPARE(screen.counter(QString::fromUtf8("Betöltött:")), QStringLiteral("2"));
}

// Two workstations' screens on one installation: each lists and loads the rows it read.
void EPrescriptionScreenTest::twoWorkstationsReadingAtOnceKeepTheirOwnRows() {
    // Both windows share the organisation's tables but have a session and a work directory each.
    Installation in;
    wz::ui::ScriptedMessageBoxes boxes;
    store::Session otherSession;
    EPrescriptionScreen mine(in.session, in.state);
    EPrescriptionScreen theirs(otherSession, in.state);
    QVERIFY(mine.paths().workDir != theirs.paths().workDir);
    mine.fileField()->setText(
        QString::fromStdString(in.exportFile({goodRow(eid(1)), goodRow(eid(2))}, false, "a.csv")));
    theirs.fileField()->setText(
        QString::fromStdString(in.exportFile({goodRow(eid(3))}, false, "b.csv")));
    // Both reads come before either load. With shared work tables the second read would replace
    // the first one's rows, and the list compared next would show eid(3).
    mine.read();
    theirs.read();
    const QString e1 = QString::fromStdString(eid(1)), e2 = QString::fromStdString(eid(2));
    QCOMPARE(listed(mine), (QStringList{e1 + QLatin1String(" 123456789 1 2000"),
                                        e2 + QLatin1String(" 123456789 1 2000")}));
    mine.load();
    QCOMPARE(in.rows("forg", {"orvos"}), (std::vector<std::string>{eid(1), eid(2)}));
    theirs.load();
    // The second load adds its one prescription after the two already stored and repeats none of
    // them.
    QCOMPARE(in.rows("forg", {"orvos"}), (std::vector<std::string>{eid(1), eid(2), eid(3)}));
}

// In a large font the list's columns are wider than the display: the window keeps the size it
// opened with, within the display, and the columns scroll.
void EPrescriptionScreenTest::aReadKeepsTheWindowsSizeWithinTheDisplay() {
    // The application font is global to the process, so it is kept here to be put back for the
    // tests that follow.
    const QFont usual = QApplication::font();
    QFont large = usual;
    large.setPointSizeF(usual.pointSizeF() * 1.15);
    QApplication::setFont(large);
    // QVERIFY and QCOMPARE return from the test when they fail; the destructor puts the font back
    // on that way out too.
    struct Restore {
        QFont font;
        ~Restore() { QApplication::setFont(font); }
    } restore{usual};
    Installation in;
    wz::ui::ScriptedMessageBoxes boxes;
    EPrescriptionScreen screen(in.session, in.state);
    screen.fileField()->setText(
        QString::fromStdString(in.exportFile({goodRow(eid(1)), goodRow(eid(2))}, false)));
    wz::ui::test::activate(&screen);
    // Pending layout and resize events are handled before the size is taken, so that it is the
    // settled one.
    QCoreApplication::processEvents();
    const QSize before = screen.size();
    QVERIFY2(before.width() <= 1280, qPrintable(QString::number(before.width())));
    screen.read();
    QCoreApplication::processEvents();
    QVERIFY(screen.grid());
    QCOMPARE(screen.size(), before);
    // A range above 0 means the columns are wider than the visible part, which shows that the case
    // was really tried and not avoided by a narrow list.
    QVERIFY(screen.grid()->horizontalScrollBar()->maximum() > 0);
}

// A store error inside one of the screen's slots closes it and reaches its opener.
void EPrescriptionScreenTest::aStoreErrorInASlotReachesTheOpener() {
    // Goes through runEPrescriptionScreen, because the subject is how an error gets from a
    // button's slot to the code that opened the window.
    Installation in;
    wz::ui::ScriptedMessageBoxes boxes;
    in.state.fokonyvtar = in.main;
    const std::string file = in.exportFile({goodRow(eid(1))}, false);
    // Declared outside the handler so that its hold on forg lasts until the screen has closed.
    store::Session other;
    bool shown = false;
    wz::ui::test::whenModal<EPrescriptionScreen>([&](EPrescriptionScreen* w) {
        shown = true;
        w->fileField()->setText(QString::fromStdString(file));
        // A service tool on another workstation holds forg for itself.
        other.open(core::tablePath(in.org, "forg"), store::openOptions("forg", "", true));
        // The read looks into forg for prescriptions already recorded, so the exclusive hold makes
        // it fail inside this click. Qt does not support exceptions passing through its event
        // loop, so the error has to be carried out of the modal loop and thrown again.
        QTest::mouseClick(w->readButton(), Qt::LeftButton);
    });
    try {
        wz::eprescription::runEPrescriptionScreen(in.session, in.state);
        // Reached if the call returns normally, which would mean the error was lost inside the
        // window.
        QFAIL("the failure did not reach the opener");
    } catch (const store::StoreError& e) {
        QCOMPARE(e.code(), store::ErrorCode::InUse);
    }
    // Guards against the same error coming from the opening itself; the handler must have run. The
    // check after it makes sure that no modal window is left behind.
    QVERIFY(shown);
    QVERIFY(QApplication::activeModalWidget() == nullptr);
}

// Q_OBJECT in a source file needs its moc output included at the end; the private slots are found
// as tests through it.
WZ_QTEST_MAIN(EPrescriptionScreenTest)
#include "eprescription_screen_test.moc"
