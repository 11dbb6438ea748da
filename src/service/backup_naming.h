#pragma once
// Where a backup goes and how it describes itself: the day folders named by weekday, the
// backup folder named by its date and time, and the one-line description file "mentinfo.txt".
#include "core/platform/clock.h"
#include "core/rules/date.h"

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace wz::service {

inline constexpr std::string_view kMentinfo = "mentinfo.txt";
inline constexpr size_t kNoteWidth = 60;

// "HET" ... "VAS", Monday first.
std::string dayCode(core::Date day);
// The day code of a weekday index, 0 for Monday.
std::string dayCodeOf(int weekday);
// "Hétfő" ... "Vasárnap".
std::string dayName(core::Date day);
std::string dayNameOf(int weekday);
// 0 for Monday ... 6 for Sunday.
int weekdayOf(core::Date day);

// yyyymmddhhmmss
std::string backupFolderName(core::Date day, core::TimeOfDay time);

// Internal: the main directory. External: the drive's root followed by the main directory's
// path without its root (C:\WZELBOR on drive E: is E:\WZELBOR).
std::filesystem::path backupBase(const std::filesystem::path& mainDir,
                                 const std::filesystem::path& driveRoot = {});

// The drive as the description file holds it in two characters: "E:" for a drive letter, the
// first letter of the last path component and a colon for a mount path ("/media/usb" -> "U:"),
// two blanks for an internal backup.
std::string driveMark(std::string_view drive);

// The one line of "mentinfo.txt": marker, drive, day code, "= ", date, time, the note cut to
// 60 characters.
std::string mentinfoText(bool complete, std::string_view drive, core::Date day,
                         core::TimeOfDay time, std::string_view note);

// A description read back, as the restore screen shows it.
struct BackupDescription {
    bool complete = false;
    bool external = false;
    char drive = ' ';
    std::string dayCode;
    std::string date; // yyyy.mm.dd
    std::string time; // hh:mm:ss
    std::string note;
    // The details box: day code, two blanks, date, two blanks, time.
    std::string when() const { return dayCode + "  " + date + "  " + time; }
    // "BELSŐ" or "KÜLSŐ  E:"
    std::string place() const;
    // "(hibátlan)" or "(hiányos)"
    std::string state() const { return complete ? "(hibátlan)" : "(hiányos)"; }
};
BackupDescription parseMentinfo(std::string_view text);

// "Mentés ideje" of a backup folder name: yyyy.mm.dd, two blanks, hh:mm:ss; the name itself
// when it is not 14 digits.
std::string listTimeOf(std::string_view folderName);

} // namespace wz::service
