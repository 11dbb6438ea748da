#include "core/ui/form_runtime.h"

#include "core/ui/field_formats.h"
#include "core/ui/screen.h"

#include <QApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QShortcut>
#include <QTextEdit>
#include <QTimer>
#include <QToolTip>
#include <QWidget>

namespace wz::ui {

namespace {

// The next control that Tab (or Backtab) would reach from `from` in its window.
void moveFocus(QWidget* from, bool forward) {
    QWidget* w = from;
    for (int guard = 0; guard < 10000; ++guard) {
        w = forward ? w->nextInFocusChain() : w->previousInFocusChain();
        if (!w || w == from) return;
        if (w->window() == from->window() && w->isEnabled() && w->isVisible() &&
            (w->focusPolicy() & Qt::TabFocus) && !w->focusProxy()) {
            w->setFocus(forward ? Qt::TabFocusReason : Qt::BacktabFocusReason);
            return;
        }
    }
}

// A red frame drawn over a field whose value was refused; it follows the field's size and lets
// every click through.
class ProblemFrame : public QWidget {
public:
    explicit ProblemFrame(QWidget* field) : QWidget(field) {
        setObjectName(QStringLiteral("problemFrame"));
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setFocusPolicy(Qt::NoFocus);
        setGeometry(field->rect());
        field->installEventFilter(this);
        show();
        raise();
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == parent() && event->type() == QEvent::Resize)
            setGeometry(parentWidget()->rect());
        return false;
    }
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setPen(QPen(QColor(200, 0, 0), 2));
        p.drawRect(rect().adjusted(1, 1, -1, -1));
    }
};

// Why a field refuses its value when its check does not say: a date field knows.
QString reasonFor(const QWidget* w, const Leave& r) {
    if (!r.why.isEmpty()) return r.why;
    if (auto* d = qobject_cast<const DateEdit*>(w)) return d->problem();
    return {};
}

} // namespace

FormRuntime::FormRuntime(QWidget* form) : QObject(form), form_(form) {
    auto* esc = new QShortcut(QKeySequence(Qt::Key_Escape), form);
    esc->setContext(Qt::WindowShortcut);
    connect(esc, &QShortcut::activated, this, [this] {
        if (escape_) guarded(form_, escape_);
    });
}

void FormRuntime::addField(QWidget* field, FieldRules rules) {
    if (!fields_.count(field)) order_.emplace_back(field);
    fields_[field] = Field{field, std::move(rules)};
    field->installEventFilter(this);
    connect(field, &QObject::destroyed, this, [this, field] { fields_.erase(field); });
}

FormRuntime::Field* FormRuntime::fieldOf(QObject* o) {
    auto it = fields_.find(o);
    return it == fields_.end() ? nullptr : &it->second;
}

void FormRuntime::refocus(QWidget* w) {
    // Later, so that the focus change under way finishes first.
    QPointer<QWidget> target(w);
    QTimer::singleShot(0, this, [this, target] {
        if (target) {
            busy_ = true;
            target->setFocus(Qt::OtherFocusReason);
            busy_ = false;
        }
    });
}

bool FormRuntime::runValid(Field& f, bool moving) {
    if (!f.rules.valid) return true;
    busy_ = true;
    // A check that fails has closed the screen: the field keeps the cursor meanwhile.
    Leave r = Leave::stay();
    guarded(form_, [&] { r = f.rules.valid(); });
    busy_ = false;
    invalid_ = nullptr;
    switch (r.kind) {
    case Leave::Kind::Accept:
        if (marked_ == f.widget) unmark();
        return true;
    case Leave::Kind::Stay:
        invalid_ = f.widget;
        mark(f.widget, reasonFor(f.widget, r));
        if (!moving) refocus(f.widget);
        return false;
    case Leave::Kind::MoveTo:
        if (marked_ == f.widget) unmark();
        if (r.target) refocus(r.target);
        return false;
    }
    return true;
}

void FormRuntime::mark(QWidget* w, const QString& why) {
    if (marked_ != w) {
        unmark();
        marked_ = w;
        toolTipBefore_ = w->toolTip();
        frame_ = new ProblemFrame(w);
    }
    markedWhy_ = why;
    w->setToolTip(why.isEmpty() ? toolTipBefore_ : why);
    if (!why.isEmpty() && w->isVisible())
        QToolTip::showText(w->mapToGlobal(QPoint(0, w->height())), why, w);
}

void FormRuntime::unmark() {
    delete frame_.data();
    if (marked_) {
        marked_->setToolTip(toolTipBefore_);
        QToolTip::hideText();
    }
    marked_ = nullptr;
    markedWhy_.clear();
    toolTipBefore_.clear();
}

void FormRuntime::forgetFailedCheck() {
    invalid_ = nullptr;
    unmark();
}

bool FormRuntime::validateForSave() {
    if (!validateFocused()) return false;
    for (const QPointer<QWidget>& w : order_) {
        Field* f = w ? fieldOf(w) : nullptr;
        if (!f || !f->rules.checkOnSave || !f->rules.valid || !w->isEnabled()) continue;
        if (w == QApplication::focusWidget()) continue; // checked just now
        if (!runValid(*f, false)) return false;         // the check has put the cursor in place
    }
    return true;
}

bool FormRuntime::validateFocused() {
    // A mouse click has already taken the focus from a field whose check failed: that field,
    // not the button, is the one to check.
    QWidget* w = invalid_ ? invalid_.data() : QApplication::focusWidget();
    Field* f = w ? fieldOf(w) : nullptr;
    if (!f || busy_) return true;
    return runValid(*f, false);
}

bool FormRuntime::eventFilter(QObject* watched, QEvent* event) {
    Field* f = fieldOf(watched);
    if (!f) return false;
    switch (event->type()) {
    case QEvent::KeyPress: {
        auto* k = static_cast<QKeyEvent*>(event);
        const bool enter = k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter;
        const bool tab = k->key() == Qt::Key_Tab || k->key() == Qt::Key_Backtab;
        if (!enter && !tab) return false;
        // An edit box keeps Enter for its own new lines; Tab still leaves it.
        if (enter &&
            (qobject_cast<QPlainTextEdit*>(f->widget) || qobject_cast<QTextEdit*>(f->widget)))
            return false;
        if (k->modifiers() & ~(Qt::ShiftModifier | Qt::KeypadModifier)) return false;
        // The check runs before the move, so an invalid field swallows the key.
        if (!runValid(*f, true)) return true;
        const bool back = k->key() == Qt::Key_Backtab || (k->modifiers() & Qt::ShiftModifier);
        checked_ = true; // the focus-out that follows needs no second check
        moveFocus(f->widget, !back);
        checked_ = false;
        return true;
    }
    case QEvent::FocusIn: {
        if (busy_ || !f->rules.when) {
            lastFocused_ = f->widget;
            return false;
        }
        busy_ = true;
        bool ok = false;
        guarded(form_, [&] { ok = f->rules.when(); });
        busy_ = false;
        if (!ok) {
            auto* fe = static_cast<QFocusEvent*>(event);
            QPointer<QWidget> from = lastFocused_;
            const bool back = fe->reason() == Qt::BacktabFocusReason;
            QPointer<QWidget> self = f->widget;
            QTimer::singleShot(0, this, [this, from, self, back] {
                busy_ = true;
                if (from && from != self && from->isEnabled())
                    from->setFocus(Qt::OtherFocusReason);
                else if (self)
                    moveFocus(self, !back);
                busy_ = false;
            });
        } else {
            lastFocused_ = f->widget;
        }
        return false;
    }
    case QEvent::FocusOut: {
        auto* fe = static_cast<QFocusEvent*>(event);
        lastFocused_ = f->widget; // where a refused field sends the focus back
        if (busy_ || checked_ || fe->reason() == Qt::ActiveWindowFocusReason ||
            fe->reason() == Qt::PopupFocusReason)
            return false;
        runValid(*f, false);
        return false;
    }
    default:
        return false;
    }
}

} // namespace wz::ui
