// The helper programs an installed package brings, found beside the program when the main
// directory has none and no setting names one.
#include "core/platform/files.h"
#include "core/platform/install_layout.h"
#include "core/platform/settings.h"

#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace wz::core {
namespace {

namespace fs = std::filesystem;

// Rows trace the order of choice: a setting, then the main directory's own copy, then the packaged
// helper, and if none exists the main directory's path all the same, so a caller still has a name
// to report.
TEST(InstallLayout, PackagedHelpersAreTheDefaultAfterTheMainDirectorysOwn) {
    struct Case {
        const char* name;
        OutsideProgram program;
        bool inMain;     // the main directory has its own copy
        bool installed;  // the package's helper is beside the program
        // Empty means that no settings file is written, not an empty one.
        const char* ini; // the main directory's wzelbor.ini
        // Relative to the temporary root, unless it starts with a slash.
        const char* expected;
    } cases[] = {
        {"cd writer, packaged only", OutsideProgram::CdWriter, false, true, "",
         "usr/lib/wzelbor/createcd"},
        {"cd writer, main directory's first", OutsideProgram::CdWriter, true, true, "",
         "main/createcd"},
        {"cd writer, none: where it was looked for", OutsideProgram::CdWriter, false, false, "",
         "main/createcd"},
        {"cd writer, the setting wins", OutsideProgram::CdWriter, true, true,
         "createcdprg=/opt/cd/createcd\n", "/opt/cd/createcd"},
        {"update copier, packaged only", OutsideProgram::UpdateCopier, false, true, "",
         "usr/lib/wzelbor/wzupdate"},
        {"update copier, main directory's execopy first", OutsideProgram::UpdateCopier, true, true,
         "", "main/execopy"},
        {"update copier, none", OutsideProgram::UpdateCopier, false, false, "", "main/execopy"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::TempDir dir;
        const fs::path root = dir.path();
        const fs::path main = dir.mkdir("main");
        const fs::path bin = dir.mkdir("usr/bin");
        dir.mkdir("usr/lib/wzelbor");
        const bool writer = c.program == OutsideProgram::CdWriter;
        // The update copier goes by two names, execopy in the main directory and wzupdate in the
        // package, while the disc writer is createcd in both. Empty files are enough, as only
        // their presence counts here.
        if (c.inMain) writeFileBytes(main / (writer ? "createcd" : "execopy"), "");
        if (c.installed)
            writeFileBytes(root / "usr/lib/wzelbor" / (writer ? "createcd" : "wzupdate"), "");
        if (*c.ini) writeFileBytes(main / "wzelbor.ini", c.ini);
        const fs::path expected = c.expected[0] == '/' ? fs::path(c.expected) : root / c.expected;
        // The helper is reached from the program's folder, so usr/bin and usr/lib have to share a
        // parent in the tree built above.
        EXPECT_EQ(outsideProgramPath(main, c.program, bin), expected);
    }
}

TEST(InstallLayout, TheProgramsFolderIsWhereItsFileIs) {
    const fs::path dir = programDirectory();
    ASSERT_FALSE(dir.empty());
    // This ties the test to the name of its own executable: renaming the build target makes it
    // fail.
    EXPECT_TRUE(fs::is_regular_file(dir / "test_core_platform")) << dir;
    EXPECT_EQ(installedManualDirectory("/usr/bin"), fs::path("/usr/share/wzelbor/kezikonyv"));
    EXPECT_EQ(installedHelper("/usr/bin", "createcd"), fs::path("/usr/lib/wzelbor/createcd"));
    // With the program's folder unknown the result is empty, not a relative path that would be
    // resolved against the current directory.
    EXPECT_TRUE(installedHelper({}, "createcd").empty());
}

} // namespace
} // namespace wz::core
