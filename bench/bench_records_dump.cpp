// Prints the bench records as tab-separated UTF-8 lines (dates yyyymmdd, amounts in fillér), in
// field order ("records"), or the orvos keys of the seek workload one a line ("seek-keys"), so
// that programs in other languages benchmark the very same data.
#include "bench_cli.h"
#include "bench_records.h"

#include <cstdio>

using namespace wz::bench;

int main(int argc, char** argv) {
    BenchOptions o = parseBenchOptions(argc, argv, {"records", "seek-keys"});
    if (o.workloads.front() == "seek-keys") {
        for (const std::string& k : seekKeys(o.n, o.seed)) std::printf("%s\n", k.c_str());
        return 0;
    }
    BenchRecordGenerator gen(o.seed);
    BenchRecord r;
    for (uint64_t i = 0; i < o.n; ++i) {
        gen.next(r);
        std::printf(
            "%s\t%d\t%s\t%d\t%s\t%s\t%s\t%s\t%d\t%d\t%d\t%d\t%s\t%s\t%lld\t%lld\t%lld\t%s\n",
            r.sorszam.c_str(), r.datum, r.forghely.c_str(), r.jog, r.antsz.c_str(), r.orvos.c_str(),
            r.taj.c_str(), r.pecset.c_str(), r.fdat, r.bdat, r.kdat, r.szuldat, r.kgyszam.c_str(),
            r.bno.c_str(), static_cast<long long>(r.sertek), static_cast<long long>(r.stbtam),
            static_cast<long long>(r.sterit), r.cikknev.c_str());
    }
    return 0;
}
