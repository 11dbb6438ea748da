// The first-run screen over a real organisation record: its fields stored when left, its two
// checks on OK with the cursor sent back to the date, and no way out but OK.
#include "core/ui/field_formats.h"
#include "masterdata/screens/first_run_screen.h"
#include "org_installation.h"
#include "qt_test_main.h"
#include "support/scripted_message_boxes.h"
#include "ui_test_support.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <memory>

using wz::masterdata::FirstRunScreen;
using wz::masterdata::test::OrgInstallation;
using wz::ui::ShownBox;
using wz::ui::test::retype;
namespace store = wz::store;

namespace {

// An organisation not set up yet: no last settlement date, no serial number.
struct NewOrganisation : OrgInstallation {
    // Both starting values are ones the checks on OK refuse, so a test that wants OK to succeed
    // has to type a date and a serial first.
    NewOrganisation() {
        set("tbzar", store::Value(store::Date()));
        set("tbsorsz", store::Value(store::Decimal(0, 0)));
    }
};

// Keeps the dialog alive and active for one test. The tests declare the organisation before this
// object, so the dialog is destroyed first and the session it was given outlives it.
struct Screen {
    std::unique_ptr<FirstRunScreen> w;
    explicit Screen(OrgInstallation& inst) {
        w = std::make_unique<FirstRunScreen>(inst.session);
        wz::ui::test::activate(w.get());
    }
    bool hasFocus(QWidget* x) { return QApplication::focusWidget() == x; }
};

} // namespace

class FirstRunScreenTest : public QObject {
    Q_OBJECT
private slots:
    void showsTheOrganisationAndStoresWhatIsLeft() {
        NewOrganisation inst;
        wz::ui::ScriptedMessageBoxes boxes;
        Screen s(inst);
        auto& f = s.w->fields();
        QCOMPARE(s.w->windowTitle(), QStringLiteral("Cég adatai"));
        QStringList labels;
        // Labels are collected from the whole widget tree, so the count of 8 further down also
        // fails on a caption that should not be on this screen.
        for (QLabel* l : s.w->findChildren<QLabel*>()) labels << l->text();
        for (const char* caption :
             {"Gyse forgalmazó neve", "Címe", "Tulajdonos neve", "TB kód", "Elszámolások száma",
              "ÁFA kör", "Utolsó elszámolás", "Utolsó TB elszámolás sorszáma"})
            QVERIFY2(labels.contains(QString::fromUtf8(caption)), caption);
        // No e-report fields, no e-prescription place, no report-change date.
        QCOMPARE(labels.size(), 8);
        QCOMPARE(f.gyfnev->text(), QStringLiteral("Első Kft."));
        QCOMPARE(f.tbkod->text(), QStringLiteral("123456"));
        QVERIFY(f.tbkod->isReadOnly());
        QCOMPARE(f.tbdb->currentText(), QStringLiteral("2"));
        QCOMPARE(f.afakor->currentText(), QStringLiteral("Alanyi adómentes"));
        // For a masked field, displayText keeps the separators and blanks: an empty date is four
        // blanks, a dot, two blanks, a dot, two blanks.
        QCOMPARE(f.tbzar->displayText(), QStringLiteral("    .  .  "));

        // The record is read straight after each entry while OK has not been pressed, so a screen
        // that stored its values only on OK would fail here.
        retype(f.gyfnev, QStringLiteral("Újnevű Kft."));
        QCOMPARE(inst.text("gyfnev"), std::string("Újnevű Kft."));
        f.afakor->setFocus();
        f.afakor->setCurrentIndex(0);
        // QComboBox sends activated only when the user picks an entry, not on setCurrentIndex, so
        // the test sends it by hand to stand for the user's choice.
        emit f.afakor->activated(0);
        QCOMPARE(inst.text("afakor"), std::string("00"));
        retype(f.tbzar, QStringLiteral("20041231"));
        QVERIFY(inst.tbzar() == store::Date(20041231));
        retype(f.tbsorsz, QStringLiteral("7"));
        QCOMPARE(inst.tbsorsz(), store::Decimal(7, 0));
        QVERIFY(boxes.shown.empty()); // no confirmations on this screen
    }

    // An empty error text means that OK must accept and close. The rows fix the limit, 20040930
    // accepted and 20040929 refused, and with both values wrong only the date is reported, so the
    // date is checked first.
    void okChecksBothInOrder_data() {
        QTest::addColumn<QString>("date");
        QTest::addColumn<QString>("serial");
        QTest::addColumn<QString>("error");
        QTest::newRow("empty date") << ""
                                    << "5"
                                    << "Hibás utolsó TB elszámolás időszak!";
        QTest::newRow("day before") << "20040929"
                                    << "5"
                                    << "Hibás utolsó TB elszámolás időszak!";
        QTest::newRow("both wrong") << ""
                                    << "0"
                                    << "Hibás utolsó TB elszámolás időszak!";
        QTest::newRow("zero serial") << "20040930"
                                     << "0"
                                     << "Hibás utolsó TB sorszám!";
        QTest::newRow("first day") << "20040930"
                                   << "5"
                                   << "";
    }
    void okChecksBothInOrder() {
        QFETCH(QString, date);
        QFETCH(QString, serial);
        QFETCH(QString, error);
        NewOrganisation inst;
        wz::ui::ScriptedMessageBoxes boxes;
        Screen s(inst);
        auto& f = s.w->fields();
        retype(f.tbzar, date);
        // OK pressed with the cursor still in the number: its value counts.
        wz::ui::test::typeOver(f.tbsorsz, serial);
        // A click made from code does not move the focus, so the number field is not left by it.
        // In the row "first day" the record still has serial 0 from the setup, and OK can succeed
        // only if the dialog takes in the typed 5 itself.
        s.w->okButton()->click();
        QApplication::processEvents();
        if (error.isEmpty()) {
            QVERIFY(boxes.shown.empty());
            QVERIFY(!s.w->isVisible());
            QCOMPARE(s.w->result(), int(QDialog::Accepted));
        } else {
            // The whole list is compared, so a second message after the first one would fail too.
            QCOMPARE(boxes.shown, (std::vector<ShownBox>{{"error", "", error.toStdString()}}));
            QVERIFY(s.w->isVisible());
            // QApplication knows a focus widget only while one of its windows is active, hence the
            // activation before the question. The cursor is expected in the date field even when
            // the serial was the wrong value.
            wz::ui::test::activate(s.w.get());
            QVERIFY(s.hasFocus(f.tbzar));
        }
    }

    void thereIsNoWayOutButOk() {
        NewOrganisation inst;
        wz::ui::ScriptedMessageBoxes boxes;
        Screen s(inst);
        QVERIFY(!(s.w->windowFlags() & Qt::WindowCloseButtonHint));
        // A line edit has no use for Escape and passes it up to the dialog, where QDialog would by
        // default call reject().
        QTest::keyClick(s.w->fields().gyfnev, Qt::Key_Escape);
        QApplication::processEvents();
        QVERIFY(s.w->isVisible());
        // close() returns false when the widget refuses the close event, so the return value is
        // checked as well as the window staying up.
        QVERIFY(!s.w->close());
        QVERIFY(s.w->isVisible());
        s.w->reject();
        QVERIFY(s.w->isVisible());
        QVERIFY(boxes.shown.empty());
    }
};

// A class with Q_OBJECT defined in a .cpp needs its moc output included in that same .cpp, after
// the class; without the include the test does not link.
WZ_QTEST_MAIN(FirstRunScreenTest)
#include "first_run_screen_test.moc"
