/*
 * Checks the desktop entry written for a shortcut, and the paths of outside programs derived from
 * the main directory and its settings file. The entries are compared as text and then handed to
 * desktop-file-validate, so both the expected bytes and the format's own rules have to hold. The
 * settings tests work in a fresh temporary directory, first without a settings file and then with
 * one whose name and keys are in mixed letter case.
 */
#include "core/platform/files.h"
#include "core/platform/settings.h"
#include "core/platform/shortcut.h"

#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <sys/wait.h>

namespace wz::core {
namespace {

namespace fs = std::filesystem;

// What desktop-file-validate says of the entry; empty when it has nothing to say.
std::string validatorSays(const fs::path& file) {
    // The quotes keep a file name with blanks as one shell argument, so the path itself must hold
    // no single quote. The validator's error stream is joined in because popen reads standard
    // output only.
    const std::string command = "desktop-file-validate '" + file.string() + "' 2>&1";
    FILE* p = ::popen(command.c_str(), "r");
    if (!p) return "cannot start desktop-file-validate";
    std::string out;
    char buf[512];
    while (size_t n = std::fread(buf, 1, sizeof buf, p)) out.append(buf, n);
    const int status = ::pclose(p);
    // popen succeeds as long as the shell starts; a command the shell cannot find shows up only
    // here, as exit status 127.
    if (!WIFEXITED(status) || WEXITSTATUS(status) == 127)
        return "desktop-file-validate is missing (scripts/install-deps.sh installs it)";
    // Empty output means a valid entry to the callers, so a silent failure needs some text.
    // Warnings given with status 0 are returned too and fail the test.
    if (WEXITSTATUS(status) != 0 && out.empty()) out = "failed";
    return out;
}

TEST(Shortcut, DesktopEntryStartsTheProgramInItsFolder) {
    test::TempDir dir;
    const Shortcut s{"WZELBOR_2024  ARCHIV", "/opt/wz 2024/wzelbor", "/opt/wz 2024",
                     "/opt/wz 2024/logo.png", "A 2024. év archívuma"};
    // The Desktop folder does not exist yet, so the call has to create it.
    const fs::path file = createDesktopShortcut(s, fs::path(dir.path()) / "Desktop");
    EXPECT_EQ(file.filename(), "WZELBOR_2024  ARCHIV.desktop");
    // The whole file is compared, so the order of the keys counts. Only Exec is quoted, since it
    // is split into arguments; Path and Icon run to the line's end, blanks included.
    EXPECT_EQ(readFileBytes(file), "[Desktop Entry]\n"
                                   "Type=Application\n"
                                   "Version=1.0\n"
                                   "Name=WZELBOR_2024  ARCHIV\n"
                                   "Comment=A 2024. év archívuma\n"
                                   "Exec=\"/opt/wz 2024/wzelbor\"\n"
                                   "Path=/opt/wz 2024\n"
                                   "Icon=/opt/wz 2024/logo.png\n"
                                   "Terminal=false\n");
    EXPECT_NE(fs::status(file).permissions() & fs::perms::owner_exec, fs::perms::none);
    EXPECT_EQ(validatorSays(file), "");
}

// Paths a desktop would otherwise expand or cut: each stays one valid, literal argument.
TEST(Shortcut, ExecKeepsAnyPathLiteral) {
    struct Case {
        const char* program;
        const char* exec; // the Exec line as written
    };
    // Two layers of escaping add up. Quoting puts a backslash before $, ", ` and \, then the
    // entry's string rule doubles each backslash. So $ becomes \\$ in the file, and a single
    // backslash becomes four, spelled as eight in the literal. A percent sign is doubled, or it
    // would start a field code.
    const Case cases[] = {
        {"/home/józsef/wz/wzelbor", "Exec=\"/home/józsef/wz/wzelbor\""},
        {"/x/$HOME/a", "Exec=\"/x/\\\\$HOME/a\""},
        {"/x/a\"b`c`", "Exec=\"/x/a\\\\\"b\\\\`c\\\\`\""},
        {"/x/back\\slash", "Exec=\"/x/back\\\\\\\\slash\""},
        {"/x/100%/wzelbor", "Exec=\"/x/100%%/wzelbor\""},
    };
    test::TempDir dir;
    for (const Case& c : cases) {
        const Shortcut s{"Próba", c.program, "/x", "wzelbor", ""};
        const std::string text = desktopEntryText(s);
        EXPECT_NE(text.find(std::string(c.exec) + "\n"), std::string::npos) << text;
        const fs::path file = fs::path(dir.path()) / "proba.desktop";
        writeDesktopShortcut(s, file);
        EXPECT_EQ(validatorSays(file), "") << c.program;
    }
    const std::string text = desktopEntryText({"a/b\nc", "/x", {}, {}, "két\nsor"});
    EXPECT_NE(text.find("Name=a/b c\n"), std::string::npos) << "a value stays on its line";
    EXPECT_NE(text.find("Comment=két sor\n"), std::string::npos);
    EXPECT_EQ(text.find("Path="), std::string::npos);
    // The slash that Name keeps becomes an underscore in the file name, where it would otherwise
    // name a subfolder.
    EXPECT_EQ(desktopShortcutFile({"a/b", "/x", {}, {}, {}}, "/d"), fs::path("/d/a_b.desktop"));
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
    // An empty file without the execute bit is enough to be preferred over the system's archiver.
    writeFileBytes(main / "7za", "");
    EXPECT_EQ(outsideProgramPath(main, OutsideProgram::Archiver), main / "7za");
}

TEST(Settings, TheSettingsFileOverridesInAnyLetterCase) {
    test::TempDir dir;
    const fs::path main = dir.path();
    // The blank before the first line end must not become part of the folder's name. EJELENTDIR
    // names a folder, to which the program's file name is added, while createcdPRG names the
    // program itself.
    writeFileBytes(main / "WZELBOR.INI", "tbcd=I\r\nEJELENTDIR=/srv/ejelent \r\n"
                                         "createcdPRG=/usr/local/bin/createcd\r\n");
    EXPECT_EQ(ejelentDirectory(main), fs::path("/srv/ejelent"));
    EXPECT_EQ(outsideProgramPath(main, OutsideProgram::EReport), fs::path("/srv/ejelent/ejelent"));
    EXPECT_EQ(outsideProgramPath(main, OutsideProgram::CdWriter),
              fs::path("/usr/local/bin/createcd"));
}

} // namespace
} // namespace wz::core
