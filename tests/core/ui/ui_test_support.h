#pragma once
// Typing into widgets in tests: QTest aborts on non-ASCII characters, so Hungarian text goes in
// one key event per character.
#include <QApplication>
#include <QString>
#include <QTest>
#include <QWidget>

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

} // namespace wz::ui::test
