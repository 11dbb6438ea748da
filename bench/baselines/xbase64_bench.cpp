// The scan workload through Debian's libxbase64 (xbDbf::GetFirstRecord / GetNextRecord /
// GetDoubleField).
#include "bench_cli.h"
#include "bench_records.h"
#include "cp1250.h"
#include "raw_dbf.h"

#include <xbase64/xbase64.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

using namespace wz::bench;

namespace {

struct Paths {
    std::string table;
};

bool check(xbShort rc, const char* what, const std::string& path) {
    if (rc == XB_NO_ERROR) return true;
    std::fprintf(stderr, "xbase64_bench: %s %s: %s\n", what, path.c_str(),
                 xbXBase::GetErrorMessage(rc));
    return false;
}

// On 64-bit Debian the library only reads correctly: CreateDatabase leaves the field widths out,
// AppendRecord fails with a seek error and an NDX index it builds holds no keys. So append,
// index and seek cannot be measured with it; the table is written (untimed) with the bytes the
// raw writer produces, and the library scans it.
int prepare(const BenchOptions& o, const Paths& p) {
    FILE* f = std::fopen(p.table.c_str(), "wb");
    if (!f) {
        std::fprintf(stderr, "xbase64_bench: cannot create %s\n", p.table.c_str());
        return 1;
    }
    std::string header = rawDbfHeader(static_cast<uint32_t>(o.n));
    std::fwrite(header.data(), 1, header.size(), f);
    std::vector<char> record(rawRecordLength());
    BenchRecordGenerator gen(o.seed);
    BenchRecord r;
    for (uint64_t i = 0; i < o.n; ++i) {
        gen.next(r);
        formatRawRecord(r, record.data());
        std::fwrite(record.data(), 1, record.size(), f);
    }
    std::fputc(0x1A, f);
    if (std::fclose(f) != 0) {
        std::fprintf(stderr, "xbase64_bench: cannot write %s\n", p.table.c_str());
        return 1;
    }
    return 0;
}

int scan(const Paths& p) {
    Stopwatch clock;
    xbXBase x;
    xbDbf d(&x);
    if (!check(d.OpenDatabase(p.table.c_str()), "open", p.table)) return 1;
    const xbShort field = d.GetFieldNo("SERTEK");
    int64_t sum = 0;
    uint64_t count = 0;
    for (xbShort rc = d.GetFirstRecord(); rc == XB_NO_ERROR; rc = d.GetNextRecord()) {
        ++count;
        if (d.RecordDeleted()) continue;
        sum += std::llround(d.GetDoubleField(field) * 100.0);
    }
    d.CloseDatabase();
    printResult("scan", count, clock.seconds());
    printChecksum("sertek", sum);
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    BenchOptions o = parseBenchOptions(argc, argv, {"scan"});
    const Paths p{o.dir + "/xbase64.dbf"};
    if (!std::filesystem::exists(p.table) && prepare(o, p) != 0) return 1;
    return scan(p);
}
