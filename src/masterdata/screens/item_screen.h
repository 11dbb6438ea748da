#pragma once
// The item master screen: the own items with their prices, supports and legal titles on the
// record buttons. The code can only be typed for a new item; the item picker finds records.
#include "core/ui/form_runtime.h"
#include "core/ui/screen.h"
#include "core/ui/unigomb.h"

#include <functional>
#include <memory>
#include <string>
#include <string_view>

class QCheckBox;
class QComboBox;
class QLineEdit;

namespace wz::store {
class Decimal;
class Session;
class Table;
} // namespace wz::store

namespace wz::ui {
class AmountEdit;
class LongTextBox;
class TableGrid;
} // namespace wz::ui

namespace wz::masterdata {

// The item picker as the screen calls it: the chosen code, or nine blanks when the user
// cancelled. After a choice the item master (alias `cikkek`) is on the chosen item, and its
// order is the one it had before the call.
using ItemPickerFn = std::function<std::string(std::string_view parameter)>;

class ItemScreen : public ui::Screen, public ui::RecordFormHooks {
public:
    // Opens the organisation record and the item master shared, in name order; with more than
    // one record (deleted ones counted) the picker opens at once, as the search button would.
    // A table that cannot be opened throws the store's error before anything is shown.
    ItemScreen(store::Session& session, ItemPickerFn picker, QWidget* parent = nullptr);
    ~ItemScreen() override;

    ui::Unigomb& buttons() { return *gomb_; }
    ui::TableGrid& grid() { return *grid_; }
    QLineEdit* codeEdit() const { return code_; }
    ui::AmountEdit* farEdit() const { return far_; }
    QCheckBox* repairBox() const { return javit_; }

    bool append_after_function() override;
    bool modify_after_function() override;
    bool find_function() override;
    bool print_function() override;
    void set_etc_control() override;
    void set_etc_control2() override;
    void refresh_form() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    store::Table& table();
    void release();
    bool editing() const;
    ui::Leave leaveCode();
    ui::Leave leaveSupportType();
    // A money field checked against the consumer price being typed.
    ui::Leave leaveAmount(const ui::AmountEdit* edit,
                          bool (*rule)(const store::Decimal&, const store::Decimal&));
    void buildFields();
    void writeFields();
    void showRecord();

    ItemPickerFn picker_;

    QLineEdit* code_ = nullptr;
    QLineEdit* name_ = nullptr;
    QLineEdit* kisz_ = nullptr;
    ui::AmountEdit* far_ = nullptr;
    QLineEdit* tbsz_ = nullptr;
    ui::AmountEdit* tbft_ = nullptr;
    ui::AmountEdit* tbar_ = nullptr;
    QComboBox* afa_ = nullptr;
    QCheckBox* rkgy_ = nullptr;
    QCheckBox* rhon_ = nullptr;
    QCheckBox* ruba_ = nullptr;
    QCheckBox* r100_ = nullptr;
    ui::AmountEdit* r100ft_ = nullptr;
    QCheckBox* r90_ = nullptr;
    ui::AmountEdit* r90ft_ = nullptr;
    QLineEdit* isokod_ = nullptr;
    QCheckBox* javit_ = nullptr;
    QCheckBox* egyedi_ = nullptr;
    ui::LongTextBox* teljnev_ = nullptr;

    ui::TableGrid* grid_ = nullptr;
    std::unique_ptr<ui::FormRuntime> runtime_;
    std::unique_ptr<ui::Unigomb> gomb_;
};

} // namespace wz::masterdata
