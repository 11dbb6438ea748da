// store_bench: the table store's own workloads over DIR/bench.dbf, each printed as
// "WORKLOAD N SECONDS". Run each workload as a separate process for whole-process figures.
#include "bench_cli.h"
#include "bench_records.h"

#include "core/store/session.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <random>
#include <sys/resource.h>

using namespace wz::store;
using namespace wz::bench;

namespace {

// Times six workloads over one table file, bench.dbf, and its index. They share nothing in memory:
// each opens a Session of its own, so one hands its work to the next only through the files.
// append makes the table afresh and has to come before the others; seek ends the run if the orvos
// tag is missing. The N printed is the option, not a count of what was done, so later workloads
// need the N that append had.
std::string tablePath(const BenchOptions& o) {
    return o.dir + "/bench.dbf";
}

Date dateOf(int32_t ymd) {
    return Date(ymd);
}

void append(const BenchOptions& o) {
    std::vector<FieldSpec> fields;
    for (const auto& f : kBenchFields) fields.push_back({f.name, f.type, f.width, f.decimals});
    std::filesystem::remove(o.dir + "/bench.cdx");
    Stopwatch sw;
    Session::createTable(tablePath(o), fields);
    Session s;
    Table& t = s.open(tablePath(o), openOptions("", "", true));
    BenchRecordGenerator gen(o.seed);
    BenchRecord r;
    std::string padded;
    // One transaction holds all the rows, so the figure carries a single commit, however large N
    // is.
    s.begin();
    for (uint64_t i = 0; i < o.n; ++i) {
        gen.next(r);
        t.appendBlank();
        // The numbers 0 to 17 are positions in kBenchFields, from which the table was created: a
        // field moved there must move here too.
        t.replace(0, std::string_view(r.sorszam));
        t.replace(1, dateOf(r.datum));
        t.replace(2, std::string_view(r.forghely));
        t.replace(3, Decimal(r.jog, 0));
        t.replace(4, std::string_view(r.antsz));
        t.replace(5, std::string_view(r.orvos));
        t.replace(6, std::string_view(r.taj));
        t.replace(7, std::string_view(r.pecset));
        t.replace(8, dateOf(r.fdat));
        t.replace(9, dateOf(r.bdat));
        t.replace(10, dateOf(r.kdat));
        t.replace(11, dateOf(r.szuldat));
        t.replace(12, std::string_view(r.kgyszam));
        t.replace(13, std::string_view(r.bno));
        t.replace(14, Decimal(r.sertek, 2));
        t.replace(15, Decimal(r.stbtam, 2));
        t.replace(16, Decimal(r.sterit, 2));
        t.replace(17, std::string_view(r.cikknev));
    }
    s.commit();
    printResult("append", o.n, sw.seconds());
}

void scan(const BenchOptions& o) {
    Stopwatch sw;
    Session s;
    Table& t = s.open(tablePath(o));
    int f = t.fieldIndex("sertek");
    // Whole units are summed, not floating values, so the checksum is exact and can be compared
    // between runs.
    int64_t sum = 0;
    for (t.goTop(); !t.eof(); t.skip()) {
        sum += t.number(f).units();
    }
    double secs = sw.seconds();
    printResult("scan", o.n, secs);
    printChecksum("sertek", sum);
}

void buildTag(const BenchOptions& o, const char* workload, const char* field) {
    Stopwatch sw;
    Session s;
    Table& t = s.open(tablePath(o), openOptions("", "", true));
    t.rebuildIndex({{field, field, idx::KeyType::Text}});
    printResult(workload, o.n, sw.seconds());
}

// Measured as a whole process, so it builds nothing: the orvos tag comes from index-orvos.
bool seek(const BenchOptions& o) {
    std::vector<std::string> keys = seekKeys(o.n, o.seed);
    // No more than 10000 keys are sought, and the time per seek is divided by the keys left: 0.05
    // s over 10000 gives 5.00 us.
    if (keys.size() > 10000) keys.resize(10000);
    Stopwatch sw;
    Session s;
    Table& t = s.open(tablePath(o));
    std::vector<std::string> tags = t.tagNames();
    if (std::find(tags.begin(), tags.end(), "orvos") == tags.end()) {
        std::fprintf(stderr, "store_bench: seek needs the orvos tag: run index-orvos first\n");
        return false;
    }
    t.setOrder("orvos");
    size_t found = 0;
    for (const auto& k : keys) found += t.seek(k) ? 1 : 0;
    double secs = sw.seconds();
    printResult("seek", o.n, secs);
    printChecksum("found", int64_t(found));
    std::fprintf(stderr, "seek: %.2f us per seek\n", secs * 1e6 / double(keys.size()));
    return true;
}

void update(const BenchOptions& o) {
    std::mt19937_64 rng(o.seed);
    Stopwatch sw;
    Session s;
    Table& t = s.open(tablePath(o));
    int f = t.fieldIndex("sertek");
    uint32_t n = t.recordCount();
    s.begin();
    for (int i = 0; i < 10000; ++i) {
        // rng() % n gives 0 to n - 1 and record numbers start at 1, hence the + 1. The same record
        // may be drawn twice.
        t.goTo(uint32_t(rng() % n) + 1);
        t.replace(f, Decimal(int64_t(rng() % 10000000), 2));
    }
    s.commit();
    printResult("update", o.n, sw.seconds());
}

} // namespace

int main(int argc, char** argv) {
    BenchOptions o = parseBenchOptions(
        argc, argv, {"append", "scan", "index-orvos", "index-cikknev", "seek", "update"});
    try {
        for (const auto& w : o.workloads) {
            // A seek that succeeds makes its own test below false; it then fails the update test
            // too, and the loop goes on.
            if (w == "append")
                append(o);
            else if (w == "scan")
                scan(o);
            else if (w == "index-orvos")
                buildTag(o, "index-orvos", "orvos");
            else if (w == "index-cikknev")
                buildTag(o, "index-cikknev", "cikknev");
            else if (w == "seek" && !seek(o))
                return 1;
            else if (w == "update")
                update(o);
        }
    } catch (const StoreError& e) {
        std::fprintf(stderr, "store_bench: %s\n", e.what());
        return 1;
    }
    rusage ru{};
    getrusage(RUSAGE_SELF, &ru);
    // Linux gives ru_maxrss in kilobytes. It is the peak of the whole process, so it covers every
    // workload of this run.
    std::fprintf(stderr, "peak memory: %ld MB\n", ru.ru_maxrss / 1024);
    return 0;
}
