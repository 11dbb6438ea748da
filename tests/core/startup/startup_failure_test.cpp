// Installations start-up cannot work with: each failure reaches the error handler, which
// shows it and ends the run, and the damaged file is left as it was.
#include "core/platform/files.h"
#include "core/store/child_process.h" // tests/core/store
#include "core/store/store_error.h"
#include "startup_fixture.h"

#include <gtest/gtest.h>

#include <functional>

namespace wz::core {
namespace {

namespace fs = std::filesystem;
using test_support::Installation;
using test_support::StartupTest;

// Every case starts from the standard installation and spoils one file. The box must then name
// that file, the statement that failed and the error's number, and start-up must neither create
// nor repair the file.
TEST_F(StartupTest, ABrokenInstallationEndsInTheErrorHandler) {
    struct Case {
        const char* what;
        std::function<void(Installation&)> damage;
        // Spelled as the box shows it: the template is removed as xtbforg.dbf but reported as
        // XTBFORG.DBF.
        std::string file;      // relative to the main directory: named in the box, not written
        std::string statement; // the start of the failing statement
        store::ErrorCode code;
    };
    // 16 letters and blanks and 3 raw bytes make 19. The length has to be given, or the text would
    // end at the zero byte.
    const std::string notATable = std::string("this is no table\x1a\0\xff", 19);
    // The cases touch both organisations: D654321 is not the current one, yet a missing or damaged
    // ceg there stops start-up just the same.
    const Case cases[] = {
        {"ceg missing", [](Installation& i) { fs::remove(i.org("654321") / "ceg.dbf"); },
         "D654321/ceg.dbf", "open ", store::ErrorCode::NotFound},
        {"ceg damaged",
         [&](Installation& i) { writeFileBytes(i.org("654321") / "ceg.dbf", notATable); },
         "D654321/ceg.dbf", "open ", store::ErrorCode::BadHeader},
        {"DATA without oep", [](Installation& i) { fs::remove(i.data() / "oep.dbf"); },
         "DATA/oep.dbf", "open ", store::ErrorCode::NotFound},
        {"forgtet missing", [](Installation& i) { fs::remove(i.org("123456") / "forgtet.dbf"); },
         "D123456/forgtet.dbf", "open ", store::ErrorCode::NotFound},
        {"no template", [](Installation& i) { fs::remove(i.data() / "xtbforg.dbf"); },
         "DATA/XTBFORG.DBF", "copy ", store::ErrorCode::NotFound},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Installation broken;
        broken.tmp.keepUnchecked(); // damaged on purpose
        broken.standard();
        c.damage(broken);
        const fs::path file = broken.main / c.file;
        // Noted before start-up runs, because the checks at the end differ: a missing file must
        // stay missing, a damaged one must keep its bytes.
        const bool existed = fs::exists(file);
        const std::string bytes = existed ? readFileBytes(file) : "";
        // The error list and the session belong to the fixture and outlive a case; with an old box
        // left in, the count of 1 below would fail.
        errors.shown.clear();

        Startup startup(broken.main, session, state, ui, errors, clock, volumes);
        ASSERT_EQ(startup.prepare(), Startup::Result::Failed);

        ASSERT_EQ(errors.shown.size(), 1u);
        EXPECT_EQ(errors.shown[0].kind, "plain");
        EXPECT_EQ(errors.shown[0].title, "Hiba...");
        const std::string& text = errors.shown[0].text;
        // The number shown is the store's error code plus 100. The line ends in "\n\r", in that
        // order, and the search includes it.
        EXPECT_NE(text.find("Hiba kod:    " + std::to_string(100 + int(c.code)) + "\n\r"),
                  std::string::npos)
            << text;
        EXPECT_NE(text.find(file.string()), std::string::npos) << text;
        EXPECT_NE(text.find("Hibas kod:   " + c.statement), std::string::npos) << text;
        EXPECT_NE(text.find("Program:     "), std::string::npos);
        // The next case uses the same session, so a table left open here would reach into it.
        EXPECT_TRUE(session.aliases().empty()) << "every table closed";
        EXPECT_EQ(fs::exists(file), existed) << "not created";
        if (existed) {
            EXPECT_EQ(readFileBytes(file), bytes) << "not written";
        }
    }
}

// Another workstation keeps the table open shared, as the item master or the entry form does.
TEST_F(StartupTest, ATableHeldByAnotherWorkstationStopsOnlyAnUpgradeItNeeds) {
    // Start-up opens a table exclusively only when it has to change its fields. The same shared
    // hold by another process is therefore harmless for an upgraded table and fatal for one that
    // lacks a field.
    struct Case {
        const char* file;    // relative to the main directory
        const char* lacking; // a field start-up adds; "" for a table already upgraded
        const char* statement;
    };
    // The first six tables are complete and must end in Ready; the other five lack one field and
    // must end in Failed. The statement is the part that follows the file's name in the box and
    // tells which upgrade was wanted.
    const Case cases[] = {
        {"D654321/cikkek.dbf", "", ""},
        {"D123456/forg.dbf", "", ""},
        {"D654321/forgtet.dbf", "", ""},
        {"D123456/ceg.dbf", "", ""},
        {"DATA/oep.dbf", "", ""},
        {"wzelbor.dbf", "", ""},
        {"D654321/cikkek.dbf", "ufd", "exclusive, add ufd"},
        {"D654321/forgtet.dbf", "orvos", "exclusive, add orvos"},
        {"DATA/oep.dbf", "ufd", "exclusive, add ufd, widen teljnev"},
        {"D123456/forg.dbf", "engszam", "exclusive, widen pecset and szpecs, add engszam"},
        {"wzelbor.dbf", "uni", "exclusive"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.file) + " lacking " + c.lacking);
        Installation held;
        held.standard();
        const fs::path file = held.main / c.file;
        // An empty string means the table stays as standard() made it. Otherwise it is made again
        // without the one field, which leaves it without records.
        if (*c.lacking) {
            const std::string name = file.stem().string();
            test_support::makeTable(file.parent_path(), name, test_support::without({c.lacking}));
        }
        // Read before the other process starts, so that it can be compared with the fields after
        // the failed upgrade.
        const auto layout = test_support::snapshot(file).fields;
        // A process of its own holds the table, opened with the default options and so shared.
        test::ChildProcess other([&] {
            store::Session s;
            s.open(file.string());
            test::ChildProcess::notifyParent();
            ::pause(); // holds the table until the test ends it
            return 0;
        });
        // The child reports only after its open has succeeded. Without this wait start-up could
        // get to the table first and upgrade it.
        ASSERT_TRUE(other.waitReady());
        errors.shown.clear();
        Startup startup(held.main, session, state, ui, errors, clock, volumes);
        const Startup::Result result = startup.prepare();
        if (!*c.lacking) {
            EXPECT_EQ(result, Startup::Result::Ready) << errorText();
            continue;
        }
        ASSERT_EQ(result, Startup::Result::Failed);
        ASSERT_EQ(errors.shown.size(), 1u);
        const std::string& text = errors.shown[0].text;
        EXPECT_NE(text.find(std::to_string(100 + int(store::ErrorCode::InUse))), std::string::npos)
            << text;
        // For the first table that lacks a field the text looked for is "open ", the path of
        // cikkek.dbf and " exclusive, add ufd", so the box shows both the way of opening and its
        // purpose.
        EXPECT_NE(text.find("open " + file.string() + " " + c.statement), std::string::npos)
            << text;
        EXPECT_EQ(test_support::snapshot(file).fields, layout)
            << "not upgraded behind the colleague's back";
        EXPECT_TRUE(session.aliases().empty());
    }
}

} // namespace
} // namespace wz::core
