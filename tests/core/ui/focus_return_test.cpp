// Under a real X display with a window manager: the wait window is on the screen, painted, while
// its job runs; when a dialog, a box or a wait window closes, the window it came from is active
// again and takes the next key typed on the keyboard.
#include "core/ui/message_boxes.h"
#include "core/ui/shell_dialogs.h"
#include "qt_test_main.h"

#include <QDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QScreen>
#include <QThread>
#include <QTimer>
#include <atomic>
#include <functional>
#include <memory>

using namespace wz::ui;

namespace {

// A screen that records the letters it is given.
class Opener : public QDialog {
public:
    explicit Opener(QWidget* parent = nullptr) : QDialog(parent) {
        setWindowTitle(QStringLiteral("Menü"));
        resize(400, 300);
    }
    QString typed;

protected:
    void keyPressEvent(QKeyEvent* e) override { typed += e->text(); }
};

// Types `key` on the X keyboard, as the user does, to whichever window has the focus.
void typeOnTheKeyboard(const QString& key) {
    QProcess::execute(QStringLiteral("xdotool"), {QStringLiteral("key"), key});
}

// Closes the modal window on top once it is open.
void closeWhenOpen(int afterMs = 300) {
    QTimer::singleShot(afterMs, [] {
        if (QWidget* w = QApplication::activeModalWidget()) {
            if (auto* box = qobject_cast<QMessageBox*>(w))
                box->button(QMessageBox::Ok) ? box->button(QMessageBox::Ok)->click()
                                             : box->accept();
            else if (auto* d = qobject_cast<QDialog*>(w))
                d->accept();
        }
    });
}

} // namespace

class FocusReturnTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { returnFocusToOpeners(); }

    void theWaitWindowIsOnTheScreenWhileItsJobRuns() {
        Opener opener;
        opener.show();
        QVERIFY(QTest::qWaitForWindowExposed(&opener));
        std::atomic<bool> looked{false};
        QImage onScreen, drawn;
        QTimer::singleShot(600, [&] {
            for (QWidget* top : QApplication::topLevelWidgets())
                if (auto* w = qobject_cast<WaitForm*>(top); w && w->isVisible()) {
                    auto* label = w->findChild<QLabel*>(QStringLiteral("waitText"));
                    const QRect area(label->mapToGlobal(QPoint(0, 0)), label->size());
                    // What the display shows there, against what the label draws.
                    onScreen = w->screen()
                                   ->grabWindow(0, area.x(), area.y(), area.width(), area.height())
                                   .toImage()
                                   .convertToFormat(QImage::Format_RGB32);
                    drawn = label->grab().toImage().convertToFormat(QImage::Format_RGB32);
                    // For looking at it: the whole display at that moment.
                    if (const QString dir = qEnvironmentVariable("WZ_SHOT_DIR"); !dir.isEmpty())
                        w->screen()->grabWindow(0).save(dir + QStringLiteral("/wait-window.png"));
                }
            looked = true;
        });
        runWaiting(QStringLiteral("Elszámolás"),
                   QStringLiteral("Kérem várjon, a vények feldolgozása folyik..."), &opener,
                   [&](WaitForm&) {
                       for (int i = 0; i < 500 && !looked; ++i) QThread::msleep(10);
                   });
        QVERIFY(looked);
        QVERIFY(!onScreen.isNull());
        QCOMPARE(onScreen.size(), drawn.size());
        QVERIFY2(onScreen == drawn, "the display does not show the wait window's text");
    }

    void theOpenerIsActiveAgain_data() {
        QTest::addColumn<QString>("what");
        QTest::newRow("a dialog closed with OK") << "dialog";
        QTest::newRow("a result box") << "box";
        QTest::newRow("a wait window after its job") << "wait";
        QTest::newRow("a screen that showed a box before closing") << "screenWithBox";
    }
    void theOpenerIsActiveAgain() {
        QFETCH(QString, what);
        // The window manager loses the focus only now and then: a few rounds show it.
        for (int round = 0; round < 3 && !QTest::currentTestFailed(); ++round) closeAndType(what);
    }

private:
    void closeAndType(const QString& what) {
        Opener opener;
        opener.show();
        QVERIFY(QTest::qWaitForWindowActive(&opener));

        if (what == QLatin1String("dialog")) {
            QDialog d(&opener);
            d.setWindowTitle(QStringLiteral("Adathordozó kiválasztása"));
            closeWhenOpen();
            d.exec();
        } else if (what == QLatin1String("box")) {
            closeWhenOpen();
            QtMessageBoxes().information("A mentés kész.", "");
        } else if (what == QLatin1String("wait")) {
            runWaiting(QStringLiteral("Mentés"), QStringLiteral("Kérem várjon..."), &opener,
                       [](WaitForm&) { QThread::msleep(400); });
        } else {
            // The backup: its screen reports the result, then closes itself.
            QDialog screen(&opener);
            screen.setWindowTitle(QStringLiteral("Mentés"));
            QTimer::singleShot(300, &screen, [&screen] {
                closeWhenOpen();
                QtMessageBoxes(&screen).information("A mentés kész.", "");
                screen.accept();
            });
            screen.exec();
        }

        const bool back =
            QTest::qWaitFor([&] { return QApplication::activeWindow() == &opener; }, 3000);
        QWidget* active = QApplication::activeWindow();

        QVERIFY2(back, qPrintable(active ? active->windowTitle() + (active->isVisible()
                                                                        ? QStringLiteral(" shown")
                                                                        : QStringLiteral(" hidden"))
                                         : QStringLiteral("no window active")));
        QTest::qWait(200);
        typeOnTheKeyboard(QStringLiteral("c"));
        QVERIFY2(QTest::qWaitFor([&] { return opener.typed == QLatin1String("c"); }, 3000),
                 qPrintable(opener.typed));
    }
};

WZ_QTEST_MAIN(FocusReturnTest)
#include "focus_return_test.moc"
