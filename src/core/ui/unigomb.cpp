/*
 * Runs a form as a small state machine over one table: browsing, appending or modifying. Buttons,
 * shortcuts and Esc all end in the same methods, which move the cursor or open and close an edit.
 * An edit is a transaction plus enabled data controls, with only Save and Undo available; both
 * return to browsing by disabling the controls and working out the buttons again. Form hooks run
 * through aaaa_checkprocedure, which restores the selected table and order but not the position,
 * so callers that need the position put it back themselves. initialize must run before the first
 * edit, because it records which controls an edit may enable.
 */
#include "core/ui/unigomb.h"

#include "core/store/session.h"
#include "core/ui/button_pictures.h"
#include "core/ui/control_walk.h"
#include "core/ui/form_runtime.h"
#include "core/ui/message_boxes.h"
#include "core/ui/screen.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QIcon>
#include <QShortcut>
#include <QStyle>
#include <QToolButton>

namespace wz::ui {

namespace {

// The name serves both as the button's object name and as the key for its picture.
struct ButtonLook {
    const char16_t* name;
    const char16_t* tooltip;
    const char16_t* themeIcon;
    QStyle::StandardPixmap fallback;
};

// The key of each button, in the order of Unigomb::Button; Esc (Undo or Exit) is the form's.
const QKeySequence kKeys[Unigomb::ButtonCount] = {
    QKeySequence(Qt::CTRL | Qt::Key_Home),
    QKeySequence(Qt::Key_PageUp),
    QKeySequence(Qt::Key_PageDown),
    QKeySequence(Qt::CTRL | Qt::Key_End),
    QKeySequence(Qt::CTRL | Qt::Key_F),
    QKeySequence(Qt::Key_Insert),
    QKeySequence(Qt::Key_F2),
    QKeySequence(Qt::Key_Delete),
    QKeySequence(Qt::CTRL | Qt::Key_S),
    QKeySequence(Qt::Key_Escape),
    QKeySequence(Qt::CTRL | Qt::Key_P),
    QKeySequence(Qt::Key_Escape),
};

// Icon-only buttons need a frame that shows which one has the focus.
constexpr const char* kFocusFrame =
    "QToolButton { border: 1px solid palette(mid); border-radius: 3px; padding: 3px;"
    " background: palette(button); }"
    "QToolButton:focus { border: 2px solid #1f5fbf; padding: 2px; }"
    "QToolButton:pressed { background: palette(midlight); }";

// In the order of Unigomb::Button.
const ButtonLook kLooks[Unigomb::ButtonCount] = {
    {u"Gomb_Top", u"Első tétel", u"go-first", QStyle::SP_MediaSkipBackward},
    {u"Gomb_Prev", u"Előző tétel", u"go-previous", QStyle::SP_ArrowLeft},
    {u"Gomb_Next", u"Következő tétel", u"go-next", QStyle::SP_ArrowRight},
    {u"Gomb_Last", u"Utolsó tétel", u"go-last", QStyle::SP_MediaSkipForward},
    {u"Gomb_Find", u"Keresés", u"edit-find", QStyle::SP_FileDialogContentsView},
    {u"Gomb_New", u"Uj tétel felvitele", u"document-new", QStyle::SP_FileIcon},
    {u"Gomb_Modify", u"Tétel módosítása", u"document-edit", QStyle::SP_FileDialogDetailedView},
    {u"Gomb_Delete", u"Tétel törlése", u"edit-delete", QStyle::SP_TrashIcon},
    {u"Gomb_Save", u"Mentés", u"document-save", QStyle::SP_DialogSaveButton},
    {u"Gomb_Undo", u"Visszaállítás", u"edit-undo", QStyle::SP_BrowserReload},
    {u"Gomb_Print", u"Nyomtatás", u"document-print", QStyle::SP_DialogYesButton},
    {u"Gomb_Cancel", u"Kilépés", u"application-exit", QStyle::SP_DialogCloseButton},
};

QString u16(const char16_t* s) {
    return QString::fromUtf16(s);
}

} // namespace

Unigomb::Unigomb(QWidget* form, store::Session& session, std::string alias, RecordFormHooks& hooks,
                 FormRuntime* runtime)
    : QWidget(form), form_(form), session_(session), alias_(std::move(alias)), hooks_(hooks),
      runtime_(runtime) {
    setObjectName(QStringLiteral("unigomb"));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    // Index i picks the action, the key and the look together, so this array, kKeys and kLooks
    // must all keep the order of Button. A button added to the enum needs an entry in each.
    void (Unigomb::*const actions[ButtonCount])() = {
        &Unigomb::top,  &Unigomb::prev,      &Unigomb::next,   &Unigomb::last,
        &Unigomb::find, &Unigomb::newRecord, &Unigomb::modify, &Unigomb::remove,
        &Unigomb::save, &Unigomb::undo,      &Unigomb::print,  &Unigomb::cancel};
    for (int i = 0; i < ButtonCount; ++i) {
        auto* b = new QToolButton(this);
        const ButtonLook& look = kLooks[i];
        b->setObjectName(u16(look.name));
        b->setToolTip(u16(look.tooltip) + QStringLiteral(" (") +
                      kKeys[i].toString(QKeySequence::NativeText) + QLatin1Char(')'));
        b->setIcon(recordButtonIcon(u16(look.name)));
        b->setIconSize(QSize(24, 24));
        b->setAutoRaise(false);
        // A click then takes the focus out of the field being edited, so that field's check runs
        // before the button acts. QToolButton by default takes the focus only from Tab.
        b->setFocusPolicy(Qt::StrongFocus);
        // The member pointer is copied into the lambda because the array is local and ends with
        // the constructor.
        connect(b, &QToolButton::clicked, this,
                [this, action = actions[i]] { guarded(form_, [&] { (this->*action)(); }); });
        buttons_[size_t(i)] = b;
        layout->addWidget(b);
    }
    // A click on Undo must not first run the check of the field it throws away.
    buttons_[Gomb_Undo]->setFocusPolicy(Qt::TabFocus);
    for (int i = 0; i < ButtonCount; ++i) {
        // Undo and Exit share Esc. Two shortcuts on the same key in one window would be ambiguous
        // and neither would fire activated, so Esc has a single route through escape().
        if (kKeys[i] == QKeySequence(Qt::Key_Escape)) continue;
        // Through the button, so whatever the form connected to its click runs.
        QAbstractButton* b = buttons_[size_t(i)];
        auto* key = new QShortcut(kKeys[i], form_);
        key->setContext(Qt::WindowShortcut);
        connect(key, &QShortcut::activated, b, [b] {
            if (b->isEnabled() && b->isVisible()) b->click();
        });
    }
    setStyleSheet(QString::fromLatin1(kFocusFrame));
    layout->addStretch();
    // Esc is wired either through the runtime or as a shortcut, not both, so one key press is
    // handled once.
    if (runtime_) {
        runtime_->setEscape([this] { escape(); });
    } else {
        auto* esc = new QShortcut(QKeySequence(Qt::Key_Escape), form_);
        esc->setContext(Qt::WindowShortcut);
        connect(esc, &QShortcut::activated, this, [this] { guarded(form_, [&] { escape(); }); });
    }
    // Needed to see the form's Close event, which eventFilter refuses during an edit.
    form_->installEventFilter(this);
}

// Looked up by alias on each call. Methods that run a hook call it again afterwards instead of
// relying on a reference taken before.
store::Table& Unigomb::table() {
    return session_.table(alias_);
}

// The order matters: the enabled states are saved before the controls are disabled, otherwise
// every control would be noted as disabled and no edit could enable it. For the same reason a
// second call while browsing would lose the saved states.
void Unigomb::initialize() {
    keepDisabledTextBlack(form_);
    saved_enabled_properity_.clear();
    aaaa_save_enabled_properity(form_);
    aaaa_disabled_enabled_properity(form_);
    session_.select(alias_);
    aaaa_checkmovebutton();
    aaaa_checketcbutton();
    setEscapeButton(Gomb_Cancel);
    refresh();
}

// Returning true keeps the event from the form, so it stays open whether the close came from the
// window frame or from cancel().
bool Unigomb::eventFilter(QObject* watched, QEvent* event) {
    // An open edit ends only through Save or Undo.
    if (watched == form_ && event->type() == QEvent::Close && state_ != State::Browsing) {
        event->ignore();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void Unigomb::setEscapeButton(Button b) {
    escape_ = buttons_[b];
}

// Does nothing before initialize has chosen a button. After that it is Undo during an edit and
// Exit otherwise.
void Unigomb::escape() {
    if (escape_ && escape_->isEnabled() && escape_->isVisible()) escape_->click();
}

void Unigomb::refresh() {
    hooks_.refresh_form();
}

// An empty list disables every button, which newRecord uses while its hook runs.
void Unigomb::enableOnly(std::initializer_list<Button> enabled) {
    for (QAbstractButton* b : buttons_) b->setEnabled(false);
    for (Button b : enabled) buttons_[b]->setEnabled(true);
}

// Notes the selected table and its order before the hook, because a hook may select other tables
// or reorder this one. With nothing selected, the form's own table is the one put back.
bool Unigomb::aaaa_checkprocedure(Hook hook) {
    store::Table* sel = session_.selected();
    const std::string alias = sel ? sel->alias() : alias_;
    const std::string order = sel ? sel->order() : table().order();
    bool result = true;
    switch (hook) {
    case Hook::ModifyBefore:
        result = hooks_.modify_before_function();
        break;
    case Hook::ModifyAfter:
        result = hooks_.modify_after_function();
        break;
    case Hook::AppendBefore:
        result = hooks_.append_before_function();
        break;
    case Hook::AppendAfter:
        result = hooks_.append_after_function();
        break;
    case Hook::Delete:
        result = hooks_.delete_function();
        break;
    case Hook::Find:
        result = hooks_.find_function();
        break;
    case Hook::Print:
        result = hooks_.print_function();
        break;
    }
    // A table the hook has closed is no longer found, and nothing is restored then. Otherwise
    // deleted records end up hidden, whatever the setting was before the hook.
    if (store::Table* t = session_.find(alias)) {
        session_.select(alias);
        if (t->order() != order) t->setOrder(order);
        t->setShowDeleted(false);
    }
    return result;
}

// Finds out whether there are neighbours by stepping one record each way in the order in force and
// returning. On the first of three records the step back hits the start, so Top and Prev go off,
// while the step forward finds the second and leaves Next and Last on.
void Unigomb::aaaa_checkmovebutton() {
    store::Table& t = table();
    auto set = [this](Button a, Button b, bool on) {
        buttons_[a]->setEnabled(on);
        buttons_[b]->setEnabled(on);
    };
    if (!t.hasRecord()) {
        set(Gomb_Top, Gomb_Prev, false);
        set(Gomb_Next, Gomb_Last, false);
        buttons_[Gomb_New]->setFocus();
        return;
    }
    const uint32_t here = t.recno();
    t.skip(-1);
    set(Gomb_Top, Gomb_Prev, !t.bof() && t.hasRecord());
    // The forward step must start from the original record. From the last of three, the step back
    // stands on the second; skipping forward from there would reach the third, not the end, and
    // Next would wrongly stay enabled.
    t.goTo(here);
    t.skip(1);
    set(Gomb_Next, Gomb_Last, !t.eof());
    t.goTo(here);
}

// Sets the eight buttons that don't move, for browsing only: calling it during an edit would
// disable Save and Undo. New and Exit work even on an empty table.
void Unigomb::aaaa_checketcbutton() {
    const bool current = table().hasRecord();
    for (Button b : {Gomb_Find, Gomb_Modify, Gomb_Delete, Gomb_Print})
        buttons_[b]->setEnabled(current);
    buttons_[Gomb_New]->setEnabled(true);
    buttons_[Gomb_Cancel]->setEnabled(true);
    buttons_[Gomb_Save]->setEnabled(false);
    buttons_[Gomb_Undo]->setEnabled(false);
}

// Adds one letter per control, "I" for enabled and "N" for disabled, so three controls of which
// the middle one is disabled give "INI". It appends, so the caller clears the string first.
void Unigomb::aaaa_save_enabled_properity(QWidget* container) {
    for (QWidget* w : dataControls(container, this))
        saved_enabled_properity_ += w->isEnabled() ? QLatin1Char('I') : QLatin1Char('N');
}

// Matches letters to controls by position alone, so dataControls must list the same controls in
// the same order as when they were saved. A control beyond the saved letters is disabled: with
// "IN" and three controls, the third gets no letter.
void Unigomb::aaaa_restore_enabled_properity(QWidget* container) {
    aaaa_pointer_enabled_properity = 0;
    for (QWidget* w : dataControls(container, this)) {
        const int i = aaaa_pointer_enabled_properity++;
        w->setEnabled(i < saved_enabled_properity_.size() &&
                      saved_enabled_properity_[i] == QLatin1Char('I'));
    }
}

void Unigomb::aaaa_disabled_enabled_properity(QWidget* container) {
    for (QWidget* w : dataControls(container, this)) w->setEnabled(false);
}

void Unigomb::aaaa_save_recnum() {
    store::Table& t = table();
    // -1 stands for no record, as on an empty table.
    saved_record_number_ = t.hasRecord() ? long(t.recno()) : -1;
}

// Used after a rollback, so the count no longer includes a rolled-back append. If New was pressed
// on record 3 of 5, 3 is within the count and becomes current again; with -1 saved, the cursor
// moves only if it stands on no record.
void Unigomb::aaaa_restore_recnum() {
    store::Table& t = table();
    if (saved_record_number_ != -1 && saved_record_number_ <= long(t.recordCount()))
        t.goTo(uint32_t(saved_record_number_));
    else if (!t.hasRecord())
        t.goTop(); // the appended record is gone: no stale position
}

void Unigomb::aaaa_settaborder() {
    // Call it after the controls are enabled, since a disabled widget can't take the focus. The
    // Tab reason makes a line edit select its whole text, as if the user had tabbed into it.
    if (QWidget* w = firstInTabOrder(form_, this)) w->setFocus(Qt::TabFocusReason);
}

// --- moving ---------------------------------------------------------------------------------

void Unigomb::afterMove() {
    // The check steps the cursor away and back, so the form is refreshed only after it.
    aaaa_checkmovebutton();
    aaaa_checketcbutton();
    refresh();
}

void Unigomb::top() {
    table().goTop();
    afterMove();
}

void Unigomb::prev() {
    store::Table& t = table();
    t.skip(-1);
    if (t.bof() && !t.hasRecord()) t.goTop();
    afterMove();
}

void Unigomb::next() {
    store::Table& t = table();
    t.skip(1);
    // Stepping past the end leaves no record to show, so the cursor returns to the last one.
    if (t.eof()) t.goBottom();
    afterMove();
    // A disabled button can't keep the focus, so on reaching the last record it passes to Prev.
    if (!buttons_[Gomb_Next]->isEnabled()) buttons_[Gomb_Prev]->setFocus();
}

void Unigomb::last() {
    table().goBottom();
    afterMove();
    if (!buttons_[Gomb_Last]->isEnabled()) buttons_[Gomb_Top]->setFocus();
}

void Unigomb::find() {
    // The position the hook found is kept, but the order is put back first. The neighbour check
    // that follows depends on that order.
    aaaa_checkprocedure(Hook::Find);
    aaaa_checkmovebutton();
    aaaa_checketcbutton();
    refresh();
}

void Unigomb::print() {
    store::Table& t = table();
    const bool had = t.hasRecord();
    const uint32_t here = t.recno();
    aaaa_checkprocedure(Hook::Print);
    // A print hook may walk through the table, and aaaa_checkprocedure does not restore the
    // position. With the same record current again, the buttons need no new check.
    if (had) table().goTo(here);
    refresh();
}

void Unigomb::cancel() {
    form_->close();
}

// --- editing --------------------------------------------------------------------------------

void Unigomb::newRecord() {
    if (state_ != State::Browsing) return;
    aaaa_seteditmode(true);
    // Must come before appendBlank, which moves to the new record; Undo needs the record shown
    // before.
    aaaa_save_recnum();
    // Opened before the append, so that a rollback also removes the blank record.
    session_.begin();
    table().appendBlank();
    refresh();
    // state_ is still Browsing while the hook runs, so the guard above would not stop a second
    // New. Disabling all the buttons does, and the saved flags bring back the exact set if the
    // hook refuses.
    std::array<bool, ButtonCount> before{};
    for (size_t i = 0; i < buttons_.size(); ++i) before[i] = buttons_[i]->isEnabled();
    enableOnly({});
    if (!aaaa_checkprocedure(Hook::AppendBefore)) {
        // The rollback comes first because aaaa_restore_recnum compares with the record count,
        // which must no longer include the blank record.
        session_.rollback();
        aaaa_restore_recnum();
        for (size_t i = 0; i < buttons_.size(); ++i) buttons_[i]->setEnabled(before[i]);
        refresh();
        return;
    }
    state_ = State::Appending;
    enableOnly({Gomb_Save, Gomb_Undo});
    setEscapeButton(Gomb_Undo);
    // Before the form's hook, since restoring afterwards would overwrite what the hook has enabled
    // or disabled.
    aaaa_restore_enabled_properity(form_);
    hooks_.set_etc_control();
    aaaa_settaborder();
    refresh();
}

void Unigomb::modify() {
    if (state_ != State::Browsing || !table().hasRecord()) return;
    if (!aaaa_checkprocedure(Hook::ModifyBefore)) return;
    store::Table& t = table();
    // Nothing has been switched yet, so a failed lock, like a refusal by the hook above, simply
    // leaves the form browsing.
    if (!t.lockRecord()) {
        messageBoxes().error(kRecordInUse, "Hiba");
        return;
    }
    // The lock has read the record again: edit what is stored now, not what was shown.
    refresh();
    aaaa_restore_enabled_properity(form_);
    enableOnly({Gomb_Save, Gomb_Undo});
    setEscapeButton(Gomb_Undo);
    hooks_.set_etc_control2();
    aaaa_settaborder();
    aaaa_seteditmode(false);
    // Opened last, as modify itself writes nothing before this point, whereas newRecord needs its
    // transaction before the append.
    session_.begin();
    state_ = State::Modifying;
}

// A failed field check or a refusing hook returns before anything is committed. The transaction,
// the locks and state_ stay as they are, so the user can correct the record and save again, or
// undo.
void Unigomb::save() {
    if (state_ == State::Browsing) return;
    // A click fires even while the focus is being pulled back into an invalid field, and the
    // fields the cursor never visited have not been checked at all.
    if (runtime_ && !runtime_->validateForSave()) return;
    const bool appending = aaaa_geteditmode();
    if (!aaaa_checkprocedure(appending ? Hook::AppendAfter : Hook::ModifyAfter)) return;
    // Commits until no transaction is open, so a level that a hook opened and left is closed along
    // with the edit's own.
    store::Table& t = table();
    // The locks stay until the commit has written the record, so nobody changes it between.
    try {
        while (session_.inTransaction()) session_.commit();
    } catch (...) {
        // A commit that failed before its commit point is still open, and keeps its locks.
        if (!session_.inTransaction()) t.unlockAll();
        // state_ has not changed yet, so the form stays in edit with Save and Undo enabled.
        throw;
    }
    t.unlockAll();
    state_ = State::Browsing;
    aaaa_disabled_enabled_properity(form_);
    aaaa_checkmovebutton();
    aaaa_checketcbutton();
    setEscapeButton(Gomb_Cancel);
    // Save is disabled now, so the focus returns to the button that began the edit, ready for the
    // next record. This must follow aaaa_checketcbutton, which enables that button again.
    buttons_[appending ? Gomb_New : Gomb_Modify]->setFocus();
    refresh();
}

void Unigomb::undo() {
    if (state_ == State::Browsing) return;
    // The value the check refused is about to be thrown away.
    if (runtime_) runtime_->forgetFailedCheck();
    store::Table& t = table();
    t.unlockAll();
    const bool hadRecord = t.hasRecord();
    const uint32_t here = t.recno();
    // Closes every open level, the counterpart of the commit loop in save.
    session_.rollbackAll();
    // After an append the noted number is that of the discarded record, so the one saved by
    // newRecord is used instead.
    if (aaaa_geteditmode())
        aaaa_restore_recnum();
    else if (hadRecord)
        t.goTo(here); // read the record's values from before the edit
    state_ = State::Browsing;
    aaaa_disabled_enabled_properity(form_);
    aaaa_checkmovebutton();
    aaaa_checketcbutton();
    setEscapeButton(Gomb_Cancel);
    // Replaces what was typed with the stored values, so it runs after the cursor is back in
    // place.
    refresh();
}

void Unigomb::remove() {
    store::Table& t = table();
    if (state_ != State::Browsing || !t.hasRecord()) return;
    const uint32_t here = t.recno();
    // Locked before the question, so the record can't be changed by others while the user decides.
    if (!t.lockRecord()) {
        messageBoxes().error(kRecordInUse, "Hiba");
        return;
    }
    if (messageBoxes().question(kDeleteQuestion, "Törlés", core::Messages::Answer::No) &&
        aaaa_checkprocedure(Hook::Delete)) {
        // The hook may have moved the cursor, so the record is found again by its number before it
        // is deleted. The lock is released by number too, and the form goes on from the first
        // record.
        store::Table& target = table();
        target.goTo(here);
        target.deleteRecord();
        target.unlockRecord(here);
        target.goTop();
    } else {
        // Reached when the user declines or the hook refuses; either way the lock taken above has
        // to be released.
        table().unlockRecord(here);
    }
    refresh();
    aaaa_checkmovebutton();
    aaaa_checketcbutton();
}

} // namespace wz::ui
