#pragma once
// Fields sized for what they hold: every field shape has a widest text (an amount field
// "9 999 999,99", a date "2024.12.31", a text field its whole length), and the field is made
// wide enough, in its own font and style, to show that text whole. Controls that come and go
// keep their place, so a window never changes its size while it is open.
#include <QString>

class QLineEdit;
class QPlainTextEdit;
class QRect;
class QWidget;

namespace wz::ui {

// "9 999 999,99" for seven whole digits.
QString amountSample(int maxDigits);
// A date as the fields show it.
QString dateSample();
// The widest usual text of `chars` characters: digits, capitals or ordinary text.
QString textSample(int chars, bool digitsOnly = false, bool upperCase = false);

// Keeps the edit at least as wide as `sample` needs, now and after its font or style changes.
void fitToSample(QLineEdit* edit, const QString& sample);
// The same for its whole maximum length.
void fitToLength(QLineEdit* edit, bool digitsOnly = false, bool upperCase = false);

// The part of the edit where its text is drawn.
QRect textArea(const QLineEdit* edit);
// Whether the edit shows its whole text.
bool showsWhole(const QLineEdit* edit);
bool showsWhole(const QPlainTextEdit* edit);

// A field that is only shown: no Tab stop, and the window's colour behind its text, so it does
// not look like a place to type.
void showReadOnly(QLineEdit* edit);

// A control shown and hidden while the window is open keeps its place in the layout.
void keepPlaceWhenHidden(QWidget* w);

} // namespace wz::ui
