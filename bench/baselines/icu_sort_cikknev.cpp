// Bound for the store's cikknev tag: ICU sort keys of every item name under the Hungarian
// collator at secondary strength (case ignored, accents not), then std::sort of the entries.
#include "bench_cli.h"
#include "bench_records.h"

#include <unicode/ucol.h>
#include <unicode/ustring.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

using namespace wz::bench;

namespace {

// Keys of differing length lie back to back in one arena. An entry holds an offset, not a pointer,
// because the arena may move while it grows.
struct Entry {
    uint32_t keyOffset;
    uint32_t keyLength;
    uint32_t recno;
};

} // namespace

int main(int argc, char** argv) {
    BenchOptions o = parseBenchOptions(argc, argv, {"index-cikknev"});

    std::vector<std::string> names(o.n);
    BenchRecordGenerator gen(o.seed);
    BenchRecord r;
    for (std::string& name : names) {
        gen.next(r);
        name = r.cikknev;
    }

    // The names already exist when the clock starts, so the time covers opening the collator,
    // building the keys and sorting.
    Stopwatch clock;
    UErrorCode status = U_ZERO_ERROR;
    UCollator* collator = ucol_open("hu", &status);
    if (U_FAILURE(status)) {
        std::fprintf(stderr, "icu_sort_cikknev: ucol_open(hu): %s\n", u_errorName(status));
        return 1;
    }
    ucol_setStrength(collator, UCOL_SECONDARY);

    std::vector<uint8_t> arena;
    arena.reserve(o.n * 48);
    std::vector<Entry> entries(o.n);
    UChar text[64];
    uint8_t key[256];
    for (uint64_t i = 0; i < o.n; ++i) {
        int32_t length = 0;
        // ICU calls return at once when handed a failed status, so each conversion starts from a
        // fresh one.
        status = U_ZERO_ERROR;
        u_strFromUTF8(text, 64, &length, names[i].data(), static_cast<int32_t>(names[i].size()),
                      &status);
        if (U_FAILURE(status)) {
            std::fprintf(stderr, "icu_sort_cikknev: bad UTF-8 in record %llu\n",
                         static_cast<unsigned long long>(i + 1));
            return 1;
        }
        // The result is the full length including the closing zero, even when the buffer is too
        // small. Above 256 the key was therefore cut off, and 0 means ICU failed.
        int32_t keyLength = ucol_getSortKey(collator, text, length, key, sizeof key);
        if (keyLength <= 0 || keyLength > static_cast<int32_t>(sizeof key)) {
            std::fprintf(stderr, "icu_sort_cikknev: sort key of record %llu is %d bytes\n",
                         static_cast<unsigned long long>(i + 1), keyLength);
            return 1;
        }
        // The offset is taken before the insert, so it marks where this key begins: after a first
        // key of 30 bytes the second entry gets 30. Record numbers count from 1.
        entries[i] = {static_cast<uint32_t>(arena.size()), static_cast<uint32_t>(keyLength),
                      static_cast<uint32_t>(i + 1)};
        arena.insert(arena.end(), key, key + keyLength);
    }
    // Taken only after the last insert, since growth would leave an earlier pointer dangling.
    const uint8_t* base = arena.data();
    std::sort(entries.begin(), entries.end(), [base](const Entry& a, const Entry& b) {
        // Sort keys end in a zero byte, so a prefix sorts first without a length check.
        int c = std::strcmp(reinterpret_cast<const char*>(base + a.keyOffset),
                            reinterpret_cast<const char*>(base + b.keyOffset));
        // Names that differ only in case have equal keys; the record number puts them in a fixed
        // order.
        return c < 0 || (c == 0 && a.recno < b.recno);
    });
    double seconds = clock.seconds();
    ucol_close(collator);
    keep(entries);
    printResult("index-cikknev", o.n, seconds);
    return 0;
}
