/*
 * Input is held to its shape in two stages. While the user types, a mask or validator refuses keys
 * that cannot fit; when the value is read, date() and amount() parse the text and return nullopt
 * if it makes no value. The setters go the other way, through the core formatting functions. Each
 * field also takes its width from a sample text, and LongTextBox, which is only shown, works out
 * its height from a character count.
 */
#include "core/ui/field_formats.h"

#include "core/rules/date.h"
#include "core/rules/format.h"
#include "core/ui/field_width.h"
#include "core/ui/message_boxes.h"

#include <QEvent>
#include <QRegularExpressionValidator>
#include <QScrollBar>
#include <QTextDocument>

namespace wz::ui {

namespace {

std::string utf8(const QString& s) {
    return s.toStdString();
}

// Accepts what a user may type into an amount field, and lets fixup() reshape it.
class AmountValidator : public QValidator {
public:
    AmountValidator(int maxDigits, QObject* parent) : QValidator(parent), maxDigits_(maxDigits) {}
    // Intermediate is never returned, so unfinished text such as "-" or "12," passes here and is
    // left for amount() to judge.
    State validate(QString& input, int&) const override {
        int whole = 0, decimals = 0;
        bool comma = false, sign = false, digits = false;
        for (QChar c : input) {
            // Group blanks are skipped before counting: "1 234 567,89" counts as 7 whole digits
            // and 2 decimals.
            if (c == QLatin1Char(' ') || c == QChar(0x00A0)) continue;
            if (c == QLatin1Char('-')) {
                if (sign || digits || comma) return Invalid;
                sign = true;
            } else if (c == QLatin1Char(',') || c == QLatin1Char('.')) {
                if (comma) return Invalid;
                comma = true;
            } else if (c.isDigit()) {
                digits = true;
                // The comma decides which counter grows, so "1,234" is refused at the 4.
                if (comma ? ++decimals > 2 : ++whole > maxDigits_) return Invalid;
            } else {
                return Invalid;
            }
        }
        return Acceptable;
    }

private:
    int maxDigits_;
};

} // namespace

DateEdit::DateEdit(QWidget* parent) : QLineEdit(parent) {
    // '0' lets a digit be left blank, so an empty date can be kept.
    setInputMask(QStringLiteral("0000.00.00; "));
    fitToSample(this, dateSample());
}

void DateEdit::setDate(core::Date d) {
    setText(qs(core::formatDate(d)));
}

std::optional<core::Date> DateEdit::date() const {
    // displayText() keeps the mask's blanks, so a missing digit still holds its place; text()
    // would drop them.
    return core::parseDate(utf8(displayText()));
}

QString DateEdit::problem() const {
    if (date()) return {};
    const QString shown = displayText();
    int digits = 0;
    for (QChar c : shown) digits += c.isDigit() ? 1 : 0;
    // A full date has eight digits. "2024.02.3" has seven and is incomplete, while "2024.02.30"
    // has all eight and gets the calendar message.
    if (digits < 8) return QString::fromUtf8("Hiányos dátum: év, hónap és nap kell (ÉÉÉÉ.HH.NN).");
    return QString::fromUtf8("Nincs ilyen nap a naptárban: %1").arg(shown);
}

// For 7 digits the length limit is 7 + 2 + 4 = 13 characters, exactly "-9 999 999,99".
AmountEdit::AmountEdit(QWidget* parent, int maxDigits) : QLineEdit(parent), maxDigits_(maxDigits) {
    setAlignment(Qt::AlignRight);
    setValidator(new AmountValidator(maxDigits, this));
    // Room for the digits, their group blanks, the sign and the decimals.
    setMaxLength(maxDigits + (maxDigits - 1) / 3 + 4);
    fitToSample(this, amountSample(maxDigits));
}

void AmountEdit::setAmount(Filler amount) {
    setText(qs(core::formatAmount(amount)));
}

std::optional<Filler> AmountEdit::amount() const {
    const QString t = text().trimmed();
    if (t.isEmpty()) return 0;
    return core::parseAmount(utf8(t));
}

void AmountEdit::focusOutEvent(QFocusEvent* e) {
    // The text is reshaped before the base class announces the end of editing, so listeners find
    // the final form. A blank field turns into a formatted zero; text that does not parse stays as
    // typed.
    if (auto a = amount()) setAmount(*a);
    QLineEdit::focusOutEvent(e);
}

void applyTextRules(QLineEdit* edit, const TextRules& rules) {
    // The limit comes first because fitToLength() at the end reads it back from the edit.
    if (rules.maxLength > 0) edit->setMaxLength(rules.maxLength);
    if (rules.digitsOnly)
        edit->setValidator(
            new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), edit));
    // textEdited fires only for the user's edits, so the setText() inside does not call this
    // again, and text set by the program keeps its case.
    if (rules.upperCase)
        QObject::connect(edit, &QLineEdit::textEdited, edit, [edit](const QString& t) {
            const QString up = t.toUpper();
            if (up == t) return;
            // setText() sends the cursor to the end; restoring the position lets typing go on in
            // the middle of a word.
            const int pos = edit->cursorPosition();
            edit->setText(up);
            edit->setCursorPosition(pos);
        });
    if (rules.maxLength > 0) fitToLength(edit, rules.digitsOnly, rules.upperCase);
}

LongTextBox::LongTextBox(int chars, int perLine, QWidget* parent)
    : QPlainTextEdit(parent), chars_(chars), perLine_(perLine) {
    setReadOnly(true);
    setFocusPolicy(Qt::NoFocus);
    setLineWrapMode(WidgetWidth);
    setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setTabChangesFocus(true);
    // Shown, never typed: the window's colour behind black text, whether enabled or not.
    setStyleSheet(QStringLiteral("QPlainTextEdit { background: palette(window); color: black; }"));
    fit();
}

void LongTextBox::setText(const QString& text) {
    setPlainText(text);
    // Back to the start, so that a text too long for the box shows its beginning.
    moveCursor(QTextCursor::Start);
}

void LongTextBox::changeEvent(QEvent* e) {
    QPlainTextEdit::changeEvent(e);
    if (e->type() == QEvent::FontChange || e->type() == QEvent::StyleChange) fit();
}

// perLine_ must be above zero, as it divides. For 200 characters at 60 a line, (200 + 59) / 60
// gives 4 lines, and the spare one makes 5.
void LongTextBox::fit() {
    const QFontMetrics fm(font());
    const int frame = 2 * frameWidth();
    const int margin = 2 * int(document()->documentMargin());
    // One line more than the characters fill, for the words that wrap early.
    const int lines = (chars_ + perLine_ - 1) / perLine_ + 1;
    // The scroll bar's width is included, so perLine_ sample characters still fit beside it if it
    // appears.
    setMinimumWidth(fm.horizontalAdvance(textSample(perLine_)) + frame + margin +
                    verticalScrollBar()->sizeHint().width());
    setFixedHeight(lines * fm.lineSpacing() + frame + margin + 2);
}

} // namespace wz::ui
