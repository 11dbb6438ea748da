#pragma once
// The names the update server and the update screen agree on: program files and their
// versions, source archives by period, and the target folder of an other-file download.
#include <string>
#include <string_view>

namespace wz::service {

// Program files on the server; the four characters before ".exe" are the version.
inline constexpr std::string_view kProgramPattern = "wzelbor_24????.exe";
// The downloaded program, waiting in the main directory for the update copier.
inline constexpr std::string_view kDownloadedProgram = "wzelbor_24_uj.exe";
// The detached signature beside each program file on the server.
inline constexpr std::string_view kSignatureSuffix = ".sig";
inline constexpr std::string_view kVersionFile = "aktver.txt";
inline constexpr std::string_view kNoVersion = "0000";
inline constexpr std::string_view kSourceCopy = "r_micikkek.zip";
// The update version of this program itself: no update older than it is ever taken.
#ifndef WZ_UPDATE_VERSION
#define WZ_UPDATE_VERSION "0000"
#endif
inline constexpr std::string_view kRunningUpdateVersion = WZ_UPDATE_VERSION;

// "?" stands for any one character; letters match whatever their case, as on the server's
// Windows side.
bool matchesPattern(std::string_view name, std::string_view pattern);
// The four characters before the last ".": "0010" of "wzelbor_240010.exe"; empty when the name
// has no such four.
std::string programVersion(std::string_view fileName);
// Versions compare as four-character texts, as they are written on the server.
bool isNewerVersion(std::string_view candidate, std::string_view installed);

// "ÉÉ/HH": refused when the year digits are below "23" or the month digits above "80".
bool periodAccepted(std::string_view period);
// The archive of a period: the trimmed file setting, "_", year, "_", month, ".zip".
std::string sourceArchiveName(std::string_view fileSetting, std::string_view period);

// The typed target folder: trimmed, a last character of \ * , . - _ = ( ) ! + (or the
// separator) dropped, the separator added.
std::string targetFolder(std::string_view typed);

} // namespace wz::service
