// The entry form's Save with a second workstation at work in a process of its own: a period it
// closes while the form is open, and a prescription it saves under the number the form shows.
#ifndef Q_MOC_RUN
#include "../../core/store/child_process.h"
#include "core/domain/item.h"
#include "core/rules/run_state.h"
#include "core/store/session.h"
#include "prescriptions/prescription_save.h"
#include "prescriptions/subsidy.h"
#include "support/installation.h"
#include "support/scripted_messages.h"

#include <memory>
#endif
// The widgets before the form's header, so that moc meets Qt's own first.
#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>

#include "prescriptions/screens/entry_form.h"
#include "qt_test_main.h"
#include "support/scripted_message_boxes.h"
#include "ui_test_support.h"

using wz::prescriptions::EntryForm;
using wz::prescriptions::EntryFormLinks;
using wz::ui::ShownBox;
using U = wz::ui::Unigomb;
namespace store = wz::store;
namespace rx = wz::prescriptions;

namespace wz::ui {
// QtTest finds toString by argument-dependent lookup, so this overload sits in the namespace of
// the box type. The array comes from QTest::toString because the test macros free it with
// delete[].
inline char* toString(const ShownBox& b) {
    return QTest::toString(QString::fromStdString(b.kind + " [" + b.title + "] " + b.text));
}
} // namespace wz::ui

namespace {

store::Value txt(const char* s) {
    return store::Value(std::string(s));
}

// Later than both settlement dates used below, 2026.12.10 and 2026.12.15, and still before
// 2026.12.31, the day to which the other workstation closes the periods.
const store::Date kToday(2026, 12, 24);

// One prescription, number 1 of 2026.12.10 with one line; the period closed to 2026.11.30.
struct Install {
    // build stays first: main, data and org are initialised from it, and members are initialised
    // in the order they are declared.
    wz::test::InstallationBuilder build;
    std::string main = build.main();
    std::string data = build.data();
    std::string org = build.org();

    Install() {
        build.tables(data, {"micikkek", "nyomtip", "engtip", "korrtip", "orszag"})
            .tables(org, {"cikkek", "forg", "forgtet", "forghely", "ceg"});
        // With the period closed to 2026.11.30, settlement starts on 2026.12.01, so the stored
        // prescription of 2026.12.10 can still be modified until a test moves tbzar.
        build.append(org, "ceg", {{"tbkod", txt("123456")}, {"tbzar", store::Date(2026, 11, 30)}});
        build.append(org, "forghely", {{"forghely", txt("2000")}, {"antsz", txt("123456789")}});
        // Amounts are whole numbers with a count of decimals: Decimal(1000000, 2) is 10 000.00. A
        // line of quantity 2 of this item is therefore worth 20 000.00.
        build.append(org, "cikkek",
                     {{"cikk", txt("310000001")},
                      {"cikknev", txt("Járókeret")},
                      {"kisz", txt("1 db")},
                      {"far", store::Decimal(1000000, 2)},
                      {"tbar", store::Decimal(1000000, 2)},
                      {"tbft", store::Decimal(900000, 2)},
                      {"tbsz", txt(" 90")},
                      {"afa", txt(" 27")},
                      {"isokod", txt("1234567")}});
        // The number is kept right-aligned in six characters. Seeks and comparisons on sorszam
        // need the same leading blanks, as in "     1".
        build.append(org, "forg",
                     {{"sorszam", txt("     1")},
                      {"datum", store::Date(2026, 12, 10)},
                      {"forghely", txt("2000")},
                      {"jog", store::Decimal(1, 0)},
                      {"orvos", txt("210000000000000007")},
                      {"taj", txt("123456788")},
                      {"pecset", txt("1234500")},
                      {"fdat", store::Date(2026, 12, 1)},
                      {"bdat", store::Date(2026, 12, 2)},
                      {"kdat", store::Date(2026, 12, 3)},
                      {"szuldat", store::Date(1950, 5, 5)},
                      {"bno", txt("M1610")}});
        // The line belongs to its prescription through the equal sorszam. Decimal(100, 2) is a
        // quantity of 1.00.
        build.append(org, "forgtet",
                     {{"sorszam", txt("     1")},
                      {"cikk", txt("310000001")},
                      {"cikknev", txt("Járókeret")},
                      {"menny", store::Decimal(100, 2)},
                      {"tbsz", txt(" 90")},
                      {"afa", txt(" 27")},
                      {"tip", txt("A")}});
    }
    std::string table(const char* name) const { return org + "/" + name + ".dbf"; }
};

// Another workstation, in a process of its own, closes the settlement periods to `tbzar`.
void closePeriodElsewhere(const Install& in, store::Date tbzar) {
    // The child opens its own session on the same file, so it shares no open table with the form.
    // The lambda's return value becomes the exit code that wait() hands back.
    wz::test::ChildProcess closer([&] {
        store::Session s;
        store::Table& ceg = s.open(in.table("ceg"));
        s.begin();
        // replace writes to the current record, so the table is first placed on its one company
        // record.
        ceg.goTop();
        ceg.replace("tbzar", tbzar);
        s.commit();
        return 0;
    });
    // Waiting here fixes the order: the new closing date is committed before the form's next step.
    // A failed QCOMPARE returns from this helper alone, so the calling test still runs on, marked
    // as failed.
    QCOMPARE(closer.wait(), 0);
}

// The form under test with everything it works on. w is declared last and so destroyed first,
// while the session, the state and the scripted boxes still exist.
struct Form {
    Install in;
    store::Session session;
    wz::core::RunState state;
    wz::ui::ScriptedMessageBoxes boxes;
    std::unique_ptr<EntryForm> w;

    Form() {
        state.fokonyvtar = state.kurdir = in.main;
        state.maktualis = "D123456";
        state.aktdata = in.org + "/";
        state.sysdat = kToday;
        session.searchPath().setDirectories({in.org, in.data});
        EntryFormLinks links;
        links.extra = [](std::string_view) {};
        // Stands in for the item picker without opening a window: the typed text is looked up as
        // an item code. When nothing is found the answer is nine blanks, the width of a code such
        // as 310000001.
        links.pickItem = [](std::string_view typed, store::Table& items) {
            const auto it = wz::domain::lookupItem(items, typed);
            return it ? it->cikk : std::string(9, ' ');
        };
        w = std::make_unique<EntryForm>(session, state, kToday, links);
        wz::ui::test::activate(w.get());
    }
    void press(U::Button which) {
        QAbstractButton* b = w->buttons().button(which);
        // click() on a disabled button does nothing, so without this check a test could go on as
        // if the step had been carried out.
        QVERIFY2(b->isEnabled(), "pressed a disabled button");
        b->click();
        QApplication::processEvents();
        // The window is made active again after the click, because Qt gives keyboard focus only
        // within an active window and the next retype depends on it.
        wz::ui::test::activate(w.get());
    }
    void retype(const char* name, const QString& text) {
        wz::ui::test::retype(w->field(name), text);
        wz::ui::test::activate(w.get());
    }
    // A new prescription settled on `datum`, valid in every field, with one line of quantity 2.
    void enterNew(const QString& datum) {
        // New comes first, since the values below belong to the prescription it begins. The fields
        // cikknev and menny are filled only after the add button has made a line for them.
        press(U::Gomb_New);
        retype("datum", datum);
        retype("orvos", QStringLiteral("210000000000000010")); // not the stored one's
        retype("taj", QStringLiteral("123456788"));
        retype("pecset", QStringLiteral("1234567"));
        retype("fdat", QStringLiteral("20261201"));
        retype("bdat", QStringLiteral("20261202"));
        retype("kdat", QStringLiteral("20261203"));
        retype("szuldat", QStringLiteral("19500505"));
        retype("bno", QStringLiteral("M1610"));
        w->addLineButton()->click();
        retype("cikknev", QStringLiteral("310000001"));
        retype("menny", QStringLiteral("2"));
    }
    // The quantities of the stored lines of a prescription, read again from the file.
    std::vector<std::string> storedLines(const char* sorszam) {
        store::Session s;
        auto& t = s.open(in.table("forgtet"), store::openOptions("t", "sorszam"));
        std::vector<std::string> out;
        // The seek lands on the first line with this number, and the sorszam order keeps the
        // others next to it, so the loop ends at the first different number or at the end of the
        // file. A number without lines gives an empty vector.
        for (bool found = t.seek(sorszam); found && !t.eof() && t.text("sorszam") == sorszam;
             t.skip(1))
            out.push_back(t.number("menny").toString());
        return out;
    }
};

// The start named in the message is the day after the closing date: closed to 2026.12.31 gives
// 2027.01.01.
const ShownBox kRefusedSave{"warning", "Hiba",
                            "Hibás elsz.dátum, kezdete: 2027.01.01\n\nKérem javítsa a hibát!"};

} // namespace

// Each test builds its own Form and with it a fresh installation, so neither depends on what the
// other has stored.
class EntrySaveTest : public QObject {
    Q_OBJECT
private slots:
    // The period is closed elsewhere while the form is open: the modification begun before is
    // refused at its Save, the next Modify at once, and a new prescription of that period too.
    void aPeriodClosedElsewhereWhileTheFormIsOpenRefusesItsPrescriptions() {
        Form f;
        // Allowed at this point, because 2026.12.10 lies after the closing date 2026.11.30.
        f.press(U::Gomb_Modify);
        QCOMPARE(f.w->buttons().state(), U::State::Modifying);
        // The changed number is only in the form when the period closes. The last check of this
        // test looks for the old one in the file.
        f.retype("taj", QStringLiteral("987654325"));
        closePeriodElsewhere(f.in, store::Date(2026, 12, 31));

        // The list of boxes is emptied before each step, so that the comparison after it sees that
        // step's boxes alone.
        f.boxes.shown.clear();
        f.press(U::Gomb_Save);
        QCOMPARE(f.boxes.shown, std::vector<ShownBox>{kRefusedSave});
        QCOMPARE(f.w->buttons().state(), U::State::Modifying);
        // The refused Save leaves the form in Modifying, so Undo has to end that state before
        // Modify can be tried afresh.
        f.press(U::Gomb_Undo);

        f.boxes.shown.clear();
        f.press(U::Gomb_Modify);
        QCOMPARE(f.boxes.shown,
                 (std::vector<ShownBox>{{"error", "Hiba",
                                         "Lezárt elszámolási időszakba eső tétel! Nem "
                                         "módosítható!"}}));
        QCOMPARE(f.w->buttons().state(), U::State::Browsing);

        f.boxes.shown.clear();
        // 2026.12.15 was open under the old closing date and is closed under the new one. The
        // other fields are valid, so the date alone can bring up a box.
        f.enterNew(QStringLiteral("20261215"));
        QCOMPARE(f.boxes.shown.size(), size_t(1)); // leaving the date already warns
        QCOMPARE(f.boxes.shown[0].text, std::string("Hibás elszámolás dátum !\n"
                                                    "Elszámolási időszak kezdete :2027.01.01"));
        f.boxes.shown.clear();
        f.press(U::Gomb_Save);
        QCOMPARE(f.boxes.shown, std::vector<ShownBox>{kRefusedSave});
        QCOMPARE(f.w->buttons().state(), U::State::Appending);
        f.press(U::Gomb_Undo);
        // No line was stored under number 2, the next free one, so the refused Save left nothing
        // of the new prescription's lines behind.
        QCOMPARE(f.storedLines("     2"), std::vector<std::string>{});
        // A session of its own reads what is in the file, not what the form's session may still
        // hold.
        store::Session s;
        store::Table& forg = s.open(f.in.table("forg"), store::openOptions("f", "sorszam"));
        QVERIFY(forg.seek("     1"));
        QCOMPARE(forg.trimmed("taj"), std::string("123456788"));
    }

    // Both workstations show number 2; the other one saves it with a line of its own first.
    // The form's grid and totals keep to the form's own line, and its prescription and that
    // line move on to number 3 together.
    void anotherWorkstationsPrescriptionUnderTheNumberShownLendsItNoLines() {
        Form f;
        f.enterNew(QStringLiteral("20261215"));
        QCOMPARE(f.w->field("sorszam")->property("text").toString(), QStringLiteral("2"));
        wz::test::ChildProcess other([&f] {
            store::Session s;
            // Takes the messages of the edit in the child process, where no form is there to show
            // them.
            wz::test::ScriptedMessages quiet;
            store::Table& forg = s.open(f.in.table("forg"), store::openOptions("forg", "sorszam"));
            store::Table& tet =
                s.open(f.in.table("forgtet"), store::openOptions("forgtet", "sorszam"));
            store::Table& items = s.open(f.in.table("cikkek"), store::openOptions("c", "cikk"));
            store::Table& ceg = s.open(f.in.table("ceg"));
            s.begin();
            forg.goBottom();
            // The values are copied out before appendBlank, which makes the new blank record the
            // current one. After that, get would read the blanks.
            const std::vector<store::Value> copy = [&] {
                std::vector<store::Value> v;
                for (int i = 0; i < forg.fieldCount(); ++i) v.push_back(forg.get(i));
                return v;
            }();
            forg.appendBlank();
            for (int i = 0; i < forg.fieldCount(); ++i) forg.replace(i, copy[size_t(i)]);
            // Overwrites the copied number 1 with the number the form is showing, which brings
            // about the clash under test.
            forg.replace("sorszam", std::string("     2"));
            rx::PrescriptionEdit edit(forg, tet, items, quiet);
            edit.appendLine();
            edit.setLineText("cikk", "310000001");
            edit.setLineText("tip", "A");
            edit.setLineText("tbsz", " 90");
            edit.setLineText("afa", " 27");
            // Decimal(500, 2) is 5.00. The form's own line has 2.00, so the quantity alone tells
            // whose line is whose in the checks below.
            edit.setLineAmount("menny", store::Decimal(500, 2));
            rx::tbszamol(edit);
            // An unsaved prescription gives exit code 1, so a failure in the child shows up in the
            // parent's check of wait().
            return rx::savePrescription(s, edit, rx::SaveContext{ceg}).saved() ? 0 : 1;
        });
        QCOMPARE(other.wait(), 0);
        QCOMPARE(f.storedLines("     2"), std::vector<std::string>{"5.00"});

        f.w->addLineButton()->click(); // the grid is read again
        QApplication::processEvents();
        f.retype("cikknev", QString());
        // One row is the form's own line: neither the line just added, left without an item, nor
        // the 5.00 stored under number 2 may appear.
        QCOMPARE(f.w->linesGrid()->rowCount(), 1);
        QCOMPARE(f.w->linesGrid()->item(0, 1)->text(), QStringLiteral("2"));
        // 2 × 10 000.00, the form's own line alone.
        QCOMPARE(f.w->totalsLabel("sertek")->text(), QStringLiteral("20 000,00"));

        f.boxes.shown.clear();
        f.press(U::Gomb_Save);
        QCOMPARE(f.w->buttons().state(), U::State::Browsing);
        // Number 2 was taken in the meantime, so the box names the number really given, 3, and not
        // the one shown while the data was entered.
        QCOMPARE(f.boxes.shown,
                 (std::vector<ShownBox>{{"information", "", "Az új tétel     3 számon felvéve."}}));
        // Both numbers are checked: the other workstation's line stays as it was under 2, and the
        // form's line is found under 3 and has not been added to 2.
        QCOMPARE(f.storedLines("     2"), std::vector<std::string>{"5.00"});
        QCOMPARE(f.storedLines("     3"), std::vector<std::string>{"2.00"});
    }
};

// The test class with its Q_OBJECT is defined in this .cpp, so the moc output has to be included
// here, after the class.
WZ_QTEST_MAIN(EntrySaveTest)
#include "entry_save_test.moc"
