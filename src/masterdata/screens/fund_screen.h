#pragma once
// The fund master screen "Keresés - OEP törzs": the fund's products with the searches of the
// item picker, green for those already in the own item master, and the take-over of a product
// into it.
#include "core/ui/screen.h"
#include <QString>
#include <memory>
#include <string>

class QLabel;
class QPushButton;

namespace wz::store {
class Session;
} // namespace wz::store
namespace wz::core {
struct RunState;
} // namespace wz::core

namespace wz::masterdata {

class FundBrowser;
class SearchListView;
class DetailPanel;

class FundScreen : public ui::Screen {
public:
    // Opens the fund master of the main directory and the current organisation's item master
    // (each unless open already); a missing table throws the store's error before anything is
    // shown.
    FundScreen(store::Session& session, const core::RunState& state, QWidget* parent = nullptr);
    // Closes the tables it opened.
    ~FundScreen() override;

    // The code of the product closed on with Enter or a double click, else nine blanks.
    const std::string& result() const { return result_; }

    SearchListView& list() { return *list_; }
    DetailPanel& detail() { return *detail_; }
    QPushButton* takeOverButton() const { return takeOver_; }
    QPushButton* printButton() const { return print_; }
    QPushButton* exitButton() const { return exit_; }

private:
    void showCurrent();
    void takeOver();
    void print();

    store::Session& session_;
    std::unique_ptr<FundBrowser> browser_;
    QString organisation_;
    std::string result_ = std::string(9, ' ');
    SearchListView* list_ = nullptr;
    DetailPanel* detail_ = nullptr;
    QPushButton* takeOver_ = nullptr;
    QPushButton* print_ = nullptr;
    QPushButton* exit_ = nullptr;
};

} // namespace wz::masterdata
