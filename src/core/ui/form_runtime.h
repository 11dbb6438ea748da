#pragma once
// The field behaviour every screen shares: a field may refuse to be entered, its check runs when
// it is left and accepts, keeps the cursor in the field or sends it to another field; Enter moves
// on like Tab; Esc does what the form says.
#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>
#include <map>
#include <vector>

class QWidget;

namespace wz::ui {

// What a field's check decided when the field was left.
struct Leave {
    enum class Kind { Accept, Stay, MoveTo };
    Kind kind = Kind::Accept;
    QWidget* target = nullptr; // MoveTo only
    // Stay only: why the value is refused, shown at the field (a date field says it itself).
    QString why;

    static Leave accept() { return {}; }
    static Leave stay(QString why = {}) { return {Kind::Stay, nullptr, std::move(why)}; }
    static Leave moveTo(QWidget* w) { return {Kind::MoveTo, w, {}}; }
};

struct FieldRules {
    // Asked when the field would get the focus; false refuses it (the hook shows its own box)
    // and the focus goes back where it came from.
    std::function<bool()> when;
    // The check run when the field is left (its message is the hook's own).
    std::function<Leave()> valid;
    // The check only refuses and asks nothing, so a Save runs it again, for the fields the
    // cursor never visited.
    bool checkOnSave = false;
};

class FormRuntime : public QObject {
    Q_OBJECT
public:
    explicit FormRuntime(QWidget* form);

    // Enter moves on like Tab in every field watched (edit boxes keep it for new lines);
    // rules are optional.
    void addField(QWidget* field, FieldRules rules = {});
    // What Esc does on this form (nothing when unset).
    void setEscape(std::function<void()> action) { escape_ = std::move(action); }

    // Runs the check of the field that has the focus (or that a click has just left with a
    // failing check) as if it were being left: true when the action may go on. Buttons call it
    // first, since a click fires even while the focus is being pulled back into an invalid field.
    bool validateFocused();

    // Before a Save: the focused field's check, then the refusing checks of every field in the
    // order the fields were added. At the first failure the cursor goes into that field and
    // the result is false.
    bool validateForSave();

    // An edit thrown away (Undo) leaves no field waiting for its check, and none marked.
    void forgetFailedCheck();

    // The field that a refusal has marked (red frame, tooltip saying why), or nullptr.
    QWidget* markedField() const { return marked_; }
    QString markedReason() const { return markedWhy_; }

    QWidget* form() const { return form_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Field {
        QWidget* widget = nullptr;
        FieldRules rules;
    };
    Field* fieldOf(QObject* o);
    // Runs the leave check; true when the focus may leave. Puts the focus where the check says.
    bool runValid(Field& f, bool moving);
    void refocus(QWidget* w);
    void mark(QWidget* w, const QString& why);
    void unmark();

    QWidget* form_;
    std::map<QObject*, Field> fields_;
    std::vector<QPointer<QWidget>> order_; // the fields in the order they were added
    QPointer<QWidget> marked_;
    QPointer<QWidget> frame_; // the red frame over the marked field
    QString markedWhy_;
    QString toolTipBefore_;
    std::function<void()> escape_;
    QPointer<QWidget> lastFocused_;
    QPointer<QWidget> invalid_; // the field whose last leave check kept the cursor in it
    // One guard per form: without it two invalid fields would pull the focus back and forth.
    bool busy_ = false;
    bool checked_ = false; // the field being left by Enter or Tab has passed its check
};

} // namespace wz::ui
