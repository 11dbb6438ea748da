/*
 * Builds the small Qt controls of an entry form and converts between what they show and what the
 * tables store. A coded list keeps the stored code as the data of its row: fillCodes adds rows
 * through addCode, setComboCode selects by that data and comboCode reads it back, so the shown
 * text plays no part in finding a code. A widget made here belongs to the parent passed in.
 */
#include "prescriptions/screens/entry_widgets.h"

#include "core/rules/format.h"
#include "core/rules/text.h"
#include "core/store/index/collation.h"
#include "core/store/table.h"
#include "core/ui/field_formats.h"
#include "core/ui/message_boxes.h"

#include <algorithm>
#include <vector>

namespace wz::prescriptions {

QLineEdit* entryLine(QWidget* parent, const char* name, int length, bool digits, bool upper) {
    auto* e = new QLineEdit(parent);
    e->setObjectName(QString::fromLatin1(name));
    ui::applyTextRules(e, {length, digits, upper});
    return e;
}

QLabel* caption(QWidget* parent, const char* utf8) {
    return new QLabel(QString::fromUtf8(utf8), parent);
}

// Rows are taken out and added again, text and data together, so sort before selecting a row: a
// selection is not carried to the row's new place.
void sortByName(QComboBox* list) {
    std::vector<std::pair<QString, QVariant>> entries;
    const bool blankFirst = list->count() > 0 && list->itemText(0).isEmpty();
    for (int i = blankFirst ? 1 : 0; i < list->count(); ++i)
        entries.emplace_back(list->itemText(i), list->itemData(i));
    const auto& hu = store::idx::Collator::hungarian();
    // The stable sort keeps rows with equal names in the order they were added.
    std::stable_sort(entries.begin(), entries.end(), [&](const auto& a, const auto& b) {
        return hu.compare(a.first.toStdString(), b.first.toStdString()) < 0;
    });
    while (list->count() > (blankFirst ? 1 : 0)) list->removeItem(list->count() - 1);
    for (const auto& [text, data] : entries) list->addItem(text, data);
}

QComboBox* codeList(QWidget* parent, const char* name) {
    auto* c = new QComboBox(parent);
    c->setObjectName(QString::fromLatin1(name));
    c->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    return c;
}

void addCode(QComboBox* list, std::string_view text, std::string_view code) {
    list->addItem(ui::qs(text), ui::qs(code));
}

// Appends to whatever the list already holds. The table's current record moves and ends on the
// first one, not where the caller had it.
void fillCodes(QComboBox* list, store::Table& table, std::string_view textField,
               std::string_view codeField, bool blankFirst) {
    if (blankFirst) addCode(list, "", "");
    for (table.goTop(); !table.eof(); table.skip(1))
        addCode(list, table.trimmed(textField), table.trimmed(codeField));
    table.goTop();
}

// Blanks around either code are ignored and the first match wins. Without a match nothing is
// selected, which comboCode returns as an empty string.
void setComboCode(QComboBox* list, std::string_view code) {
    const QString wanted = ui::qs(core::trim(code));
    for (int i = 0; i < list->count(); ++i)
        if (list->itemData(i).toString().trimmed() == wanted) {
            list->setCurrentIndex(i);
            return;
        }
    list->setCurrentIndex(-1);
}

std::string comboCode(const QComboBox* list) {
    return list->currentIndex() < 0 ? std::string() : list->currentData().toString().toStdString();
}

std::string lineText(const QLineEdit* edit) {
    return std::string(core::trimRight(edit->text().toStdString()));
}

QString amountText(const store::Decimal& d) {
    const auto f = d.rescaled(2);
    return f ? QString::fromStdString(core::formatAmount(f->units())) : QString();
}

QString numberText(const store::Decimal& d) {
    std::string t(core::trim(d.toString()));
    // Zeros may go only after a decimal point, or 100 would become 1. So 12.50 gives 12,5, and
    // 3.00 shrinks to "3." and then to 3.
    if (t.find('.') != std::string::npos) {
        while (t.back() == '0') t.pop_back();
        if (t.back() == '.') t.pop_back();
    }
    for (char& ch : t)
        if (ch == '.') ch = ',';
    return QString::fromStdString(t);
}

} // namespace wz::prescriptions
