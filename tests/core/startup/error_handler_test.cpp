/*
 * Checks the path of a failure from the place it happens to the end of its handling. WZ_ATTEMPT
 * turns an exception into a Failure carrying a report, and ErrorHandler takes such a report, shows
 * a box and decides whether the program ends or resumes. Ending rolls back open transactions and
 * closes the tables; resuming is for an export file that could not be loaded, which the user may
 * have deleted. The handler shares the run state, session and user interface with the tests, which
 * read the effects there.
 */
#include "core/startup/error_handler.h"

#include "core/error/error.h"
#include "core/platform/files.h"
#include "core/store/store_error.h"
#include "installation_fixture.h"
#include "scripted_ui.h"

#include <gtest/gtest.h>

namespace wz::core {
namespace {

namespace fs = std::filesystem;

using test_support::Installation;
using test_support::RecordingErrorUi;
using wz::test::ShownMessage;

TEST(ErrorHandler, TheBoxShowsEveryPartOnItsOwnAlignedLine) {
    // The report holds the routine before the line number, while the box prints the line first.
    // The last member, the file, is empty here and has no line of its own in the box.
    const FailureReport r{
        108, "D123456/forg.dbf: table is in use", "open forg exclusive", "upgradeCurrentForg", 42,
        {}};
    EXPECT_EQ(ErrorHandler::boxText(r), "Hiba kod:    108\n\r"
                                        "Hiba uzenet: D123456/forg.dbf: table is in use\n\r"
                                        "Hibas kod:   open forg exclusive\n\r"
                                        "Sor száma:   42\n\r"
                                        "Program:     upgradeCurrentForg\n\r"
                                        "\n\r"
                                        "(OK = A program kilép...)\n\r");
}

TEST(ErrorHandler, FailuresCarryTheirNumberStatementRoutineAndLine) {
    const auto inUse = [] {
        throw store::StoreError(store::ErrorCode::InUse, "D1/ceg.dbf", "held by another");
    };
    // A line added between this one and WZ_ATTEMPT needs a larger offset here.
    const int line = __LINE__ + 2; // the line where WZ_ATTEMPT stands
    try {
        WZ_ATTEMPT("open ceg", inUse);
        FAIL();
    } catch (const Failure& f) {
        // The user reads the store's error in Hungarian, with the file it concerns.
        const FailureReport expected{100 + int(store::ErrorCode::InUse),
                                     "A tábla kizárólagos használatra meg van nyitva egy másik "
                                     "munkaállomáson. (D1/ceg.dbf)",
                                     "open ceg",
                                     "TestBody",
                                     line,
                                     "D1/ceg.dbf"};
        // The number is 100 plus the store's error code, which keeps store errors apart from
        // others. The routine is "TestBody" because that is the function gtest generates around
        // this code.
        EXPECT_EQ(f.report(), expected);
    }
    // A failure reported deeper down keeps its own place.
    try {
        // The inner attempt has already made a Failure, and the outer one must pass it on
        // unchanged instead of wrapping it with its own statement.
        WZ_ATTEMPT("outer", [] { WZ_ATTEMPT("inner", [] { throw std::runtime_error("x"); }); });
        FAIL();
    } catch (const Failure& f) {
        EXPECT_EQ(f.report().statement, "inner");
        EXPECT_EQ(f.report().number, kOtherFailureNumber);
        EXPECT_EQ(f.report().message, "x");
    }
    // An error of the program's own that is not the store's: no store number, still its file.
    try {
        WZ_ATTEMPT("write FRG.XLS", [] { throw UnknownName("XLSTB/FRG.XLS", "no such value"); });
        FAIL();
    } catch (const Failure& f) {
        EXPECT_EQ(f.report().number, kOtherFailureNumber);
        EXPECT_EQ(f.report().message, "XLSTB/FRG.XLS: no such value");
        EXPECT_EQ(f.report().file, "XLSTB/FRG.XLS");
    }
    // When nothing is thrown, the macro yields the value of the callable, so it can stand inside
    // an expression.
    EXPECT_EQ(WZ_ATTEMPT("value", [] { return 7; }), 7);
}

class ErrorHandlerWithTables : public ::testing::Test {
protected:
    Installation inst;
    RunState state;
    store::Session session;
    RecordingErrorUi ui;
    // Built from the three members above, so it must stay declared after them.
    ErrorHandler handler{state, session, ui};

    void SetUp() override {
        inst.addOrganisation("123456", "Kft", "Pécs");
        // Lets the tests open "forg" and "ceg" by bare name, from either the main or the
        // organisation directory.
        session.searchPath().setDirectories({inst.main.string(), inst.org("123456").string()});
    }
};

TEST_F(ErrorHandlerWithTables, UndoesEveryTransactionInnermostFirstAndClosesEverything) {
    store::Table& forg = session.open("forg");
    // Two nested transactions, each with an appended record, so undoing only the innermost would
    // leave one record behind.
    session.begin();
    forg.appendBlank();
    forg.replace("sorszam", store::Value(std::string("     1")));
    session.begin();
    forg.appendBlank();
    session.open("ceg");
    // Set to a nonzero value so that the reset to 0 can be seen.
    state.err_ret = 5;

    const auto outcome = handler.handle({101, "baj", "append forg", "mentes", 12, {}});

    EXPECT_EQ(outcome, ErrorHandler::Outcome::EndProgram);
    EXPECT_EQ(state.err_ret, 0);
    EXPECT_EQ(session.level(), 0);
    EXPECT_TRUE(session.aliases().empty());
    ASSERT_EQ(ui.shown.size(), 1u);
    EXPECT_EQ(ui.shown[0].kind, "plain");
    EXPECT_EQ(ui.shown[0].title, "Hiba...");
    EXPECT_EQ(ui.restored, 0) << "the window is restored in developer mode only";
    // A second session reads the table afresh from disk, showing that the rollback reached the
    // file and that the table can be opened again.
    store::Session other;
    EXPECT_EQ(other.open((inst.org("123456") / "forg.dbf").string()).recordCount(), 0u);
}

TEST_F(ErrorHandlerWithTables, DeveloperModeAlsoReleasesTheGlobalValues) {
    // j_fejl is the developer mode switch; with it on, handling also clears maktualis and restores
    // the window once.
    state.j_fejl = true;
    state.maktualis = "D123456";
    handler.handle({1, "x", "y", "z", 1, {}});
    EXPECT_EQ(state.maktualis, "");
    EXPECT_EQ(ui.restored, 1);
}

TEST_F(ErrorHandlerWithTables, AnUnloadableExportFileMayBeDeletedAndTheImportGoesOn) {
    const fs::path exportFile = inst.main / "export 1.csv";
    struct Case {
        bool cegOpen;
        bool answer;
    };
    // Covers both answers with ceg closed, and a yes with ceg already open, since the handler has
    // to read ceg in either state.
    for (const Case c : {Case{false, true}, Case{false, false}, Case{true, true}}) {
        SCOPED_TRACE(testing::Message() << "ceg open " << c.cegOpen << ", answer " << c.answer);
        // Written anew in each round, because a yes deletes it.
        writeFileBytes(exportFile, "garbage");
        {
            store::Table& ceg = session.open("ceg");
            ceg.goTop();
            // The report below names no file, so evpath in ceg is the only place the handler can
            // learn which file to delete.
            ceg.replace("evpath", store::Value(exportFile.string()));
            if (!c.cegOpen) session.close("ceg");
        }
        ui.shown.clear();
        ui.answer = c.answer;

        const auto outcome =
            handler.handle({1, "bad", std::string(kEvLoadStatement), "evbe", 9, {}});

        EXPECT_EQ(outcome, ErrorHandler::Outcome::Resume);
        // Here err_ret becomes 1, unlike the 0 left when the program ends.
        EXPECT_EQ(state.err_ret, 1);
        const std::vector<ShownMessage> expected{
            {"yesNoWarning", "Nem feldolgozható fájlnév!\r\n\r\nTörli a fájlt?", "Figyelem!"}};
        EXPECT_EQ(ui.shown, expected);
        EXPECT_EQ(fs::exists(exportFile), !c.answer);
        EXPECT_EQ(session.isOpen("ceg"), c.cegOpen) << "left as the import had it";
        // The round with ceg open leaves it open, so everything is closed before the next use.
        session.closeAll();
    }
}

TEST_F(ErrorHandlerWithTables, TheFileThatFailedIsDeletedNotAnotherOneLastChosen) {
    // The path was typed: the failure names another file than the one last chosen.
    const fs::path chosen = inst.main / "chosen.csv";
    const fs::path typed = inst.main / "typed.csv";
    writeFileBytes(chosen, "a good export");
    writeFileBytes(typed, "garbage");
    {
        store::Table& ceg = session.open("ceg");
        ceg.goTop();
        // evpath names the good file on purpose: the file in the report must take precedence over
        // it.
        ceg.replace("evpath", store::Value(chosen.string()));
        session.close("ceg");
    }
    ui.answer = true;
    const auto outcome =
        handler.handle({1, "bad", std::string(kEvLoadStatement), "evbe", 9, typed.string()});
    EXPECT_EQ(outcome, ErrorHandler::Outcome::Resume);
    EXPECT_FALSE(fs::exists(typed));
    EXPECT_TRUE(fs::exists(chosen));
    // A folder named by mistake is never removed.
    fs::create_directory(inst.main / "folder.csv");
    // The answer is still yes from above, so the folder survives because of what it is, not
    // because the user declined.
    handler.handle(
        {1, "bad", std::string(kEvLoadStatement), "evbe", 9, (inst.main / "folder.csv").string()});
    EXPECT_TRUE(fs::exists(inst.main / "folder.csv"));
}

} // namespace
} // namespace wz::core
