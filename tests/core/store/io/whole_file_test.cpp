// The whole-file write replaces a file all or nothing: a write, sync or open that fails, or a
// folder that refuses new files, leaves the old file whole and no temporary file behind.
#include "core/store/io/whole_file.h"

#include "core/store/io/fault_file.h"
#include "core/store/store_error.h"
#include "io_test_support.h"

#include <filesystem>
#include <unistd.h>

namespace wz::store {
namespace {

using testing::readFile;
using testing::snapshot;
using testing::TempDir;
using testing::writeFile;

TEST(WholeFileTest, CreatesAndReplacesTheFile) {
    TempDir dir;
    const std::string path = dir.file("FRG001.TXT");
    writeWholeFile(path, std::string_view("first\r\n\x1A"));
    EXPECT_EQ(readFile(path), "first\r\n\x1A");
    // Two bytes over the earlier eight: none of the longer content may remain behind "ab".
    writeWholeFile(path, std::string_view("ab"));
    // Empty content still has to create the file, with length zero.
    writeWholeFile(dir.file("empty"), std::string_view());
    EXPECT_EQ(snapshot(dir.path()),
              (std::map<std::string, std::string>{{"FRG001.TXT", "ab"}, {"empty", ""}}));
}

TEST(WholeFileTest, FailureLeavesTheOldFileWholeAndNoTemporary) {
    struct Case {
        const char* name;
        FaultPlan plan;
    };
    // The first write fails after 3 bytes, so a part of the new content has already been written
    // when the error comes.
    FaultPlan torn;
    torn.failWrite = 1;
    torn.tornBytes = 3;
    FaultPlan sync;
    sync.failSync = 1;
    const Case cases[] = {{"torn write", torn}, {"failing sync", sync}};
    for (const Case& c : cases) {
        TempDir dir;
        const std::string path = dir.file("wzelbor.ini");
        writeFile(path, "tbcd=I\r\n");
        FaultInjector faults(c.plan);
        try {
            // Ends with the try block, so the snapshot below is taken without the injected faults.
            const ScopedFileSystem seam(faults);
            writeWholeFile(path, std::string_view("tbcd=N\r\nnew=1\r\n"));
            ADD_FAILURE() << c.name << ": no failure";
        } catch (const StoreError& e) {
            EXPECT_EQ(e.code(), ErrorCode::Io) << c.name;
            // The error names the file the caller asked for, not the temporary one.
            EXPECT_EQ(e.file(), path) << c.name;
        }
        EXPECT_EQ(snapshot(dir.path()),
                  (std::map<std::string, std::string>{{"wzelbor.ini", "tbcd=I\r\n"}}))
            << c.name;
    }
}

TEST(WholeFileTest, ReadOnlyFolderIsAnIoErrorNamingTheFile) {
    if (::geteuid() == 0) GTEST_SKIP() << "root writes into read-only folders";
    TempDir dir;
    const std::string path = dir.file("FEJ001.TXT");
    writeFile(path, "old");
    namespace fs = std::filesystem;
    // The old file must be in place before this, as the folder takes no new files afterwards.
    fs::permissions(dir.path(), fs::perms::owner_write, fs::perm_options::remove);
    try {
        writeWholeFile(path, std::string_view("new"));
        // ADD_FAILURE() lets the test go on, where FAIL() would return and leave the folder
        // read-only.
        ADD_FAILURE() << "wrote into a read-only folder";
    } catch (const StoreError& e) {
        EXPECT_EQ(e.code(), ErrorCode::Io);
        EXPECT_EQ(e.file(), path);
    }
    // Given back so that the temporary directory can be removed at the end.
    fs::permissions(dir.path(), fs::perms::owner_write, fs::perm_options::add);
    EXPECT_EQ(snapshot(dir.path()), (std::map<std::string, std::string>{{"FEJ001.TXT", "old"}}));
}

TEST(WholeFileTest, UnusableTargetIsRefusedAndLeftAlone) {
    TempDir dir;
    const std::string folder = dir.file("XLSTB");
    std::filesystem::create_directory(folder);
    EXPECT_THROW(writeWholeFile(folder, std::string_view("x")), StoreError);
    EXPECT_TRUE(std::filesystem::is_directory(folder));
    // A missing parent folder is an error; it isn't created on the way.
    EXPECT_THROW(writeWholeFile(dir.file("nincs/FEJ001.TXT"), std::string_view("x")), StoreError);
    // Empty although XLSTB exists, so snapshot() leaves folders out; what it shows is that neither
    // refusal left a file.
    EXPECT_TRUE(snapshot(dir.path()).empty());
}

TEST(WholeFileTest, CopyReplacesTheTargetAllOrNothing) {
    TempDir dir;
    // The names differ only in case, so the test needs a file system that keeps them apart.
    const std::string from = dir.file("xtbforg.dbf"), to = dir.file("XTBFORG.DBF");
    // 3 * 1,048,576 + 3 = 3,145,731 bytes; the different ending shows whether the last piece was
    // copied too.
    writeFile(from, std::string(3u << 20, 'n') + "end"); // more than one read's worth
    writeFile(to, "old");
    FaultPlan plan;
    // The first write succeeds and the second fails, so the copy breaks off with part of the data
    // written.
    plan.failWrite = 2;
    FaultInjector faults(plan);
    {
        const ScopedFileSystem seam(faults);
        EXPECT_THROW(copyWholeFile(from, to), StoreError);
    }
    EXPECT_EQ(readFile(to), "old");
    // Two entries are the source and the target; a third would be a leftover temporary.
    EXPECT_EQ(snapshot(dir.path()).size(), 2u);
    copyWholeFile(from, to);
    EXPECT_EQ(readFile(to), readFile(from));
    try {
        copyWholeFile(dir.file("nincs.dbf"), to);
        ADD_FAILURE() << "copied a missing file";
    } catch (const StoreError& e) {
        // When the source can't be read the error names the source, not the target.
        EXPECT_EQ(e.file(), dir.file("nincs.dbf"));
    }
    EXPECT_EQ(readFile(to), readFile(from));
}

} // namespace
} // namespace wz::store
