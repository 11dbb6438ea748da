#pragma once
// The records every benchmark program writes, reads, indexes and seeks: one deterministic
// sequence for a seed, so the store and each baseline handle exactly the same data.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace wz::bench {

struct BenchField {
    const char* name;
    char type; // C, D or N
    int width;
    int decimals;
};

// The bench table's layout, in field order.
inline constexpr std::array<BenchField, 18> kBenchFields = {{
    {"sorszam", 'C', 6, 0},
    {"datum", 'D', 8, 0},
    {"forghely", 'C', 4, 0},
    {"jog", 'N', 1, 0},
    {"antsz", 'C', 9, 0},
    {"orvos", 'C', 18, 0},
    {"taj", 'C', 20, 0},
    {"pecset", 'C', 8, 0},
    {"fdat", 'D', 8, 0},
    {"bdat", 'D', 8, 0},
    {"kdat", 'D', 8, 0},
    {"szuldat", 'D', 8, 0},
    {"kgyszam", 'C', 13, 0},
    {"bno", 'C', 5, 0},
    {"sertek", 'N', 12, 2},
    {"stbtam", 'N', 12, 2},
    {"sterit", 'N', 12, 2},
    {"cikknev", 'C', 40, 0},
}};

// One record as field values: text in UTF-8 without padding, dates as yyyymmdd, amounts in
// fillér (hundredths of a forint).
struct BenchRecord {
    uint64_t recno = 0; // 1-based position in the sequence
    std::string sorszam;
    int32_t datum = 0;
    std::string forghely;
    int jog = 0;
    std::string antsz;
    std::string orvos;
    std::string taj;
    std::string pecset;
    int32_t fdat = 0;
    int32_t bdat = 0;
    int32_t kdat = 0;
    int32_t szuldat = 0;
    std::string kgyszam;
    std::string bno;
    int64_t sertek = 0;
    int64_t stbtam = 0;
    int64_t sterit = 0;
    std::string cikknev;
};

// Produces the records of one seed in order; next() reuses the strings' storage, so a loop over
// a million records allocates almost nothing.
class BenchRecordGenerator {
public:
    explicit BenchRecordGenerator(uint64_t seed);
    void next(BenchRecord& r);

private:
    uint64_t state_;
    uint64_t recno_ = 0;
    uint64_t random();
    uint64_t below(uint64_t n);
    void digits(std::string& out, int count);
};

// How many lookups the seek workload does on a table of n records.
inline uint64_t seekCount(uint64_t n) {
    return n < 100000 ? n : 100000;
}

// The orvos values the seek workload looks up, in lookup order: seekCount(n) existing keys of
// records picked pseudo-randomly from the n records of `seed`.
std::vector<std::string> seekKeys(uint64_t n, uint64_t seed);

// Sum of sertek over the first n records, the checksum every scan must arrive at.
int64_t sertekSum(uint64_t n, uint64_t seed);

} // namespace wz::bench
