/*
 * Checks the file helpers against real files in a temporary folder, a new one for each test. Names
 * are matched without regard to case, and a copy goes into an existing target however that is
 * spelt. Failures come as a StoreError, except that removing a missing file just returns false.
 * The owner-only write goes through a temporary file with ".new" added to the name, which must be
 * gone afterwards whether the write succeeds or fails.
 */
#include "core/platform/files.h"

#include "core/store/store_error.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace wz::core {
namespace {

namespace fs = std::filesystem;

void writeText(const fs::path& p, const std::string& text) {
    // The stream is a temporary, closed at the end of this statement, so the text is on file
    // before the next line runs. Binary mode keeps the length exact, which the size checks rely
    // on.
    std::ofstream(p, std::ios::binary) << text;
}

TEST(Files, NamesAreFoundWhateverTheirCase) {
    test::TempDir dir;
    fs::create_directories(fs::path(dir.path()) / "DATA");
    writeText(fs::path(dir.path()) / "DATA" / "XTBFORG.DBF", "x");

    EXPECT_TRUE(fileExists(fs::path(dir.path()) / "data" / "xtbforg.dbf"));
    EXPECT_TRUE(directoryExists(fs::path(dir.path()) / "Data"));
    EXPECT_FALSE(directoryExists(fs::path(dir.path()) / "data" / "xtbforg.dbf"));
    EXPECT_FALSE(fileExists(fs::path(dir.path()) / "data" / "oep.dbf"));
    EXPECT_EQ(entryPath(dir.path(), "data"), fs::path(dir.path()) / "DATA");
    // Nothing in the folder matches this name, so it comes back as it was given.
    EXPECT_EQ(entryPath(dir.path(), "XLSTB"), fs::path(dir.path()) / "XLSTB");
}

TEST(Files, CopyOverwritesTheTargetInWhateverCaseItHas) {
    test::TempDir dir;
    const fs::path root = dir.path();
    writeText(root / "new.dbf", "new");
    writeText(root / "xtbforg.dbf", "old");

    copyFile(root / "new.dbf", root / "XTBFORG.DBF");

    EXPECT_EQ(readFileBytes(root / "xtbforg.dbf"), "new");
    // Holds only on a file system that tells case apart; elsewhere this name would find the
    // lower-case file.
    EXPECT_FALSE(fs::exists(root / "XTBFORG.DBF")) << "a second file differing only in case";
}

TEST(Files, FailuresNameTheFile) {
    test::TempDir dir;
    const fs::path missing = fs::path(dir.path()) / "missing.dbf";
    try {
        copyFile(missing, fs::path(dir.path()) / "to.dbf");
        FAIL() << "copied a missing file";
    } catch (const store::StoreError& e) {
        EXPECT_EQ(e.code(), store::ErrorCode::Io);
        EXPECT_NE(std::string(e.what()).find("missing.dbf"), std::string::npos) << e.what();
    }
    EXPECT_THROW(listDirectory(missing), store::StoreError);
    EXPECT_THROW(fileSize(missing), store::StoreError);
    EXPECT_THROW(readFileBytes(missing), store::StoreError);
    EXPECT_FALSE(removeFile(missing));
    // The failed copy must not leave an empty target behind.
    EXPECT_FALSE(fs::exists(fs::path(dir.path()) / "to.dbf"));
}

TEST(Files, OwnerOnlyFileIsTheOwnersFromTheStart) {
    test::TempDir dir;
    const fs::path root = dir.path();
    const fs::path secret = root / "jelszo.txt";
    // An earlier file with wider rights and a leftover temporary file, both open to all.
    writeText(secret, "old");
    writeText(root / "jelszo.txt.new", "leftover");
    fs::permissions(secret, fs::perms(0644));
    fs::permissions(root / "jelszo.txt.new", fs::perms(0666));

    // The length is given because the text has a zero byte inside, where a plain C string would
    // end: two bytes for ú, one for j, the zero and five for "titok" make 9.
    writeOwnerOnly(secret, std::string("új\0titok", 9));

    EXPECT_EQ(readFileBytes(secret), std::string("új\0titok", 9));
    // Neither the 0644 of the earlier file nor the 0666 of the leftover may carry over; what
    // remains is 0600.
    EXPECT_EQ(fs::status(secret).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_FALSE(fs::exists(root / "jelszo.txt.new"));

    const fs::path nowhere = root / "nincs" / "jelszo.txt";
    try {
        writeOwnerOnly(nowhere, "x");
        FAIL() << "wrote into a missing folder";
    } catch (const store::StoreError& e) {
        EXPECT_EQ(e.code(), store::ErrorCode::Io);
        EXPECT_NE(std::string(e.what()).find("jelszo.txt"), std::string::npos) << e.what();
    }
    // The missing folder is not created on the way.
    EXPECT_FALSE(fs::exists(root / "nincs"));
    // Written, but the name is a folder's: the temporary file goes again.
    fs::create_directory(root / "mappa");
    EXPECT_THROW(writeOwnerOnly(root / "mappa", "x"), store::StoreError);
    EXPECT_FALSE(fs::exists(root / "mappa.new"));
}

TEST(Files, ListingKeepsTheFileSystemOrderAndTellsSizesAndDates) {
    test::TempDir dir;
    const fs::path root = dir.path();
    for (const char* name : {"D654321", "DATA", "d123456", "DOKU", "a.txt", "Z"})
        fs::create_directory(root / name);
    writeText(root / "wzelbor.dbf", std::string(1234, 'x'));
    // 400 days back, so that the comparison by date alone at the end differs surely from the
    // folder made just now.
    const auto stamp = fs::file_time_type::clock::now() - std::chrono::hours(24 * 400);
    fs::last_write_time(root / "wzelbor.dbf", stamp);

    const std::vector<DirEntry> list = listDirectory(root);
    std::vector<std::string> expected;
    // The expected order is read from the same unchanged folder, since a file system promises no
    // particular one.
    for (const auto& e : fs::directory_iterator(root)) expected.push_back(e.path().filename());
    std::vector<std::string> names;
    for (const DirEntry& e : list) names.push_back(e.name);
    EXPECT_EQ(names, expected) << "not sorted, just as the directory gives them";

    const auto it = std::find_if(list.begin(), list.end(),
                                 [](const DirEntry& e) { return e.name == "wzelbor.dbf"; });
    ASSERT_NE(it, list.end());
    EXPECT_FALSE(it->directory);
    EXPECT_EQ(it->size, 1234u);
    EXPECT_EQ(it->modified, modificationTime(root / "wzelbor.dbf"));
    EXPECT_LT(it->modified.date, modificationTime(root / "DATA").date);
}

TEST(Files, RenameRemoveAndPartialReads) {
    test::TempDir dir;
    const fs::path root = dir.path();
    writeText(root / "dbu.txt", "0123456789");
    EXPECT_EQ(readFileBytes(root / "dbu.txt", 4), "0123");
    renameFile(root / "dbu.txt", root / "dbu.old");
    EXPECT_EQ(fileSize(root / "dbu.old"), 10u);
    EXPECT_TRUE(removeFile(root / "DBU.OLD"));
    EXPECT_FALSE(fs::exists(root / "dbu.old"));
    // The source went away with the rename above, so a second rename has nothing to move and
    // throws.
    EXPECT_THROW(renameFile(root / "dbu.txt", root / "x"), store::StoreError);
}

} // namespace
} // namespace wz::core
