// Every built screen on the demo installation, opened through the program's menu as a user
// opens it: walked over every record of its list, it shows every value whole (line edits, long
// texts, captions, list cells and headers), its lists have room for fifteen rows, and it fits
// a 1280 x 1024 display without changing its size as the records change.
#include "app/program_screens.h"
#include "app/shell_ui.h"

#include "core/platform/clock.h"
#include "core/platform/volumes.h"
#include "core/schema/schema.h"
#include "core/ui/legibility.h"
#include "core/ui/menu.h"
#include "core/ui/menu_button.h"
#include "core/ui/screen_registry.h"
#include "core/ui/shell_dialogs.h"
#include "core/ui/table_grid.h"
#include "core/ui/translations.h"
#include "core/ui/ui_test_support.h"
#include "core/ui/unigomb.h"
#include "demo/demo_installation.h"
#include "english_words.h"
#include "eprescription/screens/country_dialog.h"
#include "eprescription/screens/eprescription_screen.h"
#include "masterdata/screens/first_run_screen.h"
#include "masterdata/screens/fund_screen.h"
#include "masterdata/screens/item_picker_dialog.h"
#include "masterdata/screens/item_screen.h"
#include "masterdata/screens/organisation_choice_screen.h"
#include "masterdata/screens/places_screen.h"
#include "masterdata/screens/repricing_screen.h"
#include "masterdata/screens/search_list_view.h"
#include "masterdata/screens/settings_screen.h"
#include "prescriptions/screens/correction_form.h"
#include "prescriptions/screens/correction_type_dialog.h"
#include "prescriptions/screens/entry_form.h"
#include "prescriptions/screens/list_form.h"
#include "prescriptions/screens/search_form.h"
#include "service/screens/backup_screen.h"
#include "service/screens/console_screen.h"
#include "service/screens/ftp_screen.h"
#include "service/screens/installer_screen.h"
#include "service/screens/manual_screen.h"
#include "service/screens/restore_screen.h"
#include "settlement/screens/ereport_screen.h"
#include "settlement/screens/settlement_screen.h"
#include "support/scripted_message_boxes.h"
#include "support/temp_dir.h"

#include "core/ui/menu_button.h"
#include "settlement/file_check_reader.h"
#include "settlement/screens/file_check_editors.h"
#include "settlement/screens/file_check_screen.h"
#include "settlement/screens/period_close_screen.h"
#include "settlement/screens/year_end_close_screen.h"
#include <QAbstractButton>
#include <QApplication>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

#include <cstdlib>
#include <set>
#include <string>
#include <vector>

namespace {

using namespace wz;
using ui::test::activate;
using ui::test::whenModal;
using U = ui::Unigomb;

constexpr int kDisplayWidth = 1280;
constexpr int kDisplayHeight = 1024;

// What one screen showed cut over its whole walk, each problem once.
struct Findings {
    std::set<std::string> problems;
    // Names in the order of opening, repeats included; the test compares the whole list at its
    // end, so a screen that did not open shows up as a missing name.
    std::vector<std::string> screens;

    // size belongs to the caller and starts invalid, as a default QSize is. The first check stores
    // the window's size in it and later ones compare with that, so passing the same variable on
    // ties several states of a window to one size.
    void check(QWidget* window, QSize& size) {
        for (const QString& p : ui::test::cutTexts(window)) problems.insert(p.toStdString());
        for (const QString& p : ui::test::englishTexts(window)) problems.insert(p.toStdString());
        if (!size.isValid()) size = window->size();
        if (window->size() != size)
            problems.insert(window->objectName().toStdString() + ": resized while open");
    }
    // To be called once for a screen, before its checks: each call adds a name to the list
    // compared at the end. The display limit is measured only here, which is enough because check
    // reports a later change of size.
    void opened(QWidget* window) {
        activate(window);
        screens.push_back(window->objectName().toStdString());
        ui::test::keepPicture(window, window->objectName());
        if (window->width() > kDisplayWidth || window->height() > kDisplayHeight)
            problems.insert(window->objectName().toStdString() + ": larger than the display");
    }
    // Every row of a searchable list, the panels beside it following.
    void walkList(QWidget* window, masterdata::SearchListView& list) {
        walkGrid(window, list.grid());
    }
    // Making a row current is what brings its values into the panels beside the list, so each row
    // is selected before the check. An empty list is reported as a failure, because the loop would
    // then check nothing.
    void walkGrid(QWidget* window, ui::TableGrid& grid) {
        opened(window);
        QSize size;
        const int rows = grid.model()->rowCount();
        EXPECT_GT(rows, 0) << window->objectName().toStdString();
        for (int r = 0; r < rows; ++r) {
            grid.setCurrentIndex(grid.model()->index(r, 0));
            check(window, size);
        }
    }
    // Every record of a record form, with Next.
    void walkRecords(QWidget* window, U& buttons) {
        opened(window);
        QSize size;
        // Top comes first, since a form may open on another record. The loop relies on Next being
        // disabled at the last record: with three records there are three checks, one after Top
        // and one after each of two clicks on Next.
        buttons.button(U::Gomb_Top)->click();
        check(window, size);
        while (buttons.button(U::Gomb_Next)->isEnabled()) {
            buttons.button(U::Gomb_Next)->click();
            check(window, size);
        }
    }
    // For screens without records to step through. The size starts fresh and is checked once, so a
    // resize is not looked for here.
    void once(QWidget* window) {
        opened(window);
        QSize size;
        check(window, size);
    }
};

// Each step registers a handler for a window type and then presses the key or button that opens
// it. The opening call blocks in the window's modal loop, where the handler walks the window and
// closes it; a handler that left it open would stall the walk. All of this runs inside
// startup.run() near the end.
TEST(ScreensLegible, EveryBuiltScreenOnTheDemoShowsEveryValueWhole) {
    // Qt's own texts as the program shows them, in Hungarian.
    ui::installHungarian(*qApp);
    test::TempDir dir;
    core::buildDemoInstallation(dir.path(), core::DemoOptions{});
    store::Session session;
    core::RunState state;
    ui::ScreenRegistry screens;
    core::FolderVolumes volumes({});
    // The screens and the start-up share one volumes object, here without any folders, and it is
    // declared first so that it outlives both.
    app::registerProgramScreens(screens, volumes);
    app::ShellUi shell(session, state, screens);
    core::FixedClock clock(store::Date::today());
    core::Startup startup(dir.path(), session, state, shell, shell, clock, volumes);
    ui::ScriptedMessageBoxes boxes;

    Findings f;
    whenModal<ui::Menu>([&](ui::Menu* menu) {
        // Has to come before the first key, so that the menu is ready to take its letters.
        menu->finishOpening();

        whenModal<masterdata::FundScreen>([&](masterdata::FundScreen* w) {
            f.walkList(w, w->list());
            w->exitButton()->click();
        });
        QTest::keyClick(menu, 'o');

        // The item screen opens with its picker over it.
        whenModal<masterdata::ItemPickerDialog>([&](masterdata::ItemPickerDialog* picker) {
            // The picker is the modal window first. The item screen's handler is registered only
            // after the picker's list has been walked, and its turn comes when the picker closes
            // and uncovers the item screen. That is why the picker stands before the item screen
            // in the expected names.
            f.walkList(picker, picker->list());
            whenModal<masterdata::ItemScreen>([&](masterdata::ItemScreen* w) {
                f.walkRecords(w, w->buttons());
                w->buttons().button(U::Gomb_Cancel)->click();
            });
            picker->exitButton()->click();
        });
        QTest::keyClick(menu, 'c');

        whenModal<masterdata::RepricingScreen>([&](masterdata::RepricingScreen* w) {
            f.once(w);
            w->exitButton()->click();
        });
        // The letter is outside ASCII, which the char form of keyClick cannot carry, so it is sent
        // as the event's text with an unknown key code.
        QTest::sendKeyEvent(QTest::Click, menu, Qt::Key_unknown, QStringLiteral("á"),
                            Qt::NoModifier);

        whenModal<masterdata::PlacesScreen>([&](masterdata::PlacesScreen* w) {
            f.walkRecords(w, w->buttons());
            w->buttons().button(U::Gomb_Cancel)->click();
        });
        QTest::keyClick(menu, 'h');

        // Shown as it opens, on the last prescription (the demo's prescriptions are many), then
        // on a repair, modified with the TB % help shown, and on a rental: one window size.
        whenModal<prescriptions::EntryForm>([&](prescriptions::EntryForm* w) {
            // The steps of walkRecords are done by hand here, because one size variable has to
            // span the opening, the repair, its modification and the rental.
            f.opened(w);
            QSize size;
            f.check(w, size);
            // The form's own table, not a second opening of the file: moving its record pointer
            // moves the record the form stands on.
            store::Table& forg = w->buttons().table();
            // Stops at the first record in the table's current order that meets the condition; the
            // search is all in the loop's header. With no such record the assertion fails and
            // leaves only this lambda, and the walk goes on with its next step.
            const auto showFirst = [&](const char* picture, auto wanted) {
                for (forg.goTop(); !forg.eof() && !wanted(forg); forg.skip(1)) {
                }
                ASSERT_FALSE(forg.eof()) << picture;
                // The pointer was moved behind the form's back, so the form has to be told to show
                // the new record before it is checked.
                w->refresh_form();
                f.check(w, size);
                ui::test::keepPicture(w, QString::fromLatin1(picture));
            };
            showFirst("forg-javitas",
                      [](store::Table& t) { return !t.trimmed("javitas").empty(); });
            w->buttons().button(U::Gomb_Modify)->click();
            // Lets pending layout and paint events run, so that the check measures the form as it
            // stands in modification and not the state before.
            QApplication::processEvents();
            f.check(w, size);
            // Focus in this field is what brings up the help. The size is still the one taken at
            // the opening, so the help has to find its place inside the window without widening
            // it.
            w->field("tbsz")->setFocus(Qt::OtherFocusReason);
            QApplication::processEvents();
            EXPECT_TRUE(w->helpBox()->isVisible());
            f.check(w, size);
            ui::test::keepPicture(w, QStringLiteral("forg-javitas-modositas"));
            // The modification is dropped before showFirst moves the table to another record.
            w->buttons().button(U::Gomb_Undo)->click();
            QApplication::processEvents();
            showFirst("forg-kolcsonzes",
                      [](store::Table& t) { return !t.number("kolcsho").isZero(); });
            w->buttons().button(U::Gomb_Cancel)->click();
        });
        QTest::keyClick(menu, 'r');

        whenModal<masterdata::SettingsScreen>([&](masterdata::SettingsScreen* w) {
            f.once(w);
            w->accept();
        });
        QTest::keyClick(menu, 'j');

        whenModal<masterdata::OrganisationChoiceScreen>(
            [&](masterdata::OrganisationChoiceScreen* w) {
                f.once(w);
                w->exitButton()->click();
            });
        QTest::keyClick(menu, 'k');

        // The import from its button (its letter E opens the e-report first), reading the
        // demo's export and showing the country dialog over it.
        whenModal<eprescription::EPrescriptionScreen>([&](eprescription::EPrescriptionScreen* w) {
            // A read keeps the window's size: the list takes the room kept for it.
            activate(w);
            ui::test::keepPicture(w, QStringLiteral("eveny-before"));
            // Taken after activation and before the read, so the comparison below covers just what
            // the read does to the window. The name is not recorded yet: walkGrid does that
            // through opened.
            const QSize before = w->size();
            w->read();
            QCoreApplication::processEvents();
            // The grid is passed on by reference below, so it has to exist by then. If the read
            // made none, the assertion leaves the handler here.
            ASSERT_NE(w->grid(), nullptr);
            EXPECT_EQ(w->size(), before);
            f.walkGrid(w, *w->grid());
            // Declared before the dialog, which is given references to two of its tables, so that
            // the dialog is destroyed first.
            store::Session codes;
            const std::string data = dir.path() + "/DATA";
            eprescription::CountryDialog d(codes, codes.open(core::tablePath(data, "orszag")),
                                           codes.open(core::tablePath(data, "nyomtip")),
                                           "Hans Gruber", "osztrák", "", "80040000012345678901", w);
            f.once(&d);
            // The dialog was shown without a modal loop of its own, so hiding it is enough before
            // the screen beneath is left.
            d.hide();
            w->exitButton()->click();
        });
        QTest::mouseClick(menu->findChild<ui::MenuGombKozepes*>(QStringLiteral("eveny"))->com,
                          Qt::LeftButton);

        whenModal<ui::AboutDialog>([&](ui::AboutDialog* w) {
            f.once(w);
            w->accept();
        });
        QTest::keyClick(menu, 'n');

        whenModal<settlement::SettlementScreen>([&](settlement::SettlementScreen* w) {
            f.once(w);
            w->exitButton()->click();
        });
        QTest::keyClick(menu, 't');

        // E opens the e-report, then the import (walked above), which is left at once.
        whenModal<settlement::EReportScreen>([&](settlement::EReportScreen* w) {
            // Leaving the e-report leads on to the import, so the import's handler has to be in
            // place before the exit click. That handler records nothing, which keeps eveny in the
            // list of names only once.
            f.once(w);
            whenModal<eprescription::EPrescriptionScreen>(
                [](eprescription::EPrescriptionScreen* e) { e->exitButton()->click(); });
            w->exitButton()->click();
        });
        QTest::keyClick(menu, 'e');
        whenModal<service::FtpScreen>([&](service::FtpScreen* w) {
            f.once(w);
            w->exitButton()->click();
        });
        QTest::keyClick(menu, 'f');

        // The makers' installer, which the menu offers only in developer mode.
        {
            // Built on the stack with the menu as its parent. It is destroyed at the end of the
            // block and removes itself from the menu's children, so Qt does not delete it a second
            // time.
            service::InstallerScreen w(session, dir.path(), {}, menu);
            f.once(&w);
            w.hide();
        }

        // The withdrawal from its button (its letter is Kilépés's too), then the prescription
        // search, list and correction type picker as the entry form opens them.
        whenModal<prescriptions::CorrectionForm>([&](prescriptions::CorrectionForm* w) {
            f.once(w);
            w->exitButton()->click();
        });
        QTest::mouseClick(menu->findChild<ui::MenuGombKozepes*>(QStringLiteral("venyvissza"))->com,
                          Qt::LeftButton);
        ui::ScreenContext context{menu, session, state};
        whenModal<prescriptions::SearchForm>([&](prescriptions::SearchForm* w) {
            f.once(w);
            w->exitButton()->click();
        });
        // Called directly with the menu as parent, with no key press. The call returns when the
        // handler registered above has left the form.
        prescriptions::runForgker(context);
        whenModal<prescriptions::ListForm>([&](prescriptions::ListForm* w) {
            f.once(w);
            w->exitButton()->click();
        });
        prescriptions::runForglist(context);
        {
            // The session comes before the dialog in the block, because the dialog works on a
            // table that the session owns.
            store::Session data;
            store::Table& korrtip = data.open(dir.path() + "/DATA/korrtip.dbf");
            prescriptions::CorrectionTypeDialog w(korrtip, "", menu);
            f.once(&w);
            w.hide();
        }

        whenModal<settlement::FileCheckScreen>([&](settlement::FileCheckScreen* w) {
            f.once(w);
            w->exitButton()->click();
        });
        QTest::keyClick(menu, 'a');

        whenModal<settlement::PeriodCloseScreen>([&](settlement::PeriodCloseScreen* w) {
            f.once(w);
            w->exitButton()->click();
        });
        QTest::keyClick(menu, 'z');

        whenModal<settlement::YearEndCloseScreen>([&](settlement::YearEndCloseScreen* w) {
            f.once(w);
            w->exitButton()->click();
        });
        // Opened through the button's object name. click() does nothing on a disabled button, in
        // which case evzaras would be missing from the names compared at the end.
        menu->button(QStringLiteral("evzaras"))->com->click();

        // The file check's header editor over a header line. (The item editor's grid of 44 fields
        // scrolls sideways by design: it has its wide view for that.)
        {
            settlement::ParseError error;
            // The line ends with CR LF and the byte 0x1A, the old DOS end-of-file mark. The parser
            // takes the raw bytes, so the ending is part of what it is given.
            const auto header = settlement::parseHeaderBytes(
                "QZ1704.00123456010000012025010120250131000000002500\r\n\x1A", "FEJ.TXT", error);
            settlement::HeaderEditor w(*header, dir.path() + "/tbfelad/FEJ01401.txt", dir.path(),
                                       menu);
            f.once(&w);
            w.hide();
        }

        whenModal<service::BackupScreen>([&](service::BackupScreen* w) {
            f.once(w);
            w->exitButton()->click();
        });
        QTest::keyClick(menu, 'm');

        whenModal<service::RestoreScreen>([&](service::RestoreScreen* w) {
            f.once(w);
            w->exitButton()->click();
        });
        QTest::keyClick(menu, 'v');

        whenModal<service::ManualScreen>([&](service::ManualScreen* w) {
            f.once(w);
            w->exitButton()->click();
        });
        QTest::keyClick(menu, 'd');

        whenModal<service::ConsoleScreen>([&](service::ConsoleScreen* w) {
            // Its answers too, a failed statement's among them.
            for (const char* statement :
                 {"use forg", "count for empty(taj)", "replace all nincsmezo with 1",
                  "use nincsilyen", "count for ((datum"}) {
                // The statements run in this order because "use forg" opens the table that the
                // count after it works on; the last one leaves two brackets open. The texts are
                // looked at after each statement, so an answer is caught even if a later one takes
                // its place.
                w->input()->setText(QString::fromUtf8(statement));
                QTest::keyClick(w->input(), Qt::Key_Return);
                for (const QString& p : ui::test::englishTexts(w))
                    f.problems.insert(p.toStdString());
            }
            // Comes after the statements, so that the picture and the check for cut texts include
            // their answers.
            f.once(w);
            w->exitButton()->click();
        });
        QTest::keyClick(menu, 's');

        // The first-run screen, as start-up shows it for an organisation not set up yet, and
        // the wait window of the long runs.
        {
            masterdata::FirstRunScreen w(session, menu);
            f.once(&w);
            w.hide();
        }
        {
            auto w = ui::waitform(
                QString::fromUtf8("Elszámolás"),
                QString::fromUtf8("Kérem várjon, a vények feldolgozása folyik..."), menu);
            // The name is given here because the picture, the reported problems and the list of
            // opened screens all go by it.
            w->setObjectName(QStringLiteral("waitform"));
            f.once(w.get());
        }

        // Ends the menu's modal loop, and with it startup.run().
        menu->closeMenu();
    });
    EXPECT_EQ(startup.run(), core::Startup::Result::Ready);

    // The order counts as well as the names: a screen added to the walk needs its name at the same
    // place in this list.
    EXPECT_EQ(f.screens,
              (std::vector<std::string>{
                  "oep",        "cikker",  "cikkek",    "atarazas",   "forghely",  "forg",
                  "ceg",        "elszkod", "eveny",     "eveny_orsz", "nevjegy",   "tbelszam",
                  "jelent",     "ftp",     "install",   "venyvissza", "forgker",   "forglist",
                  "korrkod",    "tblemez", "elszamzar", "evzaras",    "ellen_fej", "mentes",
                  "mentvissza", "pad",     "dbu",       "beallit",    "waitform"}));
    // Problems are gathered during the walk and reported only now, so one run lists them all and
    // does not stop at the first.
    for (const std::string& p : f.problems) ADD_FAILURE() << p;
    // The scripted boxes are recorded, not shown as windows, so the checks above did not see their
    // texts. Titles and texts are searched for English here.
    for (const auto& b : boxes.shown)
        for (const QString& t : {QString::fromStdString(b.title), QString::fromStdString(b.text)})
            if (!ui::test::englishIn(t).isEmpty())
                ADD_FAILURE() << b.kind << " box in English: " << b.text;
}

} // namespace
