#pragma once
// The global error handler: every failure that no routine handles itself ends here. It shows the
// failure, undoes the open transactions and closes every table; the program then ends. The one
// failure it lets the program survive is an e-prescription export file that cannot be loaded.
#include "core/rules/run_state.h"
#include "core/startup/failure.h"
#include "core/store/session.h"

#include <string>
#include <string_view>

namespace wz::core {

class ErrorUi {
public:
    virtual ~ErrorUi() = default;
    // A box with only an OK button and no icon.
    virtual void plainBox(std::string_view text, std::string_view title) = 0;
    // Exclamation icon, Yes and No; true for Yes.
    virtual bool yesNoWarning(std::string_view text, std::string_view title) = 0;
    // As at the end of a run, in developer mode.
    virtual void restoreMainWindow() = 0;
};

// The statement the e-prescription import reports when loading the chosen export file fails.
inline constexpr std::string_view kEvLoadStatement = "eveny: load the export file";

inline constexpr std::string_view kErrorTitle = "Hiba...";
inline constexpr std::string_view kEvDeleteQuestion =
    "Nem feldolgozható fájlnév!\r\n\r\nTörli a fájlt?";
inline constexpr std::string_view kEvDeleteTitle = "Figyelem!";

// The import's way out for an export file that cannot be taken in: asks whether to delete it
// and deletes it on Yes (a regular file only, never a folder). Gives the err_ret the import
// reads: 1, it gives up. Shared by the error handler and the import itself.
void removeUnreadableExport(const std::string& path);
template <class Ui> int offerToDeleteUnreadableExport(Ui& ui, const std::string& path) {
    if (ui.yesNoWarning(kEvDeleteQuestion, kEvDeleteTitle)) removeUnreadableExport(path);
    return 1;
}

class ErrorHandler {
public:
    enum class Outcome {
        Resume,    // the caller goes on after the failing statement and reads err_ret
        EndProgram // the failure was shown, transactions undone, tables closed
    };

    ErrorHandler(RunState& state, store::Session& session, ErrorUi& ui)
        : state_(state), session_(session), ui_(ui) {}

    Outcome handle(const FailureReport& report);
    // The report of the exception being handled (call inside a catch block).
    Outcome handleCurrentException(std::string_view statement, CallSite site);

    // The text of the "Hiba..." box: each line ended by LF CR.
    static std::string boxText(const FailureReport& report);

private:
    std::string chosenExportFile();

    RunState& state_;
    store::Session& session_;
    ErrorUi& ui_;
};

} // namespace wz::core
