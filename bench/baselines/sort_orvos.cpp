// Bounds for the store's orvos tag: std::sort of the (key, record number) entries of every
// record (index-orvos), and binary searches in that sorted array for the seek keys (seek).
#include "bench_cli.h"
#include "bench_records.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <vector>

using namespace wz::bench;

namespace {

// The key is exactly 18 bytes with no terminator, so it must be compared by length and never as a
// C string.
struct Entry {
    std::array<char, 18> key;
    uint32_t recno;
};

bool operator<(const Entry& a, const Entry& b) {
    int c = std::memcmp(a.key.data(), b.key.data(), a.key.size());
    // Equal keys fall back to the record number, which gives every entry one definite place.
    return c < 0 || (c == 0 && a.recno < b.recno);
}

std::vector<Entry> entries(const BenchOptions& o) {
    std::vector<Entry> out(o.n);
    BenchRecordGenerator gen(o.seed);
    BenchRecord r;
    for (Entry& e : out) {
        gen.next(r);
        // Copies 18 bytes unchecked; this relies on the generator making orvos exactly 18 digits.
        std::memcpy(e.key.data(), r.orvos.data(), e.key.size());
        e.recno = static_cast<uint32_t>(r.recno);
    }
    return out;
}

} // namespace

int main(int argc, char** argv) {
    BenchOptions o = parseBenchOptions(argc, argv, {"index-orvos", "seek"});
    for (const std::string& workload : o.workloads) {
        // Each workload builds its own unsorted array outside the clock, so an earlier sort cannot
        // make a later one cheaper.
        std::vector<Entry> all = entries(o);
        if (workload == "index-orvos") {
            Stopwatch clock;
            std::sort(all.begin(), all.end());
            double seconds = clock.seconds();
            keep(all);
            printResult(workload, o.n, seconds);
        } else {
            // The seek workload sorts before its clock starts, so only the searches are timed.
            std::sort(all.begin(), all.end());
            std::vector<std::string> keys = seekKeys(o.n, o.seed);
            Stopwatch clock;
            int64_t found = 0;
            for (const std::string& k : keys) {
                // The probe's record number stays 0 while real ones start at 1, so lower_bound
                // stops at the first entry with the key.
                Entry probe{};
                std::memcpy(probe.key.data(), k.data(), probe.key.size());
                auto it = std::lower_bound(all.begin(), all.end(), probe);
                // For a key that is absent, lower_bound returns the next larger entry, hence the
                // comparison.
                if (it != all.end() && std::memcmp(it->key.data(), probe.key.data(), 18) == 0)
                    found += it->recno;
            }
            double seconds = clock.seconds();
            printResult(workload, o.n, seconds);
            printChecksum("seek-recno-sum", found);
        }
    }
    return 0;
}
