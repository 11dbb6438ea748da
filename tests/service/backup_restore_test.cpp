// Backup into the day folder and restore from it: what is copied, how the description reads,
// which backups a restore refuses, and that a restore stopped at any point leaves the
// installation either as it was or fully restored.
#include "core/platform/files.h"
#include "core/rules/ini.h"
#include "core/schema/schema.h"
#include "core/startup/restore_finish.h"
#include "core/store/io/journal.h"
#include "service/backup_list.h"
#include "service/backup_naming.h"
#include "service/backup_run.h"
#include "service/restore_run.h"
#include "service/service_fixture.h"
#include "support/scripted_messages.h"

#include <gtest/gtest.h>

#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

namespace wz::service {
namespace {

using test::Installation;
using wz::test::ScriptedMessages;
namespace fs = std::filesystem;

// This day and time give the day folder "SZE" and the backup folder "20250115143005" that the
// tests expect.
const core::Date kDay(2025, 1, 15);
const core::TimeOfDay kAt{14, 30, 5};

// The name of a backup folder comes from the day and time alone. Two requests from here therefore
// mean the same folder, and a test that keeps several backups must change `time.second`.
BackupRequest requestFor(const Installation& inst, std::string note = "") {
    BackupRequest r;
    r.mainDir = inst.main;
    r.dayFolder = backupBase(inst.main) / dayCode(kDay);
    r.day = kDay;
    r.time = kAt;
    r.note = std::move(note);
    return r;
}

// Directories get a trailing "/", so a file cannot pass for a directory of the same name. The set
// also makes the result independent of the order in which the file system lists the entries.
std::set<std::string> namesIn(const fs::path& dir) {
    std::set<std::string> out;
    for (const auto& e : fs::directory_iterator(dir))
        out.insert(e.path().filename().string() + (e.is_directory() ? "/" : ""));
    return out;
}

// Another workstation saves one prescription, as a real second process: true when its commit
// went through within a few seconds (it waits for any lock this process holds).
bool anotherProcessSaves(const std::string& org, int number) {
    pid_t child = fork();
    if (child < 0) return false;
    if (child == 0) {
        alarm(30); // never outlives the test
        test::addPrescriptions(org, number, 1);
        // _exit ends the child without running the exit handlers or static destructors it
        // inherited from the test process, so it cannot go on as a second test runner.
        _exit(0);
    }
    // WNOHANG makes waitpid return at once while the child is still busy. 100 rounds of 50 ms give
    // it about five seconds, after which it counts as blocked by a lock.
    for (int i = 0; i < 100; ++i) {
        int status = 0;
        if (waitpid(child, &status, WNOHANG) == child)
            return WIFEXITED(status) && WEXITSTATUS(status) == 0;
        usleep(50 * 1000);
    }
    // A child that is still waiting is killed and then reaped, so it neither saves later, in the
    // middle of another check, nor stays behind as a zombie.
    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
    return false;
}

TEST(Backup, CopiesTheTablesOfTheInstallationIntoTheDayFolder) {
    Installation inst;
    ScriptedMessages m;
    BackupResult r = runBackup(requestFor(inst, "próba"), m);
    ASSERT_TRUE(r.ran);
    EXPECT_EQ(r.failures, 0);
    EXPECT_EQ(r.folder, fs::path(inst.main) / "SZE" / "20250115143005");
    EXPECT_EQ(namesIn(r.folder),
              (std::set<std::string>{"CEGEK.DBF", "D123456/", "DATA/", "mentinfo.txt"}));
    EXPECT_EQ(
        namesIn(r.folder / "D123456"),
        (std::set<std::string>{"FORG.DBF", "FORG.CDX", "FORGTET.DBF", "FORGTET.CDX", "F0001.TXT"}));
    // The description starts with "+" for a complete backup. Date, time and note follow one
    // another without a separator, so a reader has to go by position.
    EXPECT_EQ(core::readFileBytes(r.folder / "mentinfo.txt"), "+  SZE= 2025.01.1514:30:05próba");
    ASSERT_EQ(m.shown.size(), 1u);
    EXPECT_EQ(m.shown[0], (wz::test::ShownMessage{"information", "A mentés kész.",
                                                  "Főkönyvtár és  2 alkönyvár"}));
}

TEST(Backup, AFailedCopyMarksTheBackupIncomplete) {
    Installation inst;
    ScriptedMessages m;
    core::FimasOptions o;
    // While a backup runs, the source names are the lower-case ones of the installation, although
    // the copies get upper-case names. A test that makes a copy fail has to compare with the right
    // side.
    o.copier = [](const fs::path& from, const fs::path& to) {
        if (from.filename() == "forgtet.dbf") throw std::runtime_error("disk full");
        core::copyFile(from, to);
    };
    BackupResult r = runBackup(requestFor(inst), m, o);
    // An exception from the copier is counted and does not end the run: the description is still
    // written, and it marks the backup as incomplete.
    EXPECT_EQ(r.failures, 1);
    EXPECT_EQ(parseMentinfo(core::readFileBytes(r.folder / "mentinfo.txt")).state(), "(hiányos)");
    // One box names the file when its copy fails, and a closing box gives the number of failures.
    ASSERT_EQ(m.shown.size(), 2u);
    EXPECT_EQ(m.shown[0].text, "Nem sikerült másolni: " + inst.org + "/forgtet.dbf");
    EXPECT_EQ(m.shown[1],
              (wz::test::ShownMessage{"warning", "A mentés során 1 hiba történt!", ""}));
}

TEST(Backup, NothingToSaveWithoutDDirectories) {
    wz::test::TempDir dir;
    ScriptedMessages m;
    BackupRequest r;
    r.mainDir = dir.mkdir("main");
    r.dayFolder = r.mainDir / "SZE";
    EXPECT_FALSE(runBackup(r, m).ran);
    EXPECT_EQ(m.shown.at(0).text, "Nincs mentendő alkönyvtár!");
    // The refusal comes before anything is created, so no empty day folder is left behind.
    EXPECT_FALSE(fs::exists(r.dayFolder));
}

TEST(Fimas, MissingSourceAndTargetThatCannotBeMade) {
    wz::test::TempDir dir;
    ScriptedMessages m;
    EXPECT_EQ(core::fimas(dir / "nincs", dir / "cel", "*.*", m), 1);
    EXPECT_EQ(m.shown.at(0),
              (wz::test::ShownMessage{"error", "Nincs forráskönyvtár: " + dir / "nincs", "Hiba"}));
    // A regular file called "fajl" makes "fajl/al" impossible to create, since a file cannot have
    // a subdirectory.
    dir.write("fajl", "x");
    EXPECT_EQ(core::fimas(dir.path(), dir / "fajl/al", "", m), 1);
    EXPECT_EQ(m.shown.at(1).text, "Nem lehet létrehozni a célkönyvtárt: " + dir / "fajl/al");
    // "*.*" takes names without a dot too
    EXPECT_EQ(core::fimas(dir.path(), dir / "cel", "*.*", m), 0);
    // The copy of "fajl" arrives under its upper-case name, as the tables of a backup do.
    EXPECT_TRUE(fs::exists(dir / "cel/FAJL"));
}

// A writer commits prescriptions with their lines (both tables in one commit) the whole time
// the backup copies: the copy must hold as many lines as prescriptions.
TEST(Backup, IsConsistentWhileAnotherProcessWrites) {
    Installation inst;
    // The pipe carries a single byte, which the child sends after its first commit. The parent
    // waits for it, so the first backup does not start before the writer is at work.
    int pipefd[2];
    ASSERT_EQ(pipe(pipefd), 0);
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        close(pipefd[0]);
        int next = 100;
        bool told = false;
        // The loop has no end of its own; the parent kills the child after the last round. Each
        // pass commits 50 new numbers, beginning at 100, so no number is used twice.
        for (;;) {
            test::addPrescriptions(inst.org, next, 50);
            next += 50;
            if (!told) {
                told = write(pipefd[1], "x", 1) == 1;
            }
        }
    }
    // The parent must close its own write end before reading. Otherwise a child that died early
    // would leave read() waiting forever instead of returning 0.
    close(pipefd[1]);
    char c;
    ASSERT_EQ(read(pipefd[0], &c, 1), 1); // the writer is running
    for (int round = 0; round < 5; ++round) {
        ScriptedMessages m;
        BackupRequest r = requestFor(inst);
        // A different second in each round gives each backup its own folder.
        r.time.second = round;
        BackupResult b = runBackup(r, m);
        ASSERT_EQ(b.failures, 0);
        uint32_t headers = test::countOf((b.folder / "D123456" / "FORG.DBF").string());
        uint32_t lines = test::countOf((b.folder / "D123456" / "FORGTET.DBF").string());
        EXPECT_EQ(headers, lines) << "round " << round;
        // An empty text means that a restore would accept this backup.
        EXPECT_EQ(backupProblem(inst.main, b.folder), "");
    }
    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
    close(pipefd[0]);
}

// While a box of the backup or the restore waits for the user, the other workstations save:
// the job has let go of every table before it shows one.
TEST(Backup, HoldsNoLockWhileABoxWaits) {
    Installation inst;
    int number = 200;
    // The hook saves from a real second process while the box is up. `number` is captured by
    // reference and rises with each save, so no two saves use the same prescription number.
    auto savesDuringEveryBox = [&](ScriptedMessages& m) {
        m.onShown = [&](const wz::test::ShownMessage& shown) {
            if (shown.kind == "question") return; // asked before anything is held
            EXPECT_TRUE(anotherProcessSaves(inst.org, number++)) << shown.text;
        };
    };
    ScriptedMessages done;
    savesDuringEveryBox(done);
    const fs::path folder = runBackup(requestFor(inst), done).folder;
    ASSERT_EQ(done.shown.size(), 1u);

    ScriptedMessages failed;
    savesDuringEveryBox(failed);
    core::FimasOptions o;
    o.copier = [](const fs::path& from, const fs::path& to) {
        if (from.filename() == "forg.dbf") throw std::runtime_error("disk full");
        core::copyFile(from, to);
    };
    BackupRequest again = requestFor(inst);
    // The first backup has second 5 in its name. Second 6 keeps this failing one out of that
    // folder, which the restore below still needs.
    again.time.second = 6;
    EXPECT_EQ(runBackup(again, failed, o).failures, 1);
    ASSERT_EQ(failed.shown.size(), 2u); // the copy error, then the closing warning

    ScriptedMessages restored;
    restored.answers = {true};
    savesDuringEveryBox(restored);
    EXPECT_EQ(restore(inst.main, folder, restored), RestoreOutcome::Restored);
    EXPECT_EQ(restored.shown.back().text, kRestoreDone);
    // The count is one box for the good backup, two for the failed one and one at the end of the
    // restore. The restore's question is skipped by the hook, so 200 becomes 204.
    EXPECT_EQ(number, 204); // one save during each of the four boxes
}

// The fixture makes a backup and then changes the installation, keeping a snapshot from either
// side. After a restore the tests compare with `saved`, and after a refusal, a cancel or a failure
// with `changed`.
class Restore : public ::testing::Test {
protected:
    void SetUp() override {
        ScriptedMessages m;
        folder = runBackup(requestFor(inst), m).folder;
        saved = inst.snapshot();
        // the state after the backup, which a restore replaces
        test::addPrescriptions(inst.org, 10, 2);
        // A plain text file is changed along with the tables, so a restore that brought back the
        // tables alone would be noticed.
        core::writeFileBytes(inst.org + "/f0001.txt", "changed");
        changed = inst.snapshot();
        // If both snapshots were equal, a restore that did nothing would pass the tests below.
        ASSERT_NE(saved, changed);
    }
    Installation inst;
    fs::path folder;
    std::map<std::string, std::string> saved, changed;
};

TEST_F(Restore, BringsBackTheSavedState) {
    ScriptedMessages m;
    m.answers = {true};
    EXPECT_EQ(restore(inst.main, folder, m), RestoreOutcome::Restored);
    EXPECT_TRUE(inst.snapshot() == saved);
    EXPECT_EQ(m.shown.at(0),
              (wz::test::ShownMessage{"question", std::string(kConfirmRestore), "Megerősítés"}));
    EXPECT_EQ(m.shown.at(1), (wz::test::ShownMessage{"information", "A visszatöltés kész.", ""}));
    // The restore works in this directory under the main one, and it must be gone once the restore
    // is over.
    EXPECT_FALSE(fs::exists(fs::path(inst.main) / ".wzvissza"));
    // The count is back to the three prescriptions of the backup, without the two that SetUp added
    // after it.
    EXPECT_EQ(test::countOf(inst.org + "/forg.dbf"), 3u);
}

TEST_F(Restore, RefusesWhatCannotBeRestoredAndChangesNothing) {
    // Each case damages its own copy of a good backup in one way and names a part of the message
    // expected for it. The differing texts show that the refusal came from the intended check and
    // not from another one.
    const struct {
        const char* name;
        std::function<void(const fs::path&)> spoil;
        std::string message; // a part of the message
    } cases[] = {
        {"no saved directories",
         [](const fs::path& f) {
             fs::remove_all(f / "D123456");
             fs::remove_all(f / "DATA");
         },
         "Hiányzó mentett alkönyvtár(ak)!"},
        {"incomplete",
         [](const fs::path& f) {
             // A leading "-" in place of "+" marks the backup as incomplete.
             core::writeFileBytes(f / "mentinfo.txt", "-  SZE= 2025.01.1514:30:05");
         },
         "a mentés hiányos"},
        {"no description", [](const fs::path& f) { fs::remove(f / "mentinfo.txt"); },
         "nincs mentinfo.txt"},
        {"damaged table",
         [](const fs::path& f) {
             std::string bytes = core::readFileBytes(f / "D123456" / "FORG.DBF");
             bytes.resize(bytes.size() - 30); // the last record cut short
             core::writeFileBytes(f / "D123456" / "FORG.DBF", bytes);
         },
         "FORG.DBF"},
        {"a table missing", [](const fs::path& f) { fs::remove(f / "D123456" / "FORGTET.DBF"); },
         "hiányzik a mentésből: D123456/forgtet.dbf"},
        {"a foreign table in place of one",
         [](const fs::path& f) {
             // The replacement has the right file name and is a readable table, but its SORSZAM is
             // numeric, whereas the program keeps the number as padded text. A check of names
             // alone would let it through. The old index goes as well, since it belongs to the
             // table that was removed.
             fs::remove(f / "D123456" / "FORG.DBF");
             fs::remove(f / "D123456" / "FORG.CDX");
             store::Session::createTable((f / "D123456" / "FORG.DBF").string(),
                                         {{"SORSZAM", 'N', 6, 0}, {"NEV", 'C', 20, 0}});
         },
         "idegen tábla: D123456/FORG.DBF (sorszam mező)"},
        {"no organisation directory", [](const fs::path& f) { fs::remove_all(f / "D123456"); },
         "a mentésben nincs szervezeti (D) könyvtár"},
        {"another installation's organisations",
         [](const fs::path& f) { fs::rename(f / "D123456", f / "D654321"); }, "másik telepítésről"},
        {"another installation by its identity",
         [](const fs::path& f) { core::writeFileBytes(f / "mentazon.txt", "masiktelepites"); },
         "másik telepítésről"},
        {"a link out of the backup",
         [](const fs::path& f) {
             // The directory is moved next to the backup and linked back, so all its contents are
             // still reachable and intact. The link itself is the one thing left to refuse.
             fs::rename(f / "D123456", f.parent_path() / "kint");
             fs::create_directory_symlink(f.parent_path() / "kint", f / "D123456");
         },
         "szimbolikus hivatkozás a mentésben"},
    };
    // The installation gets an identity that differs from the one written to mentazon.txt in the
    // case above. This alters the installation, so `changed` has to be taken again afterwards.
    core::setiniFile(fs::path(inst.main) / "wzelbor.ini", "telepazon", "ezatelepites");
    changed = inst.snapshot();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        wz::test::TempDir copy;
        fs::copy(folder, copy / "mentes", fs::copy_options::recursive);
        c.spoil(copy / "mentes");
        ScriptedMessages m;
        m.answers = {true};
        EXPECT_EQ(restore(inst.main, copy / "mentes", m), RestoreOutcome::Refused);
        // The single box is the refusal itself. The prepared yes is never used, because the backup
        // is checked before the user is asked.
        ASSERT_EQ(m.shown.size(), 1u);
        EXPECT_NE(m.shown[0].text.find(c.message), std::string::npos) << m.shown[0].text;
        EXPECT_TRUE(inst.snapshot() == changed);
        copy.keepUnchecked();
    }
}

// Tables made on first use (the console's history, the e-prescription template) may be newer
// than the backup: their absence from it does not refuse the restore.
TEST_F(Restore, TablesMadeOnFirstUseNeedNotBeInTheBackup) {
    // Both tables are created after the backup was made, so the installation has them and the
    // backup does not. For forgtet.dbf the same situation is a refusal, as the cases above show.
    core::createTable(core::tableDefn("muvelet"), inst.main + "/muvelet.dbf");
    core::createTable(core::tableDefn("eveny"), inst.data + "/eveny.dbf");
    ScriptedMessages m;
    m.answers = {true};
    EXPECT_EQ(restore(inst.main, folder, m), RestoreOutcome::Restored) << m.shown.at(0).text;
    EXPECT_EQ(test::countOf(inst.org + "/forg.dbf"), 3u);
}

TEST_F(Restore, NoOrAFailedCopyLeavesTheInstallation) {
    ScriptedMessages no;
    no.answers = {false};
    EXPECT_EQ(restore(inst.main, folder, no), RestoreOutcome::Cancelled);
    EXPECT_TRUE(inst.snapshot() == changed);

    ScriptedMessages m;
    m.answers = {true};
    RestoreOptions o;
    o.copy.copier = [](const fs::path& from, const fs::path& to) {
        // Now the backup is the source, so the name to compare with is in upper case.
        if (from.filename() == "FORGTET.DBF") throw std::runtime_error("read error");
        core::copyFile(from, to);
    };
    EXPECT_EQ(restore(inst.main, folder, m, o), RestoreOutcome::Failed);
    EXPECT_EQ(m.shown.back(),
              (wz::test::ShownMessage{"warning", "A visszatöltés során 1 hiba történt!", ""}));
    // One failed copy is enough to give up the whole restore: the files that did copy must not
    // reach the installation, and the working directory is removed.
    EXPECT_TRUE(inst.snapshot() == changed);
    EXPECT_FALSE(fs::exists(fs::path(inst.main) / ".wzvissza"));
}

// The restore is stopped (the process killed) before each of its steps in turn; what the next
// start finds, after it has finished an interrupted restore, is the old state or the new one.
TEST_F(Restore, KilledAtAnyStepLeavesTheOldOrTheRestoredState) {
    int steps = 0;
    {
        // Count the steps on a copy of the installation.
        wz::test::TempDir probe;
        fs::copy(inst.main, probe / "main", fs::copy_options::recursive);
        ScriptedMessages m;
        m.answers = {true};
        RestoreOptions o;
        // The hook is called before each step, so this run yields the number of points at which
        // the loop below can kill the restore.
        o.step = [&] { ++steps; };
        ASSERT_EQ(restore(probe / "main", folder, m, o), RestoreOutcome::Restored);
    }
    ASSERT_GT(steps, 10);
    // the changed installation kept aside, put back before each kill point
    wz::test::TempDir pristine;
    fs::copy(inst.main, pristine / "main", fs::copy_options::recursive);
    int sawOld = 0, sawNew = 0;
    for (int killAt = 1; killAt <= steps; ++killAt) {
        SCOPED_TRACE(killAt);
        // Each round starts again from the changed installation, whatever the previous kill left.
        // The backup lies in the day folder under `inst.main`, so it is deleted and copied back
        // too, and `folder` stays valid.
        fs::remove_all(inst.main);
        fs::copy(pristine / "main", inst.main, fs::copy_options::recursive);
        pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ScriptedMessages m;
            m.answers = {true};
            RestoreOptions o;
            int n = 0;
            o.step = [&] {
                // SIGKILL cannot be caught, so no destructor or handler tidies up, much as in a
                // power cut of the process. With `killAt` 3, two steps are done and the third has
                // not begun.
                if (++n == killAt) raise(SIGKILL);
            };
            restore(inst.main, folder, m, o);
            _exit(0);
        }
        int status = 0;
        waitpid(child, &status, 0);
        // A child that exits normally never reached step `killAt`. The steps would then differ
        // from the counted run, and the round would prove nothing.
        ASSERT_TRUE(WIFSIGNALED(status));
        // This does what the next program start would do, and the installation is judged after it,
        // not in the state the kill left.
        core::finishInterruptedRestore(inst.main);
        auto now = inst.snapshot();
        EXPECT_FALSE(fs::exists(fs::path(inst.main) / ".wzvissza"));
        if (now == changed) {
            ++sawOld;
        } else {
            ASSERT_TRUE(now == saved);
            ++sawNew;
        }
    }
    // Both outcomes have to occur. If one were missing, the kill points would all lie on one side
    // of the moment when the restore takes effect.
    EXPECT_GT(sawOld, 0);
    EXPECT_GT(sawNew, 0);
}

// A workstation died after its commit point: the journal is finished on the old tables before
// the restore, never replayed over the restored ones.
TEST_F(Restore, ACommitLeftInAJournalIsNotReplayedOverTheRestoredTables) {
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The child leaves at the step called "journal-synced", when the journal is written but
        // the commit has not finished. Exit code 42 tells this apart from the 0 at the end, which
        // would mean that the step never came.
        struct DieAtCommitPoint : store::CommitHooks {
            void step(const char* where) override {
                if (std::string_view(where) == "journal-synced") _exit(42);
            }
        } die;
        store::Session s;
        store::Table& f = s.open(inst.org + "/forg.dbf");
        s.setCommitHooks(&die);
        s.begin();
        f.appendBlank();
        f.replace("SORSZAM", std::string("    99"));
        s.commit();
        _exit(0);
    }
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 42);
    ScriptedMessages m;
    m.answers = {true};
    ASSERT_EQ(restore(inst.main, folder, m), RestoreOutcome::Restored);
    // Three means that neither the prescription 99 from the journal nor the two added by SetUp is
    // in the restored table.
    EXPECT_EQ(test::countOf(inst.org + "/forg.dbf"), 3u);
    EXPECT_TRUE(inst.snapshot() == saved);
}

TEST_F(Restore, IsRefusedWhileAnotherUserHasATableOpen) {
    store::Session other; // another workstation, as far as the locks go
    other.open(inst.org + "/forgtet.dbf");
    ScriptedMessages m;
    m.answers = {true};
    EXPECT_EQ(restore(inst.main, folder, m), RestoreOutcome::Refused);
    EXPECT_EQ(m.shown.back().kind, "error");
    EXPECT_NE(m.shown.back().text.find("forgtet.dbf"), std::string::npos) << m.shown.back().text;
    // The other session lets go of its table before the installation is compared with its earlier
    // state.
    other.closeAll();
    EXPECT_TRUE(inst.snapshot() == changed);
}

TEST(BackupList, ListsTheDaysBackupsAndDeletesThem) {
    Installation inst;
    fs::path day = fs::path(inst.main) / "SZE";
    ScriptedMessages m;
    EXPECT_FALSE(listBackups(day)); // no day folder yet
    for (int s = 0; s < 3; ++s) {
        BackupRequest r = requestFor(inst, "mentés " + std::to_string(s));
        r.time.second = s;
        runBackup(r, m);
    }
    // An empty folder has no description, which is enough for it to be listed as incomplete and
    // not left out.
    fs::create_directory(day / "20250115150000"); // a backup killed before its description
    auto listed = listBackups(day);
    ASSERT_TRUE(listed);
    ASSERT_EQ(listed->size(), 4u);
    for (const auto& b : *listed)
        EXPECT_EQ(b.state(), b.folder == "20250115150000" ? "(hiányos)" : "(hibátlan)");
    EXPECT_TRUE(deleteBackup(day / "20250115150000"));
    std::set<std::string> folders;
    for (const auto& b : *listed) folders.insert(b.folder);
    EXPECT_TRUE(folders.count("20250115143001"));
    EXPECT_TRUE(deleteBackup(day / "20250115143001"));
    EXPECT_FALSE(fs::exists(day / "20250115143001"));
    // Four were listed, the three backups and the empty folder, and two have been deleted since.
    EXPECT_EQ(listBackups(day)->size(), 2u);
    EXPECT_EQ(noBackupMessage(day), day.string() + " mentés nem található!");
    fs::remove_all(day);
    fs::create_directory(day);
    // The result is empty in two cases: when the day folder does not exist, and when it has no
    // subdirectory.
    EXPECT_FALSE(listBackups(day)); // a day folder without subdirectories
}

// A backup killed at each of its copies leaves a folder without its description: listed as
// incomplete, refused by the restore, deleted whole, and the installation untouched.
TEST(BackupList, AKilledBackupIsListedAsIncompleteAndDeleted) {
    Installation inst;
    const auto before = inst.snapshot();
    const fs::path day = fs::path(inst.main) / "SZE";
    int copies = 0;
    {
        ScriptedMessages m;
        core::FimasOptions count;
        count.copier = [&](const fs::path& from, const fs::path& to) {
            ++copies;
            core::copyFile(from, to);
        };
        // The counting backup is deleted at once. The rounds below use the same day and time and
        // expect to find exactly one backup in the day folder.
        deleteBackup(runBackup(requestFor(inst), m, count).folder);
    }
    ASSERT_GT(copies, 3);
    for (int killAt = 1; killAt <= copies; ++killAt) {
        SCOPED_TRACE(killAt);
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ScriptedMessages m;
            core::FimasOptions o;
            int n = 0;
            o.copier = [&](const fs::path& from, const fs::path& to) {
                // The kill comes before the copy, so with `killAt` 1 no file has been copied at
                // all, and in the last round one is still missing.
                if (++n == killAt) raise(SIGKILL);
                core::copyFile(from, to);
            };
            runBackup(requestFor(inst), m, o);
            _exit(0);
        }
        int status = 0;
        waitpid(child, &status, 0);
        ASSERT_TRUE(WIFSIGNALED(status));
        auto listed = listBackups(day);
        ASSERT_TRUE(listed);
        ASSERT_EQ(listed->size(), 1u);
        EXPECT_EQ(listed->front().state(), "(hiányos)");
        const fs::path folder = day / listed->front().folder;
        EXPECT_NE(backupProblem(inst.main, folder), "");
        // Deleting the remains is part of the check and also clears the folder name for the next
        // round.
        EXPECT_TRUE(deleteBackup(folder));
        EXPECT_FALSE(fs::exists(folder));
        EXPECT_TRUE(inst.snapshot() == before);
    }
}

// Links planted in a day folder point at a user's files outside the installation: the listing
// shows them as damage, the restore refuses them, and deleting removes the links alone.
TEST(BackupList, NeverFollowsALinkOutOfTheBackup) {
    Installation inst;
    ScriptedMessages m;
    const fs::path day = fs::path(inst.main) / "SZE";
    // This directory lies beside the main directory and not in it, so nothing that a backup or its
    // deletion does has any business there.
    const fs::path outside = inst.dir / "sajat";
    fs::create_directories(outside / "belso");
    core::writeFileBytes(outside / "level.txt", "a user's file");
    core::writeFileBytes(outside / "belso" / "adat.bin", "another");
    // The links are planted at each level: a directory of the backup, a single file in it, and
    // finally the backup folder as a whole, where the deletion is handed a link as its starting
    // point.
    const struct {
        const char* name;
        std::function<void(const fs::path& backup)> plant;
    } cases[] = {
        {"the organisation directory",
         [&](const fs::path& b) {
             fs::remove_all(b / "D123456");
             fs::create_directory_symlink(outside, b / "D123456");
         }},
        {"DATA",
         [&](const fs::path& b) {
             fs::remove_all(b / "DATA");
             fs::create_directory_symlink(outside, b / "DATA");
         }},
        {"a table file",
         [&](const fs::path& b) {
             fs::remove(b / "D123456" / "FORG.DBF");
             fs::create_symlink(outside / "belso" / "adat.bin", b / "D123456" / "FORG.DBF");
         }},
        {"the backup folder itself",
         [&](const fs::path& b) {
             fs::remove_all(b);
             fs::create_directory_symlink(outside, b);
         }},
    };
    int second = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        BackupRequest r = requestFor(inst);
        r.time.second = second++;
        const fs::path backup = runBackup(r, m).folder;
        c.plant(backup);
        auto listed = listBackups(day);
        ASSERT_TRUE(listed);
        // The entry is looked up by name because the listing must still show a backup that has
        // become a link.
        auto it = std::find_if(listed->begin(), listed->end(), [&](const BackupEntry& b) {
            return b.folder == backup.filename().string();
        });
        ASSERT_NE(it, listed->end());
        EXPECT_TRUE(it->damaged);
        EXPECT_EQ(it->state(), "(sérült)");
        EXPECT_NE(backupProblem(inst.main, backup).find("szimbolikus hivatkozás"),
                  std::string::npos);
        EXPECT_TRUE(deleteBackup(backup));
        // symlink_status looks at the link itself. A plain exists() follows it and would also call
        // a dangling link gone.
        EXPECT_FALSE(fs::exists(fs::symlink_status(backup)));
        // Both files are read, one at the top of the linked directory and one in its subdirectory,
        // so a deletion that went through the link at either level would show.
        EXPECT_EQ(core::readFileBytes(outside / "level.txt"), "a user's file");
        EXPECT_EQ(core::readFileBytes(outside / "belso" / "adat.bin"), "another");
    }
}

} // namespace
} // namespace wz::service
