// A day with the master data on the demo installation, through the program's own start and
// menu letters, as a user works: a fund product taken over into the own item master, found
// in the item picker and edited, repriced from a changed source table, a dispensing place
// added, and the switch to the other organisation that ends the run.
#include "app/shell_ui.h"

#include "core/domain/item.h"
#include "core/platform/clock.h"
#include "core/platform/volumes.h"
#include "core/ui/menu.h"
#include "core/ui/screen_registry.h"
#include "core/ui/table_grid.h"
#include "core/ui/ui_test_support.h"
#include "core/ui/unigomb.h"
#include "demo/demo_installation.h"
#include "masterdata/screens/fund_screen.h"
#include "masterdata/screens/item_picker_dialog.h"
#include "masterdata/screens/item_screen.h"
#include "masterdata/screens/organisation_choice_screen.h"
#include "masterdata/screens/places_screen.h"
#include "masterdata/screens/register_masterdata.h"
#include "masterdata/screens/repricing_screen.h"
#include "masterdata/screens/search_list_view.h"
#include "support/scripted_message_boxes.h"
#include "support/temp_dir.h"

#include <QAbstractButton>
#include <QApplication>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <optional>

namespace {

using namespace wz;
using ui::test::activate;
using ui::test::retype;
using ui::test::whenModal;
using U = ui::Unigomb;

// Switches a list to code order by its header and looks the code up in its search field.
void findCode(masterdata::SearchListView& list, const std::string& code) {
    QHeaderView* header = list.grid().horizontalHeader();
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                      QPoint(header->sectionViewportPosition(0) + 5, header->height() / 2));
    QLineEdit* pattern = list.patternEdit();
    pattern->setFocus(Qt::OtherFocusReason);
    pattern->setText(QString::fromStdString(code));
    QTest::keyClick(pattern, Qt::Key_Return);
    QApplication::processEvents();
}

QAbstractButton* button(U& buttons, U::Button which) {
    QAbstractButton* b = buttons.button(which);
    EXPECT_TRUE(b->isEnabled()) << "button " << which << " of "
                                << buttons.window()->objectName().toStdString();
    return b;
}

struct Installation {
    test::TempDir dir;
    std::string org = dir.path() + "/D" + core::kDemoCodes[0];
    Installation() {
        core::DemoOptions demo;
        demo.productCount = 300;
        core::buildDemoInstallation(dir.path(), demo);
    }
    // The first priced fund product the organisation does not keep (the special lines have no
    // price and are never taken over).
    std::string productToTakeOver() {
        store::Session s;
        store::Table& oep = s.open(dir.path() + "/DATA/oep.dbf", store::openOptions("", "cikk"));
        store::Table& items = s.open(org + "/cikkek.dbf", store::openOptions("items", "cikk"));
        for (oep.goTop(); !oep.eof(); oep.skip()) {
            const std::string code = oep.trimmed("cikk");
            if (oep.number("far").units() > 0 && !items.seek(code)) return code;
        }
        return {};
    }
    // The fund's new prices for the code from the given date on, as the next download has them.
    void newFundPrices(const std::string& code, store::Date from, const char* far,
                       const char* tbar) {
        store::Session s;
        store::Table& t = s.open(dir.path() + "/DATA/micikkek.dbf", store::openOptions("", "cikk"));
        ASSERT_TRUE(t.seek(code));
        t.replace("erv", store::Value(from));
        t.replace("far", store::Value(*store::Decimal::parse(far)));
        t.replace("tbar", store::Value(*store::Decimal::parse(tbar)));
    }
    std::optional<domain::Item> item(const std::string& code) {
        store::Session s;
        store::Table& t = s.open(org + "/cikkek.dbf", store::openOptions("", "cikk"));
        return domain::lookupItem(t, code);
    }
    bool hasPlace(const std::string& code) {
        store::Session s;
        return s.open(org + "/forghely.dbf", store::openOptions("", "forghely")).seek(code);
    }
    std::string aktdir() {
        store::Session s;
        store::Table& t = s.open(dir.path() + "/wzelbor.dbf");
        t.goTop();
        return t.trimmed("aktdir");
    }
};

TEST(MasterDataWalk, TakeOverEditRepricePlacesAndSwitch) {
    Installation in;
    const std::string code = in.productToTakeOver();
    ASSERT_FALSE(code.empty());
    const store::Date today = store::Date::today();

    store::Session session;
    core::RunState state;
    ui::ScreenRegistry screens;
    ui::registerShellScreens(screens);
    masterdata::registerMasterDataScreens(screens);
    app::ShellUi shell(session, state, screens);
    core::FixedClock clock(today);
    core::FolderVolumes volumes({});
    core::Startup startup(in.dir.path(), session, state, shell, shell, clock, volumes);
    ui::ScriptedMessageBoxes boxes;

    std::vector<std::string> done;
    std::optional<domain::Item> takenOver;
    whenModal<ui::Menu>([&](ui::Menu* menu) {
        menu->finishOpening();

        // "OEP törzs": the product is not green yet; the take-over makes it so.
        whenModal<masterdata::FundScreen>([&](masterdata::FundScreen* fund) {
            activate(fund);
            findCode(fund->list(), code);
            EXPECT_TRUE(fund->takeOverButton()->isVisible());
            fund->takeOverButton()->click();
            EXPECT_FALSE(fund->takeOverButton()->isVisible());
            fund->exitButton()->click();
            done.push_back("oep");
        });
        QTest::keyClick(menu, 'o');
        takenOver = in.item(code);

        // "Cikkek": the picker comes up first; the item found there is edited and saved.
        whenModal<masterdata::ItemPickerDialog>([&](masterdata::ItemPickerDialog* picker) {
            activate(picker);
            findCode(picker->list(), code);
            QTest::keyClick(&picker->list().grid(), Qt::Key_Return);
            whenModal<masterdata::ItemScreen>([&](masterdata::ItemScreen* items) {
                activate(items);
                EXPECT_EQ(items->codeEdit()->text().toStdString(), code);
                button(items->buttons(), U::Gomb_Modify)->click();
                retype(items->findChild<QLineEdit*>(QStringLiteral("kisz")),
                       QStringLiteral("3 pár"));
                button(items->buttons(), U::Gomb_Save)->click();
                QApplication::processEvents();
                button(items->buttons(), U::Gomb_Cancel)->click();
                done.push_back("cikkek");
            });
        });
        QTest::keyClick(menu, 'c');

        // "Átárazás" after the fund's new prices from today.
        in.newFundPrices(code, today, "23456.00", "21000.00");
        whenModal<masterdata::RepricingScreen>([&](masterdata::RepricingScreen* repricing) {
            activate(repricing);
            repricing->okButton()->click();
            done.push_back("atarazas");
        });
        QTest::sendKeyEvent(QTest::Click, menu, Qt::Key_unknown, QStringLiteral("á"),
                            Qt::NoModifier);

        // "Forgalmazói helyek": a second place.
        whenModal<masterdata::PlacesScreen>([&](masterdata::PlacesScreen* places) {
            activate(places);
            button(places->buttons(), U::Gomb_New)->click();
            retype(places->codeEdit(), QStringLiteral("2001"));
            retype(places->nameEdit(), QStringLiteral("Fiókbolt"));
            button(places->buttons(), U::Gomb_Save)->click();
            QApplication::processEvents();
            button(places->buttons(), U::Gomb_Cancel)->click();
            done.push_back("forghely");
        });
        QTest::keyClick(menu, 'h');

        // "Elszámolási kódok": the other organisation, which ends the run.
        whenModal<masterdata::OrganisationChoiceScreen>(
            [&](masterdata::OrganisationChoiceScreen* choice) {
                activate(choice);
                const int other = choice->list()->currentRow() == 0 ? 1 : 0;
                choice->list()->setCurrentCell(other, 0);
                QTest::keyClick(choice->list(), Qt::Key_Return);
                if (choice->isVisible()) choice->hide(); // not ended: fail, do not hang
                done.push_back("elszkod");
            });
        QTest::keyClick(menu, 'k');
        if (menu->isVisible()) menu->closeMenu();
    });
    EXPECT_EQ(startup.run(), core::Startup::Result::Ready);

    EXPECT_EQ(done, (std::vector<std::string>{"oep", "cikkek", "atarazas", "forghely", "elszkod"}));
    // Taken over at the fund's consumer price, with no repricing date yet.
    ASSERT_TRUE(takenOver);
    EXPECT_TRUE(takenOver->ufd == store::Date());
    // Edited, then repriced: the fund's new prices, the packaging as the user typed it.
    const auto after = in.item(code);
    ASSERT_TRUE(after);
    EXPECT_EQ(after->kisz, "3 pár");
    EXPECT_EQ(after->far.toDecimal().toString(), "23456.00");
    EXPECT_EQ(after->tbar.toDecimal().toString(), "21000.00");
    EXPECT_TRUE(after->ufd == today);
    EXPECT_TRUE(in.hasPlace("2001"));
    std::vector<std::string> texts;
    for (const auto& b : boxes.shown) texts.push_back(b.text);
    EXPECT_NE(std::find(texts.begin(), texts.end(), "Az átárazás megtörtént!"), texts.end());
    EXPECT_EQ(texts.back(), "Indítsa újra!");
    EXPECT_EQ(in.aktdir(), std::string("D") + core::kDemoCodes[1]);
    EXPECT_TRUE(session.aliases().empty());
}

} // namespace
