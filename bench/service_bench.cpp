// Measures the service tools over an installation of 200 000 prescriptions with 600 000 lines:
// a backup, a restore of it, and the reindex of every table, each in a process of its own.
// Usage: service_bench [prescriptions]
#include "bench_cli.h"
#include "core/rules/messages.h"
#include "core/schema/schema.h"
#include "core/startup/reindex_run.h"
#include "core/store/session.h"
#include "service/backup_naming.h"
#include "service/backup_run.h"
#include "service/restore_run.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <functional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

using namespace wz;
namespace fs = std::filesystem;

namespace {

// The width test guards the subtraction: size_t is unsigned and would wrap for a number longer
// than the width. Such a number comes back whole, while pad(42, 6, '0') gives 000042.
std::string pad(int n, size_t width, char c) {
    std::string s = std::to_string(n);
    return std::string(width > s.size() ? width - s.size() : 0, c) + s;
}

store::Value txt(const std::string& s) {
    return store::Value(s);
}
store::Value num(int64_t units) {
    return store::Value(store::Decimal(units, 2));
}

// Lays out main with an organisation folder and DATA below it, creates the tables and fills only
// forg and forgtet, so the others exist but hold no rows. Runs in a child process, so only the
// files it leaves reach the later steps.
void build(const fs::path& main, int prescriptions) {
    const fs::path org = main / "D123456", data = main / "DATA";
    fs::create_directories(org);
    fs::create_directories(data);
    for (const char* t : {"ceg", "forg", "forgtet", "cikkek", "forghely"})
        core::createTable(core::tableDefn(t), core::tablePath(org.string(), t));
    for (const char* t : {"oep", "micikkek"})
        core::createTable(core::tableDefn(t), core::tablePath(data.string(), t));
    core::createTable(core::tableDefn("cegek"), core::tablePath(main.string(), "cegek"));
    store::Session s;
    store::Table& forg = s.open(core::tablePath(org.string(), "forg"));
    store::Table& tet = s.open(core::tablePath(org.string(), "forgtet"));
    const store::Date day(2025, 1, 15);
    s.begin();
    for (int i = 1; i <= prescriptions; ++i) {
        // The same padded text goes into the prescription and its three lines, which is what ties
        // them together.
        const std::string sorszam = pad(i, 6, ' ');
        forg.appendBlank();
        forg.replace("sorszam", txt(sorszam));
        forg.replace("datum", store::Value(day));
        // The counter at the end keeps this value different for each prescription: number 7 gives
        // 123456789012000007.
        forg.replace("orvos", txt("123456789012" + pad(i, 6, '0')));
        forg.replace("taj", txt("123456788"));
        for (int k = 0; k < 3; ++k) {
            tet.appendBlank();
            tet.replace("sorszam", txt(sorszam));
            tet.replace("cikk", txt("31234567" + std::to_string(k)));
            tet.replace("far", num(100000 + k));
        }
        // Bounds a transaction to 20 000 prescriptions and their 60 000 lines. With 50 000
        // prescriptions the loop commits at 20 000 and 40 000, and the commit after it writes the
        // last 10 000.
        if (i % 20000 == 0) {
            s.commit();
            s.begin();
        }
    }
    s.commit();
}

// Answers yes to every question, so that the backup and the restore run unattended. Errors and
// warnings are only printed; they do not stop the step.
class Yes : public core::Messages {
public:
    void error(std::string_view text, std::string_view) override {
        std::fprintf(stderr, "error: %.*s\n", int(text.size()), text.data());
    }
    void warning(std::string_view text, std::string_view) override {
        std::fprintf(stderr, "warning: %.*s\n", int(text.size()), text.data());
    }
    void information(std::string_view, std::string_view) override {}
    bool question(std::string_view, std::string_view, Answer) override { return true; }
    bool yesNoWarning(std::string_view, std::string_view) override { return true; }
};

// Counts regular files at every depth, folders themselves adding nothing. An unreadable folder
// throws, which ends the run through the handler in main.
uintmax_t sizeOf(const fs::path& dir) {
    uintmax_t total = 0;
    for (const auto& e : fs::recursive_directory_iterator(dir))
        if (e.is_regular_file()) total += e.file_size();
    return total;
}

double since(std::chrono::steady_clock::time_point t0) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

// Runs a step in a child process and returns what it reports: the child's peak memory is the
// step's own, with nothing that the build or an earlier job left in the allocator counted.
std::string inChild(const std::function<std::string()>& step) {
    // The pipe is the only way back for the result, since the child changes its own copy of the
    // memory. It must exist before the fork for both processes to hold its ends.
    int fds[2];
    if (::pipe(fds) != 0) throw std::runtime_error("pipe failed");
    const pid_t child = ::fork();
    if (child < 0) throw std::runtime_error("fork failed");
    if (child == 0) {
        ::close(fds[0]);
        int rc = 0;
        std::string out;
        // The exception has to stop here: let through, it would unwind the child's copy of run and
        // main, and the child would go on to remove the installation itself.
        try {
            out = step();
        } catch (const std::exception& e) {
            std::fprintf(stderr, "%s\n", e.what());
            rc = 1;
        }
        // One write may take only part of the text, so the loop goes on from what was accepted. An
        // empty result skips it, and the parent then reads nothing.
        for (size_t done = 0; done < out.size();) {
            const ssize_t w = ::write(fds[1], out.data() + done, out.size() - done);
            if (w <= 0) {
                rc = 1;
                break;
            }
            done += size_t(w);
        }
        // _exit flushes no stdio buffers and runs no exit handlers, so output buffered in the
        // parent before the fork is not written twice; stderr is therefore flushed by hand.
        std::fflush(stderr);
        ::_exit(rc);
    }
    ::close(fds[1]);
    // The parent's write end is closed by now; while it was open, read would never report the end.
    // Reading comes before waiting, as a child blocked on a full pipe could not exit.
    std::string out;
    char buf[4096];
    for (ssize_t r; (r = ::read(fds[0], buf, sizeof buf)) > 0;) out.append(buf, size_t(r));
    ::close(fds[0]);
    int status = 0;
    // Text from a child that failed or was killed by a signal is discarded, and the exception
    // keeps the next steps from running on a half-finished installation.
    if (::waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        throw std::runtime_error("a step failed in its process");
    return out;
}

// Runs build, backup, restore and reindex strictly in this order, each on the files the one before
// left. The table size is taken after the build, before the backup can add files below main.
int run(const fs::path& main, int n) {
    inChild([&] {
        build(main, n);
        return std::string();
    });
    // the build's own index files are up to date; the reindex rebuilds them all the same
    const uintmax_t tables = sizeOf(main);

    std::istringstream backup(inChild([&] {
        Yes yes;
        auto t0 = std::chrono::steady_clock::now();
        service::BackupRequest r;
        r.mainDir = main;
        r.day = core::Date(2025, 1, 15);
        r.time = {14, 30, 5};
        // The day folder lies inside main, so removing main at the end takes it along.
        r.dayFolder = main / service::dayCode(r.day);
        service::BackupResult b = service::runBackup(r, yes);
        const double seconds = since(t0);
        bench::printPeakMemory("backup");
        // The folder goes last because a path may contain spaces: the two numbers are read as
        // words and the rest of the line is the path.
        return std::to_string(seconds) + " " + std::to_string(b.failures) + " " + b.folder.string();
    }));
    double backupSeconds = 0;
    int failures = 0;
    std::string folder;
    backup >> backupSeconds >> failures;
    // std::ws drops the blank between the failure count and the path, which getline would
    // otherwise keep as the path's first character.
    std::getline(backup >> std::ws, folder);

    // The child gets folder through the fork, so the backup's answer must be parsed before this
    // step starts.
    std::istringstream restore(inChild([&] {
        Yes yes;
        auto t0 = std::chrono::steady_clock::now();
        service::RestoreOutcome restored = service::restore(main, folder, yes);
        const double seconds = since(t0);
        bench::printPeakMemory("restore");
        // The outcome is a single word without blanks, as the parent reads it with one >>. A
        // restore that ends otherwise is only reported; the reindex still follows.
        return std::to_string(seconds) + " " +
               (restored == service::RestoreOutcome::Restored ? "done" : "NOT-DONE");
    }));
    double restoreSeconds = 0;
    std::string restored;
    restore >> restoreSeconds >> restored;

    std::istringstream reindex(inChild([&] {
        auto t0 = std::chrono::steady_clock::now();
        int rebuilt = core::runReindex({main / "D123456", main / "DATA", false}, "");
        const double seconds = since(t0);
        bench::printPeakMemory("reindex");
        return std::to_string(seconds) + " " + std::to_string(rebuilt);
    }));
    double reindexSeconds = 0;
    int rebuilt = 0;
    reindex >> reindexSeconds >> rebuilt;

    std::fprintf(stderr, "%d prescriptions, %.0f MB of tables\n", n, double(tables) / 1e6);
    std::fprintf(stderr, "backup %d failures, restore %s, reindex of %d tables\n", failures,
                 restored.c_str(), rebuilt);
    // Results are printed after all steps have finished, so a step that throws leaves no result
    // lines at all. The count passed is prescriptions, not lines.
    bench::printResult("backup", uint64_t(n), backupSeconds);
    bench::printResult("restore", uint64_t(n), restoreSeconds);
    bench::printResult("reindex", uint64_t(n), reindexSeconds);
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    const int n = int(bench::parseSizes(argc, argv, "[prescriptions]", {200000})[0]);
    // The process id keeps runs at the same time apart. The path is fixed before any fork, so the
    // children work in the same folder although their own ids differ.
    const fs::path main =
        fs::temp_directory_path() / ("wzbench-service-" + std::to_string(::getpid()));
    // Stays 1 unless run returns, so a failed step gives a failing exit code while the clean-up
    // below still takes place.
    int rc = 1;
    try {
        rc = run(main, n);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "service_bench: %s\n", e.what());
    }
    // WZ_BENCH_KEEP=1 leaves the installation, to compare two versions' files.
    if (const char* keep = std::getenv("WZ_BENCH_KEEP"); keep && std::string(keep) == "1")
        std::fprintf(stderr, "kept %s\n", main.c_str());
    else
        fs::remove_all(main);
    return rc;
}
