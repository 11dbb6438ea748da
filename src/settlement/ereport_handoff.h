#pragma once
// Handing the settlement files to the external e-report program: the five-line hand-off file,
// the program started and waited for, the file gone again. The password is in clear only in
// that file, only while the program runs, and only its owner may read it.
#include "core/platform/settings.h"
#include "core/rules/messages.h"
#include "core/store/session.h"

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

namespace wz::settlement {

inline constexpr std::string_view kHandoffFileName = core::kEReportHandoffFile;
inline constexpr std::string_view kQueueTableName = "ejelent.dbf";
inline constexpr std::string_view kMissingComponentTitle = "Hiányzó komponens!";

struct HandoffAccount {
    std::string user;     // ejelnev, trimmed
    std::string password; // in clear
    std::string tbutv;    // the settlement files' directory
    std::string tbkod;    // decrypted six-digit settling code
    std::string gyfnev;   // organisation name
};

// The file's bytes: five lines each ended by a single CR; the directory without its
// trailing separator.
std::string handoffText(const HandoffAccount& account);

enum class HandoffResult { MissingProgram, Ran, NotStarted };

// Writes the hand-off file into `ejelentDir`, starts `program` with its path and waits; the
// file is deleted however the program ended. A missing program shows the error box and
// writes nothing.
HandoffResult handOff(const std::filesystem::path& ejelentDir, const std::filesystem::path& program,
                      const HandoffAccount& account, core::Messages& messages);

// Asks for the e-report password where the stored one does not open with this user's key.
class PasswordPrompt {
public:
    virtual ~PasswordPrompt() = default;
    // nullopt when the user cancelled.
    virtual std::optional<std::string> askPassword() = 0;
};

// The clear password for `stored` (ejelpass of ceg): opened with this user's key for the
// installation in `mainDir`; a workstation without that key asks once and stores the answer
// protected with its own key through `store`. nullopt when the user cancelled.
std::optional<std::string> ereportPassword(const std::filesystem::path& mainDir,
                                           std::string_view stored, PasswordPrompt& prompt,
                                           const std::function<void(const std::string&)>& store);

enum class QueueReset { NoQueue, Reset, CannotOpen };

// Marks as deleted every record of the external program's queue whose status `sta` is blank
// or "1"; the others stay.
QueueReset resetQueue(store::Session& session, const std::filesystem::path& ejelentDir);

} // namespace wz::settlement
