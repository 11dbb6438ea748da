#pragma once
// The organisation choice "Elszámolási kódok kiválasztása": the list of the settling
// organisations; choosing one switches the root table to it and ends the program run, the exit
// button leaves everything as it was.
#include "core/ui/screen.h"
#include "masterdata/organisation.h"

#include <functional>
#include <string>
#include <vector>

class QTableWidget;
class QToolButton;

namespace wz::masterdata {

class OrganisationChoiceScreen : public ui::Screen {
public:
    // Opens `cegek` and the root table of the main directory. `window` gets the caption of the
    // chosen organisation and is restored by the end of the run; `firstRun` opens the first-run
    // screen for an organisation not set up yet.
    OrganisationChoiceScreen(store::Session& session, core::RunState& state,
                             core::MainWindowUi& window, std::function<void()> firstRun,
                             QWidget* parent = nullptr);
    ~OrganisationChoiceScreen() override;

    QTableWidget* list() const { return list_; }
    QToolButton* exitButton() const { return exit_; }

    // Switches to the organisation of the row and closes the screen; the run has then ended.
    void choose(int row);
    bool ended() const { return ended_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    core::RunState& state_;
    core::MainWindowUi& window_;
    std::function<void()> firstRun_;
    std::vector<OrganisationRow> rows_;
    QTableWidget* list_ = nullptr;
    QToolButton* exit_ = nullptr;
    bool ended_ = false;
};

} // namespace wz::masterdata
