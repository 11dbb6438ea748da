// The makers' installer screen with its real widgets: the fields it offers, a new installation
// from "OK", and "7ZA" doing nothing without a password.
#ifndef Q_MOC_RUN
#include "core/store/session.h"
#include "core/store/store_error.h"
#include "support/installation.h"
#endif
#include "qt_test_main.h"
#include "service/screens/installer_screen.h"
#include "service/update_jobs.h"
#include "support/scripted_message_boxes.h"
#include "ui_test_support.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <filesystem>

using wz::service::InstallerScreen;
using wz::ui::ShownBox;
namespace fs = std::filesystem;

namespace {

// Runs InstallerScreen over a main directory with one wzelbor and one micikkek table, and judges
// it by the boxes shown, the files made and whether the window stays open. open() builds and
// activates the screen with a NoSteps counter as its feedback. The screen keeps a pointer to that
// counter, so each test declares it before the screen and it is destroyed after it.
struct NoSteps : wz::service::UpdateFeedback {
    int steps = 0;
    void step(std::string_view) override { ++steps; }
    void announce(std::string_view) override { ++steps; }
};

struct Main : wz::test::InstallationBuilder {
    Main() {
        tables(main(), {"wzelbor"});
        tables(data(), {"micikkek"});
    }
};

std::unique_ptr<InstallerScreen> open(const Main& m, NoSteps& steps) {
    // Static because the screen returned goes on using the session after this function ends; all
    // the tests therefore share one.
    static wz::store::Session session;
    InstallerScreen::Links links;
    links.feedback = &steps;
    auto w = std::make_unique<InstallerScreen>(session, m.main(), links);
    wz::ui::test::activate(w.get());
    return w;
}

void setText(QLineEdit* e, const QString& t) {
    e->setFocus();
    e->selectAll();
    wz::ui::test::typeText(e, t);
}

} // namespace

class InstallerScreenTest : public QObject {
    Q_OBJECT
private slots:
    void okBuildsTheInstallationOnTheChosenDrive() {
        Main m;
        const std::string drive = m.tmp.mkdir("drive");
        wz::ui::ScriptedMessageBoxes boxes;
        NoSteps steps;
        auto w = open(m, steps);
        QCOMPARE(w->windowTitle(), QStringLiteral("Install"));
        QCOMPARE(w->codeEdit()->maxLength(), 6);
        QCOMPARE(w->nameEdit()->maxLength(), 40);
        QCOMPARE(w->passwordEdit()->maxLength(), 8);
        QCOMPARE(w->passwordEdit()->echoMode(), QLineEdit::Password);
        // Six digits, exactly the length the field allows.
        setText(w->codeEdit(), QStringLiteral("765432"));
        setText(w->nameEdit(), QString::fromUtf8("Próba Bt."));
        setText(w->driveEdit(), QString::fromStdString(drive));
        w->okButton()->click();
        // The drive is an ordinary temporary folder here, and the installation goes into a fixed
        // subfolder of it.
        const fs::path inst = fs::path(drive) / "wzelbor_install";
        QCOMPARE(boxes.shown,
                 (std::vector<ShownBox>{{"warning", inst.string(), "Sikeres installálás !"}}));
        QVERIFY(!w->isVisible());
        wz::store::Session s;
        // The data folder is named "D" plus the typed code, so 765432 gives D765432. A new session
        // reads the company name from disk, which also shows that its accented letter survived.
        auto& ceg = s.open((inst / "D765432/ceg.dbf").string());
        ceg.goTop();
        QCOMPARE(ceg.trimmed("gyfnev"), std::string("Próba Bt."));
    }

    void packWithoutPasswordDoesNothing() {
        Main m;
        wz::ui::ScriptedMessageBoxes boxes;
        NoSteps steps;
        auto w = open(m, steps);
        w->packButton()->click();
        QVERIFY(boxes.shown.empty());
        // Neither a step nor a zip file: the click ended before any packing began.
        QCOMPARE(steps.steps, 0);
        QVERIFY(w->isVisible());
        QVERIFY(!fs::exists(m.data() + "/micikkek.zip"));
    }

    // The upload server cannot be remembered: the store's error closes the screen and reaches
    // whoever opened it.
    void aStoreErrorInASlotReachesTheOpener() {
        Main m;
        fs::create_directory(fs::path(m.main()) / "szerver.txt"); // no file can take its place
        wz::ui::ScriptedMessageBoxes boxes;
        NoSteps steps;
        auto w = open(m, steps);
        // Queued so that it happens inside run(), which can then pass the error to its caller.
        QTimer::singleShot(0, w.get(), [&] {
            setText(w->serverEdit(), QStringLiteral("feltolto.example"));
            // Leaving the field is what stores the server's name, so Tab sets off the failing
            // write.
            QTest::keyClick(w->serverEdit(), Qt::Key_Tab);
        });
        QVERIFY_THROWS_EXCEPTION(wz::store::StoreError, w->run());
        QVERIFY(!w->isVisible());
        QVERIFY(boxes.shown.empty());
    }
};

WZ_QTEST_MAIN(InstallerScreenTest)
#include "installer_screen_test.moc"
