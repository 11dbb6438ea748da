// Measures repricing of a fund source table of 50 000 products into an item master of 20 000
// items (the fund master rebuilt, every item updated). Usage: repricing_bench [sources] [items]
// "WORKLOAD peak N MB" on stderr is the peak resident size of each run, the build left out;
// WZ_BENCH_KEEP=1 keeps the installation.
#include "bench_cli.h"
#include "core/rules/messages.h"
#include "core/schema/schema.h"
#include "core/store/session.h"
#include "masterdata/repricing.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

using namespace wz;

namespace {

class Silent : public core::Messages {
public:
    void error(std::string_view t, std::string_view) override {
        std::fprintf(stderr, "%.*s\n", int(t.size()), t.data());
    }
    void warning(std::string_view, std::string_view) override {}
    void information(std::string_view, std::string_view) override {}
    bool question(std::string_view, std::string_view, Answer) override { return true; }
    bool yesNoWarning(std::string_view, std::string_view) override { return true; }
};

// Stage times go to stderr, so that a slow stage can be found without a profiler.
class Timing : public masterdata::RepricingProgress {
public:
    void progress(Stage stage, uint64_t done, uint64_t total) override {
        if (done != total || stage == last_) return;
        last_ = stage;
        const double t =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
        std::fprintf(stderr, "  stage %d done at %.3f s, peak %ld MB\n", int(stage), t,
                     bench::peakMemoryMb());
    }
    std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
    Stage last_ = Stage::Opened;
};

std::string code(int i) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%09d", 100000000 + i);
    return buf;
}

void build(const std::string& main, int sources, int items) {
    const std::string data = main + "/DATA", org = main + "/D123456";
    std::filesystem::create_directories(data);
    std::filesystem::create_directories(org);
    core::createTable(core::tableDefn("oep"), data + "/oep.dbf");
    core::createTable(core::tableDefn("micikkek"), data + "/micikkek.dbf");
    core::createTable(core::tableDefn("cikkek"), org + "/cikkek.dbf");
    store::Session s;
    auto& src = s.open(data + "/micikkek.dbf");
    auto& it = s.open(org + "/cikkek.dbf");
    auto txt = [](const std::string& v) { return store::Value(v); };
    s.begin();
    for (int i = 0; i < sources; ++i) {
        src.appendBlank();
        src.replace("cikk", txt(code(i * 2)));
        src.replace("cikknev", txt("TERMEK " + std::to_string(i)));
        src.replace("teljnev", txt("TELJES NEVE A TERMEKNEK " + std::to_string(i)));
        src.replace("far", store::Value(store::Decimal(100000 + i, 2)));
        src.replace("tbar", store::Value(store::Decimal(90000 + i, 2)));
        src.replace("tbsz", store::Value(store::Decimal(i % 3 ? 90 : 0, 0)));
        src.replace("tbft", store::Value(store::Decimal(50000, 2)));
        src.replace("afa", store::Value(store::Decimal(i % 5 ? 27 : 0, 0)));
        src.replace("r95", txt(i % 2 ? "I" : ""));
        src.replace("erv", store::Value(store::Date(i % 4 ? 20250101 : 20240601)));
    }
    for (int i = 0; i < items; ++i) {
        it.appendBlank();
        it.replace("cikk", txt(code(i * 3)));
        it.replace("cikknev", txt("SAJAT " + std::to_string(i)));
        it.replace("far", store::Value(store::Decimal(1000, 2)));
    }
    s.commit();
}

} // namespace

int main(int argc, char** argv) {
    const std::vector<uint64_t> sizes =
        bench::parseSizes(argc, argv, "[sources] [items]", {50000, 20000});
    const int sources = int(sizes[0]);
    const int items = int(sizes[1]);
    char tmpl[] = "/tmp/wz-repricing-XXXXXX";
    if (!::mkdtemp(tmpl)) return 1;
    const std::string main = tmpl;
    build(main, sources, items);
    Silent messages;
    // The first run fills an empty fund master, the second replaces a full one.
    auto r = masterdata::RepricingResult::Done;
    for (const char* workload : {"repricing_first", "repricing_again"}) {
        // Each run's own peak on stderr, without the build's.
        bench::resetPeakMemory();
        store::Session s;
        const auto t0 = std::chrono::steady_clock::now();
        Timing timing;
        r = masterdata::atarazas(
            s, messages,
            {main, main + "/D123456", store::Date(20250101), true, store::Date(20250115)}, &timing);
        const double secs =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        bench::printResult(workload, uint64_t(sources + items), secs);
        bench::printPeakMemory(workload);
        if (r != masterdata::RepricingResult::Done) break;
    }
    // WZ_BENCH_KEEP=1 leaves the installation in place, to compare two versions' tables.
    if (const char* keep = std::getenv("WZ_BENCH_KEEP"); keep && std::string(keep) == "1")
        std::fprintf(stderr, "kept %s\n", main.c_str());
    else
        std::filesystem::remove_all(main);
    return r == masterdata::RepricingResult::Done ? 0 : 1;
}
