#pragma once
// Small pieces the entry form is built from: captioned controls, lists that hold a code per
// row, and reading and writing a text field of the record.
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <string>
#include <string_view>

namespace wz::store {
class Decimal;
class Table;
} // namespace wz::store

namespace wz::prescriptions {

QLineEdit* entryLine(QWidget* parent, const char* name, int length, bool digits = false,
                     bool upper = false);
QLabel* caption(QWidget* parent, const char* utf8);
// The list's entries in Hungarian alphabetical order of their texts, a blank first entry kept.
void sortByName(QComboBox* list);
// A list whose rows carry the stored code as their data; the first row is blank when asked.
QComboBox* codeList(QWidget* parent, const char* name);
void addCode(QComboBox* list, std::string_view text, std::string_view code);
// Fills a list from a table's text and code fields, in the table's order.
void fillCodes(QComboBox* list, store::Table& table, std::string_view textField,
               std::string_view codeField, bool blankFirst);
void setComboCode(QComboBox* list, std::string_view code);
std::string comboCode(const QComboBox* list);
std::string lineText(const QLineEdit* edit); // trailing blanks kept off
// Money with two decimals, a decimal comma and thousands apart; blank when it has more decimals.
QString amountText(const store::Decimal& d);
// A quantity or count as typed: decimal comma, no trailing zero decimals.
QString numberText(const store::Decimal& d);

} // namespace wz::prescriptions
