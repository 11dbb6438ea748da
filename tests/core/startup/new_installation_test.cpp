// A new, empty installation as the first-run dialog makes it, and which folders count as an
// installation when the program chooses where to start.
#include "core/rules/crypt.h"
#include "core/schema/new_installation.h"
#include "core/schema/schema.h"
#include "core/startup/main_directory.h"
#include "startup_fixture.h"

#include <gtest/gtest.h>

#include "support/temp_dir.h"

#include <fstream>

namespace wz::core {
namespace {

namespace fs = std::filesystem;
using test_support::snapshot;
using test_support::StartupTest;

// The first test runs the whole path: createEmptyInstallation writes the files, isInstallation
// recognises the folder and start-up works on the result. A change to the schema or to what
// start-up needs therefore shows here if the new installation lacks it.
TEST_F(StartupTest, ANewEmptyInstallationStartsAndAsksForTheOrganisationsSettings) {
    createEmptyInstallation(inst.main.string(), "123456");
    ASSERT_TRUE(isInstallation(inst.main));
    ASSERT_EQ(start(), Startup::Result::Ready) << errorText();
    EXPECT_EQ(state.maktualis, "D123456");
    EXPECT_EQ(ui.screens, (std::vector<std::string>{"settings"}))
        << "no closed period yet: the first-run settings come before the menu";
    // The list keeps the organisation's code in its scrambled form, so the record is searched for
    // crypt("123456") and not for the plain digits.
    const auto cegek = snapshot(inst.main / "cegek.dbf");
    ASSERT_EQ(cegek.records.size(), 1u);
    EXPECT_NE(cegek.records[0].find(crypt("123456")), std::string::npos) << cegek.records[0];
    EXPECT_EQ(snapshot(inst.main / "DATA" / "oep.dbf").records.size(), 0u);
    EXPECT_EQ(snapshot(inst.org("123456") / "forg.dbf").records.size(), 1u)
        << "start-up's blank record";
    EXPECT_TRUE(fs::is_directory(inst.main / "tbfelad"));
}

// A case breaks one rule at a time. Three bad codes (five digits, a letter at the end, empty) aim
// at a folder that does not exist yet, and one good code aims at a folder that already holds a
// file.
TEST(NewInstallation, RefusesABadCodeOrAFolderInUseAndWritesNothing) {
    test::TempDir tmp;
    const fs::path used = fs::path(tmp.path()) / "used";
    fs::create_directory(used);
    std::ofstream(used / "levelek.txt") << "a user's own file";
    struct Case {
        fs::path dir;
        std::string code;
    };
    for (const Case& c :
         {Case{fs::path(tmp.path()) / "new", "12345"}, Case{fs::path(tmp.path()) / "new", "12345a"},
          Case{fs::path(tmp.path()) / "new", ""}, Case{used, "123456"}}) {
        SCOPED_TRACE(c.dir.string() + " " + c.code);
        EXPECT_ANY_THROW(createEmptyInstallation(c.dir.string(), c.code));
        // Both folders are looked at after a refusal, whichever one the case named. A bad code
        // must be refused before the folder is made, and the used folder must still hold its one
        // file.
        EXPECT_FALSE(fs::exists(fs::path(tmp.path()) / "new"));
        EXPECT_EQ(std::distance(fs::directory_iterator(used), fs::directory_iterator()), 1);
    }
}

TEST(MainDirectory, TheCurrentFolderWinsWhenItIsAnInstallationElseTheRememberedOne) {
    test::TempDir tmp;
    const fs::path root(tmp.path());
    // With isDir the entry becomes a subfolder, otherwise a file containing "2023". An empty entry
    // name leaves the folder empty.
    auto folder = [&](const std::string& name, const std::string& entry, bool isDir) {
        fs::create_directories(root / name);
        if (isDir)
            fs::create_directory(root / name / entry);
        else if (!entry.empty())
            std::ofstream(root / name / entry) << "2023";
        return root / name;
    };
    const fs::path data = folder("data", "data", true); // any letter case
    const fs::path table = folder("table", "", false);
    createTable(tableDefn("wzelbor"), (table / "WZELBOR.DBF").string());
    const fs::path archive = folder("archive", "arhivev.txt", false);
    // "Documents" also begins with D, so this folder shows that such a name alone does not make an
    // installation.
    const fs::path home = folder("home", "Documents", true);
    const fs::path empty = folder("empty", "", false);
    EXPECT_TRUE(isInstallation(data));
    EXPECT_TRUE(isInstallation(table));
    EXPECT_TRUE(isInstallation(archive));
    EXPECT_FALSE(isInstallation(home));
    EXPECT_FALSE(isInstallation(empty));
    EXPECT_FALSE(isInstallation(root / "missing"));

    struct Case {
        fs::path current;
        std::optional<fs::path> remembered;
        std::optional<fs::path> expected;
    };
    // The remembered folder is tested like the current one: a path that does not exist, or a
    // folder such as home that is no installation, gives no start directory at all.
    for (const Case& c :
         {Case{data, table, data}, Case{home, table, table},
          Case{home, root / "unmounted", std::nullopt}, Case{home, std::nullopt, std::nullopt},
          Case{empty, home, std::nullopt}}) {
        SCOPED_TRACE(c.current.string());
        EXPECT_EQ(startDirectory(c.current, c.remembered), c.expected);
    }
}

} // namespace
} // namespace wz::core
