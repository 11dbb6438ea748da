// The repricing screen over a real installation: what it offers, the run with and without the
// consumer price and its progress, the missing source table, the exit, and the fund master or
// item master held elsewhere.
#ifndef Q_MOC_RUN
#include "core/platform/clock.h"
#include "core/startup/failure.h"
#include "core/store/session.h"
#include "core/store/store_error.h"
#include "items_fixture.h"
#include "masterdata/repricing.h"
#endif
#include "core/ui/field_formats.h"
#include "core/ui/screen_registry.h"
#include "masterdata/screens/register_items.h"
#include "masterdata/screens/repricing_screen.h"
#include "qt_test_main.h"
#include "support/scripted_message_boxes.h"
#include "ui_test_support.h"

#include <QCheckBox>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <filesystem>
#include <memory>

using wz::masterdata::RepricingScreen;
using wz::masterdata::test::Install;
using wz::masterdata::test::Source;
using wz::ui::ShownBox;
namespace store = wz::store;
namespace fs = std::filesystem;

namespace {

// Two different days, so that the results tell them apart: the screen offers the day passed to it
// (2025.04.15), while the item's ufd is stamped with the day in the run state (20250414).
constexpr wz::core::Date kToday{2025, 4, 15};
constexpr wz::core::Date kStarted{2025, 4, 14};

// One own item (far 500) that the fund reprices from 2025.03.01, and a fund product nobody
// keeps; the fund master still holds last month's product.
struct Prices : Install {
    // The three codes tell the outcomes apart. 111111111 is in both the item master and the
    // source, 999999999 in the source alone, and 888888888 in the old fund master alone, so it is
    // gone once the source has replaced that table. The local session closes at the end, which the
    // screen needs for its exclusive open.
    Prices() {
        addItem({"111111111", "MANKO"});
        addSource({"111111111", "1000", "900", "810", 20250301});
        addSource({"999999999"});
        store::Session w;
        store::Table& oep = w.open(data + "/oep.dbf");
        oep.appendBlank();
        oep.replace("cikk", std::string("888888888"));
    }
    // "far tbar tbft ufd" of the item, as another workstation reads it.
    std::string item() const {
        // Reads the first record, which is the one item these tests compare, from a session of its
        // own, so values not yet written would not show.
        store::Session s;
        store::Table& t = s.open(items());
        t.goTop();
        return t.number("far").toString() + " " + t.number("tbar").toString() + " " +
               t.number("tbft").toString() + " " + std::to_string(t.date("ufd").ymd);
    }
    // Read in code order, so the expected lists don't depend on the order in which records were
    // written. It fails while a screen holds the fund master, so tests call it after the screen or
    // the run has let go.
    std::vector<std::string> fundCodes() const {
        store::Session s;
        store::Table& t = s.open(data + "/oep.dbf", store::openOptions("", "cikk"));
        std::vector<std::string> out;
        for (t.goTop(); !t.eof(); t.skip()) out.push_back(t.trimmed("cikk"));
        return out;
    }
    // Looks for the March 2025 copy by name, the one a run with the date 2025.03.01 leaves.
    bool archived() const { return fs::exists(org + "/ARHCIK/CIKK_2025_03.dbf"); }
};

// The widget is declared last and so goes first, before the session and the run state handed to
// it. The search path is set before the widget is made, because its constructor already opens the
// fund master.
struct Screen {
    store::Session session;
    wz::core::RunState state;
    std::unique_ptr<RepricingScreen> w;
    explicit Screen(const Install& in) : state(in.state(kStarted)) {
        in.searchHere(session);
        w = std::make_unique<RepricingScreen>(session, state, kToday);
        wz::ui::test::activate(w.get());
    }
};

} // namespace

class RepricingScreenTest : public QObject {
    Q_OBJECT
private slots:
    // Both ways out must behave alike, so they share one test body.
    void opensOnTodayAndLeavingChangesNothing_data() {
        QTest::addColumn<bool>("escape");
        QTest::newRow("exit button") << false;
        QTest::newRow("Escape") << true;
    }
    void opensOnTodayAndLeavingChangesNothing() {
        QFETCH(bool, escape);
        Prices in;
        // Taken before the screen exists, as the value that leaving must not change.
        const std::string before = in.item();
        wz::ui::ScriptedMessageBoxes boxes;
        {
            // The screen has to be gone before fundCodes() can open the fund master again, hence
            // the block.
            Screen s(in);
            QCOMPARE(s.w->windowTitle(), QString::fromUtf8("Átárazás"));
            QStringList labels;
            for (QLabel* l : s.w->findChildren<QLabel*>()) labels << l->text();
            QVERIFY(labels.contains(QString::fromUtf8("Árváltozás dátuma")));
            QCOMPARE(s.w->dateEdit()->text(), QStringLiteral("2025.04.15"));
            QCOMPARE(s.w->farBox()->text(), QString::fromUtf8("A fogyasztói ár is átírható?"));
            QVERIFY(s.w->farBox()->isChecked());
            // Nobody else may use the fund master while the screen is open.
            store::Session other;
            QVERIFY_THROWS_EXCEPTION(store::StoreError, other.open(in.data + "/oep.dbf"));
            // The key goes to the date field, not to the dialog, so this also shows that the field
            // lets Escape through.
            if (escape)
                QTest::keyClick(s.w->dateEdit(), Qt::Key_Escape);
            else
                s.w->exitButton()->click();
            QVERIFY(!s.w->isVisible());
            QCOMPARE(s.w->result(), int(QDialog::Rejected));
        }
        QVERIFY(boxes.shown.empty());
        QCOMPARE(in.item(), before);
        QVERIFY(!in.archived());
        QCOMPARE(in.fundCodes(), std::vector<std::string>{"888888888"});
    }

    // The item starts with far 500 and the source brings 1000. Ticked, the box lets 1000 through;
    // unticked, 500 stays. The other prices and ufd are the same in both rows, so the box governs
    // far alone.
    void okReprices_data() {
        QTest::addColumn<bool>("overwriteFar");
        QTest::addColumn<QString>("item"); // far tbar tbft ufd afterwards
        QTest::newRow("consumer price too") << true << "1000.00 900.00 810.00 20250414";
        QTest::newRow("consumer price kept") << false << "500.00 900.00 810.00 20250414";
    }
    void okReprices() {
        QFETCH(bool, overwriteFar);
        QFETCH(QString, item);
        Prices in;
        wz::ui::ScriptedMessageBoxes boxes;
        Screen s(in);
        // Replaces the offered day with the one from which the source record for 111111111
        // applies.
        s.w->dateEdit()->setText(QStringLiteral("2025.03.01"));
        s.w->farBox()->setChecked(overwriteFar);
        // Collects the bar's steps in the order they come. Qt signals a change of value only, so
        // setting the same value twice adds one entry.
        std::vector<int> values;
        QObject::connect(s.w->progressBar(), &QProgressBar::valueChanged,
                         [&](int v) { values.push_back(v); });
        // The click runs the whole repricing, message included, before it returns, so the checks
        // can follow directly.
        s.w->okButton()->click();
        QVERIFY(!s.w->isVisible());
        QCOMPARE(s.w->result(), int(QDialog::Accepted));
        QCOMPARE(boxes.shown,
                 (std::vector<ShownBox>{{"information", "", "Az átárazás megtörtént!"}}));
        QCOMPARE(QString::fromStdString(in.item()), item);
        QVERIFY(in.archived());
        // The old 888888888 is gone and both source codes are in, including the one that no item
        // uses.
        QCOMPARE(in.fundCodes(), (std::vector<std::string>{"111111111", "999999999"}));
        // Two source records and one item, in order, up to a full bar.
        QCOMPARE(s.w->progressBar()->maximum(), 3);
        QVERIFY(!values.empty());
        // Sorted rather than an exact list: the bar may jump or start anywhere, but it must not
        // run backwards.
        QVERIFY(std::is_sorted(values.begin(), values.end()));
        QCOMPARE(values.back(), 3);
        // The 2 is the point where both source records are done and the item is still to come.
        QVERIFY(std::find(values.begin(), values.end(), 2) != values.end());
        // After a finished run the fund master is closed although the screen object still exists.
        // The comparison of the fund codes above relies on that too.
        QVERIFY(!s.session.isOpen("oep"));
    }

    void barIsFullWhenTheEndMessageShows() {
        // A deleted item is counted in the bar's total but never walked: the bar must still
        // stand at its end when the message says the repricing is done.
        Prices in;
        // Makes the total four, two source records and two items, while the walk covers three. A
        // bar moved by the walk alone would stop one short.
        in.addItem({.cikk = "222222222", .cikknev = "TOROLT"}, true);
        wz::ui::ScriptedMessageBoxes boxes;
        Screen s(in);
        s.w->dateEdit()->setText(QStringLiteral("2025.03.01"));
        // No position on the bar is -1, so the last comparison fails if the hook was never called.
        int atMessage = -1;
        // The position is taken while the message is up. Reading it after the click would not tell
        // whether the bar was filled before the message or after it.
        boxes.onShown = [&](const ShownBox&) { atMessage = s.w->progressBar()->value(); };
        s.w->okButton()->click();
        // With a single box shown, the position remembered is known to be the one at the end
        // message.
        QCOMPARE(boxes.shown.size(), size_t(1));
        QCOMPARE(atMessage, s.w->progressBar()->maximum());
    }

    void missingSourceClosesTheScreen() {
        Prices in;
        // Removed before the screen opens, which still succeeds: the source is looked for when OK
        // is pressed, not at opening.
        fs::remove(in.data + "/micikkek.dbf");
        const std::string before = in.item();
        wz::ui::ScriptedMessageBoxes boxes;
        Screen s(in);
        s.w->okButton()->click();
        QVERIFY(!s.w->isVisible());
        const std::string text = "Hiányzik a " + wz::masterdata::repricingSourcePath(in.main) +
                                 ".DBF, átárazás nem végezhető!";
        // The message names the full path of the file, built from this installation's main
        // directory, so it can't be a fixed text.
        QCOMPARE(boxes.shown, (std::vector<ShownBox>{{"error", "Hiba", text}}));
        s.w.reset(); // the fund master is held until the screen goes
        QVERIFY(!s.session.isOpen("oep"));
        QCOMPARE(in.item(), before);
        // The stop has to come before any work: no archive copy, no price changed, and last
        // month's fund master still whole.
        QVERIFY(!in.archived());
        QCOMPARE(in.fundCodes(), std::vector<std::string>{"888888888"});
    }

    void fundMasterInUseRefusesTheOpening() {
        Prices in;
        store::Session holder;
        // An ordinary open in another session is enough to refuse the screen its exclusive one.
        holder.open(in.data + "/oep.dbf");
        store::Session session;
        in.searchHere(session);
        const wz::core::RunState state = in.state();
        QVERIFY_THROWS_EXCEPTION(store::StoreError, RepricingScreen(session, state, kToday));
        // The session belongs to the caller and lives on after the exception, so a table left open
        // in it would stay held.
        QVERIFY(!session.isOpen("oep"));
    }

    void itemMasterInUseFailsThroughTheMenu() {
        // From the menu's entry: the run's store failure reaches the menu's failure handler,
        // and neither table has changed.
        Prices in;
        const std::string before = in.item();
        store::Session holder;
        // The item master is blocked and not the fund master, so the screen still opens and the
        // failure comes later, from the run started by OK.
        holder.open(in.items());
        wz::ui::ScreenRegistry registry;
        // A day other than kToday, so that the date offered in the field proves that the menu
        // entry takes it from this clock. It is passed by address and must outlive the calls that
        // use it.
        const wz::core::FixedClock clock(wz::core::Date{2025, 3, 1});
        // The registration wants an item picker as well; this one answers with nine blanks, as
        // wide as the codes used here.
        wz::masterdata::registerItemScreens(
            registry, [](auto&, auto&, std::string_view, QWidget*) { return std::string(9, ' '); },
            &clock);
        const wz::ui::ScreenOpener* open = registry.find("atarazas");
        QVERIFY(open);
        QString offered;
        // Has to be queued first, since opening the screen blocks until it closes. It notes the
        // offered date and presses OK inside the modal loop.
        QTimer::singleShot(0, [&] {
            auto* w = dynamic_cast<RepricingScreen*>(QApplication::activeModalWidget());
            if (!w) return;
            offered = w->dateEdit()->text();
            w->okButton()->click();
        });
        store::Session session;
        in.searchHere(session);
        wz::core::RunState state = in.state();
        wz::ui::ScriptedMessageBoxes boxes;
        wz::ui::ScreenContext context{nullptr, session, state};
        // The failure must travel out of the modal screen and through the opener to this caller. A
        // normal return therefore counts as an error.
        try {
            (*open)(context);
            QFAIL("the run did not fail");
        } catch (const wz::core::Failure& f) {
            // The report names the screen, and the store's error in Hungarian.
            QCOMPARE(f.report().number, wz::core::kStoreFailureBase + int(store::ErrorCode::InUse));
            QCOMPARE(f.report().routine, std::string("atarazas"));
            QVERIFY(f.report().message.find("munkaállomás") != std::string::npos);
        }
        QCOMPARE(offered, QStringLiteral("2025.03.01"));
        QVERIFY(boxes.shown.empty());
        holder.closeAll();
        QCOMPARE(in.item(), before);
        // The caller's session is still alive here, so being able to read the fund master also
        // shows that the failed run has released it.
        QCOMPARE(in.fundCodes(), std::vector<std::string>{"888888888"});
    }
};

WZ_QTEST_MAIN(RepricingScreenTest)
#include "repricing_screen_test.moc"
