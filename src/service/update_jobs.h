#pragma once
// The three jobs of the update screen: a newer program version, checked by its signature and
// handed to the update copier; the fund's source table of a month, unpacked aside, checked and
// only then swapped in; and any other named file into a chosen folder. They report through
// Messages and the short progress boxes, never a dialog of their own.
#include "core/rules/messages.h"
#include "service/ftp_names.h"
#include "service/ftp_settings.h"
#include "service/signature_check.h"

#include <filesystem>
#include <string>
#include <string_view>

namespace wz::service {

class FtpClient;

// The self-closing boxes: half a second for a step, two seconds for the version announced.
class UpdateFeedback {
public:
    virtual ~UpdateFeedback() = default;
    virtual void step(std::string_view text) = 0;
    virtual void announce(std::string_view text) = 0;
};

struct UpdateContext {
    std::filesystem::path mainDir;
    FtpSettings settings;
    FtpClient& ftp;
    core::Messages& messages;
    UpdateFeedback& feedback;
};

enum class ProgramUpdateResult {
    MissingCopier,
    OpenFailed, // the cursor goes to the exit button
    MissingDirectory,
    NoNewer,
    SignatureRefused,
    CopierNotStarted,
    Stopped, // the server stopped answering or the user cancelled (said); nothing kept
    Started, // the program must end now
};

struct ProgramUpdate {
    ProgramUpdateResult result;
    std::string version; // the newest version found on the server, "" when none
};

// `copier` is started without arguments from the main directory and not waited for. Only a
// version newer than both the installed one ("aktver.txt") and `runningVersion` is taken, and
// only as the signed manifest names it.
ProgramUpdate updateProgram(UpdateContext& c, const std::filesystem::path& copier,
                            const PublicKey& key,
                            std::string_view runningVersion = kRunningUpdateVersion);

enum class SourceDownloadResult {
    BadPeriod,
    OpenFailed,
    MissingDirectory,
    NotDownloaded,
    Damaged,
    MissingTables,
    WrongPassword,
    Stopped,
    Done,
};

// `period` as typed, "ÉÉ/HH".
SourceDownloadResult downloadSource(UpdateContext& c, const std::filesystem::path& archiver,
                                    std::string_view period, const std::string& password);

enum class FileDownloadResult {
    NoName,
    NoFolder,
    OpenFailed,
    MissingDirectory,
    Stopped,
    Failed,
    Done
};

// `folder` as returned by targetFolder().
FileDownloadResult downloadFile(UpdateContext& c, std::string_view remoteName,
                                const std::filesystem::path& folder);

// The installed version in "aktver.txt", "0000" when missing.
std::string installedVersion(const std::filesystem::path& mainDir);

} // namespace wz::service
