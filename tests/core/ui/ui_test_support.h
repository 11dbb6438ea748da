#pragma once
// Typing into widgets in tests: QTest aborts on non-ASCII characters, so Hungarian text goes in
// one key event per character.
#include <QApplication>
#include <QString>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <functional>

namespace wz::ui::test {

inline void typeText(QWidget* w, const QString& text) {
    for (QChar c : text)
        QTest::sendKeyEvent(QTest::Click, w, Qt::Key_unknown, QString(c), Qt::NoModifier);
}

// Offscreen does not give the focus back after a box: activate the window again.
inline void activate(QWidget* window) {
    window->show();
    window->activateWindow();
    QApplication::setActiveWindow(window);
    QApplication::processEvents();
}

// The modal window of type W the user works in, or, when no window is modal, a shown W that
// fills a window (the main menu in the main window).
template <class W> W* modalOrFilling() {
    if (QWidget* modal = QApplication::activeModalWidget()) return dynamic_cast<W*>(modal);
    for (QWidget* top : QApplication::topLevelWidgets()) {
        if (!top->isVisible()) continue;
        if (auto* w = dynamic_cast<W*>(top)) return w;
        if (auto* w = top->findChild<W*>(); w && w->isVisible()) return w;
    }
    return nullptr;
}

// Runs `step` on the modal window of type W as soon as it is the active one; a step may open
// the next window after scheduling that window's own step.
template <class W> void whenModal(std::function<void(W*)> step) {
    QTimer::singleShot(0, [step] {
        if (auto* w = modalOrFilling<W>(); w && w->isVisible())
            step(w);
        else
            whenModal<W>(step);
    });
}

// Puts the cursor into a field and types over what it holds; the cursor stays there.
inline void typeOver(QWidget* field, const QString& text) {
    field->setFocus(Qt::OtherFocusReason);
    QApplication::processEvents();
    QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(field, Qt::Key_Delete);
    typeText(field, text);
}

// The same, then leaves the field with Tab, as a user does.
inline void retype(QWidget* field, const QString& text) {
    typeOver(field, text);
    QTest::keyClick(field, Qt::Key_Tab);
    QApplication::processEvents();
}

} // namespace wz::ui::test
