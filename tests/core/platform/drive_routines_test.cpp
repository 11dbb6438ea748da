/*
 * Checks the drive routines against folders that stand in for volumes, so no real drive is needed.
 * The fixture offers one ready medium and one drive whose folder does not exist, and the tests
 * measure space, readiness and emptiness on them. The listing and path tests build their own
 * volume lists and look at kinds, letters and mount paths alone. Messages and questions go to
 * scripted doubles that record what was shown.
 */
#include "core/platform/drive_routines.h"

#include "support/scripted_messages.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>

namespace wz::core {
namespace {

namespace fs = std::filesystem;

// Stands in for the user: it records the question as "text|title" and lets the test decide the
// answer. A test must set answer before a question can come, since calling an empty std::function
// throws.
class ScriptedPrompt : public MediumPrompt {
public:
    std::vector<std::string> asked;
    std::function<bool(int)> answer; // by the number of the question, from 1

    bool errorOkCancel(std::string_view text, std::string_view title) override {
        asked.push_back(std::string(text) + "|" + std::string(title));
        return answer(int(asked.size()));
    }
};

class DriveRoutines : public ::testing::Test {
protected:
    test::TempDir dir;
    // The order of these members matters, as dir feeds medium and medium feeds volumes.
    fs::path medium = fs::path(dir.path()) / "E";
    FolderVolumes volumes{{{"E:", medium, VolumeKind::Removable},
                           {"F:", fs::path(dir.path()) / "empty-drive", VolumeKind::Removable}}};

    void SetUp() override { fs::create_directory(medium); }
    void putFile(const char* name, size_t size) {
        // The stream is a temporary and closes at the end of the statement, so the full size is on
        // disk before a test measures it.
        std::ofstream(medium / name) << std::string(size, 'x');
    }
};

TEST_F(DriveRoutines, SpaceOfAReadyAndOfAnEmptyDrive) {
    putFile("a", 10);
    EXPECT_GT(drivespace(volumes, "E:"), 0);
    // Size less free space is what the files take up, here the 10 bytes just written.
    EXPECT_EQ(disksize(volumes, "E:") - drivespace(volumes, "E:"), 10);
    // A negative result means that the drive is not ready, which keeps it apart from a full drive
    // with 0 bytes free.
    EXPECT_LT(drivespace(volumes, "F:"), 0);
    EXPECT_LT(disksize(volumes, "F:"), 0);
}

TEST_F(DriveRoutines, DiskreadyTellsTheUserOnlyWhenNotReady) {
    wz::test::ScriptedMessages messages;
    EXPECT_TRUE(diskready(volumes, messages, "E:"));
    EXPECT_TRUE(messages.shown.empty());
    EXPECT_FALSE(diskready(volumes, messages, "F:"));
    const std::vector<wz::test::ShownMessage> expected{{"error", "A meghajtó nem üzemkész !", ""}};
    EXPECT_EQ(messages.shown, expected);
}

TEST_F(DriveRoutines, DiskfreeAsksUntilTheMediumIsEmptyOrTheUserCancels) {
    ScriptedPrompt prompt;
    // Set to cancel, so a needless question about the empty medium would turn the result to false.
    prompt.answer = [](int) { return false; };
    EXPECT_TRUE(diskfree(volumes, prompt, "E:")) << "an empty medium passes without a question";
    EXPECT_TRUE(prompt.asked.empty());

    putFile("old.txt", 5);
    EXPECT_FALSE(diskfree(volumes, prompt, "E:"));
    EXPECT_EQ(prompt.asked, std::vector<std::string>{"A meghajtóban lévő lemez nem üres!|"});

    // The user changes the medium after the second question: OK measures again.
    ScriptedPrompt retry;
    retry.answer = [&](int n) {
        // The first OK finds the file still there and leads to a second question. The file goes
        // during that one, so the next measurement finds the medium empty and the loop ends with
        // true.
        if (n == 2) fs::remove(medium / "old.txt");
        return true;
    };
    EXPECT_TRUE(diskfree(volumes, retry, "E:"));
    EXPECT_EQ(retry.asked.size(), 2u);
}

TEST(Periferia, ListsRemovableFixedAndNetworkDrivesInLetterOrder) {
    const FolderVolumes volumes({
        {"G:", "/g", VolumeKind::Removable},
        {"A:", "/a", VolumeKind::Removable},
        {"C:", "/c", VolumeKind::Fixed},
        {"D:", "/d", VolumeKind::Optical},
        {"E:", "/e", VolumeKind::Removable},
        {"F:", "/f", VolumeKind::Network},
        {"B:", "/b", VolumeKind::Removable},
        {"H:", "/h", VolumeKind::Other},
    });
    struct Case {
        std::string_view excluded;
        std::vector<DriveRow> rows;
        std::string last;
    };
    // Optical and other kinds, D: and H:, are left out of the rows. Excluded letters may be given
    // in either case, as "g" shows. The last removable drive is the highest letter left: G:, then
    // E: once G: is excluded, and two blanks when none remains.
    const std::vector<Case> cases = {
        {"",
         {{"A:", "Floppy lemez"},
          {"B:", "Floppy lemez"},
          {"C:", "Merevlemez"},
          {"E:", "Cserélhető eszköz"},
          {"F:", "Hálózati meghajtó"},
          {"G:", "Cserélhető eszköz"}},
         "G:"},
        {"g",
         {{"A:", "Floppy lemez"},
          {"B:", "Floppy lemez"},
          {"C:", "Merevlemez"},
          {"E:", "Cserélhető eszköz"},
          {"F:", "Hálózati meghajtó"}},
         "E:"},
        // floppies never count as the removable drive the caller is after
        {"CEG",
         {{"A:", "Floppy lemez"}, {"B:", "Floppy lemez"}, {"F:", "Hálózati meghajtó"}},
         "  "},
    };
    for (const Case& c : cases) {
        const DriveList got = periferia(volumes, c.excluded);
        EXPECT_EQ(got.meghajto, c.rows) << "excluded: " << c.excluded;
        EXPECT_EQ(got.lastRemovable, c.last) << "excluded: " << c.excluded;
    }
}

TEST(Periferia, MountPathsStandWhereThereAreNoLetters) {
    const FolderVolumes volumes({{"/media/u/STICK", "/media/u/STICK", VolumeKind::Removable},
                                 {"/", "/", VolumeKind::Fixed}});
    // The excluded letters have no bearing on mount paths, and the rows still come out sorted,
    // with "/" first.
    const DriveList got = periferia(volumes, "AB");
    const std::vector<DriveRow> rows{{"/", "Merevlemez"}, {"/media/u/STICK", "Cserélhető eszköz"}};
    EXPECT_EQ(got.meghajto, rows);
    EXPECT_EQ(got.lastRemovable, "/media/u/STICK");
}

TEST(DriveOf, TheVolumeHoldingAPathIsTheDeepestMountAboveIt) {
    const FolderVolumes volumes({{"/", "/", VolumeKind::Fixed},
                                 {"/mnt/share", "/mnt/share", VolumeKind::Network},
                                 {"/mnt/sh", "/mnt/sh", VolumeKind::Fixed}});
    // "/mnt/sh" also begins this path as text, but a mount counts only where a whole path
    // component ends. For the same reason "/mnt/shared" below belongs to neither mount and falls
    // to "/".
    EXPECT_EQ(driveOf(volumes, "/mnt/share/wzelbor"), "/mnt/share");
    EXPECT_EQ(driveOf(volumes, "/mnt/shared/wzelbor"), "/");
    // With no volumes known the answer is still the root, not an empty text.
    EXPECT_EQ(driveOf(FolderVolumes({}), "/x"), "/");
}

} // namespace
} // namespace wz::core
