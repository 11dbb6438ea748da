// The e-report hand-off: the file the external program reads, its rights, that it is gone
// afterwards however the program ended, the password at rest, and the queue reset.
#include "core/platform/files.h"
#include "settlement/ereport_handoff.h"

#include "core/platform/sealed_secret.h"
#include "core/platform/user_key.h"
#include "core/rules/password_shift.h"
#include "core/schema/schema.h"
#include "support/scripted_messages.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sys/stat.h>

namespace wz::settlement {
namespace {

namespace fs = std::filesystem;

// The folder ends in a slash and the password has a blank inside: handoffText must drop the first
// and keep the second.
HandoffAccount account() {
    return {"felhasznalo", "Titok 123", "/var/wz/D123456/", "123456", "Gyógyászati Kft."};
}

// A stand-in for the external program: records its argument, what it read and the file's
// rights, then ends as `ending` says.
fs::path standIn(const wz::test::TempDir& dir, const std::string& ending) {
    // The script writes its records before `ending` runs, so they are complete even when the
    // ending kills it. printf adds no line end to the argument, while stat adds one to the rights.
    const fs::path p = dir.file("ejelent");
    // The stream is a temporary and closes at the end of this statement, so the script is whole on
    // disk before it is made executable and run.
    std::ofstream(p) << "#!/bin/sh\n"
                     << "printf '%s' \"$1\" > \"" << dir.file("arg") << "\"\n"
                     << "cat \"$1\" > \"" << dir.file("read") << "\"\n"
                     << "stat -c %a \"$1\" > \"" << dir.file("mode") << "\"\n"
                     << ending << "\n";
    fs::permissions(p, fs::perms::owner_all);
    return p;
}

// The second case covers the edges: an empty user name still gets its line, the closing backslash
// of the folder goes, and the blanks around the company name are trimmed.
TEST(Handoff, FiveLinesEachEndedByCr) {
    struct Case {
        HandoffAccount a;
        std::string bytes;
    } cases[] = {
        {account(), "felhasznalo\rTitok 123\r/var/wz/D123456\r123456\rGyógyászati Kft.\r"},
        {{"", "p", "C:\\WZELBOR\\D123456\\", "123456", "  Név  "},
         "\rp\rC:\\WZELBOR\\D123456\r123456\rNév\r"},
    };
    for (const auto& c : cases) EXPECT_EQ(handoffText(c.a), c.bytes);
}

// A failing exit code and a kill both count as Ran: the result tells that the program was started,
// not how it ended. The file holds the password, so it has to go in each case.
TEST(Handoff, TheProgramReadsTheFileOwnerOnlyAndItIsGoneAfterEveryEnding) {
    for (const std::string ending : {"exit 0", "exit 3", "kill -9 $$"}) {
        SCOPED_TRACE(ending);
        wz::test::TempDir dir;
        wz::test::ScriptedMessages messages;
        const fs::path program = standIn(dir, ending);
        EXPECT_EQ(handOff(dir.path(), program, account(), messages), HandoffResult::Ran);
        // These records are read right after the call, so handOff must return after the program
        // has ended, not once it has started.
        EXPECT_EQ(wz::core::readFileBytes(dir.file("arg")), dir.file("ejelent.txt"));
        EXPECT_EQ(wz::core::readFileBytes(dir.file("read")), handoffText(account()));
        // Measured by the program while it runs, since the file is gone by the time handOff
        // returns.
        EXPECT_EQ(wz::core::readFileBytes(dir.file("mode")), "600\n");
        EXPECT_FALSE(fs::exists(dir.file("ejelent.txt")));
        EXPECT_TRUE(messages.shown.empty());
    }
}

// Opening an existing file for writing keeps its old rights, and a mode given at creation applies
// to new files alone. A leftover file with full rights would therefore expose the new password.
TEST(Handoff, AnOldFileOfWiderRightsIsReplaced) {
    wz::test::TempDir dir;
    wz::test::ScriptedMessages messages;
    dir.write("ejelent.txt", "old");
    fs::permissions(dir.file("ejelent.txt"), fs::perms::all);
    handOff(dir.path(), standIn(dir, "exit 0"), account(), messages);
    EXPECT_EQ(wz::core::readFileBytes(dir.file("mode")), "600\n");
}

TEST(Handoff, AMissingProgramSaysSoAndWritesNothing) {
    wz::test::TempDir dir;
    wz::test::ScriptedMessages messages;
    const fs::path program = dir.file("ejelent");
    EXPECT_EQ(handOff(dir.path(), program, account(), messages), HandoffResult::MissingProgram);
    EXPECT_EQ(messages.shown, (std::vector<wz::test::ShownMessage>{
                                  {"error", program.string(), "Hiányzó komponens!"}}));
    // The program is looked for before the file is written, so no password is left in the folder
    // when there is nothing to read it.
    EXPECT_TRUE(fs::is_empty(dir.path()));
}

// Answers with what the test has set. An unset answer stands for a cancelled prompt, and `asked`
// shows whether a password was found without asking.
class ScriptedPrompt : public PasswordPrompt {
public:
    std::optional<std::string> answer;
    int asked = 0;
    std::optional<std::string> askPassword() override {
        ++asked;
        return answer;
    }
};

// Each workstation user has a settings folder of their own.
struct User {
    wz::test::TempDir home;
    // The variable belongs to the whole process, so the user who became current last is the one in
    // effect. The tests that set it remove it at their end.
    void become() const { ::setenv("XDG_CONFIG_HOME", home.path().c_str(), 1); }
};

TEST(EreportPassword, AskedOnceWhereTheKeyIsMissingAndABackupDoesNotRevealIt) {
    wz::test::TempDir mainDir, backup;
    User first, second;
    std::string ceg; // ejelpass of ceg
    // Storing writes back into `ceg`, which the next call gets as its input, just as a saved field
    // would be read again.
    auto store = [&ceg](const std::string& v) { ceg = v; };

    first.become();
    ScriptedPrompt prompt;
    prompt.answer = "Titok 123";
    EXPECT_EQ(ereportPassword(mainDir.path(), ceg, prompt, store), "Titok 123");
    // The second call has to open the stored form with the user's key; the prompt count below
    // shows that it did not ask.
    EXPECT_EQ(ereportPassword(mainDir.path(), ceg, prompt, store), "Titok 123");
    EXPECT_EQ(prompt.asked, 1);
    EXPECT_NE(ceg, "Titok 123");

    // The installation copied elsewhere holds neither the password nor a key that opens it.
    fs::copy(mainDir.path(), backup.path(),
             fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    // Reads each regular file of the copy as raw bytes and looks for both the password and the
    // key, since a key lying beside the sealed password would open it.
    for (const auto& e : fs::recursive_directory_iterator(backup.path())) {
        if (!e.is_regular_file()) continue;
        const std::string bytes = wz::core::readFileBytes(e.path());
        EXPECT_EQ(bytes.find("Titok 123"), std::string::npos) << e.path();
        EXPECT_EQ(bytes.find(*core::UserKey(mainDir.path()).key()), std::string::npos) << e.path();
    }
    struct stat st {};
    ASSERT_EQ(::stat(core::UserKey(mainDir.path()).file().c_str(), &st), 0);
    // The mask leaves the permission bits and drops the file type that st_mode also carries.
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    // Another user opening the copy is asked, and cancelling gives nothing.
    second.become();
    ScriptedPrompt other;
    // The second user has no key for what the first one stored. The prompt has no answer yet, so
    // this is the cancelled case and `ceg` must stay usable for the next call.
    EXPECT_EQ(ereportPassword(backup.path(), ceg, other, store), std::nullopt);
    EXPECT_EQ(other.asked, 1);
    other.answer = "Masik";
    // Now the answer is stored, sealed with the second user's key, and replaces the first user's
    // value in the shared `ceg`.
    EXPECT_EQ(ereportPassword(backup.path(), ceg, other, store), "Masik");
    // The first user's key no longer opens what the other stored: asked again, not misread.
    first.become();
    prompt.answer = "Titok 456";
    EXPECT_EQ(ereportPassword(mainDir.path(), ceg, prompt, store), "Titok 456");
    // Counts over the whole test: once at the first call and once here, after the other user's
    // value could not be opened.
    EXPECT_EQ(prompt.asked, 2);
    ::unsetenv("XDG_CONFIG_HOME");
}

// The shifted form an earlier version stored is read once, without asking, and stored sealed.
TEST(EreportPassword, TheEarlierFormIsReadOnceAndSealed) {
    wz::test::TempDir mainDir;
    User user;
    user.become();
    core::UserKey key(mainDir.path());
    // The earlier form is made with the same user's key that ereportPassword will find, so it can
    // be read back without a prompt.
    const std::string old = core::protectPassword("Regi 42", key.keyOrCreate());
    key.remember(old);
    std::string ceg = old;
    int stored = 0;
    auto store = [&](const std::string& v) {
        ceg = v;
        ++stored;
    };
    // No answer is set, so a call that asked would come back empty and fail the comparison as well
    // as the count.
    ScriptedPrompt prompt;
    EXPECT_EQ(ereportPassword(mainDir.path(), ceg, prompt, store), "Regi 42");
    EXPECT_EQ(prompt.asked, 0);
    EXPECT_EQ(stored, 1);
    EXPECT_TRUE(core::isSealedSecret(ceg));
    EXPECT_EQ(ereportPassword(mainDir.path(), ceg, prompt, store), "Regi 42");
    EXPECT_EQ(stored, 1); // sealed already: nothing more written
    ::unsetenv("XDG_CONFIG_HOME");
}

TEST(QueueReset, BlankAndOneGoTheOthersStay) {
    wz::test::TempDir dir;
    const std::string path = dir.file("EJELENT.DBF");
    // The name is in capitals here and in small letters in the next test, while resetQueue gets
    // just the folder: it has to find the table in either spelling.
    core::createTable(core::tableDefn("ejelent"), path);
    {
        store::Session s;
        store::Table& t = s.open(path);
        // Five rows, of which "", "1" and "1 " are to go: the blank after the 1 must not save its
        // row.
        for (const char* sta : {"", "1", "2", "9", "1 "}) {
            t.appendBlank();
            t.replace("sta", store::Value(std::string(sta)));
        }
    }
    // The session that filled the table ended with the block above, so its hold on the file cannot
    // get in the way of the reset.
    store::Session s;
    EXPECT_EQ(resetQueue(s, dir.path()), QueueReset::Reset);
    store::Table& t = s.open(path);
    std::vector<std::string> left;
    // The walk still meets rows marked as deleted, so each one is tested before its value is
    // collected.
    for (t.goTop(); !t.eof(); t.skip())
        if (!t.deleted()) left.push_back(t.trimmed("sta"));
    EXPECT_EQ(left, (std::vector<std::string>{"2", "9"}));
    EXPECT_EQ(t.recordCount(), 5u); // marked, not purged
}

// A folder without a queue and a queue that cannot be opened give different results, so a caller
// can pass over the first and report the second.
TEST(QueueReset, NoQueueAndAQueueHeldElsewhere) {
    wz::test::TempDir dir;
    store::Session s;
    EXPECT_EQ(resetQueue(s, dir.path()), QueueReset::NoQueue);
    const std::string path = dir.file("ejelent.dbf");
    core::createTable(core::tableDefn("ejelent"), path);
    // `holder` lives to the end of the test and keeps the table open, so the reset through the
    // other session meets a file in use.
    store::Session holder;
    holder.open(path, store::openOptions("", "", true));
    EXPECT_EQ(resetQueue(s, dir.path()), QueueReset::CannotOpen);
}

} // namespace
} // namespace wz::settlement
