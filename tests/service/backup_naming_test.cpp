// Backup folder names and the description file, written and read back.
#include "service/backup_naming.h"

#include <gtest/gtest.h>

namespace wz::service {
namespace {

// Builds backup names and the one-line description from a date and time, then parses that line
// again. mentinfoText puts the fields at fixed positions without separators between date, time and
// note, so it and parseMentinfo have to change together. The day code names the folder that holds
// a day's backups, and the timestamp names each backup inside it.
TEST(BackupNaming, DayCodesAndNamesRunFromMonday) {
    const char* codes[] = {"HET", "KED", "SZE", "CSU", "PEN", "SZO", "VAS"};
    const char* names[] = {"Hétfő", "Kedd", "Szerda", "Csütörtök", "Péntek", "Szombat", "Vasárnap"};
    // 2025.01.13 was a Monday; the week crosses into February of a leap year's neighbour too.
    for (int i = 0; i < 7; ++i) {
        EXPECT_EQ(dayCode(core::Date(2025, 1, 13 + i)), codes[i]);
        EXPECT_EQ(dayName(core::Date(2025, 1, 13 + i)), names[i]);
    }
    EXPECT_EQ(dayCode(core::Date(2024, 2, 29)), "CSU");
    EXPECT_EQ(dayCode(core::Date(2000, 1, 1)), "SZO");
}

TEST(BackupNaming, InternalBackupOfAWednesday) {
    core::Date day(2025, 1, 15);
    core::TimeOfDay at{14, 30, 5};
    EXPECT_EQ(backupFolderName(day, at), "20250115143005");
    EXPECT_EQ(backupBase("/srv/wzelbor") / dayCode(day), std::filesystem::path("/srv/wzelbor/SZE"));
    std::string text = mentinfoText(true, "", day, at, "hétvégi mentés");
    // The head "+  SZE= " takes 8 characters, the date 10 and the time 8, so the note starts at
    // position 26. Two blanks in place of a drive mean an internal backup.
    EXPECT_EQ(text, "+  SZE= 2025.01.1514:30:05hétvégi mentés");
    BackupDescription d = parseMentinfo(text);
    EXPECT_EQ(d.when(), "SZE  2025.01.15  14:30:05");
    EXPECT_EQ(d.note, "hétvégi mentés");
    EXPECT_EQ(d.place(), "BELSŐ");
    EXPECT_EQ(d.state(), "(hibátlan)");
}

TEST(BackupNaming, ExternalAndIncompleteBackups) {
    core::Date day(2025, 1, 17);
    // A drive letter is written in upper case, and a mounted path is reduced to one letter so that
    // the head keeps its 8 characters.
    const struct {
        std::string drive;
        bool complete;
        std::string head;
        std::string place;
        std::string state;
    } cases[] = {
        {"E:", true, "+E:PEN= ", "KÜLSŐ  E:", "(hibátlan)"},
        {"f:", false, "-F:PEN= ", "KÜLSŐ  F:", "(hiányos)"},
        {"/media/usb", true, "+U:PEN= ", "KÜLSŐ  U:", "(hibátlan)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.drive);
        std::string text = mentinfoText(c.complete, c.drive, day, {8, 0, 0}, "");
        EXPECT_EQ(text.substr(0, 8), c.head);
        // 8 + 10 + 8 with an empty note, which also requires the hour 8 to be written as 08.
        EXPECT_EQ(text.size(), 26u);
        BackupDescription d = parseMentinfo(text);
        EXPECT_EQ(d.place(), c.place);
        EXPECT_EQ(d.state(), c.state);
    }
    // Joining with a plain path operator would drop "/media/usb", because the right-hand side is
    // absolute.
    EXPECT_EQ(backupBase("/srv/wzelbor", "/media/usb"),
              std::filesystem::path("/media/usb/srv/wzelbor"));
}

TEST(BackupNaming, NoteIsCutAtSixtyCharacters) {
    std::string note;
    for (int i = 0; i < 70; ++i) note += "ő";
    std::string text = mentinfoText(true, "", core::Date(2025, 1, 15), {}, note);
    BackupDescription d = parseMentinfo(text);
    // The limit counts letters, not bytes: a cut at 60 bytes would leave 30 of these.
    EXPECT_EQ(d.note.size(), 120u); // sixty two-byte letters, none cut in half
}

TEST(BackupNaming, ListTimeOfAFolder) {
    EXPECT_EQ(listTimeOf("20250115143005"), "2025.01.15  14:30:05");
    // A name that is not a timestamp is returned unchanged.
    EXPECT_EQ(listTimeOf("regi"), "regi");
}

} // namespace
} // namespace wz::service
