// The main menu: buttons and groups, letter keys with shared letters, the neighbour moves,
// archive and developer modes, Esc and Ctrl+End, the refresh after a screen, the opening.
#ifndef Q_MOC_RUN
#include "core/rules/run_state.h"
#include "core/store/session.h"
#include "support/temp_dir.h"
#endif
#include "core/ui/menu.h"
#include "core/ui/menu_button.h"
#include "core/ui/screen_registry.h"
#include "qt_test_main.h"
#include "support/scripted_message_boxes.h"
#include "ui_test_support.h"

#include <QGroupBox>
#include <QLabel>
#include <QMainWindow>
#include <QSet>
#include <QTimer>
#include <filesystem>
#include <memory>
#include <stdexcept>

using namespace wz::ui;
namespace store = wz::store;

namespace {

// Archive and Developer each set one field of the run state before the menu is built, and Normal
// leaves both alone. Data tables carry the mode as an int, and the test casts it back.
enum Mode { Normal, Archive, Developer };

// "forg indexel" -> {"forg", "indexel"}
QStringList names(const char* list) {
    // SkipEmptyParts makes names("") an empty list and not a list holding one empty string, so it
    // compares equal to an `opened` that nothing was added to.
    return QString::fromUtf8(list).split(QLatin1Char(' '), Qt::SkipEmptyParts);
}

// A main directory with the organisation record, a registry that records which screens were
// opened (every screen but "oep" is built), and the menu over them.
struct MenuFixture {
    // Members are destroyed in reverse order, so the menu goes first, while the session, run state
    // and registry it was built from still exist, and the directory goes last.
    wz::test::TempDir dir;
    store::Session session;
    wz::core::RunState state;
    ScreenRegistry screens;
    ScriptedMessageBoxes boxes;
    QStringList opened;
    std::vector<ScreenContext> contexts;
    // Runs inside the screen call, after the name is recorded, so a test can look at the menu in
    // the middle of a screen, change tables or throw.
    std::function<void(const QString&)> duringScreen;
    std::unique_ptr<Menu> menu;

    // With a main window the menu fills it, as the program shows it.
    explicit MenuFixture(Mode mode = Normal, bool open = true, QMainWindow* window = nullptr) {
        // The tables must exist before finishOpening(), which fails without ceg.dbf, as
        // failuresGoToTheErrorHandler shows.
        store::Session::createTable(dir.file("ceg.dbf"), {{"GYFNEV", 'C', 40}});
        // The trailing blanks are deliberate: buttonsGroupsAndCaptions expects the menu to give
        // the name without them.
        setOrganisationName("Példa Gyógyászati Kft.  ");
        store::Session::createTable(dir.file("naplo.dbf"), {{"MIT", 'C', 10}});
        session.searchPath().setDirectories({dir.path()});
        if (mode == Archive) state.arhivev = "2023";
        if (mode == Developer) state.j_fejl = true;
        for (const QString& name : Menu::letterOrder()) {
            // "kilep" closes the menu and opens no screen. "oep" stays out of the registry so that
            // screenNotBuiltSaysSo has a button without a screen.
            if (name == QLatin1String("oep") || name == QLatin1String("kilep")) continue;
            // The name is captured by value because the loop variable is gone when the screen
            // opens. `this` is captured too, so the fixture must stay where it was constructed.
            screens.add(name.toStdString(), [this, name](ScreenContext& c) {
                opened << name;
                contexts.push_back(c);
                if (duringScreen) duringScreen(name);
            });
        }
        menu = std::make_unique<Menu>(session, state, screens, window);
        if (window) menu->fillWindow(window);
        menu->show();
        // With open == false the menu stays in its opening phase, and the test decides when or how
        // it ends.
        if (open) menu->finishOpening();
        // Done after show(), since QApplication::focusWidget() reports a widget only while its
        // window is active, and the focus checks and key() depend on it.
        wz::ui::test::activate(menu.get());
    }
    void setOrganisationName(const std::string& name) {
        // A session of its own, gone when the function returns, so the write leaves no alias in
        // the fixture's session and the menu learns the new name only by reading the table again.
        store::Session s;
        store::Table& t = s.open(dir.file("ceg.dbf"));
        t.goTop();
        // The first call finds the table empty and appends the record; later calls overwrite that
        // same record.
        if (!t.hasRecord()) t.appendBlank();
        t.replace("gyfnev", name);
    }
    MenuGombKozepes* b(const char* name) { return menu->button(QString::fromLatin1(name)); }
    QString focusedButton() {
        QApplication::processEvents();
        // The focus sits on an inner widget such as `com`, so the search climbs the parents to the
        // enclosing menu button. The result is empty when the focus is outside the buttons.
        for (QWidget* w = QApplication::focusWidget(); w; w = w->parentWidget())
            if (auto* mb = qobject_cast<MenuGombKozepes*>(w)) return mb->objectName();
        return {};
    }
    void key(QString text) {
        // Typing goes to the focused widget, as from a keyboard, and to the menu itself when
        // nothing has the focus.
        QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget()
                                                      : static_cast<QWidget*>(menu.get());
        wz::ui::test::typeText(target, text);
        QApplication::processEvents();
    }
};

} // namespace

// Qt Test runs the private slots as tests, and a slot ending in _data supplies the rows for the
// slot of the same name. Tests build their own fixtures, so opened screens, tables and message
// boxes do not carry over.
class MenuTest : public QObject {
    Q_OBJECT
private slots:
    void buttonsGroupsAndCaptions() {
        for (Mode mode : {Normal, Developer}) {
            MenuFixture f(mode);
            int shown = 0;
            // buttons() also returns hidden buttons, so the visible ones are counted, each bool
            // adding 0 or 1. "install" makes the difference between 22 and 23.
            for (MenuGombKozepes* b : f.menu->buttons()) shown += b->isVisible();
            QCOMPARE(shown, mode == Developer ? 23 : 22);
            QCOMPARE(f.b("install")->isVisible(), mode == Developer);
        }
        MenuFixture f;
        QStringList titles;
        for (QGroupBox* g : f.menu->findChildren<QGroupBox*>()) titles << g->title();
        // The order of the titles counts too: findChildren lists the groups in the order they
        // stand among the menu's children.
        QCOMPARE(titles,
                 (QStringList{QStringLiteral("Törzsadatok"), QStringLiteral("Vény műveletek"),
                              QStringLiteral("Zárások"), QStringLiteral("Szervíz")}));
        // One caption is spread over two labels, `lab` for the first line and `labk` for the
        // second.
        QCOMPARE(f.b("ceg")->lab->text(), QStringLiteral("Rendszerjellemzők,"));
        QCOMPARE(f.b("ceg")->labk->text(), QStringLiteral("elszámoló szervezet adatai"));
        QVERIFY(f.b("ceg")->labk->isVisible());
        QCOMPARE(f.b("atarazas")->lbetu->text(), QStringLiteral("Á"));
        QCOMPARE(f.menu->organisationName(), QStringLiteral("Példa Gyógyászati Kft."));
        QVERIFY(!f.menu->archiveLabel()->isVisible());
        QCOMPARE(f.focusedButton(), QStringLiteral("forg"));
        QVERIFY(f.session.aliases().empty()); // ceg was closed again
    }

    // The main window is 800 x 550 and may grow to 900 x 550: the menu fills it without making
    // it larger, and every caption line and hot letter is whole inside its button, its frame
    // and the window, with the desktop's usual font and with a large one, which the captions
    // shrink from.
    void fillsTheMainWindowWithEveryCaptionWhole_data() {
        QTest::addColumn<double>("points");
        // Zero points means that the application font is left as it is.
        QTest::newRow("usual font") << 0.0;
        QTest::newRow("large font") << 14.0;
    }
    void fillsTheMainWindowWithEveryCaptionWhole() {
        QFETCH(double, points);
        const QFont usual = QApplication::font();
        if (points > 0) {
            QFont large = usual;
            large.setPointSizeF(points);
            QApplication::setFont(large);
        }
        // A failed QVERIFY or QCOMPARE returns from the function at once, so the font is put back
        // by a destructor; otherwise the later tests would run with the large one.
        struct Restore {
            QFont font;
            ~Restore() { QApplication::setFont(font); }
        } restore{usual};
        for (Mode mode : {Normal, Developer, Archive}) {
            for (int width : {800, 900}) {
                const QByteArray what =
                    QByteArray::number(int(mode)) + " at " + QByteArray::number(width);
                // Declared before the fixture and so destroyed after it: the fixture's unique_ptr
                // deletes the menu while the window that holds it is still alive.
                QMainWindow window;
                window.setMaximumSize(900, 550);
                window.resize(width, 550);
                window.show();
                MenuFixture f(mode, true, &window);
                QApplication::processEvents();
                // A menu with too large a minimum size would have pushed the window beyond the
                // size it was given.
                QCOMPARE(window.size(), QSize(width, 550));
                QCOMPARE(f.menu->geometry(), window.rect());
                const QRect menuRect = f.menu->rect();
                // geometry() is relative to the direct parent, which for a button need not be the
                // menu, so the top left corner is mapped into menu coordinates before the
                // comparison.
                auto inMenu = [&](QWidget* w) {
                    return menuRect.contains(
                        QRect(w->mapTo(f.menu.get(), QPoint(0, 0)), w->size()));
                };
                for (QGroupBox* g : f.menu->findChildren<QGroupBox*>())
                    QVERIFY2(inMenu(g), (what + " " + g->title().toUtf8()).constData());
                for (MenuGombKozepes* b : f.menu->buttons()) {
                    if (!b->isVisible()) continue;
                    const QByteArray name = what + " " + b->objectName().toUtf8();
                    QVERIFY2(inMenu(b), name.constData());
                    for (QLabel* line : {b->lab, b->labk}) {
                        // The second line is hidden where a caption has just one.
                        if (!line->isVisible()) continue;
                        QVERIFY2(b->rect().contains(line->geometry()), name.constData());
                        // A QLabel cuts off text that is too wide without any sign of it, so the
                        // text's measured width is compared with the room inside the label.
                        QVERIFY2(line->fontMetrics().horizontalAdvance(line->text()) <=
                                     line->contentsRect().width(),
                                 (name + ": " + line->text().toUtf8()).constData());
                    }
                    // Disabled buttons hide their hot letter, which happens in archive mode.
                    if (!b->lbetu->isVisible()) continue;
                    // The accent of Á and É needs the font's whole height above the baseline.
                    const QFontMetrics fm(b->lbetu->font());
                    QVERIFY2(b->lbetu->height() >= fm.height(), name.constData());
                    QVERIFY2(b->lbetu->width() >= fm.horizontalAdvance(b->lbetu->text()),
                             name.constData());
                    QVERIFY2(b->com->geometry().contains(b->lbetu->geometry()), name.constData());
                }
            }
        }
    }

    // Each button has a picture of its own, and a dimmed one when it is disabled.
    void everyButtonHasItsOwnPicture() {
        MenuFixture f{Developer};
        QSet<QByteArray> seen;
        for (MenuGombKozepes* b : f.menu->buttons()) {
            const QImage on = b->picture_enabled.toImage();
            // This QByteArray constructor copies the pixels, so the entry in `seen` stays valid
            // after the image is gone, and a byte array can be hashed by QSet.
            const QByteArray bits(reinterpret_cast<const char*>(on.constBits()),
                                  static_cast<qsizetype>(on.sizeInBytes()));
            QVERIFY2(!seen.contains(bits), qPrintable(b->objectName()));
            seen.insert(bits);
            QVERIFY2(on != b->picture_disabled.toImage(), qPrintable(b->objectName()));
        }
        // One distinct picture for each of the 23 buttons, the hidden ones included.
        QCOMPARE(seen.size(), 23);
    }

    void letterKeys_data() {
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QStringList>("opened");
        QTest::newRow("a letter") << int(Normal) << "c" << names("cikkek");
        QTest::newRow("capital") << int(Normal) << "H" << names("forghely");
        QTest::newRow("Á") << int(Normal) << "á" << names("atarazas");
        QTest::newRow("É") << int(Normal) << "É" << names("evzaras");
        QTest::newRow("é") << int(Normal) << "é" << names("evzaras");
        // One key press opens both screens that share the letter, one after the other, in the
        // order listed.
        QTest::newRow("shared R") << int(Normal) << "r" << names("forg indexel");
        QTest::newRow("shared E") << int(Normal) << "E" << names("jelent eveny");
        // In archive mode "forg" is disabled, so R is left with "indexel" alone. Both buttons
        // under E are disabled there, so the next row expects nothing.
        QTest::newRow("R in archive") << int(Archive) << "R" << names("indexel");
        QTest::newRow("E in archive") << int(Archive) << "e" << names("");
        // The "install" button is hidden outside developer mode, and its letter must be dead with
        // it.
        QTest::newRow("I outside developer mode") << int(Normal) << "i" << names("");
        QTest::newRow("I in developer mode") << int(Developer) << "i" << names("install");
        QTest::newRow("no button") << int(Normal) << "q" << names("");
        QTest::newRow("not a menu key") << int(Normal) << "ő" << names("");
    }
    void letterKeys() {
        QFETCH(int, mode);
        QFETCH(QString, typed);
        QFETCH(QStringList, opened);
        MenuFixture f{Mode(mode)};
        f.key(typed);
        QCOMPARE(f.opened, opened);
        // A letter that opens nothing is ignored silently, without a message box.
        QVERIFY(f.boxes.shown.empty());
        QVERIFY(f.menu->isVisible());
        // After the last screen returns, the focus rests on the button that opened it: for R that
        // is "indexel", not "forg".
        if (!opened.isEmpty()) QCOMPARE(f.focusedButton(), opened.last());
    }

    void exitLetterClosesTheMenu() {
        MenuFixture f;
        f.key(QStringLiteral("x"));
        QVERIFY(!f.menu->isVisible());
        QVERIFY(f.opened.isEmpty()); // the withdrawal sharing the letter is not opened
    }

    void neighbourMoves_data() {
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("from");
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("to");
        // Down from "kilep" wraps round to "cikkek", and the next row takes the same step back.
        // Rows with equal `from` and `to` say that the focus must stay where it is.
        QTest::newRow("Down on Kilépés") << int(Normal) << "kilep" << int(Qt::Key_Down) << "cikkek";
        QTest::newRow("Up on Cikkek") << int(Normal) << "cikkek" << int(Qt::Key_Up) << "kilep";
        QTest::newRow("Right on Dokumentáció")
            << int(Normal) << "pad" << int(Qt::Key_Right) << "pad";
        QTest::newRow("Left on E-vények") << int(Normal) << "eveny" << int(Qt::Key_Left) << "eveny";
        QTest::newRow("Right on Vény visszavonása")
            << int(Normal) << "venyvissza" << int(Qt::Key_Right) << "nevjegy";
        QTest::newRow("Left on Szervíz in archive")
            << int(Archive) << "dbu" << int(Qt::Key_Left) << "cikkek";
        QTest::newRow("Up on Névjegy in archive")
            << int(Archive) << "nevjegy" << int(Qt::Key_Up) << "nevjegy";
        QTest::newRow("Down on Elszámolási kódok")
            << int(Normal) << "elszkod" << int(Qt::Key_Down) << "ceg";
    }
    void neighbourMoves() {
        QFETCH(int, mode);
        QFETCH(QString, from);
        QFETCH(int, key);
        QFETCH(QString, to);
        MenuFixture f{Mode(mode)};
        f.menu->button(from)->com->setFocus();
        // Confirms the starting point first; a row that expects no move would otherwise prove
        // little.
        QCOMPARE(f.focusedButton(), from);
        QTest::keyClick(f.menu->button(from)->com, Qt::Key(key));
        QCOMPARE(f.focusedButton(), to);
        QVERIFY(f.opened.isEmpty());
    }

    void searchBackToItselfGoesToKilepes() {
        // A disabled start whose neighbours lead back to it: the focus lands on Kilépés.
        MenuFixture f{Archive};
        MenuGombKozepes* start = f.b("elszamzar"); // Down: evzaras, Down: elszamzar
        QVERIFY(!start->isEnabled());
        // The focus starts on a third button, so finding it on "kilep" afterwards shows that the
        // call moved it.
        f.b("cikkek")->com->setFocus();
        // Called directly, because a disabled button gets no key presses. "evzaras" is disabled in
        // archive mode as well, so the search goes on Down from it and arrives at "elszamzar",
        // where it began.
        QVERIFY(start->tovabblep(QStringLiteral("elszamzar"), QStringLiteral("evzaras"),
                                 Direction::Down));
        QCOMPARE(f.focusedButton(), QStringLiteral("kilep"));
        // An empty neighbour name gives false, and so does "nincs", which is none of the 23 button
        // names.
        QVERIFY(!start->tovabblep(QStringLiteral("pad"), QString(), Direction::Right));
        QVERIFY(
            !start->tovabblep(QStringLiteral("pad"), QStringLiteral("nincs"), Direction::Right));
    }

    void escapeAndCtrlEnd() {
        MenuFixture f;
        // The scripted answer to the exit question: false keeps the menu open, true further down
        // closes it.
        f.boxes.answers = {false};
        QTest::keyClick(f.b("forg")->com, Qt::Key_Escape);
        QVERIFY(f.menu->isVisible());
        const ShownBox exitQuestion{"question", "", "Kilép?"};
        // Comparing the whole list also proves that the question came once and that no other box
        // was shown.
        QVERIFY(f.boxes.shown == std::vector<ShownBox>{exitQuestion});
        QCOMPARE(f.focusedButton(), QStringLiteral("forg"));
        f.boxes.answers = {true};
        QTest::keyClick(f.b("forg")->com, Qt::Key_Escape);
        QVERIFY(!f.menu->isVisible());

        MenuFixture g;
        // Ctrl+End closes the menu without the question that Esc asks, hence the empty list of
        // boxes.
        QTest::keyClick(g.b("oep")->com, Qt::Key_End, Qt::ControlModifier);
        QVERIFY(!g.menu->isVisible());
        QVERIFY(g.boxes.shown.empty());
    }

    void archiveMode() {
        MenuFixture f{Archive};
        QCOMPARE(f.menu->archiveLabel()->text(), QStringLiteral("ARCHÍV 2023"));
        QVERIFY(f.menu->archiveLabel()->isVisible());
        const QStringList off = names("forg tbelszam jelent tblemez eveny venyvissza elszamzar "
                                      "evzaras mentes mentvissza ftp");
        for (MenuGombKozepes* b : f.menu->buttons()) {
            // "install" is hidden in this mode, and isVisible() is false for anything inside a
            // hidden button, so its letter could not follow the rule checked below.
            if (b->objectName() == QLatin1String("install")) continue;
            const bool disabled = off.contains(b->objectName());
            QCOMPARE(b->isEnabled(), !disabled);
            QCOMPARE(b->lbetu->isVisible(), !disabled);
            QCOMPARE(b->com->isEnabled(), !disabled);
        }
        QVERIFY(f.b("forg")->picture_disabled.toImage() != f.b("forg")->picture_enabled.toImage());
        // "forg", which has the focus first in normal mode, is disabled here, so the focus starts
        // on "cikkek".
        QCOMPARE(f.focusedButton(), QStringLiteral("cikkek"));
    }

    void refreshAfterAScreen() {
        MenuFixture f;
        bool clockStopped = false;
        f.duringScreen = [&](const QString&) {
            // The clock has to be looked at from inside the screen, since it runs again by the
            // time the key click returns.
            clockStopped = !f.menu->clockTimer()->isActive();
            f.session.kinyit("naplo"); // a screen that forgets to close its table
            f.setOrganisationName("Új Név Bt.");
        };
        f.b("ceg")->com->setFocus();
        QTest::keyClick(f.b("ceg")->com, Qt::Key_Return);
        QCOMPARE(f.opened, QStringList{QStringLiteral("ceg")});
        QVERIFY(clockStopped);
        QVERIFY(f.menu->clockTimer()->isActive());
        // The menu closed the table that the screen left open.
        QVERIFY(f.session.aliases().empty());
        QCOMPARE(f.menu->organisationName(), QStringLiteral("Új Név Bt."));
        QCOMPARE(f.focusedButton(), QStringLiteral("ceg"));

        // After the year-end close the menu is left as the screen left it.
        f.setOrganisationName("Harmadik Név");
        f.b("evzaras")->com->click();
        // The hook opened "naplo" again, and this time it stays open. The session reports the
        // alias in capitals.
        QCOMPARE(f.session.aliases(), std::vector<std::string>{"NAPLO"});
        QCOMPARE(f.menu->organisationName(), QStringLiteral("Új Név Bt."));
    }

    void screenNotBuiltSaysSo() {
        MenuFixture f;
        f.b("oep")->com->click();
        QCOMPARE(f.boxes.shown.size(), size_t(1));
        QCOMPARE(f.boxes.shown[0].kind, std::string("information"));
        QVERIFY(
            QString::fromStdString(f.boxes.shown[0].text).contains(QStringLiteral("OEP törzs")));
        QVERIFY(f.menu->isVisible());
    }

    void reindexFromTheMenuAsksAndTakesAllTables() {
        MenuFixture f;
        f.b("indexel")->com->click();
        f.b("mentes")->com->click();
        // Checked before the contexts are indexed: [0] belongs to "indexel" and [1] to "mentes",
        // in the order of the clicks.
        QCOMPARE(f.contexts.size(), size_t(2));
        QVERIFY(f.contexts[0].askFirst && f.contexts[0].allTables);
        QVERIFY(!f.contexts[1].askFirst && !f.contexts[1].allTables);
        // QCOMPARE needs both sides to have the same type, hence the cast of the menu pointer to
        // QWidget*.
        QCOMPARE(f.contexts[0].parent, static_cast<QWidget*>(f.menu.get()));
    }

    void mouseOnCaptionAndFace() {
        MenuFixture f;
        // The click lands on the second caption line, not on the face, and must still open the
        // screen.
        QTest::mouseClick(f.b("ceg")->labk, Qt::LeftButton);
        QCOMPARE(f.opened, QStringList{QStringLiteral("ceg")});
        // Press and release are sent separately so that the pressed look can be checked in
        // between; the screen has opened once the button is released.
        QTest::mousePress(f.b("mentes")->com, Qt::LeftButton);
        QVERIFY(f.b("mentes")->com->drawnPressed());
        QTest::mouseRelease(f.b("mentes")->com, Qt::LeftButton);
        QCOMPARE(f.opened.last(), QStringLiteral("mentes"));
        // A disabled button does nothing.
        MenuFixture a{Archive};
        QTest::mouseClick(a.b("forg")->lab, Qt::LeftButton);
        QVERIFY(a.opened.isEmpty());
    }

    void openingAnimation() {
        MenuFixture f(Normal, false);
        QCOMPARE(f.menu->phase(), Menu::Phase::Opening);
        QVERIFY(!f.b("cikkek")->isVisible());
        f.key(QStringLiteral("c")); // a letter during the animation chooses nothing
        QVERIFY(f.opened.isEmpty());
        // Nothing calls finishOpening() here: the macro keeps processing events until the
        // animation ends by itself, and fails after 5000 ms.
        QTRY_COMPARE_WITH_TIMEOUT(f.menu->phase(), Menu::Phase::Ready, 5000);
        QCOMPARE(f.menu->logoHeight(), 60);
        QVERIFY(f.b("cikkek")->isVisible());
        QVERIFY(f.menu->clockTimer()->isActive());
        QCOMPARE(f.menu->organisationName(), QStringLiteral("Példa Gyógyászati Kft."));
    }

    void clickOnTheClockCloses() {
        MenuFixture f;
        QWidget* clock = nullptr;
        for (QWidget* w : f.menu->findChildren<QWidget*>())
            if (QString::fromLatin1(w->metaObject()->className()) ==
                QLatin1String("wz::ui::AnalogClock"))
                clock = w;
        QVERIFY(clock);
        QTest::mouseClick(clock, Qt::LeftButton);
        QVERIFY(!f.menu->isVisible());
    }

    void redButtons() {
        MenuGombPiros big(QStringLiteral("Elszámolás|indítása"), true);
        MenuGombPiros small(QStringLiteral("OK"), false);
        QVERIFY(big.sizeHint().width() > small.sizeHint().width());
        int clicks = 0;
        // Clicks are counted across both states: the first, while enabled, adds one, and the
        // second, after setEnabled(false), adds none.
        QObject::connect(&small, &QAbstractButton::clicked, [&] { ++clicks; });
        small.resize(small.sizeHint());
        small.show();
        QTest::mouseClick(&small, Qt::LeftButton);
        small.setEnabled(false);
        QTest::mouseClick(&small, Qt::LeftButton);
        QCOMPARE(clicks, 1);
        // grab() makes the widgets paint themselves, so the drawing code runs for `big` too,
        // though it is never shown.
        QVERIFY(!big.grab().isNull() && !small.grab().isNull());
    }

    void failuresGoToTheErrorHandler() {
        // The menu is left in its opening phase so that ceg.dbf can be removed before
        // finishOpening() reads it.
        MenuFixture f(Normal, false);
        f.duringScreen = [](const QString&) { throw std::runtime_error("képernyő hiba"); };
        int failures = 0;
        std::string what;
        f.menu->setFailureHandler([&] {
            ++failures;
            try {
                // A bare throw passes on the exception being handled and ends the program if there
                // is none, so the menu must call the handler from within its catch block.
                throw;
            } catch (const std::exception& e) {
                what = e.what();
            }
            f.menu->closeMenu(); // the handler ends the run
        });
        std::filesystem::remove(f.dir.file("ceg.dbf")); // the organisation record is gone
        f.menu->finishOpening();
        QCOMPARE(failures, 1);
        // The message has to name the table that could not be opened.
        QVERIFY(what.find("ceg") != std::string::npos);
        QVERIFY(!f.menu->isVisible());

        MenuFixture g;
        // The copied hook captures nothing, so it does not depend on the first fixture. It makes
        // the screen itself throw, where the first half failed on the organisation record.
        g.duringScreen = f.duringScreen;
        g.menu->setFailureHandler([&] { g.menu->closeMenu(); });
        // click() runs the screen before it returns, so the handler has already closed the menu at
        // the next line.
        g.b("cikkek")->com->click();
        QVERIFY(!g.menu->isVisible());
    }
};

// The moc output is included below because a class with Q_OBJECT defined in a .cpp file needs its
// meta-object code in the same translation unit.
WZ_QTEST_MAIN(MenuTest)
#include "menu_test.moc"
