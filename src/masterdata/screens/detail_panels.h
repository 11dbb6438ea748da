#pragma once
// The read-only panels beside the product lists: the current record's prices and flags, and
// the fund panel "Aktuális OEP adatok:" of the item picker.
#include <QWidget>

class QCheckBox;
class QLineEdit;

namespace wz::ui {
class LongTextBox;
} // namespace wz::ui

namespace wz::store {
struct Date;
} // namespace wz::store

namespace wz::masterdata {

struct Detail;
struct FundPanel;

// The detail of the current item (picker) or fund product (fund master screen). The children
// are named after the fields they show ("far", "nettoFar", "terit", ..., "datum", "ufd").
class DetailPanel : public QWidget {
public:
    enum class Kind { Item, Fund };
    explicit DetailPanel(Kind kind, QWidget* parent = nullptr);

    // `datum` is shown by the fund kind only.
    void showRecord(const Detail& d, const store::Date& datum);
    void clear();

    QLineEdit* field(const char* name) const;
    QCheckBox* flag(const char* name) const;
    // The full name, shown whole on a few lines.
    ui::LongTextBox* fullName() const;

private:
    Kind kind_;
};

// "Aktuális OEP adatok:", named like DetailPanel's children; gross and net side by side.
class FundPanelView : public QWidget {
public:
    explicit FundPanelView(QWidget* parent = nullptr);

    void showRecord(const FundPanel& p);

    QLineEdit* field(const char* name) const;
    QCheckBox* flag(const char* name) const;
};

} // namespace wz::masterdata
