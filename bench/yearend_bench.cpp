// Measures the year-end close of an organisation of N prescriptions with three lines each, half
// of them in the year before the one closed, which the close purges: the archive, the per-year
// copies, the purge and the reset of the settlement state.
// Usage: yearend_bench [prescriptions]
#include "bench_cli.h"
#include "core/rules/messages.h"
#include "core/schema/schema.h"
#include "core/store/session.h"
#include "demo/table_filler.h"
#include "settlement/year_end_close.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

using namespace wz;
namespace fs = std::filesystem;

namespace {

// Builds a made-up installation in a temporary folder, closes its year 2024 once and prints the
// time, then removes the folder unless told to keep it. build fills the tables before the clock
// starts; runYearEnd then works on them, with Yes to answer its questions and StepTimes to hear of
// its steps. The folder names and the years are written both in build and in main and must agree.
// pad fills from the left and never cuts: 7 at width 6 becomes five spaces and a 7.
std::string pad(int64_t n, size_t width, char c) {
    std::string s = std::to_string(n);
    return std::string(width > s.size() ? width - s.size() : 0, c) + s;
}

void build(const std::string& main, int n) {
    const std::string org = main + "/D123456", data = main + "/DATA";
    for (const std::string& d : {org, data, main + "/tbfelad", main + "/Desktop"})
        fs::create_directories(d);
    // These start without rows; only ceg gets one, from the filler below.
    for (const char* t : {"ceg", "cikkek", "forghely"})
        core::createTable(core::tableDefn(t), core::tablePath(org, t));
    for (const char* t : {"oep", "micikkek"})
        core::createTable(core::tableDefn(t), core::tablePath(data, t));
    {
        core::TableFiller ceg(core::tableDefn("ceg"), core::tablePath(org, "ceg"));
        ceg.row().set("tbkod", "123456").set("tbdb", "1").number("tbsorsz", 7);
        ceg.date("tbzar", 20241130);
        ceg.finish();
    }
    core::TableFiller forg(core::tableDefn("forg"), core::tablePath(org, "forg"));
    core::TableFiller tet(core::tableDefn("forgtet"), core::tablePath(org, "forgtet"));
    for (int64_t i = 1; i <= n; ++i) {
        const std::string sorszam = pad(i, 6, ' ');
        // The first n / 2 records fall in 2023, the rest in 2024. Days stop at 28, so every month
        // has them: with n = 200000, record 13 gets month 2 and day 14, 20230214.
        const int32_t day =
            (i <= n / 2 ? 20230000 : 20240000) + int32_t(1 + i % 12) * 100 + int32_t(1 + i % 28);
        forg.row().set("sorszam", sorszam).date("datum", day).set("forghely", "0001");
        // The multiplication and remainder scatter the codes, so they do not simply rise with the
        // record number, yet every run gets the same ones: record 1 ends in 007919, record 127 in
        // 005710.
        forg.number("jog", 1).set("orvos", "1234567" + pad(i * 7919 % 1000003, 6, '0'));
        forg.set("taj", pad(i * 104729 % 999999937, 9, '0')).date("fdat", day);
        // These are the sums of the three lines below: 3 x 100000, 3 x 90000 and 3 x 10000. Change
        // them together.
        forg.money("sertek", 300000).money("stbtam", 270000).money("sterit", 30000);
        for (int k = 0; k < 3; ++k) {
            tet.row().set("sorszam", sorszam).set("cikk", "31234567" + std::to_string(k));
            tet.set("cikknev", "Gyógyászati segédeszköz " + std::to_string(i % 40 + k));
            tet.number("menny", 1).money("ertek", 100000).money("tbtam", 90000);
            tet.money("terit", 10000).set("afa", "  5").set("tip", "A");
        }
    }
    tet.finish();
    forg.finish();
    store::Session::createTable(data + "/ejelent.dbf", {{"sta", 'C', 1, 0}, {"dat", 'D', 8, 0}});
    std::ofstream(main + "/logo.ico") << "icon";
}

// Stands in for the user, so the close never waits: both kinds of question get yes, whatever
// Answer is passed. Errors and warnings go to stderr, which leaves stdout to the result.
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

// The time of each step of the close, on stderr, to see where it goes.
class StepTimes : public store::CommitHooks {
public:
    void step(const char* where) override {
        const std::string_view w = where;
        if (w.find('-') != std::string_view::npos) return; // the store's own commit steps
        // The peak since the step before, so the step that needs the memory shows.
        std::fprintf(stderr, "  %-20s at %.3f s, peak %ld MB\n", where, clock_.seconds(),
                     bench::peakMemoryMb());
        // Kept before the reset wipes it: steps that peak at 80, 310 and 120 MB leave 310 here.
        peak_ = std::max(peak_, bench::peakMemoryMb());
        bench::resetPeakMemory();
    }

    // Takes in the memory used since the last step, which peak_ does not hold yet.
    long peak() const { return std::max(peak_, bench::peakMemoryMb()); }

private:
    // Runs on from step to step, so each line shows the time since the start, not the step's own
    // length.
    bench::Stopwatch clock_;
    long peak_ = 0;
};

} // namespace

int main(int argc, char** argv) {
    const int n = int(bench::parseSizes(argc, argv, "[prescriptions]", {200000})[0]);
    const std::string root =
        (fs::temp_directory_path() / ("wzbench-yearend-" + std::to_string(::getpid()))).string();
    const std::string main = root + "/WZELBOR";
    bench::Stopwatch built;
    build(main, n);
    std::fprintf(stderr, "built in %.3f s\n", built.seconds());

    settlement::YearEndInput in;
    in.mainDir = main;
    in.dataDir = main + "/DATA";
    in.orgDir = main + "/D123456";
    in.orgDirName = "D123456";
    in.tbfeladDir = main + "/tbfelad";
    in.ereportQueue = main + "/DATA/ejelent.dbf";
    in.desktopDir = main + "/Desktop";
    in.program = "/usr/bin/wzelbor";
    in.year = 2024;
    in.closingDate = core::Date(2024, 12, 31);
    in.keepYear = true;
    Yes yes;
    store::Session s;
    StepTimes steps;
    // Without this reset the first step would also show the memory that filling the tables took.
    bench::resetPeakMemory();
    bench::Stopwatch sw;
    const settlement::YearEnd r = settlement::runYearEnd(s, in, yes, &steps);
    bench::printResult("yearend", uint64_t(n), sw.seconds());
    std::fprintf(stderr, "yearend peak %ld MB\n", steps.peak());
    s.closeAll();
    // WZ_BENCH_KEEP=1 leaves the installation behind, to compare the files of two versions.
    if (const char* keep = std::getenv("WZ_BENCH_KEEP"); keep && *keep)
        std::fprintf(stderr, "kept %s\n", root.c_str());
    else
        fs::remove_all(root);
    return r == settlement::YearEnd::Closed ? 0 : 1;
}
