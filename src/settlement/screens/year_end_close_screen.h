#pragma once
// The year-end close `evzaras`: the year found at opening and its closing date, the year to
// close (editable, four digits), whether its prescriptions stay, the archive's target, and
// "Éves zárás" that runs the whole close.
#include "core/ui/screen.h"

#include <string>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace wz::core {
struct RunState;
}
namespace wz::store {
class Session;
}

namespace wz::settlement {

// moc cannot read the C++20 headers of the rules.
enum class YearEnd;

class YearEndCloseScreen : public ui::Screen {
    Q_OBJECT
public:
    YearEndCloseScreen(store::Session& session, const core::RunState& state,
                       QWidget* parent = nullptr);
    QLineEdit* closingDate() const { return closing_; }
    QLineEdit* year() const { return year_; }
    QCheckBox* keepYear() const { return keep_; }
    QLabel* target() const { return target_; }
    QPushButton* closeButton() const { return run_; }
    QPushButton* exitButton() const { return exit_; }
    // Where the archive's shortcut goes (tests put it in their folder).
    void setDesktopDirectory(std::string dir) { desktop_ = std::move(dir); }
    YearEnd outcome() const;

private:
    void runClose();
    void showTarget();

    const core::RunState& state_;
    int proposedYear_ = 0;
    int closingYmd_ = 0; // the closing date as yyyymmdd, 0 when none
    std::string desktop_;
    int outcome_ = 0;
    QLineEdit* closing_;
    QLineEdit* year_;
    QCheckBox* keep_;
    QLabel* target_;
    QPushButton* run_;
    QPushButton* exit_;
};

} // namespace wz::settlement
