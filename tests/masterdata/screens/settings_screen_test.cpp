// The settings screen over a real organisation record and root table: what it shows, the
// confirmations compared with the values at opening, the report-change date and pecset6, the
// e-report fields and the protected password.
#ifndef Q_MOC_RUN
#include "core/platform/sealed_secret.h"
#include "core/rules/format.h"
#include "masterdata/organisation.h"
#endif
#include "core/ui/field_formats.h"
#include "masterdata/screens/first_run_screen.h"
#include "masterdata/screens/settings_screen.h"
#include "org_installation.h"
#include "qt_test_main.h"
#include "support/temp_dir.h"

#include "support/scripted_message_boxes.h"
#include "ui_test_support.h"
#include <cstdlib>

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <memory>

using wz::masterdata::SettingsScreen;
using wz::masterdata::test::OrgInstallation;
using wz::ui::ShownBox;
using wz::ui::test::retype;
using wz::ui::test::typeOver;
namespace store = wz::store;

namespace {

// tbzar and tb400dat raise this same box, so a list of shown boxes does not tell which of the two
// fields asked.
const ShownBox kDateQuestion{"yesNoWarning", "FIGYELEM!", "Valóban módosítja ezt a dátumot?"};
const ShownBox kNumberQuestion{"yesNoWarning", "FIGYELEM!", "Valóban módosítja ezt a számot?"};

// The boxes come from the script, which must be in place before the screen opens.
struct Screen {
    // Declared before w, so it is built first and destroyed last; with the two members swapped the
    // script would be gone while the screen still exists.
    wz::ui::ScriptedMessageBoxes boxes;
    std::unique_ptr<SettingsScreen> w;
    explicit Screen(OrgInstallation& inst) {
        w = std::make_unique<SettingsScreen>(inst.session, inst.state);
        wz::ui::test::activate(w.get());
    }
    wz::masterdata::OrganisationFields& f() { return w->fields(); }
    // Enters the field and leaves it again without typing.
    void passThrough(QWidget* field) {
        field->setFocus(Qt::OtherFocusReason);
        QApplication::processEvents();
        QTest::keyClick(field, Qt::Key_Tab);
        QApplication::processEvents();
    }
    store::Date rootDate(OrgInstallation& inst) {
        return inst.committed(inst.dir / "wzelbor.dbf",
                              [](store::Table& t) { return t.date("tb400dat"); });
    }
};

} // namespace

// Each test of the screen builds its own OrgInstallation and Screen, so answers, flags and stored
// values do not carry over. A slot ending in _data fills the rows that QFETCH reads in the slot it
// is named after, which Qt Test runs once per row.
class SettingsScreenTest : public QObject {
    Q_OBJECT
    // The password key is the user's: kept out of the real home.
    wz::test::TempDir home_;
private slots:
    // Qt Test runs this slot once before the other tests, so no screen can ask for the password
    // key earlier. The last argument, 1, replaces a value already set in the environment.
    void initTestCase() { ::setenv("XDG_CONFIG_HOME", home_.path().c_str(), 1); }
    void showsTheRecordAndTheRootTable() {
        OrgInstallation inst;
        inst.set("ejelnev", std::string("felhasznalo"));
        inst.state.evan = true;
        Screen s(inst);
        QCOMPARE(s.w->windowTitle(),
                 QStringLiteral("Rendszerjellemzők, elszámoló szervezet adatai"));
        QStringList labels;
        for (QLabel* l : s.w->findChildren<QLabel*>()) labels << l->text();
        for (const char* caption :
             {"Gyse forgalmazó neve", "Címe", "Tulajdonos neve", "TB kód", "Elszámolások száma",
              "ÁFA kör", "Utolsó elszámolás", "TB elszámolás sorszáma", "User-név", "Password",
              "Letöltött e-vény helye:", "Jelentés-módosítás érvénybe lépése"})
            QVERIFY2(labels.contains(QString::fromUtf8(caption)), caption);
        QCOMPARE(s.w->ereportGroup()->title(), QStringLiteral("E-jelentés adatai"));
        QCOMPARE(s.f().tbkod->text(), QStringLiteral("123456"));
        QVERIFY(s.f().tbkod->isReadOnly());
        // The choices skip 3, so an index is not the stored value: index 1 is "2", but index 2 is
        // "4".
        QStringList tbdb;
        for (int i = 0; i < s.f().tbdb->count(); ++i) tbdb << s.f().tbdb->itemText(i);
        QCOMPARE(tbdb,
                 (QStringList{QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("4")}));
        QCOMPARE(s.f().tbdb->currentText(), QStringLiteral("2"));
        QCOMPARE(s.f().afakor->itemText(0), QStringLiteral("ÁFA körbe tartozó tevékenység"));
        QCOMPARE(s.f().afakor->currentText(), QStringLiteral("Alanyi adómentes"));
        QCOMPARE(s.f().tbzar->text(), QStringLiteral("2025.01.31"));
        QCOMPARE(s.f().tbsorsz->text(), QStringLiteral("12"));
        QCOMPARE(s.w->ejelnevEdit()->text(), QStringLiteral("felhasznalo"));
        QCOMPARE(s.w->ejelpassEdit()->echoMode(), QLineEdit::Password);
        QCOMPARE(s.w->evpathEdit()->text(), QStringLiteral("( nincs kitöltve )"));
        QVERIFY(s.w->evpathEdit()->isReadOnly());
        // A stored choice of the list is written when it is made.
        s.f().tbdb->setCurrentIndex(2);
        // Qt emits activated() only for a choice made by the user, not for setCurrentIndex, so the
        // test sends it by hand. The record is checked before OK is pressed, because the write
        // must not wait for closing.
        emit s.f().tbdb->activated(2);
        QCOMPARE(inst.text("tbdb"), std::string("4"));
        s.w->okButton()->click();
        QVERIFY(!s.w->isVisible());
    }

    void tabbingThroughAsksOnlyTheNumberQuestion() {
        OrgInstallation inst;
        inst.state.evan = true;
        Screen s(inst);
        QWidget* ok = s.w->okButton();
        s.f().gyfnev->setFocus();
        // At most 20 Tabs, so a tab order that misses OK ends in a failed comparison and not in an
        // endless loop.
        for (int i = 0; i < 20 && QApplication::focusWidget() != ok; ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QApplication::processEvents();
            // focusWidget() is null while no window of the program has the focus, and the next
            // keyClick needs a widget, so the screen is activated again after each step.
            wz::ui::test::activate(s.w.get());
        }
        QCOMPARE(QApplication::focusWidget(), ok);
        // Nothing changed, yet the number is asked about; No (the default) keeps it.
        QCOMPARE(s.boxes.shown, std::vector<ShownBox>{kNumberQuestion});
        QCOMPARE(inst.tbsorsz(), store::Decimal(12, 0));
        QVERIFY(inst.tbzar() == store::Date(20250131));
    }

    // The installation opens with 2025.01.31 and 12, and No must bring back exactly these. An
    // emptied date counts as a change too.
    void confirmationsKeepOrRestoreTheValueAtOpening_data() {
        QTest::addColumn<bool>("date"); // else the serial number
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("yes");
        QTest::addColumn<QString>("shown");
        QTest::newRow("date kept") << true << "20250228" << true << "2025.02.28";
        QTest::newRow("date restored") << true << "20250228" << false << "2025.01.31";
        QTest::newRow("date cleared, restored") << true << "" << false << "2025.01.31";
        QTest::newRow("number kept") << false << "13" << true << "13";
        QTest::newRow("number restored") << false << "13" << false << "12";
    }
    void confirmationsKeepOrRestoreTheValueAtOpening() {
        QFETCH(bool, date);
        QFETCH(QString, typed);
        QFETCH(bool, yes);
        QFETCH(QString, shown);
        OrgInstallation inst;
        Screen s(inst);
        // Queued before typing, because the box comes up while retype() is still running and would
        // otherwise get the default No.
        s.boxes.answers = {yes};
        QLineEdit* field = date ? static_cast<QLineEdit*>(s.f().tbzar) : s.f().tbsorsz;
        retype(field, typed);
        QCOMPARE(s.boxes.shown, std::vector<ShownBox>{date ? kDateQuestion : kNumberQuestion});
        QCOMPARE(field->text(), shown);
        // The stored value must match the shown one after Yes and after No alike: 20250228 from
        // the table is formatted to 2025.02.28 before it is compared.
        if (date) {
            QCOMPARE(QString::fromStdString(wz::core::formatDate(wz::core::Date(inst.tbzar().ymd))),
                     shown);
        } else {
            QCOMPARE(QString::fromStdString(inst.tbsorsz().toString()), shown);
        }
    }

    void aConfirmedDateIsAskedAboutAgain() {
        OrgInstallation inst;
        Screen s(inst);
        s.boxes.answers = {true};
        retype(s.f().tbzar, QStringLiteral("20250228"));
        // Left again later: still different from the opening value, so asked again, and No
        // goes back to the opening value, not to the confirmed one. Going back to the date
        // leaves the number, which is asked about on the way.
        s.boxes.answers = {true, false};
        // Answers are used up in the order the boxes appear: true goes to the number as the focus
        // leaves it, false to the date when Tab leaves it.
        s.passThrough(s.f().tbzar);
        QCOMPARE(s.boxes.shown,
                 (std::vector<ShownBox>{kDateQuestion, kNumberQuestion, kDateQuestion}));
        QCOMPARE(s.f().tbzar->text(), QStringLiteral("2025.01.31"));
        QVERIFY(inst.tbzar() == store::Date(20250131));
    }

    // On No this field behaves unlike tbzar: once 2027.01.01 is accepted, a refused 2026.12.22
    // goes back to 2027.01.01 and not to the value at opening.
    void reportChangeDateDecidesPecset6AtOnce() {
        OrgInstallation inst; // today is 2026.12.22
        inst.state.pecset6 = true;
        Screen s(inst);
        QWidget* field = s.w->tb400datEdit();
        s.boxes.answers = {true};
        retype(field, QStringLiteral("20270101"));
        // 2027.01.01 lies after today, so pecset6 goes off as soon as the date is confirmed, with
        // the screen still open.
        QVERIFY(!inst.state.pecset6);
        QVERIFY(s.rootDate(inst) == store::Date(20270101));
        // Refused: the date remembered on entering comes back, pecset6 stays.
        s.boxes.answers = {false};
        retype(field, QStringLiteral("20261222"));
        QCOMPARE(s.w->tb400datEdit()->text(), QStringLiteral("2027.01.01"));
        QVERIFY(s.rootDate(inst) == store::Date(20270101));
        QVERIFY(!inst.state.pecset6);
        s.boxes.answers = {true};
        // An emptied date is a valid entry: confirmed with Yes, it is stored as an empty Date and
        // turns pecset6 on again.
        retype(field, QString());
        QVERIFY(inst.state.pecset6);
        QVERIFY(s.rootDate(inst) == store::Date());
        QCOMPARE(s.boxes.shown,
                 (std::vector<ShownBox>{kDateQuestion, kDateQuestion, kDateQuestion}));
    }

    void ereportFieldsNeedTheExternalProgram_data() {
        QTest::addColumn<bool>("evan");
        QTest::newRow("program there") << true;
        QTest::newRow("program missing") << false;
    }
    // Qt gives no focus to a disabled widget, so setFocus() must succeed exactly when evan is
    // true. Closing with OK must keep the stored name in both cases, also when its field could not
    // be edited.
    void ereportFieldsNeedTheExternalProgram() {
        QFETCH(bool, evan);
        OrgInstallation inst;
        inst.set("ejelnev", std::string("felh"));
        inst.state.evan = evan;
        Screen s(inst);
        QCOMPARE(s.w->ejelnevEdit()->isEnabled(), evan);
        QCOMPARE(s.w->ejelpassEdit()->isEnabled(), evan);
        s.w->ejelnevEdit()->setFocus();
        QApplication::processEvents();
        QCOMPARE(QApplication::focusWidget() == s.w->ejelnevEdit(), evan);
        s.w->okButton()->click();
        QCOMPARE(inst.text("ejelnev"), std::string("felh"));
    }

    void userNameAndPasswordAreStored() {
        OrgInstallation inst;
        inst.state.evan = true;
        {
            Screen s(inst);
            retype(s.w->ejelnevEdit(), QStringLiteral("felh"));
            // xejelent follows the user name without waiting for the screen to close: on with a
            // name, off when the field is emptied.
            QVERIFY(inst.state.xejelent);
            retype(s.w->ejelnevEdit(), QString());
            QVERIFY(!inst.state.xejelent);
            retype(s.w->ejelnevEdit(), QStringLiteral("felh"));
            // Esc closes like OK, and the password it was typed into is stored first.
            typeOver(s.w->ejelpassEdit(), QStringLiteral("Titok123"));
            QTest::keyClick(s.w->ejelpassEdit(), Qt::Key_Escape);
            QApplication::processEvents();
            QVERIFY(!s.w->isVisible());
            QVERIFY(s.boxes.shown.empty());
        }
        // The record holds the password sealed, not as typed. Unsealing takes the key for the main
        // directory and returns an optional, so a failed unseal compares unequal and fails the
        // test.
        const std::string stored = inst.text("ejelpass");
        QVERIFY(!stored.empty());
        QVERIFY(stored != "Titok123");
        QCOMPARE(wz::core::unsealSecret(stored, wz::masterdata::passwordKey(inst.main)),
                 std::optional<std::string>("Titok123"));
        // The first screen is destroyed by now, so what this one shows can come only through the
        // installation. Its edit holds the plain password again, hidden by the echo mode alone.
        Screen again(inst);
        QCOMPARE(again.w->ejelpassEdit()->text(), QStringLiteral("Titok123"));
        QCOMPARE(again.w->ejelnevEdit()->text(), QStringLiteral("felh"));
    }
};

WZ_QTEST_MAIN(SettingsScreenTest)
#include "settings_screen_test.moc"
