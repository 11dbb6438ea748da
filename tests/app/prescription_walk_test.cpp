// The prescriptions of the demo installation through the program's own start: one found by
// its TAJ number, the month's list printed, and a settled one withdrawn from the menu.
#include "app/shell_ui.h"

#include "core/domain/calendar.h"
#include "core/platform/clock.h"
#include "core/platform/volumes.h"
#include "core/ui/legibility.h"
#include "core/ui/menu.h"
#include "core/ui/menu_button.h"
#include "core/ui/screen_registry.h"
#include "core/ui/table_grid.h"
#include "core/ui/ui_test_support.h"
#include "demo/demo_installation.h"
#include "demo/table_filler.h"
#include "masterdata/screens/register_masterdata.h"
#include "prescriptions/screens/correction_form.h"
#include "prescriptions/screens/list_form.h"
#include "prescriptions/screens/prescription_browser.h"
#include "prescriptions/screens/register_correction.h"
#include "prescriptions/screens/search_form.h"
#include "support/scripted_message_boxes.h"
#include "support/temp_dir.h"

#include <QLabel>
#include <QLineEdit>
#include <QPrintPreviewDialog>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

namespace {

using namespace wz;
using ui::test::activate;
using ui::test::typeOver;
using ui::test::whenModal;

// Positions of the two columns in the grid of the prescription browser, which the search and
// withdrawal forms both show. They are plain numbers here, so a changed column order there has to
// be followed by hand.
constexpr int kTajColumn = 0;
constexpr int kSorszamColumn = 4;

// Members are initialised in the order declared, so dir has to stay ahead of org, which is built
// from its path. The temporary folder lives as long as this object, which therefore has to outlast
// the program run on it.
struct Installation {
    test::TempDir dir;
    std::string org = dir.path() + "/D" + core::kDemoCodes[0];
    store::Date tbzar;
    // settled keeps the field's leading blanks, because it is compared whole with the search's
    // result; settledTaj is trimmed, because it is typed into the search box.
    std::string settledTaj, settled;
    Installation() {
        core::DemoOptions demo;
        demo.productCount = 300;
        core::buildDemoInstallation(dir.path(), demo);
        store::Session s;
        store::Table& ceg = s.open(org + "/ceg.dbf");
        ceg.goTop();
        tbzar = ceg.date("tbzar");
        ensurePrescriptions(s);
    }

    // The demo's first settled prescription with lines; a few are recorded when it has none.
    void ensurePrescriptions(store::Session& s) {
        {
            // Both tables are opened in sorszam order: it makes the first match the one with the
            // lowest key, and tet.seek needs it to look for lines by number.
            store::Table& forg = s.open(org + "/forg.dbf", store::openOptions("f", "sorszam"));
            store::Table& tet = s.open(org + "/forgtet.dbf", store::openOptions("t", "sorszam"));
            for (forg.goTop(); !forg.eof(); forg.skip())
                if (!forg.trimmed("sorszam").empty() && !forg.logical("korr") &&
                    forg.date("datum") <= tbzar && !forg.trimmed("taj").empty() &&
                    tet.seek(forg.text("sorszam"))) {
                    // A record gets here only with a number, not marked korr, dated no later than
                    // tbzar, with a TAJ and with at least one line in forgtet.
                    settled = forg.text("sorszam");
                    settledTaj = forg.trimmed("taj");
                    break;
                }
            // Closes ceg as well, which the constructor opened in the same session; tbzar was read
            // before that. The fillers below then take the two files by path.
            s.closeAll();
        }
        if (!settled.empty()) return;
        core::TableFiller forg(org + "/forg.dbf");
        core::TableFiller tet(org + "/forgtet.dbf");
        const store::Date today = store::Date::today();
        // Only the first day is tbzar, so record 0 alone is sure to meet the date condition of the
        // loop above.
        const store::Date days[] = {tbzar, domain::bom(today), today};
        for (int i = 0; i < 3; ++i) {
            // Three blanks and three digits fill the six places of the key: for i = 0 the number
            // is "   901" and the TAJ "111222331", the pair stored at the end.
            const std::string n = "   90" + std::to_string(i + 1);
            const std::string taj = "11122233" + std::to_string(i + 1);
            forg.row().set("sorszam", n).date("datum", days[i].ymd).set("taj", taj);
            forg.set("orvos", "123456789012" + std::to_string(i)).number("jog", 1);
            forg.set("forghely", "2000").money("sertek", 12000).money("stbtam", 10800);
            forg.money("sterit", 1200);
            tet.row().set("sorszam", n).set("cikk", "111111111").set("cikknev", "Járókeret");
            tet.number("menny", 1).money("ertek", 12000).money("tbtam", 10800);
            tet.money("terit", 1200).set("tip", "A").set("afa", "  5");
        }
        tet.finish();
        forg.finish();
        settled = "   901";
        settledTaj = "111222331";
    }
};

// The steps are only registered here and run inside startup.run(), nested as the windows open. The
// results leave the handlers through found, copy and previewed and are checked once the run is
// over.
TEST(PrescriptionWalk, FindPrintAndWithdrawOnTheDemo) {
    Installation in;
    ASSERT_FALSE(in.settled.empty());
    store::Session session;
    core::RunState state;
    ui::ScreenRegistry screens;
    ui::registerShellScreens(screens);
    masterdata::registerMasterDataScreens(screens);
    prescriptions::registerCorrectionScreens(screens);
    app::ShellUi shell(session, state, screens);
    core::FixedClock clock(store::Date::today());
    core::FolderVolumes volumes({});
    core::Startup startup(in.dir.path(), session, state, shell, shell, clock, volumes);
    ui::ScriptedMessageBoxes boxes;

    std::string found, copy;
    bool previewed = false;
    whenModal<ui::Menu>([&](ui::Menu* menu) {
        menu->finishOpening();
        ui::ScreenContext context{menu, session, state};

        // Find by TAJ, as the entry form's Find opens the search.
        whenModal<prescriptions::SearchForm>([&](prescriptions::SearchForm* f) {
            activate(f);
            f->browser().grid().sortByColumn(kTajColumn);
            typeOver(f->browser().searchBox(), QString::fromStdString(in.settledTaj));
            QTest::keyClick(f->browser().searchBox(), Qt::Key_Return);
            ui::test::keepPicture(f, QStringLiteral("forgker-found"));
            QTest::keyClick(&f->browser().grid(), Qt::Key_Return);
            // A form still open after Return is closed by hand, so that runForgker returns and a
            // failed find shows as a wrong number, not as a walk that hangs.
            if (f->isVisible()) f->reject();
        });
        found = prescriptions::runForgker(context);

        // The month's list, to the preview.
        whenModal<prescriptions::ListForm>([&](prescriptions::ListForm* f) {
            activate(f);
            // Registered before the click, because the preview opens modally within it. Rejecting
            // it ends the preview, and previewed records that it came up at all.
            whenModal<QPrintPreviewDialog>([&](QPrintPreviewDialog* p) {
                previewed = true;
                p->reject();
            });
            f->printButton()->click();
            if (f->isVisible()) f->reject();
        });
        prescriptions::runForglist(context);

        // "Vény visszavonása" from the menu: the settled prescription withdrawn.
        whenModal<prescriptions::CorrectionForm>([&](prescriptions::CorrectionForm* f) {
            activate(f);
            auto& grid = f->browser().grid();
            auto& m = grid.tableModel();
            // The grid's text is compared without blanks on either side, so "   901" is matched as
            // "901". If no row matches, the current row stays as it was.
            for (int r = 0; r < m.rowCount(); ++r)
                if (m.data(m.index(r, kSorszamColumn)).toString().trimmed().toStdString() ==
                    in.settled.substr(in.settled.find_first_not_of(' ')))
                    grid.setCurrentIndex(m.index(r, kSorszamColumn));
            typeOver(f->codeEdit(), QStringLiteral("44"));
            // Set before the click, since the question is asked and answered while the click is
            // still being handled.
            boxes.answers = {true};
            f->withdrawButton()->click();
            ui::test::keepPicture(f, QStringLiteral("venyvissza-made"));
            // Read before the exit button closes the form.
            copy = f->numberLabel()->text().toStdString();
            f->exitButton()->click();
        });
        // Its letter X is Kilépés's too, which comes first: the user clicks the button.
        activate(menu);
        auto* withdraw = menu->findChild<ui::MenuGombKozepes*>(QStringLiteral("venyvissza"));
        ASSERT_TRUE(withdraw);
        QTest::mouseClick(withdraw->com, Qt::LeftButton);
        // Closing the menu is what lets startup.run() return.
        if (menu->isVisible()) menu->closeMenu();
    });
    EXPECT_EQ(startup.run(), core::Startup::Result::Ready);

    EXPECT_EQ(found, in.settled);
    EXPECT_TRUE(previewed);
    ASSERT_FALSE(copy.empty());
    // A session of its own reads the tables from disk, apart from the one the screens worked in.
    store::Session s;
    store::Table& forg = s.open(in.org + "/forg.dbf", store::openOptions("", "sorszam"));
    // The label's number is padded back to the six places of the key: "904" becomes "   904".
    ASSERT_TRUE(forg.seek(std::string(6 - copy.size(), ' ') + copy));
    EXPECT_TRUE(forg.logical("korr"));
    // The withdrawing record does not take the date of the original: it is expected on the day
    // after tbzar.
    EXPECT_EQ(forg.date("datum"), domain::addDays(in.tbzar, 1));
    // No table may stay open in the program's session after the screens and the menu have closed.
    EXPECT_TRUE(session.aliases().empty());
}

} // namespace
