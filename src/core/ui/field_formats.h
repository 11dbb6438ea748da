#pragma once
// Edit fields with the input shapes of the screens: dates as ÉÉÉÉ.HH.NN, amounts shown as
// "9 999 999,99", digit-only and upper-case text, fixed maximum lengths.
#include <QLineEdit>
#include <QPlainTextEdit>
#include <cstdint>
#include <optional>

// moc cannot read the C++20 headers of the rules, so only their names are declared here.
namespace wz::store {
struct Date;
}
namespace wz::core {
using store::Date;
}

namespace wz::ui {

using Filler = std::int64_t; // as Filler: whole fillér

// A date field typed as ÉÉÉÉ.HH.NN; blank means the empty date.
class DateEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit DateEdit(QWidget* parent = nullptr);
    void setDate(core::Date d);
    // The empty date for a blank field; nullopt for an impossible or incomplete date.
    std::optional<core::Date> date() const;
    // Why date() has no value ("" when it has one), in the words the field shows.
    QString problem() const;
};

// An amount field: digits, blanks, sign and one decimal comma while typing; shown as
// "1 234 567,89" once left. `maxDigits` whole-forint digits at most.
class AmountEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit AmountEdit(QWidget* parent = nullptr, int maxDigits = 7);
    void setAmount(Filler amount);
    // nullopt when the text is no amount; a blank field is 0.
    std::optional<Filler> amount() const;

protected:
    void focusOutEvent(QFocusEvent* e) override;

private:
    int maxDigits_;
};

struct TextRules {
    int maxLength = 0; // 0: no limit
    bool digitsOnly = false;
    bool upperCase = false;
};

// Applies the rules to a plain line edit: a validator for digits, capitals as they are typed
// (Hungarian letters included), the length limit, and a width that shows the whole length.
void applyTextRules(QLineEdit* edit, const TextRules& rules);

// A long text shown whole and never typed (a full name of 200 characters): wrapped on as many
// lines as `chars` characters take at `perLine` characters a line.
class LongTextBox : public QPlainTextEdit {
    Q_OBJECT
public:
    LongTextBox(int chars, int perLine, QWidget* parent = nullptr);
    void setText(const QString& text);
    QString text() const { return toPlainText(); }

protected:
    void changeEvent(QEvent* e) override;

private:
    void fit();
    int chars_;
    int perLine_;
};

} // namespace wz::ui
