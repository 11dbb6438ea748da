// The record buttons over a real table: the states, the navigation rules, every hook and its
// result, transactions across tables, record locks held by another process, Esc.
#ifndef Q_MOC_RUN
#include "core/store/child_process.h" // tests/core/store
#include "core/store/io/journal.h"
#include "core/store/session.h"
#include "core/store/store_error.h"
#include "support/temp_dir.h"
#endif
#include "core/ui/form_runtime.h"
#include "core/ui/unigomb.h"
#include "qt_test_main.h"
#include "support/scripted_message_boxes.h"
#include "ui_test_support.h"

#include <QAbstractButton>
#include <QDialog>
#include <QLineEdit>
#include <QTabWidget>
#include <QVBoxLayout>
#include <functional>
#include <memory>

using namespace wz::ui;
namespace store = wz::store;
using U = wz::ui::Unigomb;

namespace {

// kod(3) gives "K3". The KOD column made below is five characters wide, so the numbering fits up
// to K9999.
std::string kod(int n) {
    return "K" + std::to_string(n);
}

// A dispensing-place-like table of `rows` records (KOD "K1".., NEV "Hely 1"..) and a journal
// table that the hooks write to, so "other tables" can be checked.
struct Tables {
    // Declared first because the two paths below are built from it: members are initialized in
    // declaration order, so dir must exist before dir.file() is called.
    wz::test::TempDir dir;
    std::string places = dir.file("helyek.dbf");
    std::string journal = dir.file("naplo.dbf");
    // Writes the tables through a session of its own that ends with the constructor, so a form
    // opened afterwards starts from what is stored. With rows 0 the loop does not run and the
    // place table stays empty.
    explicit Tables(int rows) {
        // The "nev" index lets a form walk the places by name; without an order they come in
        // record order.
        store::Session::createTable(places, {{"KOD", 'C', 5}, {"NEV", 'C', 30}},
                                    {{"nev", "nev", store::idx::KeyType::Text}});
        store::Session::createTable(journal, {{"MIT", 'C', 20}});
        store::Session s;
        store::Table& t = s.open(places);
        for (int i = 1; i <= rows; ++i) {
            t.appendBlank();
            t.replace("kod", kod(i));
            t.replace("nev", "Hely " + std::to_string(i));
        }
    }
    // Counts and names as another workstation sees them.
    uint32_t committedPlaces() {
        // A new session on every call has no part in the form's open transaction, so an
        // uncommitted append is not counted. visibleCount also leaves out deleted records, so a
        // committed delete lowers the number.
        store::Session s;
        return s.open(places).visibleCount();
    }
    uint32_t committedJournal() {
        store::Session s;
        return s.open(journal).visibleCount();
    }
};

// The form of the tests: the code is editable only in a new record (set_etc_control), the
// remark is designed disabled, the address sits on a page.
struct PlaceForm : RecordFormHooks {
    // Members are destroyed in reverse order: the session stands first so that it outlives the
    // form, the runtime and the buttons that work on it.
    store::Session session;
    QDialog form;
    QLineEdit* kodEdit;
    QLineEdit* nevEdit;
    QLineEdit* megjEdit;
    QLineEdit* cimEdit;
    // Stands before gomb because gomb receives it as a raw pointer and so has to go first. Both
    // are built on the form, and being declared after it they are gone before the form is.
    std::unique_ptr<FormRuntime> runtime;
    std::unique_ptr<Unigomb> gomb;

    // Hook results and what the hooks saw.
    bool appendBefore = true, appendAfter = true, modifyBefore = true, modifyAfter = true,
         deleteOk = true;
    // Names of the hooks in the order they ran; refresh_form and set_etc_control are not recorded.
    // An empty list proves that a button stopped before asking its hook.
    std::vector<std::string> calls;
    std::function<void()> findAction;
    std::function<void()> printAction;
    // When set, append_before_function begins a transaction level and leaves it open, so that Undo
    // has two levels to close.
    bool nestedInHook = false;
    std::function<Leave()> nameCheck; // the leave check of the name field, when set

    // Builds the widgets in their designed state first, then the runtime, then the buttons, and
    // initializes last. The order matters: the designed enabled states are remembered from what
    // the widgets are at that time.
    explicit PlaceForm(Tables& tables, const std::string& order = {}) {
        session.open(tables.journal);
        session.open(tables.places, store::openOptions("helyek", order));
        auto* l = new QVBoxLayout(&form);
        kodEdit = new QLineEdit(&form);
        nevEdit = new QLineEdit(&form);
        megjEdit = new QLineEdit(&form);
        // Has to happen before the buttons take over, because a field designed disabled must stay
        // disabled in edit mode too.
        megjEdit->setEnabled(false);
        auto* tabs = new QTabWidget(&form);
        // Created without a parent; addTab hands it to the tab widget, which then owns it together
        // with the address field.
        auto* page = new QWidget;
        cimEdit = new QLineEdit(page);
        tabs->addTab(page, QStringLiteral("Cím"));
        for (QWidget* w : std::initializer_list<QWidget*>{kodEdit, nevEdit, megjEdit, tabs})
            l->addWidget(w);
        kodEdit->setEnabled(false); // only a new record gets a code
        runtime = std::make_unique<FormRuntime>(&form);
        // The lambda looks at nameCheck when the field is left, not now, so a test can set the
        // check after the form is built. With none set, leaving is accepted.
        runtime->addField(nevEdit,
                          {{}, [this] { return nameCheck ? nameCheck() : Leave::accept(); }});
        gomb = std::make_unique<Unigomb>(&form, session, "helyek", *this, runtime.get());
        l->addWidget(gomb.get());
        // The window must be shown and active before initialize, otherwise the focus it sets would
        // not show up in QApplication::focusWidget().
        wz::ui::test::activate(&form);
        gomb->initialize();
    }
    // The buttons hold a reference to this object as their hooks. Dropping them in the destructor
    // body means that this is still a complete PlaceForm while they go.
    ~PlaceForm() override { gomb.reset(); }

    store::Table& t() { return session.table("helyek"); }
    QAbstractButton* b(U::Button which) { return gomb->button(which); }
    // Clicks from code, which does not move the focus to the button as a mouse click may. A failed
    // QVERIFY2 returns from this helper alone; the calling test runs on, with the failure
    // recorded.
    void press(U::Button which) {
        QVERIFY2(b(which)->isEnabled(), "pressed a disabled button");
        b(which)->click();
        QApplication::processEvents();
    }
    // Enabled buttons as a string of their indexes' letters, to compare whole sets at once.
    QString enabled() {
        // Button 0 is A, button 1 is B and so on: with just buttons 0 and 3 enabled the result is
        // "AD".
        QString s;
        for (int i = 0; i < U::ButtonCount; ++i)
            if (b(U::Button(i))->isEnabled()) s += QChar(u'A' + i);
        return s;
    }
    static QString set(std::initializer_list<U::Button> on) {
        // The outer loop runs over the button indexes, so the letters come out in the same order
        // as in enabled() whatever the order of the list. A button listed twice would give its
        // letter twice and never match.
        QString s;
        for (int i = 0; i < U::ButtonCount; ++i)
            for (U::Button x : on)
                if (x == i) s += QChar(u'A' + i);
        return s;
    }
    void journal(const char* what) {
        // Goes through the form's own session, so the entry belongs to whatever transaction the
        // button has open and is committed or rolled back with it.
        store::Table& j = session.table("naplo");
        j.appendBlank();
        j.replace("mit", std::string(what));
    }

    bool append_before_function() override {
        calls.push_back("append_before");
        if (nestedInHook) session.begin(); // a form may open its own level and leave it open
        // Written before the answer is returned, so even a refused append leaves a change in
        // another table that has to be rolled back.
        journal("uj");
        return appendBefore;
    }
    bool append_after_function() override {
        calls.push_back("append_after");
        // Refuses before touching the record, so the blank record stays as it was and a second
        // Save can still fill it.
        if (!appendAfter) return false;
        t().replace("kod", kodEdit->text().toStdString());
        t().replace("nev", nevEdit->text().toStdString());
        return true;
    }
    bool modify_before_function() override {
        calls.push_back("modify_before");
        return modifyBefore;
    }
    bool modify_after_function() override {
        calls.push_back("modify_after");
        if (!modifyAfter) return false;
        // The code is not written back, since its field is not editable while modifying.
        t().replace("nev", nevEdit->text().toStdString());
        journal("modositas");
        return true;
    }
    // Only logs and answers; marking the record deleted is left to the buttons. The journal entry
    // is written even when the answer is no.
    bool delete_function() override {
        calls.push_back("delete");
        journal("torles");
        return deleteOk;
    }
    bool find_function() override {
        calls.push_back("find");
        if (findAction) findAction();
        return true;
    }
    bool print_function() override {
        calls.push_back("print");
        if (printAction) printAction();
        return true;
    }
    void set_etc_control() override { kodEdit->setEnabled(true); }
    void refresh_form() override {
        // After an undone append on an empty table there is no current record to read, so the
        // fields are cleared instead.
        const bool has = t().hasRecord();
        kodEdit->setText(has ? QString::fromStdString(t().trimmed("kod")) : QString());
        nevEdit->setText(has ? QString::fromStdString(t().trimmed("nev")) : QString());
    }
};

// The set for a record that is neither first nor last: all but Save and Undo, which belong to
// editing.
const QString kBrowsingAll =
    PlaceForm::set({U::Gomb_Top, U::Gomb_Prev, U::Gomb_Next, U::Gomb_Last, U::Gomb_Find,
                    U::Gomb_New, U::Gomb_Modify, U::Gomb_Delete, U::Gomb_Print, U::Gomb_Cancel});
const QString kEditing = PlaceForm::set({U::Gomb_Save, U::Gomb_Undo});

// The child holds record `recno` locked until it is killed.
int holdLock(const std::string& path, uint32_t recno) {
    store::Session s;
    store::Table& t = s.open(path);
    if (!t.lockRecord(recno)) return 3;
    wz::test::ChildProcess::notifyParent();
    // Keeps the session, and with it the lock, in scope. The loop is needed because pause()
    // returns after a handled signal.
    for (;;) ::pause();
}

} // namespace

// Each slot makes its own tables in a fresh temporary directory and, with them, its own form, so
// the tests share no data and may run in any order.
class UnigombTest : public QObject {
    Q_OBJECT
private slots:
    void buttonsInOrderWithTooltips() {
        Tables tables(0);
        PlaceForm f(tables);
        const QStringList tips{
            QStringLiteral("Első tétel"),       QStringLiteral("Előző tétel"),
            QStringLiteral("Következő tétel"),  QStringLiteral("Utolsó tétel"),
            QStringLiteral("Keresés"),          QStringLiteral("Uj tétel felvitele"),
            QStringLiteral("Tétel módosítása"), QStringLiteral("Tétel törlése"),
            QStringLiteral("Mentés"),           QStringLiteral("Visszaállítás"),
            QStringLiteral("Nyomtatás"),        QStringLiteral("Kilépés")};
        for (int i = 0; i < U::ButtonCount; ++i) {
            // The text in front of the parenthesis must match whole; what follows it names the key
            // that presses the button.
            QVERIFY2(f.b(U::Button(i))->toolTip().startsWith(tips[i] + QStringLiteral(" (")),
                     qPrintable(f.b(U::Button(i))->toolTip()));
            QVERIFY(!f.b(U::Button(i))->icon().isNull());
            QVERIFY(f.b(U::Button(i))->text().isEmpty());
        }
    }

    void openingOnAnEmptyTable() {
        Tables tables(0);
        PlaceForm f(tables);
        QCOMPARE(f.enabled(), PlaceForm::set({U::Gomb_New, U::Gomb_Cancel}));
        QCOMPARE(QApplication::focusWidget(), f.b(U::Gomb_New));
        // kod, nev, megj, cim: as designed, then all disabled for browsing.
        QCOMPARE(f.gomb->saved_enabled_properity(), QStringLiteral("NINI"));
        for (QLineEdit* e : {f.kodEdit, f.nevEdit, f.megjEdit, f.cimEdit}) QVERIFY(!e->isEnabled());
        QCOMPARE(f.gomb->escapeButton(), f.b(U::Gomb_Cancel));
    }

    void oneRecordDisablesTheNavigation() {
        Tables tables(1);
        PlaceForm f(tables);
        // The single record is first and last at once, so all four navigation buttons are off
        // while those that work on the record stay on.
        QCOMPARE(f.enabled(), PlaceForm::set({U::Gomb_Find, U::Gomb_New, U::Gomb_Modify,
                                              U::Gomb_Delete, U::Gomb_Print, U::Gomb_Cancel}));
        QCOMPARE(f.nevEdit->text(), QStringLiteral("Hely 1"));
    }

    void navigationRules() {
        Tables tables(3);
        PlaceForm f(tables);
        const QString atFirst =
            PlaceForm::set({U::Gomb_Next, U::Gomb_Last, U::Gomb_Find, U::Gomb_New, U::Gomb_Modify,
                            U::Gomb_Delete, U::Gomb_Print, U::Gomb_Cancel});
        const QString atLast =
            PlaceForm::set({U::Gomb_Top, U::Gomb_Prev, U::Gomb_Find, U::Gomb_New, U::Gomb_Modify,
                            U::Gomb_Delete, U::Gomb_Print, U::Gomb_Cancel});
        QCOMPARE(f.enabled(), atFirst);
        f.press(U::Gomb_Next);
        QCOMPARE(f.enabled(), kBrowsingAll);
        QCOMPARE(f.t().recno(), 2u);
        // press() does not move the focus, so it is put on Next by hand. Arriving at record 3 then
        // disables the very button that has it, and the focus must pass to one still enabled.
        f.b(U::Gomb_Next)->setFocus();
        f.press(U::Gomb_Next);
        QCOMPARE(f.t().recno(), 3u);
        QCOMPARE(f.enabled(), atLast);
        QCOMPARE(QApplication::focusWidget(), f.b(U::Gomb_Prev));
        QCOMPARE(f.nevEdit->text(), QStringLiteral("Hely 3"));
        f.press(U::Gomb_Top);
        QCOMPARE(f.enabled(), atFirst);
        f.press(U::Gomb_Last);
        QCOMPARE(f.t().recno(), 3u);
        QCOMPARE(QApplication::focusWidget(), f.b(U::Gomb_Top));
        f.press(U::Gomb_Prev);
        QCOMPARE(f.t().recno(), 2u);
    }

    void navigationFollowsTheOrderAndSkipsDeleted() {
        Tables tables(0);
        {
            store::Session s;
            store::Table& t = s.open(tables.places);
            // Appended out of name order on purpose: these become records 1 to 4, and by the index
            // the visible ones come as 2, 1, 3. Walking by record number would fail the checks
            // below.
            for (const char* n : {"Cs", "C", "D", "B"}) {
                t.appendBlank();
                t.replace("nev", std::string(n));
            }
            t.goTo(4); // B
            t.deleteRecord();
        }
        PlaceForm f(tables, "nev");
        QCOMPARE(f.nevEdit->text(), QStringLiteral("C")); // cs sorts after c
        f.press(U::Gomb_Next);
        QCOMPARE(f.nevEdit->text(), QStringLiteral("Cs"));
        f.press(U::Gomb_Last);
        QCOMPARE(f.nevEdit->text(), QStringLiteral("D"));
        f.press(U::Gomb_Top);
        QVERIFY(!f.b(U::Gomb_Prev)->isEnabled()); // the deleted B is not before C
    }

    void newThenSave() {
        Tables tables(2);
        PlaceForm f(tables);
        f.press(U::Gomb_New);
        QCOMPARE(f.gomb->state(), U::State::Appending);
        QVERIFY(f.gomb->aaaa_geteditmode());
        QCOMPARE(f.enabled(), kEditing);
        QCOMPARE(f.gomb->escapeButton(), f.b(U::Gomb_Undo));
        // As designed, plus the code that set_etc_control enables; the remark stays disabled.
        QVERIFY(f.kodEdit->isEnabled() && f.nevEdit->isEnabled() && f.cimEdit->isEnabled());
        QVERIFY(!f.megjEdit->isEnabled());
        QCOMPARE(QApplication::focusWidget(), f.kodEdit);
        QCOMPARE(f.kodEdit->text(), QString()); // the blank record is shown
        f.kodEdit->setText(QStringLiteral("K9"));
        f.nevEdit->setText(QStringLiteral("Új hely"));
        // The blank record exists in the form's session by now, but another session still counts
        // the two stored ones.
        QCOMPARE(tables.committedPlaces(), 2u); // nothing visible before the commit
        f.press(U::Gomb_Save);
        QCOMPARE(f.gomb->state(), U::State::Browsing);
        QCOMPARE(tables.committedPlaces(), 3u);
        // The one entry is the "uj" that append_before_function wrote when New was pressed.
        QCOMPARE(tables.committedJournal(), 1u); // the hook's write went in with it
        QCOMPARE(QApplication::focusWidget(), f.b(U::Gomb_New));
        QCOMPARE(f.gomb->escapeButton(), f.b(U::Gomb_Cancel));
        for (QLineEdit* e : {f.kodEdit, f.nevEdit, f.cimEdit}) QVERIFY(!e->isEnabled());
        QCOMPARE(f.nevEdit->text(), QStringLiteral("Új hely"));
        QCOMPARE(f.session.level(), 0);
    }

    void newThenUndoGoesBackToTheRecord() {
        Tables tables(7);
        PlaceForm f(tables);
        f.t().goTo(5);
        // goTo moved the table without the buttons knowing, so their states are brought up to date
        // by hand. Record 5 of 7 has neighbours on both sides, hence the full browsing set after
        // Undo.
        f.gomb->aaaa_checkmovebutton();
        f.nestedInHook = true;
        f.press(U::Gomb_New);
        // One level comes from New and one from the hook. Undo has to close both, or the level
        // would not be 0 at the end.
        QCOMPARE(f.session.level(), 2);
        QVERIFY(f.calls == std::vector<std::string>{"append_before"});
        f.press(U::Gomb_Undo);
        QCOMPARE(f.t().recno(), 5u);
        QCOMPARE(f.nevEdit->text(), QStringLiteral("Hely 5"));
        // recordCount rather than visibleCount: the appended record must be gone, not merely
        // hidden as deleted.
        QCOMPARE(f.t().recordCount(), 7u);
        QCOMPARE(f.session.table("naplo").recordCount(), 0u); // other tables too
        QCOMPARE(f.session.level(), 0);
        QCOMPARE(f.enabled(), kBrowsingAll);
        QVERIFY(!f.kodEdit->isEnabled());
    }

    void newOnAnEmptyTableThenUndo() {
        Tables tables(0);
        PlaceForm f(tables);
        f.press(U::Gomb_New);
        // There was no record to remember, so -1 stands for "nowhere to go back to".
        QCOMPARE(f.gomb->saved_record_number(), -1L);
        f.press(U::Gomb_Undo);
        QVERIFY(!f.t().hasRecord());
        QCOMPARE(f.t().recordCount(), 0u);
        QCOMPARE(f.enabled(), PlaceForm::set({U::Gomb_New, U::Gomb_Cancel}));
    }

    void refusedAppendIsRolledBack() {
        Tables tables(3);
        PlaceForm f(tables);
        // Starting from record 2 tells a return to the old record apart from a plain jump to the
        // first one.
        f.press(U::Gomb_Next);
        const QString before = f.enabled();
        f.appendBefore = false;
        f.press(U::Gomb_New);
        QCOMPARE(f.gomb->state(), U::State::Browsing);
        QCOMPARE(f.t().recordCount(), 3u);
        // The hook had already written its entry when it refused, so 0 here shows that the
        // rollback reached the other table.
        QCOMPARE(f.session.table("naplo").recordCount(), 0u);
        QCOMPARE(f.t().recno(), 2u);
        QCOMPARE(f.enabled(), before);
        QCOMPARE(f.session.level(), 0);
        QVERIFY(!f.nevEdit->isEnabled());
    }

    void modifyThenSaveOrUndo() {
        Tables tables(2);
        PlaceForm f(tables);
        f.press(U::Gomb_Modify);
        QCOMPARE(f.gomb->state(), U::State::Modifying);
        // True for a new record only; modifying is an edit as well but answers false.
        QVERIFY(!f.gomb->aaaa_geteditmode());
        QCOMPARE(f.enabled(), kEditing);
        QVERIFY(!f.kodEdit->isEnabled()); // designed disabled, no set_etc_control2 for it
        QVERIFY(f.nevEdit->isEnabled());
        QCOMPARE(QApplication::focusWidget(), f.nevEdit);
        f.nevEdit->setText(QStringLiteral("Átnevezett"));
        f.press(U::Gomb_Save);
        QCOMPARE(QApplication::focusWidget(), f.b(U::Gomb_Modify));
        {
            // The braces matter: this session takes the lock on record 1 itself and has to end
            // before the next Modify needs the same record.
            store::Session other;
            store::Table& t = other.open(tables.places);
            t.goTo(1);
            QCOMPARE(QString::fromStdString(t.trimmed("nev")), QStringLiteral("Átnevezett"));
            QVERIFY(t.lockRecord(1)); // the lock went with the save
        }
        f.press(U::Gomb_Modify);
        f.nevEdit->setText(QStringLiteral("Elvetett"));
        f.modifyAfter = true;
        // Writes straight into the open transaction, so Undo has changes in two tables to take
        // back and not just text in a field.
        f.t().replace("nev", std::string("Elvetett"));
        f.journal("kozben");
        f.press(U::Gomb_Undo);
        QCOMPARE(f.nevEdit->text(), QStringLiteral("Átnevezett"));
        QCOMPARE(tables.committedJournal(), 1u); // only the first save's entry
        QCOMPARE(f.session.level(), 0);
    }

    // Another workstation changed the record after it was shown: modify shows what is stored
    // now, and the lock is held until the commit has written the record.
    void modifyEditsTheStoredRecordAndHoldsTheLockThroughTheCommit() {
        Tables tables(2);
        PlaceForm f(tables);
        QCOMPARE(f.nevEdit->text(), QStringLiteral("Hely 1"));
        // A child process stands for the other workstation. It exits with 3 if the lock fails, so
        // the wait() check below also proves that the change was made.
        wz::test::ChildProcess elsewhere([&] {
            store::Session s;
            store::Table& t = s.open(tables.places);
            t.goTo(1);
            if (!t.lockRecord()) return 3;
            t.replace("nev", std::string("Máshol"));
            return 0;
        });
        QCOMPARE(elsewhere.wait(), 0);
        f.press(U::Gomb_Modify);
        QCOMPARE(f.nevEdit->text(), QStringLiteral("Máshol"));

        // Called by the commit at its named steps. At "journal-synced" it tries to lock the record
        // from a second session; getting the lock would mean that the form let go of it too early.
        struct LockProbe : store::CommitHooks {
            store::Table* other = nullptr;
            int probes = 0;
            bool free = false;
            void step(const char* where) override {
                if (std::string_view(where) != "journal-synced") return;
                ++probes;
                if (other->lockRecord(1)) {
                    free = true;
                    // Gives back a lock it did get, so the probe does not itself keep the record
                    // from others.
                    other->unlockAll();
                }
            }
        } probe;
        store::Session otherSession;
        probe.other = &otherSession.open(tables.places);
        f.session.setCommitHooks(&probe);
        f.nevEdit->setText(QStringLiteral("Átnevezett"));
        f.press(U::Gomb_Save);
        // The probe is destroyed before the form, so the session must not be left pointing at it.
        f.session.setCommitHooks(nullptr);
        // Without this check the test would pass even if the commit never reached the probed step,
        // since free starts out false.
        QCOMPARE(probe.probes, 1);
        QVERIFY(!probe.free);
        QVERIFY(probe.other->lockRecord(1)); // let go after the commit
    }

    void refusingHooksKeepTheirState() {
        Tables tables(2);
        PlaceForm f(tables);
        f.modifyBefore = false;
        f.press(U::Gomb_Modify);
        QCOMPARE(f.gomb->state(), U::State::Browsing);
        QCOMPARE(f.session.level(), 0);
        {
            store::Session other; // no lock was taken
            QVERIFY(other.open(tables.places).lockRecord(1));
        }
        f.modifyBefore = true;
        f.modifyAfter = false;
        f.press(U::Gomb_Modify);
        // A refused Save leaves the edit open with the fields enabled, so the user can correct and
        // try again or press Undo.
        f.press(U::Gomb_Save);
        QCOMPARE(f.gomb->state(), U::State::Modifying);
        QCOMPARE(f.enabled(), kEditing);
        QVERIFY(f.nevEdit->isEnabled());
        // New is disabled while modifying, so this edit has to end before the append part can
        // start.
        f.press(U::Gomb_Undo);

        f.appendAfter = false;
        f.press(U::Gomb_New);
        f.press(U::Gomb_Save);
        QCOMPARE(f.gomb->state(), U::State::Appending);
        QCOMPARE(f.enabled(), kEditing);
        QCOMPARE(tables.committedPlaces(), 2u);
        f.appendAfter = true;
        f.kodEdit->setText(QStringLiteral("K3"));
        // Saves the append begun before the refusal, without pressing New again: the count goes
        // from 2 to 3, one record for two Save presses.
        f.press(U::Gomb_Save);
        QCOMPARE(tables.committedPlaces(), 3u);
    }

    void deleteAskingFirst() {
        Tables tables(3);
        ScriptedMessageBoxes boxes;
        PlaceForm f(tables);
        // From the last record the later jump to record 1 after a successful delete can be seen.
        f.press(U::Gomb_Last);
        // No (the default): nothing changes anywhere, the hook is not asked.
        f.press(U::Gomb_Delete);
        const ShownBox asked{"question", "Törlés", std::string(kDeleteQuestion)};
        QVERIFY(boxes.shown == std::vector<ShownBox>{asked});
        // No answer was scripted, so the question fell back to its default.
        QCOMPARE(boxes.defaulted, 1);
        QCOMPARE(f.t().visibleCount(), 3u);
        QCOMPARE(f.t().recno(), 3u);
        QVERIFY(f.calls.empty());
        // Yes but the hook refuses: nothing deleted, the hook's own write stays its own.
        boxes.answers = {true};
        f.deleteOk = false;
        f.press(U::Gomb_Delete);
        QCOMPARE(f.t().visibleCount(), 3u);
        // Yes: deleted, lock released, on the first record.
        boxes.answers = {true};
        f.deleteOk = true;
        f.press(U::Gomb_Delete);
        QCOMPARE(tables.committedPlaces(), 2u);
        QCOMPARE(f.t().recno(), 1u);
        QCOMPARE(f.nevEdit->text(), QStringLiteral("Hely 1"));
        store::Session other;
        // A deleted record keeps its place in the table, so another session can still lock number
        // 3 to show that the form has released it.
        QVERIFY(other.open(tables.places).lockRecord(3));
    }

    void recordLockedByAnotherWorkstation() {
        Tables tables(2);
        // Record 1 is the one the form opens on, so both Modify and Delete run into the lock
        // without any navigation.
        wz::test::ChildProcess child([&] { return holdLock(tables.places, 1); });
        QVERIFY(child.waitReady());
        ScriptedMessageBoxes boxes;
        PlaceForm f(tables);
        const ShownBox inUse{"error", "Hiba", std::string(kRecordInUse)};
        f.press(U::Gomb_Modify);
        QVERIFY(boxes.shown == std::vector<ShownBox>{inUse});
        QCOMPARE(f.gomb->state(), U::State::Browsing);
        QCOMPARE(f.session.level(), 0);
        QVERIFY(!f.nevEdit->isEnabled());
        // If the question came before the lock attempt, this yes would let it through. The second
        // error box and the unused answer show that the lock is tried first.
        boxes.answers = {true};
        f.press(U::Gomb_Delete);
        QVERIFY(boxes.shown == (std::vector<ShownBox>{inUse, inUse})); // asked nothing
        QCOMPARE(tables.committedPlaces(), 2u);
        // Another record is free.
        f.press(U::Gomb_Next);
        f.press(U::Gomb_Modify);
        QCOMPARE(f.gomb->state(), U::State::Modifying);
        f.press(U::Gomb_Undo);
    }

    void escapeFollowsTheState() {
        Tables tables(1);
        PlaceForm f(tables);
        f.press(U::Gomb_Modify);
        // Sent to the field and not to a button, since that is where the user's focus is during an
        // edit.
        QTest::keyClick(f.nevEdit, Qt::Key_Escape);
        QCOMPARE(f.gomb->state(), U::State::Browsing); // Esc pressed Undo
        f.press(U::Gomb_New);
        f.form.close(); // an edit cannot be left by closing the window
        QVERIFY(f.form.isVisible());
        f.press(U::Gomb_Undo);
        QTest::keyClick(f.b(U::Gomb_New), Qt::Key_Escape);
        QVERIFY(!f.form.isVisible()); // Esc pressed Exit
    }

    // Each button answers the key its tooltip names; a disabled one does not. The button with
    // the focus is drawn framed.
    void keysPressTheButtonsAndTheFocusIsFramed() {
        Tables tables(3);
        PlaceForm f(tables);
        const auto key = [&](Qt::Key k, Qt::KeyboardModifiers m = Qt::NoModifier) {
            // Goes to whatever has the focus, as real typing does, so the keys must work from
            // buttons and fields alike.
            QTest::keyClick(QApplication::focusWidget(), k, m);
            QApplication::processEvents();
        };
        const auto at = [&] { return f.gomb->table().recno(); };
        f.b(U::Gomb_Top)->setFocus();
        // The positions run 1, 3, 2, 1, 1, 2: the repeated 1 is PageUp on the first record, where
        // Prev is disabled and the key must do nothing.
        key(Qt::Key_End, Qt::ControlModifier);
        QCOMPARE(at(), 3u);
        QVERIFY(f.b(U::Gomb_Top)->toolTip().contains(QStringLiteral("Ctrl+Home")));
        key(Qt::Key_PageUp);
        QCOMPARE(at(), 2u);
        key(Qt::Key_Home, Qt::ControlModifier);
        QCOMPARE(at(), 1u);
        key(Qt::Key_PageUp); // Prev is disabled on the first record
        QCOMPARE(at(), 1u);
        key(Qt::Key_PageDown);
        QCOMPARE(at(), 2u);
        key(Qt::Key_F2);
        QCOMPARE(f.gomb->state(), U::State::Modifying);
        key(Qt::Key_Insert); // New is disabled while modifying
        QCOMPARE(f.gomb->state(), U::State::Modifying);
        key(Qt::Key_S, Qt::ControlModifier);
        QCOMPARE(f.gomb->state(), U::State::Browsing);
        key(Qt::Key_Insert);
        QCOMPARE(f.gomb->state(), U::State::Appending);
        f.press(U::Gomb_Undo);

        QAbstractButton* b = f.b(U::Gomb_Modify);
        f.b(U::Gomb_New)->setFocus();
        QApplication::processEvents();
        // Both pictures are of the same button in the same state, so the focus is the one thing
        // that differs between them.
        const QImage plain = b->grab().toImage();
        b->setFocus();
        QApplication::processEvents();
        QVERIFY(b->hasFocus());
        QVERIFY(b->grab().toImage() != plain);
    }

    void hookCallsRestoreSelectionOrderAndDeletedHiding() {
        Tables tables(3);
        PlaceForm f(tables, "nev");
        // Disturbs four things: the selected table, the order, the hiding of deleted records and
        // the position. The first three must be put back; the position is the result of the search
        // and is kept.
        f.findAction = [&] {
            f.session.select("naplo");
            f.t().setOrder("");
            f.t().setShowDeleted(true);
            f.t().goTo(3);
        };
        f.press(U::Gomb_Find);
        QCOMPARE(f.session.selected()->alias(), f.t().alias());
        QCOMPARE(f.t().order(), std::string("nev"));
        QVERIFY(!f.t().showDeleted());
        QCOMPARE(f.t().recno(), 3u); // the position the find left stays
        QCOMPARE(f.nevEdit->text(), QStringLiteral("Hely 3"));
        // By name "Hely 3" is the last one, so the buttons must have been refreshed for the new
        // position.
        QVERIFY(!f.b(U::Gomb_Next)->isEnabled());
    }

    void printReturnsToTheRecord() {
        Tables tables(3);
        PlaceForm f(tables);
        f.press(U::Gomb_Next);
        f.printAction = [&] { f.t().goBottom(); }; // a report walks the table
        f.press(U::Gomb_Print);
        // Unlike a search, printing is not meant to move the user: goBottom left the table on
        // record 3, yet the form is back on 2.
        QCOMPARE(f.t().recno(), 2u);
        QCOMPARE(f.nevEdit->text(), QStringLiteral("Hely 2"));
    }

    void saveChecksTheFocusedFieldFirst() {
        Tables tables(1);
        ScriptedMessageBoxes boxes;
        PlaceForm f(tables);
        f.press(U::Gomb_Modify);
        // An empty name reports an error and keeps the focus in the field; other text is accepted.
        f.nameCheck = [&] {
            if (!f.nevEdit->text().isEmpty()) return Leave::accept();
            messageBoxes().error("Kötelező mező!", "");
            return Leave::stay();
        };
        f.nevEdit->setFocus();
        f.nevEdit->clear();
        // A click fires even while the focus is pulled back into the field.
        QTest::mouseClick(f.b(U::Gomb_Save), Qt::LeftButton);
        QApplication::processEvents();
        QCOMPARE(f.gomb->state(), U::State::Modifying);
        // The state alone could also stay Modifying because the hook refused. Its absence from the
        // log shows that Save stopped at the field check.
        QVERIFY(std::find(f.calls.begin(), f.calls.end(), "modify_after") == f.calls.end());
        QCOMPARE(QApplication::focusWidget(), f.nevEdit);
        f.nevEdit->setText(QStringLiteral("Javított"));
        // click() leaves the focus in the name field, so the same check runs again on the focused
        // field and now accepts.
        f.b(U::Gomb_Save)->click();
        QCOMPARE(f.gomb->state(), U::State::Browsing);
        QCOMPARE(f.nevEdit->text(), QStringLiteral("Javított"));
    }
};

WZ_QTEST_MAIN(UnigombTest)
#include "unigomb_test.moc"
