// Emptying tbfelad at a close removes the program's own settlement copies and nothing else: a
// user's file, a folder and a link stay, and a tbfelad that leads out of the installation is
// not touched at all.
#include "settlement/period_close.h"
#include "support/temp_dir.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <set>
#include <string>

namespace fs = std::filesystem;
using wz::settlement::removeSettlementCopies;

namespace {

// Collects bare names, not paths, into a set, so the comparison does not depend on the order in
// which the directory is read. Folders and links count as well as plain files.
std::set<std::string> namesIn(const fs::path& dir) {
    std::set<std::string> names;
    for (const auto& e : fs::directory_iterator(dir)) names.insert(e.path().filename().string());
    return names;
}

// The stream is a temporary, so the file is closed, and its one byte written, before the next
// statement runs.
void touch(const fs::path& p) {
    std::ofstream(p) << "x";
}

} // namespace

TEST(SettlementCopies, OnlyTheProgramsOwnFilesGo) {
    wz::test::TempDir tmp;
    const fs::path main = tmp.mkdir("WZELBOR");
    const fs::path tbfelad = tmp.mkdir("WZELBOR/tbfelad");
    const fs::path outside = tmp.mkdir("home");
    touch(outside / "Frg01402.txt");
    // Letter case does not matter, the digits may follow either prefix, and a two-letter extension
    // still counts.
    for (const char* own : {"Fej.txt", "FEJ.TXT", "Frg01401.txt", "Frg01401.tx", "Fej01401.txt"})
        touch(tbfelad / own);
    // Near misses: no digits, four digits instead of five, letters after the prefix, and a further
    // suffix after a full match.
    for (const char* foreign :
         {"level.docx", "Frg.txt", "Frg0140.txt", "Fejlec.txt", "Frg01401.txt.bak"})
        touch(tbfelad / foreign);
    // The folder and the link carry names that would match as plain files, so here the kind of
    // entry decides, not the name.
    fs::create_directory(tbfelad / "Frg01403.txt");
    fs::create_symlink(outside / "Frg01402.txt", tbfelad / "Frg01402.txt");

    EXPECT_TRUE(removeSettlementCopies(tbfelad.string()));
    EXPECT_EQ(namesIn(tbfelad),
              (std::set<std::string>{"level.docx", "Frg.txt", "Frg0140.txt", "Fejlec.txt",
                                     "Frg01401.txt.bak", "Frg01403.txt", "Frg01402.txt"}));
    // The link staying is not enough: the file it points to must survive too.
    EXPECT_TRUE(fs::exists(outside / "Frg01402.txt"));
    (void)main;
}

TEST(SettlementCopies, AFolderLeadingOutOfTheInstallationIsLeftAlone) {
    wz::test::TempDir tmp;
    const fs::path main = tmp.mkdir("WZELBOR");
    const fs::path home = tmp.mkdir("home");
    touch(home / "Fej.txt");
    touch(home / "Frg01401.txt");
    // Here tbfelad itself is the link. Its target lies beside the installation folder and holds
    // two files whose names would match, so following the link would delete them.
    fs::create_directory_symlink(home, main / "tbfelad");
    EXPECT_FALSE(removeSettlementCopies((main / "tbfelad").string()));
    EXPECT_EQ(namesIn(home), (std::set<std::string>{"Fej.txt", "Frg01401.txt"}));
    // A missing folder has nothing to remove.
    EXPECT_TRUE(removeSettlementCopies((main / "nincs").string()));
}

TEST(SettlementCopies, TheFolderMayBeNamedWithATrailingSeparator) {
    wz::test::TempDir tmp;
    const fs::path tbfelad = tmp.mkdir("WZELBOR/tbfelad");
    touch(tbfelad / "Fej.txt");
    // A path ending in a separator has an empty filename(), so the last component cannot simply be
    // taken from the text as given.
    EXPECT_TRUE(removeSettlementCopies(tbfelad.string() + "/"));
    EXPECT_TRUE(fs::is_empty(tbfelad));
}
