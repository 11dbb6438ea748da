// Measures opening the item picker dialog and the fund master screen, and a search typed into
// their search field, on a fund master of 50 000 products and an item master of 20 000 items,
// widgets included (offscreen). Usage: master_screens_bench [products] [items]
#include "bench_cli.h"
#include "bench_products.h"
#include "core/rules/run_state.h"
#include "core/schema/schema.h"
#include "core/store/session.h"
#include "core/ui/message_boxes.h"
#include "core/ui/table_grid.h"
#include "masterdata/picker.h"
#include "masterdata/screens/fund_screen.h"
#include "masterdata/screens/installation_files.h"
#include "masterdata/screens/item_picker_dialog.h"
#include "masterdata/screens/search_list_view.h"
#include "support/scripted_message_boxes.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

using namespace wz;

namespace {

// Types the pattern into the list's search field and presses Enter, as a user does.
void typeSearch(masterdata::SearchListView& list, const QString& pattern) {
    QLineEdit* edit = list.patternEdit();
    edit->setFocus();
    // Replaces the whole text at once, so the timing holds one Enter and no separate key press for
    // each letter.
    edit->setText(pattern);
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    // Delivered before the call returns; the event loop then runs what the search has queued, such
    // as repaints, so that work is part of the caller's time.
    QApplication::sendEvent(edit, &press);
    QApplication::processEvents();
}

// A user types no sooner than the list has walked its rows in idle time; that walk is timed on
// its own line.
void settle(masterdata::SearchListView& list) {
    while (!list.grid().tableModel().anchorsComplete()) QApplication::processEvents();
}

} // namespace

// Builds a throwaway installation, then times the picker dialog over the item master and after it
// the fund screen, both on one session. Each part goes through opening, idle walk and searches in
// that order, so the searches start with the list's anchors complete.
int main(int argc, char** argv) {
    // Must precede the QApplication, which loads its platform plugin when constructed.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    const std::vector<uint64_t> sizes =
        bench::parseSizes(argc, argv, "[products] [items]", {50000, 20000});
    const int products = int(sizes[0]);
    const int items = int(sizes[1]);
    QApplication app(argc, argv);
    // mkdtemp writes the chosen name over the X characters, so this has to be a writable array and
    // not a pointer to a literal.
    char tmpl[] = "/tmp/wz-screens-XXXXXX";
    if (!::mkdtemp(tmpl)) return 1;
    const std::string main = tmpl;
    const std::string org = main + "/D123456";
    std::filesystem::create_directories(main + "/DATA");
    std::filesystem::create_directories(org);
    core::createTable(core::tableDefn("oep"), main + "/DATA/oep.dbf");
    core::createTable(core::tableDefn("cikkek"), org + "/cikkek.dbf");
    core::createTable(core::tableDefn("ceg"), org + "/ceg.dbf");
    {
        // The filling session ends with this block, after its commit, so the measured session
        // below opens finished tables.
        store::Session w;
        w.begin();
        bench::fillProducts(w.open(main + "/DATA/oep.dbf"), products, 1);
        bench::fillProducts(w.open(org + "/cikkek.dbf"), items, 2);
        // Leaves ceg with one blank row instead of empty.
        w.open(org + "/ceg.dbf").appendBlank();
        w.commit();
    }
    core::RunState state;
    state.fokonyvtar = main;
    state.aktdata = org + "/";
    // Every box the searches raise is answered at once instead of waiting for a click.
    ui::ScriptedMessageBoxes boxes;

    store::Session s;
    s.searchPath().setDirectories({org, main + "/DATA"});
    store::Table& cikkek = s.open(org + "/cikkek.dbf", store::openOptions("cikkek", "cikknev"));
    {
        // Declared before the dialog, which is built on a reference to it; the dialog is therefore
        // destroyed first even if an exception leaves this block.
        std::unique_ptr<masterdata::ItemPicker> picker;
        std::unique_ptr<masterdata::ItemPickerDialog> dialog;
        bench::printResult(
            "picker_dialog_open", uint64_t(items), bench::timed([&] {
                picker = std::make_unique<masterdata::ItemPicker>(s, cikkek, boxes,
                                                                  masterdata::fundMasterFile(main));
                picker->start("orté 12");
                dialog = std::make_unique<masterdata::ItemPickerDialog>(*picker, cikkek, QString());
                dialog->show();
                // Without this the time would end before the shown dialog has handled its pending
                // events, painting among them.
                QApplication::processEvents();
            }));
        // Timed apart from the opening, so that the walk over the rows neither lengthens that
        // figure nor runs on into the first search.
        bench::printResult("picker_dialog_idle_walk", uint64_t(items),
                           bench::timed([&] { settle(dialog->list()); }));
        bench::printResult("picker_dialog_search_name", uint64_t(items), bench::timed([&] {
                               typeSearch(dialog->list(), QStringLiteral("SZEMÜVEG 1234"));
                           }));
        bench::printResult("picker_dialog_search_contains", uint64_t(items), bench::timed([&] {
                               // The leading question mark asks for a match inside the name, where
                               // the search before it gives the name from its start.
                               typeSearch(dialog->list(), QStringLiteral("?ÜVEG 1999"));
                           }));
        // The dialog goes before the picker it refers to, and both go before closeAll closes the
        // table they work on.
        dialog.reset();
        picker.reset();
    }
    // From here on the cikkek reference must not be used. The fund screen starts on a session with
    // no open tables, so its opening time includes opening its own.
    s.closeAll();
    {
        // This block ends the screen's life before the session's tables are closed and the
        // directory is removed.
        std::unique_ptr<masterdata::FundScreen> screen;
        bench::printResult("fund_screen_open", uint64_t(products), bench::timed([&] {
                               screen = std::make_unique<masterdata::FundScreen>(s, state);
                               screen->show();
                               QApplication::processEvents();
                           }));
        bench::printResult("fund_screen_idle_walk", uint64_t(products),
                           bench::timed([&] { settle(screen->list()); }));
        bench::printResult("fund_screen_search_name", uint64_t(products), bench::timed([&] {
                               typeSearch(screen->list(), QStringLiteral("KATÉTER 4711"));
                           }));
        bench::printResult("fund_screen_search_contains", uint64_t(products), bench::timed([&] {
                               typeSearch(screen->list(), QStringLiteral("?TASAK 49999"));
                           }));
    }
    s.closeAll();
    std::filesystem::remove_all(main);
    return 0;
}
