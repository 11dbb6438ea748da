// A user on the demo installation: starts the program, opens "Vények rögzítése" from the menu
// with its letter, enters a prescription of two lines, has one refused by the whole-prescription
// check, re-records one and undoes it, deletes one, enters a correction, a rental and a repair;
// the stored records are read back.
#ifndef Q_MOC_RUN
#include "app/shell_ui.h"
#include "core/domain/item.h"
#include "core/domain/prescription_number.h"
#include "core/platform/clock.h"
#include "core/platform/volumes.h"
#include "core/rules/crypt.h"
#include "core/rules/run_state.h"
#include "core/store/session.h"
#include "demo/demo_installation.h"
#include "prescriptions/checks.h"
#include "prescriptions/entry_tables.h"
#include "support/temp_dir.h"
#endif
#include "core/ui/menu.h"
#include "core/ui/screen_registry.h"
#include "prescriptions/screens/entry_form.h"
#include "prescriptions/screens/register_entry.h"
#include "qt_test_main.h"
#include "support/scripted_message_boxes.h"
#include "ui_test_support.h"

#include <QAbstractButton>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <tuple>

namespace store = wz::store;
using U = wz::ui::Unigomb;
using wz::prescriptions::EntryForm;
using wz::ui::test::whenModal;

namespace {

// Products of the demo's item master a plain prescription can take: no serial number needed,
// a VAT code the day accepts.
std::vector<std::string> plainProducts(store::Table& items, store::Date day, size_t n) {
    std::vector<std::string> out;
    // Stops as soon as n products are found. Fewer may come back when the table runs out, so the
    // caller checks the size.
    for (items.goTop(); !items.eof() && out.size() < n; items.skip(1)) {
        const auto it = wz::domain::readItem(items);
        // The conditions are turned round: a single true one skips the item. What passes has a
        // nine-character code starting with 3, needs no serial number, is no fee, has a tbft of at
        // most 40000 forints and a price above or below zero, and carries an accepted VAT code.
        if (it.cikk.size() != 9 || it.cikk[0] != '3' || it.egyedi ||
            wz::prescriptions::isFeeIso(it.isokod) ||
            it.tbft > wz::domain::Money::fromForint(40000) || it.far.isZero() ||
            !wz::prescriptions::vatAccepted(it.afa, it.cikk, day, false))
            continue;
        out.push_back(it.cikk);
    }
    return out;
}

// The cheapest repair fee, and a product whose reference price leaves room for it and a
// repair price of 1000 within the 130 % limit.
std::pair<std::string, std::string> repairItems(store::Table& items, store::Date day) {
    // Works in two passes, because the product's lower limit depends on the price of the cheapest
    // fee and that is known once the whole table has been read.
    std::string fee;
    wz::domain::Money feePrice;
    for (items.goTop(); !items.eof(); items.skip(1)) {
        const auto it = wz::domain::readItem(items);
        // The empty fee lets the first one in whatever its price; after that a strictly lower
        // price is needed, so of equal fees the first stays.
        if (wz::prescriptions::isFeeIso(it.isokod) && (fee.empty() || it.far < feePrice)) {
            fee = it.cikk;
            feePrice = it.far;
        }
    }
    // With a fee of 3000 the limit is 5000. A product whose tbar is above that allows more than
    // 6500 at 130 %, while the repair comes to 1000 + 3000 = 4000.
    const auto needed = wz::domain::Money::fromForint(2000) + feePrice;
    for (items.goTop(); !items.eof(); items.skip(1)) {
        const auto it = wz::domain::readItem(items);
        if (it.cikk.size() == 9 && it.cikk[0] == '3' && !it.egyedi &&
            !wz::prescriptions::isFeeIso(it.isokod) && it.tbar > needed &&
            wz::prescriptions::vatAccepted(it.afa, it.cikk, day, false))
            return {it.cikk, fee};
    }
    // An empty first member says that no product was dear enough; the test checks both members
    // before using them.
    return {{}, fee};
}

// Turns the user's actions into short calls on the open form. It owns nothing: the form and the
// boxes must outlive it, which holds while the modal form is running.
struct User {
    EntryForm* w;
    wz::ui::ScriptedMessageBoxes& boxes;
    QWidget* field(const char* name) { return w->field(name); }
    // Replaces the field's text and leaves the field, which runs its checks; the form is then
    // activated again so that the next step finds it ready for input.
    void retype(const char* name, const QString& text) {
        wz::ui::test::retype(field(name), text);
        wz::ui::test::activate(w);
    }
    void press(U::Button b) {
        w->buttons().button(b)->click();
        // Lets the work queued by the click finish before the form is activated again and the test
        // looks at its state.
        QApplication::processEvents();
        wz::ui::test::activate(w);
    }
    // The item code is typed into the name field, which finds the item and fills the new line; the
    // quantity can follow after that.
    void addLine(const std::string& cikk, const char* menny) {
        w->addLineButton()->click();
        QApplication::processEvents();
        retype("cikknev", QString::fromStdString(cikk));
        retype("menny", QString::fromLatin1(menny));
    }
    // Fills in everything a plain header needs except datum, which each caller types first. The
    // stamp has to come after orvos, because leaving orvos fills the stamp from the identifier's
    // own digits and would overwrite it.
    void header() {
        retype("orvos", QStringLiteral("210000000000000007"));
        retype("taj", QStringLiteral("123456788"));
        retype("pecset", QStringLiteral("12345"));
        retype("fdat", QStringLiteral("20261201"));
        retype("bdat", QStringLiteral("20261202"));
        retype("kdat", QStringLiteral("20261203"));
        retype("szuldat", QStringLiteral("19500505"));
        retype("bno", QStringLiteral("M1610"));
    }
};

} // namespace

class EntryDemoTest : public QObject {
    Q_OBJECT
private slots:
    void aUserEntersPrescriptionsOnTheDemo() {
        wz::test::TempDir dir;
        // The demo as a user has it, its two months of prescriptions before the new ones.
        const int before =
            wz::core::buildDemoInstallation(dir.path(), wz::core::DemoOptions{1, 300})
                .prescriptions;
        QVERIFY(before > 0);
        const auto no = [before](int k) { return wz::domain::sorszamText(before + k); };
        const store::Date today(2026, 12, 24);
        store::Session session;
        wz::core::RunState state;
        wz::ui::ScreenRegistry screens;
        wz::prescriptions::EntryFormLinks links;
        std::string findResult;
        links.find = [&] { return findResult; };
        links.chooseCorrectionCode = [](std::string_view) { return std::string("K5"); };
        // The barcode form, opened after the settlement date of a new prescription, is left.
        links.extra = [](std::string_view) {};
        wz::core::FixedClock clock(today);
        wz::prescriptions::registerEntryScreens(screens, links, &clock);
        wz::app::ShellUi shell(session, state, screens);
        wz::core::FolderVolumes volumes({});
        wz::core::Startup startup(dir.path(), session, state, shell, shell, clock, volumes);
        wz::ui::ScriptedMessageBoxes boxes;

        std::vector<std::string> items;
        std::string fee, product;
        bool walked = false;
        whenModal<wz::ui::Menu>([&](wz::ui::Menu* menu) {
            menu->finishOpening();
            whenModal<EntryForm>([&](EntryForm* w) {
                const auto steps = [&] {
                    wz::ui::test::activate(w);
                    User u{w, boxes};
                    items = plainProducts(session.table("cikkek"), today, 2);
                    QCOMPARE(items.size(), size_t(2));
                    std::tie(product, fee) = repairItems(session.table("cikkek"), today);
                    QVERIFY(!fee.empty() && !product.empty());

                    // A title-1 prescription of two lines.
                    u.press(U::Gomb_New);
                    u.retype("datum", QStringLiteral("20261215"));
                    u.header();
                    u.addLine(items[0], "1");
                    u.addLine(items[1], "2");
                    boxes.shown.clear();
                    u.press(U::Gomb_Save);
                    QCOMPARE(boxes.shown.size(), size_t(0));
                    QCOMPARE(w->buttons().state(), U::State::Browsing);

                    // One without a prescription identifier: refused by the check, then undone.
                    u.press(U::Gomb_New);
                    u.addLine(items[0], "1");
                    u.press(U::Gomb_Save);
                    QVERIFY(!boxes.shown.empty());
                    QCOMPARE(boxes.shown.back().kind, std::string("warning"));
                    QVERIFY(boxes.shown.back().text.find("Orvos") != std::string::npos);
                    QCOMPARE(w->buttons().state(), U::State::Appending);
                    boxes.answers = {true}; // its line goes with it
                    u.press(U::Gomb_Undo);

                    // Re-recorded and undone: nothing of the copy stays.
                    findResult = "*";
                    u.press(U::Gomb_Find); // modifying the copy at once
                    QCOMPARE(w->buttons().state(), U::State::Modifying);
                    QCOMPARE(w->edit().sorszam(), no(2));
                    u.press(U::Gomb_Undo);
                    QCOMPARE(w->edit().sorszam(), no(1));

                    // Re-recorded and kept, then deleted with its lines.
                    u.press(U::Gomb_Find);
                    u.retype("datum", QStringLiteral("20261216"));
                    u.press(U::Gomb_Save);
                    QCOMPARE(w->buttons().state(), U::State::Browsing);
                    QCOMPARE(w->edit().sorszam(), no(2));
                    QCOMPARE(w->linesGrid()->rowCount(), 2);
                    findResult.clear();
                    boxes.answers = {true};
                    u.press(U::Gomb_Delete);

                    // A correction: a negative quantity, the line's code from the chooser.
                    u.press(U::Gomb_New);
                    u.retype("datum", QStringLiteral("20261217"));
                    u.header();
                    u.field("korr")->setFocus(Qt::OtherFocusReason);
                    QTest::keyClick(u.field("korr"), Qt::Key_1);
                    QTest::keyClick(u.field("korr"), Qt::Key_Return);
                    QApplication::processEvents();
                    u.addLine(items[0], "-1");
                    u.retype("linekorr", QString());
                    boxes.shown.clear();
                    u.press(U::Gomb_Save);
                    QCOMPARE(boxes.shown.size(), size_t(0));
                    QCOMPARE(w->buttons().state(), U::State::Browsing);

                    // A rental: the worksheet is made from the settling code and the ISO code, the
                    // manufacturing number is needed.
                    u.press(U::Gomb_New);
                    u.retype("datum", QStringLiteral("20261218"));
                    u.header();
                    u.retype("kolcsho", QStringLiteral("3"));
                    u.retype("kolcsaktho", QStringLiteral("1"));
                    u.addLine(items[1], "1");
                    u.retype("gyartszam", QStringLiteral("SN77"));
                    boxes.shown.clear();
                    u.press(U::Gomb_Save);
                    QCOMPARE(boxes.shown.size(), size_t(0));
                    QCOMPARE(w->buttons().state(), U::State::Browsing);
                    // A repair: a product as material with its repair price, a fee as labour.
                    boxes.shown.clear();
                    u.press(U::Gomb_New);
                    u.retype("datum", QStringLiteral("20261219"));
                    u.header();
                    u.retype("munkalap", QStringLiteral("123456123456000001"));
                    u.retype("javitas", QStringLiteral("J"));
                    u.addLine(product, "1");
                    u.retype("gyartszam", QStringLiteral("R1"));
                    u.retype("amount", QStringLiteral("1000"));
                    u.retype("tbsz", QStringLiteral("90"));
                    u.retype("etbft", QStringLiteral("800"));
                    u.addLine(fee, "1");
                    boxes.shown.clear();
                    u.press(U::Gomb_Save);
                    QCOMPARE(boxes.shown.size(), size_t(0));
                    QCOMPARE(w->buttons().state(), U::State::Browsing);
                    walked = true;
                };
                steps();
                // A failed step leaves the edit open, and an open edit keeps the form open.
                if (w->buttons().state() != U::State::Browsing) w->undo();
                w->buttons().button(U::Gomb_Cancel)->click();
            });
            QTest::keyClick(menu, 'r');
            menu->closeMenu();
        });
        QCOMPARE(startup.run(), wz::core::Startup::Result::Ready);
        QVERIFY(walked);

        // What is stored, read as another workstation would.
        store::Session s;
        const std::string org = dir.path() + "/D123456";
        auto& forg = s.open(org + "/forg.dbf", store::openOptions("f", "sorszam"));
        auto& forgtet = s.open(org + "/forgtet.dbf", store::openOptions("t", "sorszam"));
        QCOMPARE(forg.visibleCount(), uint32_t(before + 4));
        QVERIFY(forg.seek(no(4)));
        QCOMPARE(forg.trimmed("javitas"), std::string("J"));
        QVERIFY(forgtet.seek(no(4)));
        QCOMPARE(forgtet.trimmed("cikk"), product);
        QCOMPARE(forgtet.number("far"), store::Decimal(100000, 2)); // the repair price
        QCOMPARE(forgtet.trimmed("gyartszam"), std::string("R1"));
        forgtet.skip(1);
        QCOMPARE(forgtet.trimmed("cikk"), fee);
        QCOMPARE(forgtet.trimmed("tip"), std::string("D"));
        QCOMPARE(forgtet.trimmed("gyartszam"), std::string("R1"));
        QVERIFY(forg.seek(no(3)));
        QCOMPARE(forg.number("kolcsho"), store::Decimal(3, 0));
        QCOMPARE(forg.number("kolcsaktho"), store::Decimal(1, 0));
        auto& ceg = s.open(org + "/ceg.dbf", store::openOptions("c"));
        ceg.goTop();
        auto& cikkek = s.open(org + "/cikkek.dbf", store::openOptions("k", "cikk"));
        const auto rented = wz::domain::lookupItem(cikkek, items[1]);
        QVERIFY(rented.has_value());
        // The settling code in clear, as the settlement file carries it.
        QCOMPARE(forg.trimmed("munkalap"),
                 wz::core::decrypt(ceg.trimmed("tbkod")) + rented->isokod.substr(0, 6) + "000001");
        QCOMPARE(forg.trimmed("munkalap").substr(0, 6), std::string("123456"));
        QVERIFY(forgtet.seek(no(3)));
        QCOMPARE(forgtet.trimmed("gyartszam"), std::string("SN77"));
        // The deleted re-record copy left its number free: the correction took it.
        QVERIFY(forg.seek(no(2)));
        QVERIFY(forg.logical("korr"));
        QVERIFY(forgtet.seek(no(2)));
        QCOMPARE(forgtet.trimmed("korr"), std::string("K5"));
        QCOMPARE(forgtet.number("menny"), store::Decimal(-100, 2));
        QVERIFY(forgtet.number("ertek") < store::Decimal());
        QVERIFY(forg.seek(no(1)));
        QCOMPARE(forg.date("datum"), store::Date(2026, 12, 15));
        QCOMPARE(forg.number("jog"), store::Decimal(1, 0));
        QCOMPARE(forg.trimmed("orvos"), std::string("210000000000000007"));
        QCOMPARE(forg.trimmed("pecset"), std::string("1234500"));
        QCOMPARE(forg.trimmed("bno"), std::string("M1610"));
        QCOMPARE(forg.date("kdat"), store::Date(2026, 12, 3));
        QVERIFY(!forg.logical("korr"));
        std::vector<std::string> stored;
        store::Decimal sum, tbtam, terit;
        QVERIFY(forgtet.seek(no(1)));
        for (; !forgtet.eof() && forgtet.text("sorszam") == no(1); forgtet.skip(1)) {
            stored.push_back(forgtet.trimmed("cikk"));
            QCOMPARE(forgtet.trimmed("tip"), std::string("A"));
            // Value = quantity x price; the fund's part and the patient's add up to it.
            QCOMPARE(forgtet.number("ertek"), forgtet.number("menny") * forgtet.number("far"));
            QCOMPARE(forgtet.number("tbtam") + forgtet.number("terit"), forgtet.number("ertek"));
            sum = sum + forgtet.number("ertek");
            tbtam = tbtam + forgtet.number("tbtam");
            terit = terit + forgtet.number("terit");
        }
        QCOMPARE(stored, items);
        QCOMPARE(forg.number("sertek"), sum);
        QCOMPARE(forg.number("stbtam"), tbtam);
        QCOMPARE(forg.number("sterit"), terit);
        QVERIFY(forg.check().empty());
        QVERIFY(forgtet.check().empty());
    }
};

// The generated moc code has to be included after the class, as the Q_OBJECT class lives in this
// source file.
WZ_QTEST_MAIN(EntryDemoTest)
#include "entry_demo_test.moc"
