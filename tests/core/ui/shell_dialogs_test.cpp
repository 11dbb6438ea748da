// The message box service with its Hungarian buttons, the scripted double, and the small shell
// dialogs.
// moc cannot parse the C++20 library headers that the rules pull in; it needs none of them.
#ifndef Q_MOC_RUN
#include "core/rules/run_state.h"
#endif
#include "core/ui/message_boxes.h"
#include "core/ui/shell_dialogs.h"
#include "core/ui/translations.h"
#include "qt_test_main.h"
#include "support/scripted_message_boxes.h"

#include <QDialogButtonBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QLibraryInfo>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QThread>
#include <QTimer>
#include <atomic>
#include <chrono>
#include <functional>
#include <stdexcept>
#include <thread>

using namespace wz::ui;

namespace {

// Runs `inspect` on the modal box once it is open and presses the button with `press`.
void whenBoxOpens(std::function<void(QMessageBox*)> inspect, QString press) {
    // Queued before the box exists, the zero timer fires inside the box's own event loop. Both
    // arguments are captured by copy, since this function has returned by then.
    QTimer::singleShot(0, [inspect, press] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        QVERIFY(box);
        // A failed check in `inspect` returns only from `inspect`, so the button is still pressed
        // and the blocked caller goes on.
        inspect(box);
        // The text must match exactly. With no such button nothing is clicked and the box stays
        // open.
        for (QAbstractButton* b : box->buttons())
            if (b->text() == press) b->click();
    });
}

// Whether the part of `image` under `area` holds more than one colour: drawn text or a moved bar.
bool drawnIn(const QImage& image, const QRect& area) {
    // Compares every pixel with the top left one. QRect's bottom() and right() are the last row
    // and column inside the area, hence the inclusive loops.
    const QRgb first = image.pixel(area.topLeft());
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (image.pixel(x, y) != first) return true;
    return false;
}

// Sorted, because the order of buttons in a box depends on the platform's style. Expected lists
// must therefore be written in sorted order too.
QStringList buttonTexts(QMessageBox* box) {
    QStringList t;
    for (QAbstractButton* b : box->buttons()) t << b->text();
    t.sort();
    return t;
}

} // namespace

// The modal calls block, so a test first arms a timer that will inspect and close the dialog, then
// opens it. What the timer sees is passed out through locals captured by reference, which stay
// alive because the call returns only after the dialog has closed.
class ShellDialogsTest : public QObject {
    Q_OBJECT
private slots:
    void realBoxes_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<int>("icon");
        QTest::addColumn<QStringList>("buttons");
        QTest::addColumn<QString>("defaultButton");
        QTest::addColumn<QString>("press");
        QTest::addColumn<bool>("result");
        const QStringList ok{QStringLiteral("OK")};
        // Already in the order that buttonTexts() gives: "Igen" before "Nem", and below "Mégse"
        // before "OK".
        const QStringList yesNo{QStringLiteral("Igen"), QStringLiteral("Nem")};
        const QStringList okCancel{QStringLiteral("Mégse"), QStringLiteral("OK")};
        QTest::newRow("error") << "error" << int(QMessageBox::Critical) << ok << "OK"
                               << "OK" << true;
        QTest::newRow("warning") << "warning" << int(QMessageBox::Warning) << ok << "OK"
                                 << "OK" << true;
        QTest::newRow("information") << "information" << int(QMessageBox::Information) << ok << "OK"
                                     << "OK" << true;
        QTest::newRow("plain") << "plain" << int(QMessageBox::NoIcon) << ok << "OK"
                               << "OK" << true;
        // From here on each row presses the button that is not the default, so the result can only
        // come from the click. Here Yes is the default, "Nem" is pressed and false is expected.
        QTest::newRow("question, Yes default, answered No")
            << "questionYes" << int(QMessageBox::Question) << yesNo << "Igen"
            << "Nem" << false;
        QTest::newRow("question, No default, answered Yes")
            << "questionNo" << int(QMessageBox::Question) << yesNo << "Nem"
            << "Igen" << true;
        // yesNoWarning() is called without a default answer; the row fixes that it is No.
        QTest::newRow("yes/no warning, No default, answered Yes")
            << "yesNoWarning" << int(QMessageBox::Warning) << yesNo << "Nem"
            << "Igen" << true;
        QTest::newRow("yes/no warning, Yes default, answered No")
            << "warningQuestionYes" << int(QMessageBox::Warning) << yesNo << "Igen"
            << "Nem" << false;
        QTest::newRow("OK/Cancel, cancelled")
            << "okCancel" << int(QMessageBox::Critical) << okCancel << "OK"
            << "Mégse" << false;
    }
    void realBoxes() {
        QFETCH(QString, kind);
        QFETCH(int, icon);
        QFETCH(QStringList, buttons);
        QFETCH(QString, defaultButton);
        QFETCH(QString, press);
        QFETCH(bool, result);
        QtMessageBoxes boxes;
        // Checks inside the lambda cannot stop this function, and they do not run at all if no box
        // was found. The flag turns that case into a failure below.
        bool seen = false;
        whenBoxOpens(
            [&](QMessageBox* box) {
                seen = true;
                QCOMPARE(box->text(), QStringLiteral("Árvíztűrő tükörfúrógép"));
                QCOMPARE(box->windowTitle(), QStringLiteral("Cím"));
                QCOMPARE(int(box->icon()), icon);
                QCOMPARE(buttonTexts(box), buttons);
                // Checked first, since the next line dereferences the pointer.
                QVERIFY(box->defaultButton());
                QCOMPARE(box->defaultButton()->text(), defaultButton);
            },
            press);
        const std::string text = "Árvíztűrő tükörfúrógép", title = "Cím";
        // The OK-only calls give no answer to store, so their rows expect this starting value,
        // true.
        bool answer = true;
        using A = wz::core::Messages::Answer;
        // `kind` matches one call per row, and that call blocks until the queued click closes the
        // box.
        if (kind == QLatin1String("error")) boxes.error(text, title);
        if (kind == QLatin1String("warning")) boxes.warning(text, title);
        if (kind == QLatin1String("information")) boxes.information(text, title);
        if (kind == QLatin1String("plain")) boxes.plain(text, title);
        if (kind == QLatin1String("questionYes")) answer = boxes.question(text, title, A::Yes);
        if (kind == QLatin1String("questionNo")) answer = boxes.question(text, title, A::No);
        if (kind == QLatin1String("yesNoWarning")) answer = boxes.yesNoWarning(text, title);
        if (kind == QLatin1String("okCancel")) answer = boxes.okCancel(text, title);
        if (kind == QLatin1String("warningQuestionYes"))
            answer = boxes.warningQuestion(text, title, A::Yes);
        QVERIFY(seen);
        QCOMPARE(answer, result);
    }

    void aShortTextLeavesRoomForTheWholeTitle() {
        // The organisation switch's closing box: two words under a longer title.
        QtMessageBoxes boxes;
        const QString title = QStringLiteral("A program most kilép.");
        int width = 0;
        // The width is read while the box is open, before OK is clicked. It starts at 0, so a box
        // that never appeared would fail the comparison too.
        whenBoxOpens([&](QMessageBox* box) { width = box->width(); }, QStringLiteral("OK"));
        boxes.warning("Indítsa újra!", title.toStdString());
        QVERIFY2(width >= titleRoom(title), qPrintable(QString::number(width)));
    }

    void scriptedBoxesRecordAndAnswer() {
        using A = wz::core::Messages::Answer;
        {
            // Constructing the double is enough to make messageBoxes() return it; the inner scope
            // decides how long that lasts.
            ScriptedMessageBoxes script;
            QCOMPARE(&messageBoxes(), static_cast<MessageBoxes*>(&script));
            // One answer for three questions. error() uses none up, the first question takes the
            // true, and the other two fall back to their defaults, No and Yes, which makes
            // `defaulted` 2.
            script.answers = {true};
            messageBoxes().error("Hibás dátum!", "Hiba");
            QVERIFY(messageBoxes().question("Kilép?", "", A::No));  // scripted
            QVERIFY(!messageBoxes().question("Kilép?", "", A::No)); // default No
            QVERIFY(messageBoxes().question("Ment?", "", A::Yes));  // default Yes
            // The fields are kind, title, text, while the calls take the text before the title.
            const std::vector<ShownBox> expected{{"error", "Hiba", "Hibás dátum!"},
                                                 {"question", "", "Kilép?"},
                                                 {"question", "", "Kilép?"},
                                                 {"question", "", "Ment?"}};
            QVERIFY(script.shown == expected);
            QCOMPARE(script.defaulted, 2);
        }
        // The script is taken out when it ends: the real boxes are back.
        QVERIFY(dynamic_cast<QtMessageBoxes*>(&messageBoxes()));
    }

    void kiirClosesItselfAfterHalfASecond() {
        QString shown;
        bool modal = false, frameless = false, onTop = false;
        // At 50 ms kiir() is still blocking in its own event loop, well before the half second is
        // over, so the window can be examined from here.
        QTimer::singleShot(50, [&] {
            QWidget* w = QApplication::activeModalWidget();
            QVERIFY(w);
            modal = true;
            frameless = w->windowFlags() & Qt::FramelessWindowHint;
            onTop = w->windowFlags() & Qt::WindowStaysOnTopHint;
            auto* view = w->findChild<QPlainTextEdit*>();
            QVERIFY(view && view->isReadOnly());
            shown = view->toPlainText();
        });
        QElapsedTimer t;
        t.start();
        kiir(QStringLiteral("Fájlok másolása..."));
        // The limit is a little under 500 ms to leave room for timer inaccuracy.
        QVERIFY(t.elapsed() >= 450);
        // All three flags start false, so this also fails if the timer never found the window.
        QVERIFY(modal && frameless && onTop);
        QCOMPARE(shown, QStringLiteral("Fájlok másolása..."));
        QVERIFY(!QApplication::activeModalWidget());
    }

    void waitformIsNotModalAndHasNoCloseButton() {
        auto w = waitform(QStringLiteral("Kérem várjon"), QStringLiteral("Elszámolás..."));
        QVERIFY(w->isVisible());
        QVERIFY(!w->isModal());
        QCOMPARE(w->windowTitle(), QStringLiteral("Kérem várjon"));
        QCOMPARE(w->text(), QStringLiteral("Elszámolás..."));
        const Qt::WindowFlags f = w->windowFlags();
        QVERIFY(!(f & Qt::WindowCloseButtonHint));
        QVERIFY(!(f & Qt::WindowMinimizeButtonHint));
        QVERIFY(!(f & Qt::WindowMaximizeButtonHint));
        // No window manager frame, whose buttons some managers draw anyway: its own title.
        QVERIFY(f & Qt::FramelessWindowHint);
        QCOMPARE(w->findChild<QLabel*>(QStringLiteral("waitTitle"))->text(),
                 QStringLiteral("Kérem várjon"));
        // The text can be changed on the open window, without making a new one.
        w->setText(QStringLiteral("Fájlok írása..."));
        QCOMPARE(w->text(), QStringLiteral("Fájlok írása..."));
    }

    void theWaitWindowIsPaintedAndItsBarMovesWhileAJobRuns() {
        // The job waits for the window to have been looked at: a job that held the window's
        // thread would time out here instead.
        std::atomic<bool> looked{false};
        QImage early, late;
        QRect textArea, barArea;
        // Armed before runWaiting(), which blocks this function. The first look comes at 100 ms
        // and the second 400 ms later, both on the window's thread.
        QTimer::singleShot(100, [&] {
            // runWaiting() creates the window itself and hands it only to the job, so it is
            // searched for among the visible top-level widgets.
            WaitForm* w = nullptr;
            for (QWidget* top : QApplication::topLevelWidgets())
                if (auto* f = qobject_cast<WaitForm*>(top); f && f->isVisible()) w = f;
            QVERIFY(w);
            auto* label = w->findChild<QLabel*>(QStringLiteral("waitText"));
            auto* bar = w->findChild<QProgressBar*>(QStringLiteral("waitBar"));
            QVERIFY(label && bar);
            textArea = label->geometry();
            barArea = bar->geometry();
            early = w->grab().toImage();
            // `w` is captured by value because it is a local of the outer lambda, which has
            // returned when this timer fires. The other captures belong to the test function and
            // outlive both timers' work.
            QTimer::singleShot(400, [&, w] {
                late = w->grab().toImage();
                // Set last: it lets the job end, and the window must not close before the second
                // picture is taken.
                looked = true;
            });
        });
        bool finished = false;
        runWaiting(QStringLiteral("Elszámolás"),
                   QStringLiteral("Kérem várjon, a vények feldolgozása folyik..."), nullptr,
                   [&](WaitForm&) {
                       // Polls every 10 ms and gives up after 5 seconds, so a blocked window
                       // thread ends in a failed check instead of a hang.
                       const auto begin = std::chrono::steady_clock::now();
                       while (!looked &&
                              std::chrono::steady_clock::now() - begin < std::chrono::seconds(5))
                           std::this_thread::sleep_for(std::chrono::milliseconds(10));
                       finished = looked;
                   });
        QVERIFY2(finished, "the window's thread did not run while the job ran");
        QVERIFY(drawnIn(early, textArea));
        // Only the bar's rectangle is compared, so a change elsewhere in the window cannot pass
        // for movement.
        QVERIFY2(early.copy(barArea) != late.copy(barArea), "the busy bar stood still");
        // A WaitForm may still be in the list, but none may be visible once runWaiting() has
        // returned.
        for (QWidget* top : QApplication::topLevelWidgets())
            QVERIFY(!qobject_cast<WaitForm*>(top) || !top->isVisible());
    }

    void aJobsQuestionIsAnsweredOnTheWindowsThread() {
        QtMessageBoxes boxes;
        QThread* askedOn = nullptr;
        // A repeating timer, since the moment the job asks its question is not known. Ticks that
        // find no message box as the active modal widget do nothing.
        QTimer poll;
        poll.setInterval(20);
        QObject::connect(&poll, &QTimer::timeout, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box) return;
            askedOn = box->thread();
            for (QAbstractButton* b : box->buttons())
                if (b->text() == QLatin1String("Igen")) b->click();
        });
        poll.start();
        bool answer = false;
        runWaiting(QStringLiteral("Visszatöltés"), QStringLiteral("Kérem várjon..."), nullptr,
                   [&](WaitForm& form) {
                       form.setText(QStringLiteral("Fájlok másolása..."));
                       // Called from inside the job. The default is No, so true can only come from
                       // the click on "Igen".
                       answer = boxes.question("Folytatja?", "", wz::core::Messages::Answer::No);
                   });
        QVERIFY(answer);
        // The box has to live on the application's thread, whichever thread the question came
        // from.
        QCOMPARE(askedOn, QApplication::instance()->thread());
    }

    void aJobsFailureReachesTheCaller() {
        // The exception is thrown inside the job, yet has to come out of the runWaiting() call
        // with its type kept.
        QVERIFY_THROWS_EXCEPTION(
            std::runtime_error,
            runWaiting(QStringLiteral("Mentés"), QStringLiteral("Kérem várjon..."), nullptr,
                       [](WaitForm&) { throw std::runtime_error("A lemez megtelt."); }));
        // The window must also go away when the job fails.
        for (QWidget* top : QApplication::topLevelWidgets())
            QVERIFY(!qobject_cast<WaitForm*>(top) || !top->isVisible());
    }

    void escLeavesTheWaitWindowOpen() {
        auto w = waitform(QStringLiteral("Mentés"), QStringLiteral("Kérem várjon..."));
        QTest::keyClick(w.get(), Qt::Key_Escape);
        QVERIFY(w->isVisible());
        // The bar holds the first number as given: 3 of 4 reads back as 3, not as 75 percent.
        w->setProgress(3, 4);
        QCOMPARE(w->findChild<QProgressBar*>()->value(), 3);
    }

    void aResultBoxIsCentredOnItsOwnersScreen() {
        // The copying panel at the top edge was the active window when the box opened.
        QDialog panel(nullptr, Qt::Dialog | Qt::FramelessWindowHint);
        // The panel's centre is about 20 pixels below the top edge, so a box centred on the panel
        // instead of its screen would land far from the expected point.
        panel.setFixedSize(720, 40);
        panel.move(0, 0);
        panel.show();
        panel.activateWindow();
        QVERIFY(QTest::qWaitForWindowExposed(&panel));
        QPoint centre;
        // The delay gives the box time to be placed before its geometry is read.
        QTimer::singleShot(100, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            QVERIFY(box);
            centre = box->geometry().center();
            box->accept();
        });
        QtMessageBoxes().information("A visszatöltés kész.", "");
        const QPoint screenCentre = panel.screen()->availableGeometry().center();
        // The horizontal and vertical offsets are added: 2 and 2 pixels pass, 3 and 2 do not.
        QVERIFY2((centre - screenCentre).manhattanLength() <= 4,
                 qPrintable(QStringLiteral("%1,%2").arg(centre.x()).arg(centre.y())));
    }

    void nevjegyShowsProductVersionAndClosesOnOk() {
        wz::core::RunState state;
        QString text;
        QTimer::singleShot(0, [&] {
            auto* d = qobject_cast<AboutDialog*>(QApplication::activeModalWidget());
            QVERIFY(d);
            QCOMPARE(d->windowTitle(), QStringLiteral("Névjegy"));
            // Copied out before OK is clicked, because the dialog is not available once nevjegy()
            // has returned.
            text = d->shownText();
            for (QPushButton* b : d->findChildren<QPushButton*>())
                if (b->text() == QLatin1String("OK")) b->click();
        });
        nevjegy(state);
        QVERIFY(text.startsWith(QStringLiteral("Zelbor\nv6.01 I (2024.12.30)\n"
                                               "VORA dovaruravud ozozired\n")));
        QVERIFY(text.contains(QStringLiteral("OEP verzió:")));
        QVERIFY(text.contains(QStringLiteral("QZ 17")) && text.contains(QStringLiteral("04.00")));
        QVERIFY(!QApplication::activeModalWidget());
    }

    void qtsOwnButtonsSpeakHungarian() {
        auto* app = qobject_cast<QApplication*>(QCoreApplication::instance());
        // A missing Qt translation file skips the test instead of failing it. Nothing here undoes
        // the install, and slots run in the order declared, so a test added below would run with
        // Hungarian in place.
        if (!installHungarian(*app)) QSKIP("qtbase_hu.qm is not installed (qt6-translations-l10n)");
        QDialogButtonBox box(QDialogButtonBox::Yes | QDialogButtonBox::No |
                             QDialogButtonBox::Cancel);
        // Button texts may carry an & that marks the shortcut letter; it is removed before
        // comparing.
        QCOMPARE(box.button(QDialogButtonBox::Yes)->text().remove(QLatin1Char('&')),
                 QStringLiteral("Igen"));
        QCOMPARE(box.button(QDialogButtonBox::Cancel)->text().remove(QLatin1Char('&')),
                 QStringLiteral("Mégse"));
        // Reads the default locale, so the install has to cover number formats as well as button
        // texts.
        QCOMPARE(QLocale().decimalPoint(), QStringLiteral(","));
    }
};

WZ_QTEST_MAIN(ShellDialogsTest)
#include "shell_dialogs_test.moc"
