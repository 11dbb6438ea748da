#pragma once
// What start-up, the error handler and the end of the run show on screen: the main window, the
// boxes of start-up and the "Hiba..." box, and the main menu as the one modal loop.
#include "core/rules/run_state.h"
#include "core/startup/error_handler.h"
#include "core/startup/startup.h"
#include "core/store/session.h"

#include <functional>
#include <memory>
#include <string>
#include <string_view>

class QMainWindow;

namespace wz::ui {
class ScreenRegistry;
}

namespace wz::app {

// The main window. It is the MainWindowUi the screens find above them (ui::mainWindowOf), so a
// screen that ends the run restores this window, as start-up's own end does.
class ShellWindow;

class ShellUi : public core::StartupUi, public core::ErrorUi {
public:
    ShellUi(store::Session& session, core::RunState& state, const ui::ScreenRegistry& screens);
    ~ShellUi() override;

    // Set once start-up exists: failures inside the menu's screens go to its handler.
    void setFailureHandler(std::function<void()> handler) { failure_ = std::move(handler); }
    QMainWindow* mainWindow() const;

    // Messages
    void error(std::string_view text, std::string_view title) override;
    void warning(std::string_view text, std::string_view title) override;
    void information(std::string_view text, std::string_view title) override;
    bool question(std::string_view text, std::string_view title, Answer defaultAnswer) override;
    bool yesNoWarning(std::string_view text, std::string_view title) override;
    // MainWindowUi
    void setupMainWindow(std::string_view caption) override;
    void setCaption(std::string_view caption) override;
    void restoreMainWindow() override;
    // StartupUi
    void runServiceConsole() override;
    void runFirstRunSettings() override;
    void discardPendingKeys() override;
    void runMainMenu() override;
    // ErrorUi
    void plainBox(std::string_view text, std::string_view title) override;

private:
    void notBuiltYet(std::string_view what);

    store::Session& session_;
    core::RunState& state_;
    const ui::ScreenRegistry& screens_;
    std::unique_ptr<ShellWindow> window_;
    std::function<void()> failure_;
};

} // namespace wz::app
