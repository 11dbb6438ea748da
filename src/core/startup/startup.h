#pragma once
// The start of a program run over a main directory: the global values, the organisation
// directories, the layout upgrades of their tables, the organisation list, the work folders,
// and then the main menu. Boxes and screens go through StartupUi; failures through the global
// error handler.
#include "core/platform/clock.h"
#include "core/platform/volumes.h"
#include "core/rules/messages.h"
#include "core/rules/run_state.h"
#include "core/startup/error_handler.h"
#include "core/startup/main_window.h"
#include "core/store/session.h"

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace wz::core {

class StartupUi : public Messages, public MainWindowUi {
public:
    // The service console, when "dbu.txt" asks for it; returns when it is closed.
    virtual void runServiceConsole() = 0;
    // The first-run settings of an organisation whose `ceg` has no closed period yet.
    virtual void runFirstRunSettings() = 0;
    // Keystrokes typed during start-up are not meant for the menu.
    virtual void discardPendingKeys() = 0;
    // The main menu; returns when it is closed.
    virtual void runMainMenu() = 0;
};

inline constexpr std::string_view kAskDeleteDbu = "Töröljem a DBU.txt-t?";
inline constexpr std::string_view kAskContinue = "Folytatás?";
inline constexpr std::string_view kNoOrganisation = "Nincs kezelhető (TB) elszámoló kód!";
inline constexpr std::string_view kNoOrganisationTitle = "HIBA";
inline constexpr std::string_view kCannotMakeDir = "Nem lehet létrehozni a könyvtárt - ";
inline constexpr std::string_view kCannotMakeDirTitle = "Könyvtár hiba";

class Startup {
public:
    enum class Result {
        Ready,          // everything done up to the menu
        Declined,       // the user did not go on after the service console
        NoOrganisation, // fewer than two D-entries
        Failed,         // a failure went to the error handler, which ended the run
    };

    Startup(std::filesystem::path mainDir, store::Session& session, RunState& state, StartupUi& ui,
            ErrorUi& errorUi, const Clock& clock, const Volumes& volumes);

    // Developer mode skips the repairs of the organisation tables; off in normal use.
    void setDeveloperMode(bool on) { developerMode_ = on; }

    // Everything before the menu. On Declined and NoOrganisation the run has already ended.
    Result prepare();
    // prepare(), then the menu until it closes, then the end of the run.
    Result run();

    // The D-entries of the main directory in listing order (filled by prepare()).
    const std::vector<std::string>& listedEntries() const { return listed_; }
    ErrorHandler& errorHandler() { return handler_; }

private:
    void readMarkers();
    bool serviceConsoleDeclines();
    void listEntries();
    void rootTable();
    void applySearchPath();
    void rebuildOrganisationList();
    void upgradeOrganisation(const std::string& entry);
    void copyXtbforgTemplates();
    void upgradeFundMaster();
    void ensureForgRecord();
    void readOrganisationRecord();
    void makeWorkDirectories();
    void upgradeCurrentForg();

    std::filesystem::path dataDir() const;
    std::filesystem::path currentOrgDir() const;

    std::filesystem::path mainDir_;
    store::Session& session_;
    RunState& state_;
    StartupUi& ui_;
    const Clock& clock_;
    const Volumes& volumes_;
    ErrorHandler handler_;
    bool developerMode_ = false;
    std::vector<std::string> listed_;
};

} // namespace wz::core
