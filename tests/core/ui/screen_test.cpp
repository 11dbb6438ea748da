// The screen base: a failing action closes the screen and reaches the opener, never the event
// loop; the file chooser is scripted.
#include "core/store/session.h"
#include "core/store/store_error.h"
#include "core/ui/screen.h"
#include "qt_test_main.h"
#include "support/scripted_file_chooser.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

using namespace wz;

// Each test builds its own session and screen. Work for an open screen is queued on a zero timer
// first, because run() blocks until the screen closes.
class ScreenTest : public QObject {
    Q_OBJECT
private slots:
    void failingActionsCloseTheScreenAndReachTheOpener_data() {
        QTest::addColumn<QString>("how");
        QTest::newRow("button") << "button";
        QTest::newRow("signal with arguments") << "signal";
        QTest::newRow("guard in a timer") << "timer";
    }
    void failingActionsCloseTheScreenAndReachTheOpener() {
        QFETCH(QString, how);
        store::Session session;
        ui::Screen screen(session);
        auto* row = new QHBoxLayout(&screen);
        int after = 0;
        // All three rows throw this same error; the file name is compared after the catch, to show
        // the exception arrives with its data.
        auto fail = [] {
            throw store::StoreError(store::ErrorCode::Io, "forg.dbf", "a lemez megtelt");
        };
        QPushButton* b = screen.addButton(row, QStringLiteral("Indít"), "indit", fail);
        auto* edit = new QLineEdit(&screen);
        row->addWidget(edit);
        // Throws only when the whole text is "x", before the counter. The later Y key makes the
        // text "y", or "xy" in the signal row, so a handler still running would raise the counter
        // to 1.
        screen.on(edit, &QLineEdit::textEdited, [&](const QString& t) {
            if (t == QStringLiteral("x")) fail();
            ++after;
        });
        QTimer::singleShot(0, &screen, [&] {
            if (how == QLatin1String("button")) QTest::mouseClick(b, Qt::LeftButton);
            if (how == QLatin1String("signal")) {
                edit->setFocus();
                QTest::keyClick(edit, Qt::Key_X);
            }
            // Nothing wraps a plain timer callback, so the action goes through guard() by hand.
            if (how == QLatin1String("timer")) screen.guard(fail);
            // Actions after the failure do nothing while the screen closes.
            b->click();
            QTest::keyClick(edit, Qt::Key_Y);
        });
        bool caught = false;
        // The error has to come out of run() itself, after the loop has ended, not out of the
        // timer's lambda.
        try {
            screen.run();
        } catch (const store::StoreError& e) {
            caught = true;
            QCOMPARE(QString::fromStdString(e.file()), QStringLiteral("forg.dbf"));
        }
        QVERIFY(caught);
        QVERIFY(!screen.isVisible());
        QCOMPARE(after, 0);
    }

    void actionsThatSucceedLeaveTheScreenOpen() {
        store::Session session;
        ui::Screen screen(session);
        int clicks = 0;
        QPushButton* b = screen.addButton(nullptr, QStringLiteral("OK"), "ok", [&] { ++clicks; });
        // An action that does not throw makes guard() return true, even before run().
        QVERIFY(screen.guard([] {}));
        QTimer::singleShot(0, &screen, [&] {
            b->click();
            b->click();
            QVERIFY(screen.isVisible());
            screen.accept();
        });
        QCOMPARE(screen.run(), int(QDialog::Accepted));
        QCOMPARE(clicks, 2);
        QVERIFY(!screen.failure());
    }

    // While the scripted chooser lives, ui::fileChooser() calls land in it. The first takes the
    // path, the second the cancel, and the third finds the queue empty and gets no path either;
    // all three are recorded.
    void scriptedChooserAnswersInOrderAndCancelsWhenUnscripted() {
        ui::ScriptedFileChooser chooser;
        chooser.choose("/tmp/a.txt");
        chooser.cancel();
        QCOMPARE(
            ui::fileChooser().openFile(nullptr, ui::FileRequest{QStringLiteral("Egy"), {}, {}, {}}),
            std::optional<std::filesystem::path>("/tmp/a.txt"));
        QVERIFY(!ui::fileChooser().chooseFolder(nullptr, {}));
        QVERIFY(!ui::fileChooser().saveFile(nullptr, {}));
        QCOMPARE(chooser.requests().size(), size_t(3));
        QCOMPARE(chooser.requests()[0].request.title, QStringLiteral("Egy"));
        QCOMPARE(QString::fromStdString(chooser.requests()[1].kind), QStringLiteral("folder"));
    }
};

WZ_QTEST_MAIN(ScreenTest)
#include "screen_test.moc"
