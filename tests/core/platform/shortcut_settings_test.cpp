/*
 * Checks the text and placing of a desktop shortcut, then where outside programs are looked for.
 * The shortcut tests compare the entry with its exact expected text. The settings tests begin with
 * the default places under the main directory, then let files put into that directory change the
 * answer: a local archiver, or a settings file with its own paths.
 */
#include "core/platform/files.h"
#include "core/platform/settings.h"
#include "core/platform/shortcut.h"

#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace wz::core {
namespace {

namespace fs = std::filesystem;

TEST(Shortcut, DesktopEntryStartsTheProgramInItsFolder) {
    test::TempDir dir;
    const Shortcut s{"Zelbor 2024", "/opt/wz 2024/wzelbor", "/opt/wz 2024",
                     "/opt/wz 2024/logo.png"};
    // The Desktop folder does not exist yet, so the call has to create it as well.
    const fs::path file = createDesktopShortcut(s, fs::path(dir.path()) / "Desktop");
    EXPECT_EQ(file.filename(), "Zelbor 2024.desktop");
    EXPECT_EQ(readFileBytes(file), "[Desktop Entry]\n"
                                   "Type=Application\n"
                                   "Version=1.0\n"
                                   "Name=Zelbor 2024\n"
                                   "Exec=\"/opt/wz 2024/wzelbor\"\n"
                                   "Path=/opt/wz 2024\n"
                                   "Icon=/opt/wz 2024/logo.png\n"
                                   "Terminal=false\n");
    EXPECT_NE(fs::status(file).permissions() & fs::perms::owner_exec, fs::perms::none);
}

TEST(Shortcut, ExecQuotesWhatTheDesktopWouldExpand) {
    const std::string text = desktopEntryText({"a/b\nc", "/x/$HOME\"`y`\\z", {}, {}});
    // Inside the quotes a dollar sign, double quote, backtick or backslash gets a backslash in
    // front: $HOME becomes \$HOME and \z becomes \\z.
    EXPECT_NE(text.find("Exec=\"/x/\\$HOME\\\"\\`y\\`\\\\z\"\n"), std::string::npos) << text;
    EXPECT_NE(text.find("Name=a/b c\n"), std::string::npos) << "a value stays on its line";
    // An empty work folder leaves the whole line out.
    EXPECT_EQ(text.find("Path="), std::string::npos);
}

TEST(Settings, OutsideProgramsLiveUnderTheMainDirectoryUnlessSet) {
    test::TempDir dir;
    const fs::path main = dir.path();
    EXPECT_EQ(ejelentDirectory(main), main / "ejelent");
    EXPECT_EQ(outsideProgramPath(main, OutsideProgram::EReport), main / "ejelent" / "ejelent");
    EXPECT_EQ(outsideProgramPath(main, OutsideProgram::CdWriter), main / "createcd");
    EXPECT_EQ(outsideProgramPath(main, OutsideProgram::UpdateCopier), main / "execopy");
    EXPECT_EQ(outsideProgramPath(main, OutsideProgram::Archiver), fs::path("7za"))
        << "the system's archiver when the main directory has none";
    // An empty file is enough: its presence decides, not its contents.
    writeFileBytes(main / "7za", "");
    EXPECT_EQ(outsideProgramPath(main, OutsideProgram::Archiver), main / "7za");
}

TEST(Settings, TheSettingsFileOverridesInAnyLetterCase) {
    test::TempDir dir;
    const fs::path main = dir.path();
    // Keys come in mixed case, lines end in CR LF and one path has a trailing blank; none of this
    // may reach the values.
    writeFileBytes(main / "WZELBOR.INI", "tbcd=I\r\nEJELENTDIR=/srv/ejelent \r\n"
                                         "createcdPRG=/usr/local/bin/createcd\r\n");
    EXPECT_EQ(ejelentDirectory(main), fs::path("/srv/ejelent"));
    // The program follows the overridden folder without a setting of its own.
    EXPECT_EQ(outsideProgramPath(main, OutsideProgram::EReport), fs::path("/srv/ejelent/ejelent"));
    EXPECT_EQ(outsideProgramPath(main, OutsideProgram::CdWriter),
              fs::path("/usr/local/bin/createcd"));
}

} // namespace
} // namespace wz::core
