#pragma once
// Where the outside programs and the fixed Windows paths are. Each is a setting in
// "wzelbor.ini" of the main directory (for every workstation); without it, the same key in the
// user's settings file (for this workstation: userSettingsFile()); without either, the Windows
// default ("c:\ejelent", the programs in the main directory), and on other systems a folder or
// program under the main directory.
#include <filesystem>
#include <string>
#include <string_view>

namespace wz::core {

enum class OutsideProgram {
    Archiver,     // 7-Zip's 7za
    CdWriter,     // createcd
    UpdateCopier, // execopy
    EReport,      // the e-report program in the e-report folder
};

// The settings key of each ("7zaprg", "createcdprg", "execopyprg", "ejelentprg"), and of the
// e-report folder.
std::string_view settingKey(OutsideProgram program);
inline constexpr std::string_view kEjelentDirKey = "ejelentdir";
// The hand-off file of the e-report program, in its folder.
inline constexpr std::string_view kEReportHandoffFile = "ejelent.txt";

// The user's settings file: $XDG_CONFIG_HOME/wzelbor/wzelbor.ini (~/.config when unset), on
// Windows %APPDATA%\wzelbor\wzelbor.ini; lines of key=value, read like "wzelbor.ini". Empty
// when there is no home folder.
std::filesystem::path userSettingsFile();

// The value of any key, looked up as above (main directory first, then the user's file), trimmed;
// empty when neither holds it.
std::string settingValue(const std::filesystem::path& mainDir, std::string_view key);

// The e-report program's folder (its hand-off file and queue table are there).
std::filesystem::path ejelentDirectory(const std::filesystem::path& mainDir);
// The program to start. The archiver falls back to the one on the PATH when the main directory
// has none, the CD writer and the update copier to the package's own (createcd, wzupdate)
// beside the program in programDir.
std::filesystem::path outsideProgramPath(const std::filesystem::path& mainDir,
                                         OutsideProgram program);
std::filesystem::path outsideProgramPath(const std::filesystem::path& mainDir,
                                         OutsideProgram program,
                                         const std::filesystem::path& programDir);

} // namespace wz::core
