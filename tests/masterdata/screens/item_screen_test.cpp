// The item master screen over real tables: the picker at opening, the field checks when a field
// is left, the code typed only into a new item, a new item saved for everyone, the search button
// and the print preview.
#ifndef Q_MOC_RUN
#include "core/rules/run_state.h"
#include "core/schema/schema.h"
#include "core/store/session.h"
#include "items_fixture.h"
#endif
#include "core/ui/field_formats.h"
#include "core/ui/screen_registry.h"
#include "core/ui/table_grid.h"
#include "masterdata/screens/item_screen.h"
#include "masterdata/screens/register_items.h"
#include "qt_test_main.h"
#include "support/scripted_message_boxes.h"
#include "ui_test_support.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QTimer>
#include <memory>
#include <stdexcept>

using wz::masterdata::ItemScreen;
using wz::masterdata::test::ft;
using wz::masterdata::test::Install;
using wz::ui::ShownBox;
using U = wz::ui::Unigomb;
namespace store = wz::store;

namespace {

// The answer of a cancelled picker: nine blanks, as wide as an item code.
const std::string kBlanks(9, ' ');

// Three items; in name order BOT (222), MANKO (111), SZEK (333).
void threeItems(Install& in) {
    // Name order and code order differ on purpose for the tests: rows 0, 1 and 2 by name are
    // 222222222, 111111111 and 333333333. A screen that used the wrong order would therefore show
    // another item.
    in.addItem({"111111111", "MANKO"});
    in.addItem({"222222222", "BOT", ft("1200"), ft("1000"), ft("900"), " 90", " 27"});
    in.addItem({"333333333", "SZEK"});
}

// The screen with a scripted picker: it records its calls and does what `pick` says with the
// item master, as the real one leaves it.
struct Screen {
    // The screen is the last member, so it is destroyed first, while its session and the picker's
    // data still exist. Its callback holds this, so a Screen must stay where it was built and not
    // be moved.
    store::Session session;
    std::vector<std::string> pickerCalls;
    // Read anew at each call, so a test can replace it after opening to script what the search
    // button gets.
    std::function<std::string(store::Table&)> pick;
    std::unique_ptr<ItemScreen> w;

    // The default picker leaves the table alone and answers as if cancelled, for tests that are
    // not about choosing.
    explicit Screen(
        const Install& in,
        std::function<std::string(store::Table&)> picker = [](store::Table&) { return kBlanks; })
        : pick(std::move(picker)) {
        // Comes before the screen is built, because the constructor already opens its tables
        // through this session.
        in.searchHere(session);
        // The constructor may call this before it returns, so pickerCalls and pick have to be
        // ready by then. The item master is looked up in the session at each call, so the screen
        // must have opened it first.
        w = std::make_unique<ItemScreen>(session, [this](std::string_view p) {
            pickerCalls.emplace_back(p);
            return pick(session.table("cikkek"));
        });
        wz::ui::test::activate(w.get());
    }
    QAbstractButton* b(U::Button which) { return w->buttons().button(which); }
    void press(U::Button which) {
        // Clicking a disabled button does nothing, which would let a test go on in the wrong
        // state. QVERIFY2 leaves just this helper; the test is marked as failed but runs on.
        QVERIFY2(b(which)->isEnabled(), "pressed a disabled button");
        b(which)->click();
        QApplication::processEvents();
    }
    // Finds a child by object name and returns null if there is none or if it is not a W, so a
    // wrong name shows up at its first use.
    template <class W = QWidget> W* field(const char* name) {
        return w->findChild<W*>(QString::fromLatin1(name));
    }
    // Types into a field from scratch and leaves it with Tab.
    void leave(QWidget* f, const QString& typed) {
        // The focus has to be in the field before typing, as the checks run when it leaves. Other
        // widgets, such as a combo box, are not cleared.
        f->setFocus(Qt::OtherFocusReason);
        QApplication::processEvents();
        if (auto* e = qobject_cast<QLineEdit*>(f)) e->clear();
        wz::ui::test::typeText(f, typed);
        // Tab triggers the check of the field. Events are processed afterwards, so a refusing
        // check has put the focus back by the time the caller looks.
        QTest::keyClick(f, Qt::Key_Tab);
        QApplication::processEvents();
    }
    QString code() { return w->codeEdit()->text(); }
};

// Moves the item master to the item with that code, in code order, and puts its order back.
void goToCode(store::Table& t, const std::string& code) {
    // seek() looks in the active order, so under the name order a code would be compared with
    // names. The record found stays current when the old order is set again. The result of the
    // seek is not checked, so the code must exist.
    const std::string order = t.order();
    t.setOrder("cikk");
    t.seek(code);
    t.setOrder(order);
}

} // namespace

// Each run of a slot builds its own Install, and a slot with a _data partner runs once for each
// row.
class ItemScreenTest : public QObject {
    Q_OBJECT
private slots:
    void pickerAtOpening_data() {
        QTest::addColumn<int>("live");
        QTest::addColumn<int>("deleted");
        QTest::addColumn<bool>("picker");
        QTest::newRow("one record") << 1 << 0 << false;
        QTest::newRow("two records") << 2 << 0 << true;
        // The picker depends on the number of records in the table, deleted ones included: one
        // live item beside a deleted one still brings it up.
        QTest::newRow("one live, one deleted") << 1 << 1 << true;
    }
    void pickerAtOpening() {
        QFETCH(int, live);
        QFETCH(int, deleted);
        QFETCH(bool, picker);
        Install in;
        // The codes come out as 111111111 and 222222222. Records from index live onwards are added
        // as deleted. The second one is named BOT, which sorts before MANKO, so showing 111111111
        // cannot be mistaken for simply taking the first name.
        for (int i = 0; i < live + deleted; ++i)
            in.addItem({std::to_string(111111111 * (i + 1)), i == 0 ? "MANKO" : "BOT", ft("500"),
                        ft("400"), ft("300"), " 80", "  5"},
                       i >= live);
        wz::ui::ScriptedMessageBoxes boxes;
        // The chosen item is the one the screen shows.
        Screen s(in, [](store::Table& t) {
            goToCode(t, "111111111");
            return std::string("111111111");
        });
        // One call with an empty parameter, or none at all.
        QCOMPARE(s.pickerCalls, picker ? std::vector<std::string>{""} : std::vector<std::string>{});
        QCOMPARE(s.code(), QStringLiteral("111111111"));
        QCOMPARE(s.w->buttons().state(), U::State::Browsing);
        QVERIFY(boxes.shown.empty());
    }

    void failingPickerAtOpeningLeavesNothingOpen() {
        // The real picker throws the store's error when the fund master is held elsewhere.
        Install in;
        // More than one record is needed, as a single one would open without calling the picker.
        threeItems(in);
        store::Session session;
        in.searchHere(session);
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, ItemScreen(session, [](std::string_view) {
                                     throw std::runtime_error("fund master in use");
                                     // Not reached, but it gives the lambda its return type: with
                                     // just the throw it would be void and would not fit the
                                     // picker's signature.
                                     return kBlanks;
                                 }));
        // C++ runs no destructor for an object whose constructor threw, so the tables opened
        // before the picker call have to be closed some other way than by ~ItemScreen.
        QVERIFY(!session.isOpen("cikkek"));
        QVERIFY(!session.isOpen("ceg"));
    }

    void opensBrowsingWithEveryField() {
        Install in;
        in.addItem({"111111111", "MANKO"});
        Screen s(in);
        QCOMPARE(s.w->windowTitle(), QStringLiteral("Cikkek"));
        QVERIFY(s.pickerCalls.empty());
        // The captions are gathered from labels and check boxes alike, so the test does not depend
        // on which of the two carries a text.
        QStringList captions;
        for (QLabel* l : s.w->findChildren<QLabel*>()) captions << l->text();
        for (QCheckBox* c : s.w->findChildren<QCheckBox*>()) captions << c->text();
        for (const char* caption :
             {"TTT", "Megnevezés", "Kiszerelés", "Fogyasztói ár", "Tb támogatás", "Ft", "TB ár",
              "ÁFA", "Közgyógy", "Honvédelmi", "Üzemi baleset", "EÜ. kiemelt", "EÜ. emelt",
              "ISO kód", "Javítás", "Egyedi gyártás", "Teljes név"})
            QVERIFY2(captions.contains(QString::fromUtf8(caption)), caption);
        // The caption appears twice on the screen; contains() alone would not notice one of them
        // missing.
        QCOMPARE(captions.count(QStringLiteral("Támogatás")), 2);
        auto* afa = s.field<QComboBox>("afa");
        QStringList vat;
        for (int i = 0; i < afa->count(); ++i) vat << afa->itemText(i);
        QStringList xafa;
        for (const char* code : {"TAM", "  5", " 20", " 25", " 27"})
            xafa << QString::fromLatin1(code);
        // The codes are three characters wide and right-aligned, and their order counts: other
        // tests pick " 27" by its index, 4.
        QCOMPARE(vat, xafa);
        QCOMPARE(afa->currentText(), QStringLiteral("  5"));
        QCOMPARE(s.w->farEdit()->text(), QStringLiteral("500,00"));
        QCOMPARE(s.field<QLineEdit>("tbsz")->text(), QStringLiteral(" 80"));
        for (QWidget* f : s.w->findChildren<QWidget*>()) {
            // Covers input fields placed directly on the screen, which must be disabled while
            // browsing. Those inside another widget, such as an inner editor, are passed over by
            // the parent test.
            if (qobject_cast<QLineEdit*>(f) || qobject_cast<QCheckBox*>(f) ||
                qobject_cast<QComboBox*>(f))
                QVERIFY2(!f->isEnabled() || f->parent() != s.w.get(), qPrintable(f->objectName()));
        }
        QCOMPARE(s.w->grid().tableModel().rowCount(), 1);
    }

    void codeOnlyForANewItem() {
        Install in;
        in.addItem({"111111111", "MANKO"});
        Screen s(in);
        auto* teljnev = s.field<wz::ui::LongTextBox>("teljnev");
        s.press(U::Gomb_Modify);
        // The code identifies the item, so it is locked when modifying while the name can be
        // changed. The list is disabled as well, so the current record cannot change during the
        // edit.
        QVERIFY(!s.w->codeEdit()->isEnabled());
        QVERIFY(!teljnev->isEnabled());
        QVERIFY(s.field<QLineEdit>("cikknev")->isEnabled());
        QVERIFY(!s.w->grid().isEnabled());
        // Enter on "Javítás" goes back up to the consumer price.
        s.w->repairBox()->setFocus(Qt::OtherFocusReason);
        QTest::keyClick(s.w->repairBox(), Qt::Key_Return);
        QApplication::processEvents();
        QCOMPARE(QApplication::focusWidget(), s.w->farEdit());
        // Undo returns the screen to browsing, where New can be pressed; press() would report a
        // disabled button.
        s.press(U::Gomb_Undo);
        s.press(U::Gomb_New);
        QVERIFY(s.w->codeEdit()->isEnabled());
        // For a new item the cursor starts in the code, the one field that modifying does not
        // allow.
        QCOMPARE(QApplication::focusWidget(), s.w->codeEdit());
        QVERIFY(!teljnev->isEnabled());
        s.press(U::Gomb_Undo);
        QVERIFY(!s.w->codeEdit()->isEnabled());
    }

    // Each row types one value into one field and leaves it. stays means that the check refused
    // and kept the focus there. Some checks explain themselves in an error box, while the price
    // checks refuse without one.
    void leaveChecks_data() {
        QTest::addColumn<bool>("newItem");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("stays");
        QTest::addColumn<QString>("box");   // the error box's text, none when empty
        QTest::addColumn<QString>("after"); // the field's text once left, unchecked when empty
        const QString none;
        // The item being modified costs 500.
        QTest::newRow("taken code")
            << true << "cikk"
            << "222222222" << true << QString::fromUtf8("Létező TTT kód!") << none;
        QTest::newRow("free code") << true << "cikk"
                                   << "444444444" << false << none << none;
        QTest::newRow("unknown support type")
            << false << "tbsz"
            << "45" << true << QString::fromUtf8("Nem létező támogatás!") << none;
        // The stored support types are three characters wide, so "90" gets a leading blank before
        // it is looked up or kept.
        QTest::newRow("support type right-aligned") << false << "tbsz"
                                                    << "90" << false << none << " 90";
        QTest::newRow("support type in capitals") << false << "tbsz"
                                                  << "fix" << false << none << "FIX";
        QTest::newRow("zero price") << false << "far"
                                    << "0" << true << none << none;
        // One hundredth is the smallest amount above zero with two decimals, so it marks the lower
        // limit together with the zero row above.
        QTest::newRow("positive price") << false << "far"
                                        << "0,01" << false << none << "0,01";
        // The price is 500,00, so this is the first amount over the limit. The next row types
        // exactly 500, which is still accepted and is shown with its decimals.
        QTest::newRow("support above the price") << false << "tbft"
                                                 << "500,01" << true << none << none;
        QTest::newRow("support equal to the price") << false << "tbft"
                                                    << "500" << false << none << "500,00";
        // The reference price is bounded on both sides: zero and 501 are refused, 500 is accepted.
        QTest::newRow("zero reference price") << false << "tbar"
                                              << "0" << true << none << none;
        QTest::newRow("reference price above the price") << false << "tbar"
                                                         << "501" << true << none << none;
        QTest::newRow("reference price equal") << false << "tbar"
                                               << "500" << false << none << none;
        QTest::newRow("kiemelt support above the price") << false << "r100ft"
                                                         << "600" << true << none << none;
        // Zero is allowed here, unlike in the price and the reference price; just the upper limit
        // applies.
        QTest::newRow("emelt support zero") << false << "r90ft"
                                            << "0" << false << none << none;
        // Typed with a blank between the thousands, which is read as 1000 and so is above 500.
        QTest::newRow("emelt support above the price") << false << "r90ft"
                                                       << "1 000" << true << none << none;
    }
    void leaveChecks() {
        QFETCH(bool, newItem);
        QFETCH(QString, field);
        QFETCH(QString, typed);
        QFETCH(bool, stays);
        QFETCH(QString, box);
        QFETCH(QString, after);
        Install in;
        // Both items get the fixture's default prices, so the limit of 500 holds whichever of them
        // the screen stands on.
        in.addItem({"111111111", "MANKO"});
        in.addItem({"222222222", "BOT"});
        wz::ui::ScriptedMessageBoxes boxes;
        Screen s(in);
        s.press(newItem ? U::Gomb_New : U::Gomb_Modify);
        QWidget* f = s.field(field.toLatin1().constData());
        QVERIFY(f);
        s.leave(f, typed);
        QCOMPARE(QApplication::focusWidget() == f, stays);
        // The whole list of boxes is compared, so a second message or one of another kind fails as
        // well.
        if (box.isEmpty())
            QCOMPARE(boxes.shown, std::vector<ShownBox>{});
        else
            QCOMPARE(boxes.shown, (std::vector<ShownBox>{{"error", "", box.toStdString()}}));
        if (!after.isEmpty()) QCOMPARE(qobject_cast<QLineEdit*>(f)->text(), after);
        // The name order survived the code lookup.
        QCOMPARE(s.session.table("cikkek").order(), std::string("cikknev"));
        // Undo has to work from a field that has just refused to be left; otherwise a wrong value
        // would trap the user.
        s.press(U::Gomb_Undo);
        QCOMPARE(s.w->buttons().state(), U::State::Browsing);
    }

    void newItemIsSavedForEveryone() {
        Install in;
        threeItems(in);
        wz::ui::ScriptedMessageBoxes boxes;
        Screen s(in);
        s.press(U::Gomb_New);
        s.leave(s.w->codeEdit(), QStringLiteral("444444444"));
        s.leave(s.field("cikknev"), QString::fromUtf8("Új járókeret"));
        // The price is entered before the amounts that are checked against it. With 12 700 in
        // place, the support of 10 000 and the reference price of 12 000 are both accepted.
        s.leave(s.field("far"), QStringLiteral("12700"));
        s.leave(s.field("tbsz"), QStringLiteral("fix"));
        s.leave(s.field("tbft"), QStringLiteral("10000"));
        s.leave(s.field("tbar"), QStringLiteral("12000"));
        // Index 4 is " 27", the last code in the VAT list.
        s.field<QComboBox>("afa")->setCurrentIndex(4);
        s.field<QCheckBox>("r100")->setChecked(true);
        s.press(U::Gomb_Save);
        QCOMPARE(s.w->buttons().state(), U::State::Browsing);
        QVERIFY(boxes.shown.empty());
        QCOMPARE(s.w->grid().tableModel().rowCount(), 4);

        // A second session opens the file on its own while the screen is still open, so it sees
        // what was really stored and not the screen's own copy.
        store::Session other;
        store::Table& t = other.open(in.items(), store::openOptions("", "cikk"));
        // The table is opened in code order because seek() searches by the active order.
        QVERIFY(t.seek(std::string("444444444")));
        QCOMPARE(t.trimmed("cikknev"), std::string("Új járókeret"));
        QCOMPARE(t.number("far").toString(), std::string("12700.00"));
        QCOMPARE(t.number("tbft").toString(), std::string("10000.00"));
        QCOMPARE(t.number("tbar").toString(), std::string("12000.00"));
        // text() keeps the blanks, so this checks the stored width and alignment too, while
        // trimmed() is used for the name.
        QCOMPARE(t.text("tbsz"), std::string("FIX"));
        QCOMPARE(t.text("afa"), std::string(" 27"));
        QVERIFY(t.logical("r100"));
        QVERIFY(!t.logical("r90"));
    }

    void olderItemMasterWithoutTheNewFields() {
        // An item master from before the "Eü.kiemelt" amount and the custom-made mark.
        Install in;
        std::vector<store::FieldSpec> specs;
        // Takes the current definition and drops two fields, so the test table keeps up with later
        // changes to the others.
        for (const store::FieldSpec& f : wz::core::fieldSpecs(wz::core::tableDefn("cikkek")))
            if (f.name != "r100ft" && f.name != "egyedi") specs.push_back(f);
        // The table is created before addItem() runs, so the record goes into the shorter
        // structure. The single item also means that no picker comes up.
        store::Session::createTable(in.items(), specs);
        in.addItem({"222222222", "BOT", ft("1200"), ft("1000"), ft("900"), " 90", " 27"});
        wz::ui::ScriptedMessageBoxes boxes;
        Screen s(in);
        QCOMPARE(s.code(), QStringLiteral("222222222"));
        s.press(U::Gomb_Modify);
        s.leave(s.field("kisz"), QStringLiteral("2 db"));
        s.press(U::Gomb_Save);
        QCOMPARE(s.w->buttons().state(), U::State::Browsing);
        QVERIFY(boxes.shown.empty());
        store::Session other;
        store::Table& t = other.open(in.items());
        t.goTop();
        QCOMPARE(t.trimmed("kisz"), std::string("2 db"));
        // Saving worked without the field and did not add it to the table.
        QCOMPARE(t.fieldIndex("r100ft"), -1);
    }

    void saveChecksTheFieldsNeverVisited() {
        // New, a code, Save: each refusing check runs in turn, the cursor stops in the first
        // field that fails, and only a whole record is stored.
        Install in;
        threeItems(in);
        wz::ui::ScriptedMessageBoxes boxes;
        Screen s(in);
        s.press(U::Gomb_New);
        s.leave(s.w->codeEdit(), QStringLiteral("444444444"));
        struct Step {
            const char* refused; // where Save leaves the cursor
            const char* box;     // the check's own box, if it shows one
            QString fix;         // then typed there ("" for the VAT list)
        };
        // The steps stand in the order in which Save runs the checks. Each one repairs just the
        // field that was refused, so the next Save gets as far as the next bad field: price,
        // support type, reference price, VAT.
        const Step steps[] = {
            {"far", "", QStringLiteral("1000")},
            {"tbsz", "Nem létező támogatás!", QStringLiteral("90")},
            {"tbar", "", QStringLiteral("900")},
            {"afa", "", QString()},
        };
        for (const Step& st : steps) {
            // The boxes pile up over the whole test, so the list is emptied to compare what this
            // one Save shows.
            boxes.shown.clear();
            s.press(U::Gomb_Save);
            // A refused Save keeps the screen in the adding state with the values typed so far.
            QCOMPARE(s.w->buttons().state(), U::State::Appending);
            QWidget* f = s.field(st.refused);
            QCOMPARE(QApplication::focusWidget(), f);
            if (*st.box)
                QCOMPARE(boxes.shown, (std::vector<ShownBox>{{"error", "", st.box}}));
            else
                QVERIFY(boxes.shown.empty());
            if (st.fix.isEmpty())
                s.field<QComboBox>("afa")->setCurrentIndex(4);
            else
                s.leave(f, st.fix);
        }
        // All four fields are now filled, so this Save passes and returns to browsing.
        s.press(U::Gomb_Save);
        QCOMPARE(s.w->buttons().state(), U::State::Browsing);
        store::Session other;
        store::Table& t = other.open(in.items(), store::openOptions("", "cikk"));
        QVERIFY(t.seek(std::string("444444444")));
        QCOMPARE(t.number("far").toString(), std::string("1000.00"));
        QCOMPARE(t.text("tbsz"), std::string(" 90"));
        QCOMPARE(t.text("afa"), std::string(" 27"));
    }

    void modifiedItemWithABadPriceIsNotSaved() {
        // A stored price of 0 must be put right before the record is saved again.
        Install in;
        in.addItem({.cikk = "111111111", .cikknev = "MANKO"});
        {
            // The zeros are written straight into the table, past the checks of the screen. The
            // inner block closes this session before the screen opens the same file.
            store::Session w;
            store::Table& t = w.open(in.items());
            t.goTop();
            for (const char* f : {"far", "tbar", "tbft"}) t.replace(f, store::Decimal(0, 2));
        }
        wz::ui::ScriptedMessageBoxes boxes;
        Screen s(in);
        s.press(U::Gomb_Modify);
        s.leave(s.field("kisz"), QStringLiteral("2 db"));
        s.press(U::Gomb_Save);
        // The price was not typed into, yet Save checks it and stays in the modifying state with
        // the cursor on that field.
        QCOMPARE(s.w->buttons().state(), U::State::Modifying);
        QCOMPARE(QApplication::focusWidget(), s.field("far"));
        // The field says why it refuses.
        QVERIFY(!s.field("far")->toolTip().isEmpty());
        // The mark is a child widget of the field, looked up by its object name. After Undo it
        // must be gone, as the check no longer applies.
        QVERIFY(s.field("far")->findChild<QWidget*>(QStringLiteral("problemFrame")));
        s.press(U::Gomb_Undo);
        QVERIFY(!s.field("far")->findChild<QWidget*>(QStringLiteral("problemFrame")));
    }

    void saveRechecksTheCode() {
        // A code changed after its check ran must not slip through Save.
        Install in;
        threeItems(in);
        wz::ui::ScriptedMessageBoxes boxes;
        Screen s(in);
        s.press(U::Gomb_New);
        s.leave(s.w->codeEdit(), QStringLiteral("444444444"));
        // setText() changes the code without the field being left, so the check on leaving does
        // not see 111111111, which is already taken.
        s.w->codeEdit()->setText(QStringLiteral("111111111"));
        // Calls the save action directly instead of going through press(), so nothing but Save
        // itself can catch the changed code.
        s.w->buttons().save();
        QApplication::processEvents();
        QCOMPARE(s.w->buttons().state(), U::State::Appending);
        QCOMPARE(boxes.shown, (std::vector<ShownBox>{{"error", "", "Létező TTT kód!"}}));
        s.press(U::Gomb_Undo);
        // The refused record leaves no row behind: the three items from the start remain.
        QCOMPARE(s.w->grid().tableModel().rowCount(), 3);
    }

    void searchButton_data() {
        QTest::addColumn<QString>("chosen"); // what the picker returns
        QTest::addColumn<QString>("shown");
        // The null string is turned into the nine blanks of a cancelled picker further down.
        QTest::newRow("cancelled: back to the item shown before") << QString() << "111111111";
        QTest::newRow("chosen") << "333333333"
                                << "333333333";
    }
    void searchButton() {
        QFETCH(QString, chosen);
        QFETCH(QString, shown);
        Install in;
        threeItems(in);
        Screen s(in);
        QCOMPARE(s.pickerCalls.size(), size_t(1)); // at opening
        // The picker at opening left the table on BOT, the first name, so Next moves to MANKO,
        // 111111111.
        s.press(U::Gomb_Next);
        QCOMPARE(s.code(), QStringLiteral("111111111"));
        // The picker leaves the table where the user last stood, also when cancelled.
        s.pick = [&](store::Table& t) {
            // The table is moved to 333333333 in both rows. When cancelled, the screen therefore
            // has to return to its own item by itself.
            goToCode(t, "333333333");
            return chosen.isEmpty() ? kBlanks : chosen.toStdString();
        };
        s.press(U::Gomb_Find);
        // The search button passes an empty parameter just as the opening does, not the code on
        // the screen.
        QCOMPARE(s.pickerCalls, (std::vector<std::string>{"", ""}));
        QCOMPARE(s.code(), shown);
        // In name order MANKO is row 1 and SZEK is row 2, so the list's cursor has to agree with
        // the fields.
        QCOMPARE(s.w->grid().currentIndex().row(), shown == QStringLiteral("111111111") ? 1 : 2);
        QCOMPARE(s.session.table("cikkek").order(), std::string("cikknev"));
    }

    void printPreviewsTheItemMaster() {
        Install in;
        threeItems(in);
        Screen s(in);
        s.press(U::Gomb_Next);
        QString preview;
        // Set before the button is pressed, since the preview blocks until it is closed. The
        // lambda notes the title and then rejects the dialog to let the press return.
        QTimer::singleShot(0, [&] {
            QWidget* w = QApplication::activeModalWidget();
            if (!w) return;
            preview = w->windowTitle();
            if (auto* d = qobject_cast<QDialog*>(w)) d->reject();
        });
        s.press(U::Gomb_Print);
        // Compares just the beginning of the title and leaves the rest open.
        QVERIFY2(preview.startsWith(QString::fromUtf8("Saját cikkek – ")), qPrintable(preview));
        // Printing goes through the item master, yet the screen must still show the item that Next
        // moved to.
        QCOMPARE(s.code(), QStringLiteral("111111111"));
    }

    void menuEntryPassesThePicker() {
        Install in;
        threeItems(in);
        store::Session session;
        in.searchHere(session);
        wz::core::RunState state = in.state();
        struct Call {
            std::string parameter;
            QWidget* parent;
        };
        std::vector<Call> calls;
        wz::ui::ScreenRegistry registry;
        wz::masterdata::registerItemScreens(registry, [&](store::Session& s, wz::core::RunState& st,
                                                          std::string_view p, QWidget* parent) {
            // Compares addresses, so a copy of the session or the state would not pass. The early
            // return records no call, and the count of calls below then fails.
            if (&s != &session || &st != &state) return std::string("wrong session");
            calls.push_back({std::string(p), parent});
            goToCode(s.table("cikkek"), "333333333");
            return std::string("333333333");
        });
        const wz::ui::ScreenOpener* open = registry.find("cikkek");
        QVERIFY(open);
        // Filled in while the screen is open. After the screen has closed it serves just as an
        // address to compare with and is not dereferenced.
        ItemScreen* shown = nullptr;
        QString code;
        QTimer::singleShot(0, [&] {
            shown = dynamic_cast<ItemScreen*>(QApplication::activeModalWidget());
            if (!shown) return;
            code = shown->codeEdit()->text();
            // Find comes first, as it makes the second picker call while the screen is open.
            // Cancel then closes the screen and ends the modal loop that the opener is waiting in.
            shown->buttons().button(U::Gomb_Find)->click();
            shown->buttons().button(U::Gomb_Cancel)->click();
        });
        // The context has no parent widget, which is why the picker call at loading is expected to
        // get a null parent.
        wz::ui::ScreenContext context{nullptr, session, state};
        (*open)(context);
        QVERIFY(shown);
        QCOMPARE(code, QStringLiteral("333333333"));
        // At loading over the menu, from the search button over the screen.
        QCOMPARE(calls.size(), size_t(2));
        QCOMPARE(calls[0].parameter, std::string());
        QVERIFY(calls[0].parent == nullptr);
        QVERIFY(calls[1].parent == shown);
        // The opener must leave the session as it found it, with the item master closed again.
        QVERIFY(!session.isOpen("cikkek"));
    }
};

// The moc output is included below because the class with Q_OBJECT is defined in this .cpp and not
// in a header.
WZ_QTEST_MAIN(ItemScreenTest)
#include "item_screen_test.moc"
