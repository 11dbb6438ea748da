#pragma once
// The repricing screen: the price-change date and whether the consumer price may be rewritten,
// then the run with its progress. The fund master is held exclusively from the opening on, so
// nobody browses or picks from it while the run is prepared.
#include "core/ui/screen.h"
#include <memory>

class QCheckBox;
class QProgressBar;
class QPushButton;

namespace wz::store {
class Session;
struct Date;
} // namespace wz::store

namespace wz::core {
using store::Date;
struct RunState;
} // namespace wz::core

namespace wz::ui {
class DateEdit;
} // namespace wz::ui

namespace wz::masterdata {

class RepricingScreen : public ui::Screen {
public:
    // `today` is the date offered. The fund master in use elsewhere throws the store's error
    // before anything is shown.
    RepricingScreen(store::Session& session, const core::RunState& state, core::Date today,
                    QWidget* parent = nullptr);
    ~RepricingScreen() override;

    ui::DateEdit* dateEdit() const { return date_; }
    QCheckBox* farBox() const { return far_; }
    QProgressBar* progressBar() const { return bar_; }
    QPushButton* okButton() const { return ok_; }
    QPushButton* exitButton() const { return exit_; }

    // "OK": runs the repricing and closes the screen; a store failure of the run closes it too.
    void reprice();

private:
    const core::RunState& state_;
    bool openedFund_ = false;
    ui::DateEdit* date_ = nullptr;
    QCheckBox* far_ = nullptr;
    QProgressBar* bar_ = nullptr;
    QPushButton* ok_ = nullptr;
    QPushButton* exit_ = nullptr;
};

// Opens the screen modally; a store failure of the run is thrown from here once the screen has
// closed, for the menu's failure handler.
void runRepricingScreen(store::Session& session, const core::RunState& state, core::Date today,
                        QWidget* parent = nullptr);

} // namespace wz::masterdata
