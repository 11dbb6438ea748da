// Installations start-up cannot work with: each failure reaches the error handler, which
// shows it and ends the run, and the damaged file is left as it was.
#include "core/platform/files.h"
#include "core/store/store_error.h"
#include "startup_fixture.h"

#include <gtest/gtest.h>

#include <functional>

namespace wz::core {
namespace {

namespace fs = std::filesystem;
using test_support::Installation;
using test_support::StartupTest;

TEST_F(StartupTest, ABrokenInstallationEndsInTheErrorHandler) {
    struct Case {
        const char* what;
        std::function<void(Installation&)> damage;
        std::string file;      // relative to the main directory: named in the box, not written
        std::string statement; // the start of the failing statement
        store::ErrorCode code;
    };
    const std::string notATable = std::string("this is no table\x1a\0\xff", 19);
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
        const bool existed = fs::exists(file);
        const std::string bytes = existed ? readFileBytes(file) : "";
        errors.shown.clear();

        Startup startup(broken.main, session, state, ui, errors, clock, volumes);
        ASSERT_EQ(startup.prepare(), Startup::Result::Failed);

        ASSERT_EQ(errors.shown.size(), 1u);
        EXPECT_EQ(errors.shown[0].kind, "plain");
        EXPECT_EQ(errors.shown[0].title, "Hiba...");
        const std::string& text = errors.shown[0].text;
        EXPECT_NE(text.find("Hiba kod:    " + std::to_string(100 + int(c.code)) + "\n\r"),
                  std::string::npos)
            << text;
        EXPECT_NE(text.find(file.string()), std::string::npos) << text;
        EXPECT_NE(text.find("Hibas kod:   " + c.statement), std::string::npos) << text;
        EXPECT_NE(text.find("Program:     "), std::string::npos);
        EXPECT_TRUE(session.aliases().empty()) << "every table closed";
        EXPECT_EQ(fs::exists(file), existed) << "not created";
        if (existed) {
            EXPECT_EQ(readFileBytes(file), bytes) << "not written";
        }
    }
}

TEST_F(StartupTest, ATableHeldByAnotherWorkstationStopsTheUpgrade) {
    inst.standard();
    store::Session other;
    other.open((inst.org("123456") / "forg.dbf").string());
    ASSERT_EQ(start(), Startup::Result::Failed);
    ASSERT_EQ(errors.shown.size(), 1u);
    EXPECT_NE(errors.shown[0].text.find(std::to_string(100 + int(store::ErrorCode::InUse))),
              std::string::npos)
        << errors.shown[0].text;
    EXPECT_NE(errors.shown[0].text.find("forg.dbf"), std::string::npos);
}

} // namespace
} // namespace wz::core
