#pragma once
// Rules of the organisation settings, the first-run screen and the organisation switch.
#include "core/rules/messages.h"
#include "core/rules/password_shift.h"
#include "core/rules/run_state.h"
#include "core/startup/main_window.h"
#include "core/store/session.h"

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace wz::masterdata {

// First-run checks, in their order; the cursor goes to "Utolsó elszámolás" on either failure.
enum class FirstRunCheck { Ok, BadDate, BadSerial };
FirstRunCheck checkFirstRun(store::Date tbzar, const store::Decimal& tbsorsz);
// Shows the failing check's error box; true when both pass and the screen may close.
bool firstRunOk(store::Date tbzar, const store::Decimal& tbsorsz, core::Messages& messages);

// The settings key where earlier versions kept the password key; emptied on first use.
inline constexpr std::string_view kPasswordKeySetting = "ejelkulcs";
using core::protectPassword;
using core::unprotectPassword;
// This user's key for the installation (core::UserKey), empty until a password is stored;
// never in the installation, so no backup carries it.
std::string passwordKey(const std::string& mainDir);

// The settings screen `ceg` over the open `ceg` and `wzelbor` tables (each on its record).
class OrganisationSettings {
public:
    OrganisationSettings(store::Table& ceg, store::Table& wzelbor, core::RunState& state,
                         core::Messages& messages, std::string passwordKey);

    // "Utolsó elszámolás" left with `value` (already in the record): compared with the value
    // at opening; No puts that back. Returns the value the field shows afterwards.
    store::Date leaveTbzar(store::Date value);
    // "TB elszámolás sorszáma" left: always asked.
    store::Decimal leaveTbsorsz(const store::Decimal& value);
    // "Jelentés-módosítás érvénybe lépése": entering remembers, leaving compares.
    void enterTb400dat();
    store::Date leaveTb400dat(store::Date value);
    // "User-név" left.
    void leaveEjelnev(std::string_view value);
    bool ereportFieldsEnabled() const { return state_.evan; }
    void setPassword(std::string_view clear);
    std::string password() const;
    // "TB kód", decoded, read-only.
    std::string tbkod() const;
    // "Letöltött e-vény helye:".
    std::string evpathShown() const;

private:
    bool confirmDate();

    store::Table& ceg_;
    store::Table& wzelbor_;
    core::RunState& state_;
    core::Messages& messages_;
    std::string key_;
    store::Date openedTbzar_;
    store::Decimal openedTbsorsz_;
    store::Date enteredTb400dat_;
};

// One row of the organisation choice: "Forgalmazó", "Város", "TB kód" (decoded).
struct OrganisationRow {
    std::string gyfnev, varos, code;
};
std::vector<OrganisationRow> organisationRows(store::Table& cegek);

// The starting row of the organisation choice: the first `cegek` row (their stored, scrambled
// codes) whose code is the last six characters of `aktdir`, else the first.
size_t startRow(const std::vector<std::string>& storedCodes, std::string_view aktdir);
// `aktdir` with its last six characters replaced by the code.
std::string switchedAktdir(std::string_view aktdir, std::string_view code);

struct SwitchContext {
    core::RunState& state;
    store::Session& session;
    core::Messages& messages;
    core::MainWindowUi& window;
    std::function<void()> firstRun; // opens `beallit` for an organisation not set up yet
};

// Switches to the organisation of `code`: rewrites `aktdir`, points the search path to the new
// directory, sets the caption, adds the e-report fields when missing, rebuilds the tags of
// `forg`, says "Indítsa újra!" and ends the run through `kilep`. The caller ends the program.
void switchOrganisation(const SwitchContext& context, std::string_view code);

} // namespace wz::masterdata
