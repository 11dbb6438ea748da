/*
 * Makes the names and the description line of a backup and reads both back for display.
 * parseMentinfo cuts the line at fixed byte positions which mentinfoText must fill: marker 1,
 * drive 2-3, day code 4-6, "= " 7-8, date 9-18, time 19-26, note from 27. A change of width on one
 * side needs the same change on the other, and descriptions already written keep the old
 * positions.
 */
#include "service/backup_naming.h"

#include "core/platform/drive_routines.h"
#include "core/store/io/utf8.h"

#include <cctype>
#include <cstdio>

namespace wz::service {

namespace {

// Characters 1-based as the description's layout counts them, UTF-8 aware from the note on.
std::string part(std::string_view s, size_t from, size_t count) {
    // A start beyond the end gives an empty string, where substr would throw; a count running past
    // the end is simply cut short.
    if (from - 1 >= s.size()) return {};
    return std::string(s.substr(from - 1, count));
}

} // namespace

int weekdayOf(core::Date day) {
    return core::isoWeekday(day) - 1;
}

std::string dayCodeOf(int weekday) {
    // Turns the 0-based index into the 1-based day: 6 gives 7, and 7 wraps round to 1.
    return std::string(core::nap3({}, weekday % 7 + 1));
}
std::string dayNameOf(int weekday) {
    return std::string(core::weekdayName(weekday % 7 + 1));
}
std::string dayCode(core::Date day) {
    return dayCodeOf(weekdayOf(day));
}
std::string dayName(core::Date day) {
    return dayNameOf(weekdayOf(day));
}

std::string backupFolderName(core::Date day, core::TimeOfDay time) {
    char buf[32];
    // Zero padding with the largest unit first makes the names sort in time order and gives
    // listTimeOf its 14 digits.
    std::snprintf(buf, sizeof buf, "%04d%02d%02d%02d%02d%02d", day.year(), day.month(), day.day(),
                  time.hour, time.minute, time.second);
    return buf;
}

std::filesystem::path backupBase(const std::filesystem::path& mainDir,
                                 const std::filesystem::path& driveRoot) {
    if (driveRoot.empty()) return mainDir;
    // relative_path drops the root; joining an absolute path would replace driveRoot instead of
    // extending it.
    return driveRoot / mainDir.relative_path();
}

std::string driveMark(std::string_view drive) {
    if (drive.empty()) return "  ";
    if (const char letter = core::driveLetter(drive)) return std::string(1, letter) + ":";
    std::string_view s = drive;
    while (!s.empty() && (s.back() == '/' || s.back() == '\\')) s.remove_suffix(1);
    // Trailing separators are already gone, so "/media/usb/" still has "usb" as its last
    // component.
    size_t slash = s.find_last_of("/\\");
    std::string_view last = slash == std::string_view::npos ? s : s.substr(slash + 1);
    // Characters that are not letters are passed over: a last component "2tb" gives "T:", while
    // "01" has no letter and falls to "K:".
    for (char c : last)
        if (std::isalpha(static_cast<unsigned char>(c)))
            return std::string(1, char(std::toupper(static_cast<unsigned char>(c)))) + ":";
    return "K:";
}

std::string mentinfoText(bool complete, std::string_view drive, core::Date day,
                         core::TimeOfDay time, std::string_view note) {
    char when[32];
    // Date and time follow each other without a blank, as in "2024.03.0507:08:09": 10 and 8
    // characters, which parseMentinfo splits at position 19.
    std::snprintf(when, sizeof when, "%04d.%02d.%02d%02d:%02d:%02d", day.year(), day.month(),
                  day.day(), time.hour, time.minute, time.second);
    return std::string(complete ? "+" : "-") + driveMark(drive) + dayCode(day) + "= " + when +
           store::utf8Prefix(note, kNoteWidth);
}

BackupDescription parseMentinfo(std::string_view text) {
    BackupDescription d;
    // Text that is empty or cut short is accepted: the marker counts as incomplete, the drive as
    // internal, and the parts beyond the end stay empty.
    d.complete = !text.empty() && text[0] == '+';
    d.drive = text.size() > 1 ? text[1] : ' ';
    d.external = d.drive != ' ';
    d.dayCode = part(text, 4, 3);
    d.date = part(text, 9, 10);
    d.time = part(text, 19, 8);
    d.note = part(text, 27, std::string_view::npos);
    return d;
}

std::string BackupDescription::place() const {
    return external ? std::string("KÜLSŐ  ") + drive + ":" : std::string("BELSŐ");
}

std::string listTimeOf(std::string_view name) {
    if (name.size() != 14) return std::string(name);
    for (char c : name)
        if (!std::isdigit(static_cast<unsigned char>(c))) return std::string(name);
    return std::string(name.substr(0, 4)) + "." + std::string(name.substr(4, 2)) + "." +
           std::string(name.substr(6, 2)) + "  " + std::string(name.substr(8, 2)) + ":" +
           std::string(name.substr(10, 2)) + ":" + std::string(name.substr(12, 2));
}

} // namespace wz::service
