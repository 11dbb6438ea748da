#pragma once
// The FTP settings of the update screen: five small files in the main directory, each holding
// the bare value. The password file holds the password sealed with a key kept in the user's
// settings folder; a file written by an earlier installation, scrambled, is still read.
#include <filesystem>
#include <string>

namespace wz::service {

struct FtpSettings {
    std::string server;    // "ftpszerver.txt"
    std::string directory; // "ftpkvt.txt"
    std::string user;      // "ftpuser.txt"
    std::string password;  // "ftppw.txt", in the clear here only
    std::string file;      // "ftpfilnev.txt"
};

inline constexpr size_t kFtpFieldWidth = 60;

// The values when the files are missing: server, user and password from the settings
// "ftpszerver", "ftpuser" and "ftppw" ("wzelbor.ini"), the directory "LETWZELBOR", the file
// "micikkek". A password found there in clear is written back sealed.
FtpSettings defaultFtpSettings(const std::filesystem::path& mainDir);
// Each file's value, or the default when the file is missing. A password file written by an
// earlier installation is unscrambled and written back sealed at once; one sealed with a key
// this workstation does not hold reads as empty.
FtpSettings readFtpSettings(const std::filesystem::path& mainDir);
// Trims each value and overwrites its file; the password sealed. StoreError(Io) on failure.
void writeFtpSettings(const std::filesystem::path& mainDir, const FtpSettings& settings);

// The sealing itself, for tests: text that starts with the marker is sealed, anything else is
// the old scrambled form.
std::string sealPassword(const std::string& clear, const std::filesystem::path& keyFile);
std::string unsealPassword(const std::string& stored, const std::filesystem::path& keyFile);
// The key file: "ftppw.key" beside the user's settings file, created (owner only) on first use.
std::filesystem::path passwordKeyFile();

} // namespace wz::service
