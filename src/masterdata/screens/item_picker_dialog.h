#pragma once
// The item picker "Keresés - Saját cikkek" that prescription entry, the prescription list and
// the item screen call: the list of own items with its searches, the item's detail and, for an
// item the fund lists, the fund's current data.
#include "core/ui/screen.h"
#include <QString>
#include <string>
#include <string_view>

class QPushButton;

namespace wz::store {
class Session;
class Table;
} // namespace wz::store
namespace wz::core {
struct RunState;
} // namespace wz::core

namespace wz::masterdata {

class ItemPicker;
class SearchListView;
class DetailPanel;
class FundPanelView;

// Picks an item of the item master open as `cikkek` in the session (the current one or an
// archived copy). The code (nine characters) or nine blanks when the user cancelled. A
// parameter that is an existing code is returned at once, without showing anything. After a
// choice `cikkek` stands on the chosen item; its order is the one it had before the call.
std::string runItemPicker(store::Session& session, core::RunState& state,
                          std::string_view parameter, QWidget* parent);
// The same over another copy of the item master (a repair's products or fees).
std::string runItemPickerOver(store::Session& session, core::RunState& state, store::Table& items,
                              std::string_view parameter, QWidget* parent);

// The dialog over a started picker; runItemPicker is the way in for other screens.
class ItemPickerDialog : public ui::Screen {
public:
    ItemPickerDialog(ItemPicker& picker, store::Table& cikkek, QString organisation,
                     QWidget* parent = nullptr);

    // The code chosen, or nine blanks.
    const std::string& result() const { return result_; }

    SearchListView& list() { return *list_; }
    DetailPanel& detail() { return *detail_; }
    FundPanelView& fundPanel() { return *fundPanel_; }
    QPushButton* printButton() const { return print_; }
    QPushButton* exitButton() const { return exit_; }

private:
    void showCurrent();
    void choose();
    void cancel();
    void print();

    ItemPicker& picker_;
    store::Table& cikkek_;
    QString organisation_;
    std::string result_ = std::string(9, ' ');
    SearchListView* list_ = nullptr;
    DetailPanel* detail_ = nullptr;
    FundPanelView* fundPanel_ = nullptr;
    QPushButton* print_ = nullptr;
    QPushButton* exit_ = nullptr;
};

} // namespace wz::masterdata
