/*
 * Gathers a form's data controls by recursing through its child widgets, and picks from them the
 * one where the cursor should start. dataControls() enters at the root's children, walk() takes,
 * opens or drops each widget it meets, and firstInTabOrder() filters that list and then follows
 * the focus chain to rank it. keepDisabledTextBlack() stands apart from the walk and changes only
 * colours.
 */
#include "core/ui/control_walk.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListView>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTextEdit>

namespace wz::ui {

bool isDataControl(const QWidget* w) {
    return qobject_cast<const QLineEdit*>(w) || qobject_cast<const QTextEdit*>(w) ||
           qobject_cast<const QPlainTextEdit*>(w) || qobject_cast<const QAbstractButton*>(w) ||
           qobject_cast<const QComboBox*>(w) || qobject_cast<const QAbstractSpinBox*>(w) ||
           qobject_cast<const QListView*>(w);
}

namespace {

void walk(QWidget* w, const QWidget* skip, std::vector<QWidget*>& out) {
    if (w == skip) return;
    // This test must precede the item view test below: a QListView is also a QAbstractItemView and
    // would be dropped there with the grids.
    if (isDataControl(w)) {
        out.push_back(w);
        return;
    }
    if (auto* tabs = qobject_cast<QTabWidget*>(w)) {
        // Pages are taken by index because they are not direct children of the tab widget but sit
        // in its inner stack.
        for (int i = 0; i < tabs->count(); ++i) walk(tabs->widget(i), skip, out);
        return;
    }
    // Grids and scroll bars hold nothing the walk touches.
    if (qobject_cast<QAbstractItemView*>(w) || qobject_cast<QScrollBar*>(w) ||
        qobject_cast<QTabBar*>(w))
        return;
    // A dialog parented to the form is a child too, but its controls are its own, so windows are
    // passed over.
    for (QWidget* child : w->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        if (!child->isWindow()) walk(child, skip, out);
}

bool inside(const QWidget* w, const QWidget* ancestor) {
    for (; w; w = w->parentWidget())
        if (w == ancestor) return true;
    return false;
}

bool inTabPage(const QWidget* w, const QWidget* form) {
    for (const QWidget* p = w->parentWidget(); p && p != form; p = p->parentWidget())
        if (qobject_cast<const QTabWidget*>(p)) return true;
    return false;
}

} // namespace

// The root itself is never tested: a root that is a data control does not appear in its own list.
std::vector<QWidget*> dataControls(QWidget* root, const QWidget* skip) {
    std::vector<QWidget*> out;
    for (QWidget* child : root->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        if (!child->isWindow()) walk(child, skip, out);
    return out;
}

QWidget* firstInTabOrder(QWidget* form, const QWidget* skip) {
    std::vector<QWidget*> candidates;
    for (QWidget* w : dataControls(form, skip))
        if (w->isEnabled() && (w->focusPolicy() & Qt::TabFocus) && !inTabPage(w, form))
            candidates.push_back(w);
    if (candidates.empty()) return nullptr;
    // The focus chain is the tab order; a control outside the chain goes last.
    QWidget* w = form;
    // The chain is a ring that normally ends back at the form; the guard bounds the loop if it
    // does not.
    for (int guard = 0; guard < 10000; ++guard) {
        w = w->nextInFocusChain();
        if (!w || w == form) break;
        // A control may hand its focus to an inner widget, which then stands for it in the chain;
        // inside() makes sure that the proxy belongs to this candidate.
        for (QWidget* c : candidates)
            if (c == w || (c->focusProxy() == w && inside(w, c))) return c;
    }
    return candidates.front();
}

void keepDisabledTextBlack(QWidget* form) {
    QPalette p = form->palette();
    for (QPalette::ColorRole role : {QPalette::Text, QPalette::WindowText, QPalette::ButtonText})
        p.setColor(QPalette::Disabled, role, Qt::black);
    form->setPalette(p);
    // Under a window with a style sheet (the menu has one) the style sheet's palette wins over
    // the widget's own: the rule says it there too.
    static const QString kRule = QStringLiteral("*:disabled { color: black; }");
    // The check keeps repeated calls from adding the rule again.
    if (!form->styleSheet().contains(kRule)) form->setStyleSheet(form->styleSheet() + kRule);
}

} // namespace wz::ui
