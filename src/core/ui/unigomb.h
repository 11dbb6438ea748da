#pragma once
// The record buttons that turn a form bound to one table into a record browser and editor:
// moving, finding, printing, appending, modifying and deleting, and switching the form between
// browsing (every data control read-only) and editing (inside a transaction, record locked).
// Forms adapt it through the hooks, whose false result refuses the step.
#include <QPointer>
#include <QString>
#include <QWidget>
#include <array>
#include <string>
#include <string_view>

class QAbstractButton;
class QShortcut;

namespace wz::store {
class Session;
class Table;
} // namespace wz::store

namespace wz::ui {

class FormRuntime;

class RecordFormHooks {
public:
    virtual ~RecordFormHooks() = default;
    // After the blank record of New has been appended inside the new transaction.
    virtual bool append_before_function() { return true; }
    // On Save while appending, before the commit.
    virtual bool append_after_function() { return true; }
    // On Modify, before the record is locked.
    virtual bool modify_before_function() { return true; }
    // On Save while modifying, before the commit.
    virtual bool modify_after_function() { return true; }
    // On Delete, once the user has confirmed and the record is locked.
    virtual bool delete_function() { return true; }
    // The position the find leaves stays current; the result is not used.
    virtual bool find_function() { return true; }
    virtual bool print_function() { return true; }
    // Append mode (set_etc_control) or modify mode (set_etc_control2) has been entered:
    // enable the controls that only that mode may change.
    virtual void set_etc_control() {}
    virtual void set_etc_control2() {}
    // Show the current record in the form's controls.
    virtual void refresh_form() {}
};

inline constexpr std::string_view kRecordInUse = "A tétel használatban van. Kérem próbálja később!";
inline constexpr std::string_view kDeleteQuestion = "Valóban törölni kívánja a tételt?";

class Unigomb : public QWidget {
    Q_OBJECT
public:
    enum Button {
        Gomb_Top,
        Gomb_Prev,
        Gomb_Next,
        Gomb_Last,
        Gomb_Find,
        Gomb_New,
        Gomb_Modify,
        Gomb_Delete,
        Gomb_Save,
        Gomb_Undo,
        Gomb_Print,
        Gomb_Cancel,
        ButtonCount
    };
    enum class State { Browsing, Appending, Modifying };
    // The steps a form's hooks are asked about (RecordFormHooks).
    enum class Hook { ModifyBefore, ModifyAfter, AppendBefore, AppendAfter, Delete, Find, Print };

    // `form` holds the data controls; the table is the alias open in `session`. With a form
    // runtime, Esc goes through it and Save first runs the refusing checks of every field.
    Unigomb(QWidget* form, store::Session& session, std::string alias, RecordFormHooks& hooks,
            FormRuntime* runtime = nullptr);

    // The opening: saves and disables the data controls, sets the buttons, Esc to Exit. Call
    // once the form's controls are all in place.
    void initialize();

    QAbstractButton* button(Button b) const { return buttons_[b]; }
    State state() const { return state_; }
    QAbstractButton* escapeButton() const { return escape_; }
    store::Table& table();

    void aaaa_seteditmode(bool append) { editmode_modify_append = append; }
    bool aaaa_geteditmode() const { return editmode_modify_append; }
    // Runs the form's hook of a step and puts the selected table, its order and the hiding of
    // deleted records back as they were; not the position.
    bool aaaa_checkprocedure(Hook hook);
    void aaaa_checkmovebutton();
    void aaaa_checketcbutton();
    void aaaa_save_enabled_properity(QWidget* container);
    void aaaa_restore_enabled_properity(QWidget* container);
    void aaaa_disabled_enabled_properity(QWidget* container);
    void aaaa_save_recnum();
    void aaaa_restore_recnum();
    void aaaa_settaborder();

    const QString& saved_enabled_properity() const { return saved_enabled_properity_; }
    long saved_record_number() const { return saved_record_number_; }

    // What the buttons do; each is also what a click runs.
    void top();
    void prev();
    void next();
    void last();
    void find();
    void newRecord();
    void modify();
    void save();
    void undo();
    void remove();
    void print();
    void cancel();
    // Presses the button Esc stands for, when it is enabled.
    void escape();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void setEscapeButton(Button b);
    void afterMove();
    void refresh();
    void enableOnly(std::initializer_list<Button> enabled);

    QWidget* form_;
    store::Session& session_;
    std::string alias_;
    RecordFormHooks& hooks_;
    FormRuntime* runtime_;
    std::array<QAbstractButton*, ButtonCount> buttons_{};
    QAbstractButton* escape_ = nullptr;
    State state_ = State::Browsing;

    bool editmode_modify_append = false;
    QString saved_enabled_properity_;
    int aaaa_pointer_enabled_properity = 0;
    long saved_record_number_ = -1;
};

} // namespace wz::ui
