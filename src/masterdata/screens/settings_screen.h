#pragma once
// The settings screen "Rendszerjellemzők, elszámoló szervezet adatai": the organisation record
// and the report-change date of the root table, every field stored when it is left, with the
// confirmations of the settlement date, the serial number and the report-change date.
#include "core/ui/form_runtime.h"
#include "core/ui/screen.h"

#include <memory>
#include <string>

class QGroupBox;
class QLineEdit;
class QPushButton;

namespace wz::store {
class Session;
class Table;
} // namespace wz::store
namespace wz::core {
struct RunState;
}
namespace wz::ui {
class DateEdit;
}

namespace wz::masterdata {

class OrganisationFields;
class OrganisationSettings;

class SettingsScreen : public ui::Screen {
public:
    // Opens the root table of the main directory and the organisation record shared; the key
    // of the e-report password comes from the main directory's settings.
    SettingsScreen(store::Session& session, core::RunState& state, QWidget* parent = nullptr);
    ~SettingsScreen() override;

    OrganisationFields& fields() { return *fields_; }
    QGroupBox* ereportGroup() const { return ereport_; }
    QLineEdit* ejelnevEdit() const { return ejelnev_; }
    QLineEdit* ejelpassEdit() const { return ejelpass_; }
    QLineEdit* evpathEdit() const { return evpath_; }
    ui::DateEdit* tb400datEdit() const { return tb400dat_; }
    QPushButton* okButton() const { return ok_; }

    // Stores the field being edited, then closes; Esc and the window's close do the same.
    void ok();
    void reject() override { ok(); }

private:
    ui::Leave leaveTb400dat();

    std::unique_ptr<OrganisationSettings> settings_;
    std::unique_ptr<ui::FormRuntime> runtime_;
    std::unique_ptr<OrganisationFields> fields_;
    QGroupBox* ereport_ = nullptr;
    QLineEdit* ejelnev_ = nullptr;
    QLineEdit* ejelpass_ = nullptr;
    QLineEdit* evpath_ = nullptr;
    ui::DateEdit* tb400dat_ = nullptr;
    QPushButton* ok_ = nullptr;
};

} // namespace wz::masterdata
