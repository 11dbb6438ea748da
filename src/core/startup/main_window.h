#pragma once
// The parts of the main window that start-up and the end of a run change.
#include <string_view>

namespace wz::core {

class MainWindowUi {
public:
    virtual ~MainWindowUi() = default;
    // Remembers the present caption and icon, then sets up the window with this caption:
    // not closable (only the menu ends the program), maximise button shown, no menu bar.
    virtual void setupMainWindow(std::string_view caption) = 0;
    virtual void setCaption(std::string_view caption) = 0;
    // Back to the remembered caption and icon, closable, minimisable, maximised.
    virtual void restoreMainWindow() = 0;
};

} // namespace wz::core
