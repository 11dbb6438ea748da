// A store failure inside an action of a master data screen closes the screen and reaches its
// opener, never the event loop.
#ifndef Q_MOC_RUN
#include "core/store/io/fault_file.h"
#include "core/store/store_error.h"
#endif
#include "masterdata/screens/organisation_choice_screen.h"
#include "org_installation.h"
#include "qt_test_main.h"
#include "support/scripted_message_boxes.h"
#include "ui_test_support.h"

#include <QTableWidget>

using namespace wz;
using masterdata::test::OrgInstallation;

namespace {

// Every write fails from the first one on, as on a disk that has gone away.
store::FaultPlan vanishedDisk() {
    store::FaultPlan plan;
    plan.failWrite = 1;
    plan.sticky = true;
    return plan;
}

} // namespace

class ScreenFailuresTest : public QObject {
    Q_OBJECT
private slots:
    // The organisation switch fails half way on a disk that has gone away: the screen closes
    // and the failure reaches the opener, whose registry entry hands it to the error handler.
    void aFailingSwitchClosesTheChoiceAndReachesTheOpener() {
        OrgInstallation inst;
        ui::ScriptedMessageBoxes boxes;
        store::FaultInjector faults(vanishedDisk());
        store::ScopedFileSystem scoped(faults);
        masterdata::test::RecordingMainWindow window;
        masterdata::OrganisationChoiceScreen w(inst.session, inst.state, window, [] {});
        bool acted = false;
        QTimer::singleShot(0, &w, [&] {
            ui::test::activate(&w);
            w.list()->setFocus(Qt::OtherFocusReason);
            w.list()->setCurrentCell(1, 0);
            QTest::keyClick(w.list(), Qt::Key_Return);
            acted = true;
            // A screen the failure did not close fails the test instead of hanging it.
            if (w.isVisible()) w.done(QDialog::Accepted);
        });
        bool caught = false;
        try {
            w.run();
        } catch (const store::StoreError& e) {
            caught = e.code() == store::ErrorCode::Io;
        }
        QVERIFY(acted);
        QVERIFY(caught);
        QVERIFY(!w.isVisible());
        QVERIFY(faults.counters().failed);
        QVERIFY(boxes.shown.empty());
    }
};

WZ_QTEST_MAIN(ScreenFailuresTest)
#include "screen_failures_test.moc"
