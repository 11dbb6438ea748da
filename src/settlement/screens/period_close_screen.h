#pragma once
// The period close `elszamzar`: the proposed period, both days editable, and "OK" that stores
// its last day as the end of the last closed period.
#include "core/ui/screen.h"

class QPushButton;

namespace wz::store {
class Session;
}
namespace wz::core {
struct RunState;
}
namespace wz::ui {
class DateEdit;
}

namespace wz::settlement {

class PeriodCloseScreen : public ui::Screen {
    Q_OBJECT
public:
    PeriodCloseScreen(store::Session& session, const core::RunState& state,
                      QWidget* parent = nullptr);
    ui::DateEdit* firstDay() const { return datum1_; }
    ui::DateEdit* lastDay() const { return datum2_; }
    QPushButton* okButton() const { return ok_; }
    QPushButton* exitButton() const { return exit_; }

private:
    void closeThePeriod();

    const core::RunState& state_;
    ui::DateEdit* datum1_;
    ui::DateEdit* datum2_;
    QPushButton* ok_;
    QPushButton* exit_;
};

} // namespace wz::settlement
