#include "bench_records.h"

#include "core/rules/date.h"

#include "bench_words.h"

#include <string_view>

namespace wz::bench {

namespace {

// Days since 1970-01-01 as yyyymmdd, by the program's own calendar.
int32_t ymdFromDays(int64_t days) {
    return wz::core::fromDayNumber(days).ymd;
}

constexpr int64_t kDays2023 = 19358;  // 2023-01-01
constexpr int64_t kDays1925 = -16436; // 1925-01-01
constexpr size_t kCikknevWidth = 40;  // characters

size_t utf8Length(std::string_view s) {
    size_t n = 0;
    for (char c : s)
        if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++n;
    return n;
}

// Upper-cases the first letter of a word in place: ASCII and the Hungarian accented vowels.
void capitalizeFrom(std::string& s, size_t pos) {
    auto c = static_cast<unsigned char>(s[pos]);
    if (c >= 'a' && c <= 'z') {
        s[pos] = static_cast<char>(c - 32);
    } else if (c == 0xC3 && pos + 1 < s.size()) {
        s[pos + 1] = static_cast<char>(static_cast<unsigned char>(s[pos + 1]) - 0x20);
    } else if (c == 0xC5 && pos + 1 < s.size()) {
        s[pos + 1] = static_cast<char>(static_cast<unsigned char>(s[pos + 1]) - 1); // ő ű
    }
}

} // namespace

BenchRecordGenerator::BenchRecordGenerator(uint64_t seed) : state_(seed * 0x2545F4914F6CDD1DULL) {}

// splitmix64: fixed by its definition, unlike the distributions of <random>, so every compiler
// and library produces the same records.
uint64_t BenchRecordGenerator::random() {
    uint64_t z = (state_ += 0x9E3779B97F4A7C15ULL);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    return z ^ (z >> 31);
}

uint64_t BenchRecordGenerator::below(uint64_t n) {
    return random() % n;
}

void BenchRecordGenerator::digits(std::string& out, int count) {
    out.clear();
    uint64_t r = random();
    for (int i = 0; i < count; ++i) {
        if (i == 16) r = random(); // 16 decimal digits per draw stay well distributed
        out.push_back(static_cast<char>('0' + r % 10));
        r /= 10;
    }
}

void BenchRecordGenerator::next(BenchRecord& r) {
    r.recno = ++recno_;

    // Six characters, the number right-aligned; past 999 999 the numbers start again.
    uint64_t number = (r.recno - 1) % 999999 + 1;
    r.sorszam.assign(6, ' ');
    for (size_t i = 6; number > 0; number /= 10)
        r.sorszam[--i] = static_cast<char>('0' + number % 10);

    const int64_t datumDays = kDays2023 + static_cast<int64_t>(below(730));
    r.datum = ymdFromDays(datumDays);
    r.forghely = "0000";
    uint64_t place = 1 + below(20);
    r.forghely[2] = static_cast<char>('0' + place / 10);
    r.forghely[3] = static_cast<char>('0' + place % 10);
    r.jog = 1 + static_cast<int>(below(6));
    digits(r.antsz, 9);
    digits(r.orvos, 18);
    digits(r.taj, 9);
    digits(r.pecset, 5);
    const int64_t fdatDays = datumDays - 40 - static_cast<int64_t>(below(60));
    const int64_t bdatDays = fdatDays + static_cast<int64_t>(below(30));
    r.fdat = ymdFromDays(fdatDays);
    r.bdat = ymdFromDays(bdatDays);
    r.kdat = ymdFromDays(bdatDays + static_cast<int64_t>(below(10)));
    r.szuldat = ymdFromDays(kDays1925 + static_cast<int64_t>(below(95 * 365)));
    if (below(10) == 0)
        digits(r.kgyszam, 13);
    else
        r.kgyszam.clear();
    r.bno.clear();
    r.bno.push_back(static_cast<char>('A' + below(26)));
    std::string bnoDigits;
    digits(bnoDigits, 4);
    r.bno += bnoDigits;

    static constexpr int64_t kSupportPercent[] = {0, 50, 70, 80, 90, 98, 100};
    r.sertek = 100000 + static_cast<int64_t>(below(49900001));
    const int64_t percent = kSupportPercent[below(std::size(kSupportPercent))];
    r.stbtam = (r.sertek * percent + 50) / 100;
    r.sterit = r.sertek - r.stbtam;

    // Two to four words, the first capitalized, one name in eight all upper case, as long as
    // they fit the field.
    r.cikknev.clear();
    size_t length = 0;
    const uint64_t words = 2 + below(3);
    const bool upper = below(8) == 0;
    for (uint64_t w = 0; w < words; ++w) {
        std::string_view word = kBenchWords[below(kBenchWords.size())];
        size_t wordLength = utf8Length(word) + (r.cikknev.empty() ? 0 : 1);
        if (length + wordLength > kCikknevWidth) break;
        if (!r.cikknev.empty()) r.cikknev.push_back(' ');
        size_t start = r.cikknev.size();
        r.cikknev += word;
        length += wordLength;
        if (w == 0 || upper) {
            for (size_t i = start; i < r.cikknev.size(); ++i) {
                auto c = static_cast<unsigned char>(r.cikknev[i]);
                if ((c & 0xC0) == 0x80) continue;
                if (i == start || upper) capitalizeFrom(r.cikknev, i);
            }
        }
    }
}

std::vector<std::string> seekKeys(uint64_t n, uint64_t seed) {
    const uint64_t count = seekCount(n);
    // Which records to look up, drawn from their own stream so the records stay the same.
    std::vector<uint64_t> picks(count);
    uint64_t state = seed ^ 0xD1B54A32D192ED03ULL;
    for (uint64_t& p : picks) {
        uint64_t z = (state += 0x9E3779B97F4A7C15ULL);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
        p = (z ^ (z >> 31)) % n; // 0-based record
    }
    std::vector<std::vector<uint32_t>> wanted(n == 0 ? 0 : n);
    for (uint64_t i = 0; i < count; ++i) wanted[picks[i]].push_back(static_cast<uint32_t>(i));

    std::vector<std::string> keys(count);
    BenchRecordGenerator gen(seed);
    BenchRecord r;
    for (uint64_t i = 0; i < n; ++i) {
        gen.next(r);
        for (uint32_t k : wanted[i]) keys[k] = r.orvos;
    }
    return keys;
}

int64_t sertekSum(uint64_t n, uint64_t seed) {
    BenchRecordGenerator gen(seed);
    BenchRecord r;
    int64_t sum = 0;
    for (uint64_t i = 0; i < n; ++i) {
        gen.next(r);
        sum += r.sertek;
    }
    return sum;
}

} // namespace wz::bench
