#pragma once
// The box without title bar in which prescription entry chooses between the current item
// master and a monthly copy kept by repricing.
#include "core/ui/screen.h"
#include <string>
#include <string_view>
#include <vector>

class QTableWidget;

namespace wz::store {
class Session;
} // namespace wz::store

namespace wz::core {
struct RunState;
} // namespace wz::core

namespace wz::masterdata {

class ItemMasterChoiceDialog : public ui::Screen {
public:
    // `rows` as itemMasterRows gives them: the current master first, then the archived files.
    ItemMasterChoiceDialog(store::Session& session, std::string orgDir,
                           std::vector<std::string> rows, QWidget* parent = nullptr);

    QTableWidget* list() const { return list_; }
    // The name in use after Enter ("CIKKEK" or the archived table's name); empty before.
    const std::string& chosen() const { return chosen_; }

private:
    void choose(int row);

    store::Session& session_;
    std::string orgDir_;
    std::vector<std::string> rows_;
    std::string chosen_;
    QTableWidget* list_ = nullptr;
};

// The choice as prescription entry calls it: the name of the item master in use after the call,
// `current` when the user left with Escape or the archive was missing or empty (after its error
// box). A choice reopens the alias `cikkek` of `session` on the chosen file in code order.
std::string runItemMasterChoice(store::Session& session, core::RunState& state,
                                std::string_view current, QWidget* parent = nullptr);

} // namespace wz::masterdata
