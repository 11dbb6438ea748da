#pragma once
// The dispensing places screen: the list of places with its record buttons. A code can only be
// typed for a new place; the table is held exclusively while the screen is open.
#include "core/ui/form_runtime.h"
#include "core/ui/screen.h"
#include "core/ui/unigomb.h"

#include <memory>
#include <string>

class QLineEdit;

namespace wz::store {
class Session;
class Table;
} // namespace wz::store

namespace wz::ui {
class TableGrid;
} // namespace wz::ui

namespace wz::masterdata {

class PlacesScreen : public ui::Screen, public ui::RecordFormHooks {
public:
    // Opens the organisation record shared and the places table exclusively; a table in use
    // elsewhere throws the store's error before anything is shown.
    explicit PlacesScreen(store::Session& session, QWidget* parent = nullptr);
    ~PlacesScreen() override;

    ui::Unigomb& buttons() { return *gomb_; }
    ui::TableGrid& grid() { return *grid_; }
    QLineEdit* codeEdit() const { return code_; }
    QLineEdit* nameEdit() const { return name_; }
    QLineEdit* antszEdit() const { return antsz_; }

    bool append_after_function() override;
    bool modify_after_function() override;
    void set_etc_control() override;
    void set_etc_control2() override;
    void refresh_form() override;

private:
    store::Table& table();
    ui::Leave leaveCode();
    void writeFields();
    void showRecord();

    QLineEdit* code_ = nullptr;
    QLineEdit* name_ = nullptr;
    QLineEdit* antsz_ = nullptr;
    ui::TableGrid* grid_ = nullptr;
    std::unique_ptr<ui::FormRuntime> runtime_;
    std::unique_ptr<ui::Unigomb> gomb_;
};

} // namespace wz::masterdata
