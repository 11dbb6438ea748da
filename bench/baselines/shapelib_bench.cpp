// The bench workloads through Debian's shapelib dBase code (DBFCreate / DBFWrite*Attribute /
// DBFRead*Attribute). It has no index, so only append and scan.
#include "bench_cli.h"
#include "bench_records.h"
#include "cp1250.h"

#include <shapefil.h>

#include <cctype>
#include <cmath>
#include <cstdio>
#include <string>

using namespace wz::bench;

namespace {

std::string upper(const char* name) {
    std::string s(name);
    // toupper is undefined for negative values, hence the detour through unsigned char.
    for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

int append(const BenchOptions& o, const std::string& path) {
    Stopwatch clock;
    // 200 is 0xC8, the same language driver byte that rawDbfHeader stores.
    DBFHandle h = DBFCreateEx(path.c_str(), "LDID/200"); // Windows-1250
    if (!h) {
        std::fprintf(stderr, "shapelib_bench: cannot create %s\n", path.c_str());
        return 1;
    }
    // Fields are numbered in the order they are added. The write calls below use those numbers
    // directly, so reordering kBenchFields would send values to the wrong columns.
    for (const BenchField& f : kBenchFields) {
        std::string name = upper(f.name);
        int ok = 0;
        if (f.type == 'C')
            ok = DBFAddField(h, name.c_str(), FTString, f.width, 0);
        else if (f.type == 'D')
            ok = DBFAddNativeFieldType(h, name.c_str(), 'D', 8, 0);
        else
            ok = DBFAddNativeFieldType(h, name.c_str(), 'N', f.width, f.decimals);
        // Success returns the new field's index, which is 0 for the first one; only a negative
        // result is an error.
        if (ok < 0) {
            std::fprintf(stderr, "shapelib_bench: cannot add field %s\n", name.c_str());
            return 1;
        }
    }
    BenchRecordGenerator gen(o.seed);
    BenchRecord r;
    std::string name;
    for (uint64_t i = 0; i < o.n; ++i) {
        gen.next(r);
        // Rows count from 0, and writing to the row just past the last one appends it, so the rows
        // must come in order.
        const int row = static_cast<int>(i);
        // Dates go in as numbers: shapelib formats D like N and would misread a string.
        DBFWriteStringAttribute(h, row, 0, r.sorszam.c_str());
        DBFWriteIntegerAttribute(h, row, 1, r.datum);
        DBFWriteStringAttribute(h, row, 2, r.forghely.c_str());
        DBFWriteIntegerAttribute(h, row, 3, r.jog);
        DBFWriteStringAttribute(h, row, 4, r.antsz.c_str());
        DBFWriteStringAttribute(h, row, 5, r.orvos.c_str());
        DBFWriteStringAttribute(h, row, 6, r.taj.c_str());
        DBFWriteStringAttribute(h, row, 7, r.pecset.c_str());
        DBFWriteIntegerAttribute(h, row, 8, r.fdat);
        DBFWriteIntegerAttribute(h, row, 9, r.bdat);
        DBFWriteIntegerAttribute(h, row, 10, r.kdat);
        DBFWriteIntegerAttribute(h, row, 11, r.szuldat);
        DBFWriteStringAttribute(h, row, 12, r.kgyszam.c_str());
        DBFWriteStringAttribute(h, row, 13, r.bno.c_str());
        // Amounts are whole hundredths, while the library takes the decimal value: 123456 is
        // written as 1234.56.
        DBFWriteDoubleAttribute(h, row, 14, static_cast<double>(r.sertek) / 100.0);
        DBFWriteDoubleAttribute(h, row, 15, static_cast<double>(r.stbtam) / 100.0);
        DBFWriteDoubleAttribute(h, row, 16, static_cast<double>(r.sterit) / 100.0);
        // The conversion appends, so the reused string is emptied for each record.
        name.clear();
        appendCp1250(name, r.cikknev);
        DBFWriteStringAttribute(h, row, 17, name.c_str());
    }
    // Closing writes out the last record and the final header, so it has to happen before the
    // clock is read.
    DBFClose(h);
    printResult("append", o.n, clock.seconds());
    return 0;
}

int scan(const std::string& path) {
    Stopwatch clock;
    DBFHandle h = DBFOpen(path.c_str(), "rb");
    if (!h) {
        std::fprintf(stderr, "shapelib_bench: cannot open %s (run append first)\n", path.c_str());
        return 1;
    }
    const int field = DBFGetFieldIndex(h, "SERTEK");
    const int count = DBFGetRecordCount(h);
    int64_t sum = 0;
    for (int i = 0; i < count; ++i) {
        // Deleted records are left out of the sum but remain in the printed count, as in raw_scan.
        if (DBFIsRecordDeleted(h, i)) continue;
        // Going through double can land just beside a whole number, such as 123455.99999999999 for
        // 1234.56. Rounding restores the exact hundredths, so the checksum can be compared with
        // the one from raw_scan.
        sum += std::llround(DBFReadDoubleAttribute(h, i, field) * 100.0);
    }
    DBFClose(h);
    printResult("scan", static_cast<uint64_t>(count), clock.seconds());
    printChecksum("sertek", sum);
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    BenchOptions o = parseBenchOptions(argc, argv, {"append", "scan"});
    const std::string path = o.dir + "/shapelib.dbf";
    // Workloads run in the order given. A scan needs the table that append creates, which the
    // default order provides, and the first failure ends the program.
    for (const std::string& w : o.workloads) {
        int rc = w == "append" ? append(o, path) : scan(path);
        if (rc != 0) return rc;
    }
    return 0;
}
