// The service tools on the demo installation through the program's own start and menu
// letters: a backup, a prescription table damaged by hand, the restore that brings it back and
// ends the run, and after the next start a statement run in the service console.
#include "app/shell_ui.h"

#include "core/platform/clock.h"
#include "core/platform/files.h"
#include "core/platform/volumes.h"
#include "core/ui/menu.h"
#include "core/ui/screen_registry.h"
#include "core/ui/ui_test_support.h"
#include "demo/demo_installation.h"
#include "masterdata/screens/register_masterdata.h"
#include "service/backup_naming.h"
#include "service/screens/backup_screen.h"
#include "service/screens/console_screen.h"
#include "service/screens/register_service_tools.h"
#include "service/screens/restore_screen.h"
#include "support/scripted_message_boxes.h"
#include "support/temp_dir.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QTest>
#include <gtest/gtest.h>

#include <functional>

namespace {

using namespace wz;
using ui::test::activate;
using ui::test::whenModal;

// One run of the program: start-up, then the steps in the menu, then the menu closed.
core::Startup::Result runProgram(const std::string& mainDir, ui::ScriptedMessageBoxes& boxes,
                                 const std::function<void(ui::Menu*)>& steps) {
    (void)boxes;
    store::Session session;
    core::RunState state;
    ui::ScreenRegistry screens;
    ui::registerShellScreens(screens);
    masterdata::registerMasterDataScreens(screens);
    service::registerServiceToolScreens(screens);
    app::ShellUi shell(session, state, screens);
    core::FixedClock clock(store::Date::today());
    core::FolderVolumes volumes({});
    core::Startup startup(mainDir, session, state, shell, shell, clock, volumes);
    whenModal<ui::Menu>([&](ui::Menu* menu) {
        menu->finishOpening();
        steps(menu);
        if (menu->isVisible()) menu->closeMenu();
    });
    return startup.run();
}

// The prescriptions a user sees: those not deleted.
uint32_t prescriptions(const std::string& forg) {
    store::Session s;
    return s.open(forg).visibleCount();
}

TEST(ServiceWalk, BackupDamageRestoreAndAStatementFromTheMenu) {
    test::TempDir dir;
    core::DemoOptions demo;
    demo.productCount = 300;
    demo.prescriptionsPerDay = 0; // only the three made below
    core::buildDemoInstallation(dir.path(), demo);
    const std::string forg = dir.path() + "/D" + core::kDemoCodes[0] + "/forg.dbf";
    {
        store::Session s;
        store::Table& t = s.open(forg);
        for (const char* no : {"     1", "     2", "     3"}) {
            t.appendBlank();
            t.replace("sorszam", std::string(no));
            t.replace("datum", store::Date::today());
        }
    }
    const uint32_t before = prescriptions(forg);
    ASSERT_EQ(before, 3u);
    ui::ScriptedMessageBoxes boxes;

    // "Adatmentés": the internal backup.
    bool backedUp = false;
    EXPECT_EQ(runProgram(dir.path(), boxes,
                         [&](ui::Menu* menu) {
                             whenModal<service::BackupScreen>([&](service::BackupScreen* w) {
                                 activate(w);
                                 w->internalButton()->click();
                                 backedUp = true;
                             });
                             QTest::keyClick(menu, 'm');
                         }),
              core::Startup::Result::Ready);
    ASSERT_TRUE(backedUp);
    EXPECT_EQ(boxes.shown.back().text, "A mentés kész.");

    // The prescriptions spoilt by hand: every one deleted.
    {
        store::Session s;
        store::Table& t = s.open(forg);
        for (t.goTop(); !t.eof(); t.goTop()) t.deleteRecord();
    }
    ASSERT_EQ(prescriptions(forg), 0u);

    // "Adatok visszatöltése": today's backup restored; closing ends the run.
    bool restored = false;
    boxes.answers = {true};
    runProgram(dir.path(), boxes, [&](ui::Menu* menu) {
        whenModal<service::RestoreScreen>([&](service::RestoreScreen* w) {
            activate(w);
            w->dayChoice(service::weekdayOf(store::Date::today()))->click();
            w->listButton()->click();
            EXPECT_EQ(w->backupList()->rowCount(), 1);
            w->restoreButton()->click();
            restored = w->restored();
            w->exitButton()->click();
        });
        QTest::keyClick(menu, 'v');
    });
    ASSERT_TRUE(restored);
    EXPECT_EQ(boxes.shown.back().text, "A WZELBOR program most kilép, kérem indítsa újra!");
    EXPECT_EQ(prescriptions(forg), before);

    // "Szervíz műveletek" after the next start: a statement and its answer.
    std::string answer;
    EXPECT_EQ(runProgram(dir.path(), boxes,
                         [&](ui::Menu* menu) {
                             whenModal<service::ConsoleScreen>([&](service::ConsoleScreen* w) {
                                 activate(w);
                                 w->input()->setText(QStringLiteral("use forg"));
                                 QTest::keyClick(w->input(), Qt::Key_Return);
                                 w->input()->setText(QStringLiteral("count"));
                                 QTest::keyClick(w->input(), Qt::Key_Return);
                                 answer = w->output()->toPlainText().toStdString();
                                 w->exitButton()->click();
                             });
                             QTest::keyClick(menu, 's');
                         }),
              core::Startup::Result::Ready);
    EXPECT_EQ(answer, std::to_string(before) + " rekord\n");
}

} // namespace
