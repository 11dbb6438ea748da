#pragma once
// The screen `jelent`, "E-Jelentés küldése": hands the settlement files of the e-report
// directory to the e-report program again, or resets the program's queue.
#include "core/ui/screen.h"
#include "settlement/ereport_handoff.h"

class QPushButton;

namespace wz::core {
struct RunState;
}

namespace wz::settlement {

class EReportScreen : public ui::Screen {
    Q_OBJECT
public:
    EReportScreen(store::Session& session, core::RunState& state, PasswordPrompt& password,
                  QWidget* parent = nullptr);

    QPushButton* sendButton() const { return send_; }
    QPushButton* resetButton() const { return reset_; }
    QPushButton* exitButton() const { return exit_; }

    void send();
    void resetQueue();

private:
    core::RunState& state_;
    PasswordPrompt& password_;
    QPushButton *send_ = nullptr, *reset_ = nullptr, *exit_ = nullptr;
};

// Hands the settlement files to the e-report program for the organisation of `ceg` (open in
// `session`, on its record): a missing program is said and nothing is asked or written; a
// password this user has no key for is asked once. True when the program ran and the screen
// that started it closes.
bool handOffFor(store::Session& session, store::Table& ceg, const core::RunState& state,
                PasswordPrompt& password);

} // namespace wz::settlement
