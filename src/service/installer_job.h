#pragma once
// The makers' installer: a fresh installation directory for a new settling organisation, and
// the packing, signing and upload of the fund's source table to the update server.
#include "core/rules/messages.h"
#include "service/update_jobs.h"

#include <filesystem>
#include <string>

namespace wz::service {

class FtpClient;

struct NewOrganisation {
    std::string code;            // "TB kód", six characters
    std::string name;            // "Név"
    std::string zip;             // "Irányítószám"
    std::string city;            // "Város"
    std::string street;          // "Utca"
    std::filesystem::path drive; // "Output drive": the volume the installation is written to
};

// Builds drive/wzelbor_install with the program, the root table, the menu images, DATA and
// the organisation directory, then fills the organisation's `ceg` so its first start asks for
// the first-run settings. A directory that cannot be made is reported and the run goes on.
// Returns the installation directory.
std::filesystem::path buildInstallation(const std::filesystem::path& mainDir,
                                        const NewOrganisation& org, core::Messages& messages);

struct SourceUpload {
    std::string password;             // "Jelszó", the archive's access password
    std::string server;               // the upload server ("szerver.txt")
    std::string user;                 // the upload account
    std::string userPassword;         // its password
    std::filesystem::path signingKey; // the makers' secret key: the archive goes with its ".sig"
};

enum class UploadResult { NotRun, PackFailed, OpenFailed, MissingDirectory, Failed, Done };

// Packs DATA's micikkek pair into DATA/micikkek.zip and puts it into "LETWZELBOR". Runs only
// with a password and both files there.
UploadResult uploadSource(const std::filesystem::path& mainDir, const SourceUpload& upload,
                          const std::filesystem::path& archiver, FtpClient& ftp,
                          core::Messages& messages, UpdateFeedback& feedback);

// The upload server's address as last typed ("szerver.txt"), else the setting "feltoltoszerver".
std::string uploadServer(const std::filesystem::path& mainDir);
void saveUploadServer(const std::filesystem::path& mainDir, const std::string& server);

} // namespace wz::service
