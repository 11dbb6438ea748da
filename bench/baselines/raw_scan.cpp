// Bound for the store's scan: a tight loop over the file written by raw_write, read in large
// blocks, that parses sertek of every live record and sums it.
#include "bench_cli.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

using namespace wz::bench;

namespace {

[[noreturn]] void fail(const std::string& path, const char* what) {
    std::fprintf(stderr, "raw_scan: %s: %s\n", path.c_str(), what);
    std::exit(1);
}

// A single read may return less than asked, so this repeats until the buffer is full. End of file
// or an error gives a smaller count, which callers must compare with what they wanted.
size_t readFull(int fd, char* out, size_t size) {
    size_t got = 0;
    while (got < size) {
        ssize_t n = ::read(fd, out + got, size - got);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return got;
        if (n == 0) break;
        got += static_cast<size_t>(n);
    }
    return got;
}

unsigned u16(const unsigned char* p) {
    return p[0] | (p[1] << 8);
}

// "   1234.56" as fillér; blanks read as zero.
int64_t parseAmount(const char* p, size_t width) {
    // Blanks and the point are skipped, so "1234.56" gives 123456. That equals the amount in
    // hundredths only because the field has two decimals.
    int64_t v = 0;
    bool negative = false;
    for (size_t i = 0; i < width; ++i) {
        char c = p[i];
        if (c >= '0' && c <= '9')
            v = v * 10 + (c - '0');
        else if (c == '-')
            negative = true;
    }
    return negative ? -v : v;
}

} // namespace

int main(int argc, char** argv) {
    BenchOptions o = parseBenchOptions(argc, argv, {"scan"});
    const std::string path = o.dir + "/raw.dbf";

    // Opening the file and reading its header count towards the time.
    Stopwatch clock;
    int fd = ::open(path.c_str(), O_RDONLY);
    if (fd < 0) fail(path, "cannot open (run raw_write first)");
    unsigned char head[32];
    if (readFull(fd, reinterpret_cast<char*>(head), 32) != 32) fail(path, "short header");
    const uint32_t count = u16(head + 4) | (static_cast<uint32_t>(u16(head + 6)) << 16);
    const size_t headerLength = u16(head + 8);
    const size_t recordLength = u16(head + 10);
    // A header needs 32 bytes and a terminator, and a record its mark and at least one byte. This
    // also keeps the subtraction below from wrapping and the later division from dividing by zero.
    if (headerLength < 33 || recordLength < 2) fail(path, "bad header");

    std::vector<char> descriptors(headerLength - 32);
    if (readFull(fd, descriptors.data(), descriptors.size()) != descriptors.size())
        fail(path, "short field descriptors");
    // Field offsets begin after the deleted mark and grow by each width passed, so a field's place
    // follows from the descriptors before it.
    size_t offset = 1, sertekOffset = 0, sertekWidth = 0;
    for (size_t at = 0; at + 32 <= descriptors.size() && descriptors[at] != 0x0D; at += 32) {
        // Read as unsigned, otherwise a width above 127 would turn negative.
        const auto width = static_cast<unsigned char>(descriptors[at + 16]);
        // Comparing eleven bytes takes in the terminating zero, so a longer name that starts with
        // SERTEK does not match.
        if (std::strncmp(&descriptors[at], "SERTEK", 11) == 0) {
            sertekOffset = offset;
            sertekWidth = width;
        }
        offset += width;
    }
    if (sertekWidth == 0) fail(path, "no field SERTEK");

    constexpr size_t kBlockRecords = 16384;
    std::vector<char> block(kBlockRecords * recordLength);
    int64_t sum = 0;
    uint64_t seen = 0;
    while (seen < count) {
        // The last block asks only for the records left, which keeps the end-of-file mark out of
        // the data: 20000 records are read as 16384 and 3616.
        size_t want = std::min<uint64_t>(kBlockRecords, count - seen) * recordLength;
        size_t got = readFull(fd, block.data(), want);
        // A record cut off by the end of the file is dropped here; the next pass then gets nothing
        // and fails.
        size_t records = got / recordLength;
        if (records == 0) fail(path, "fewer records than the header says");
        for (size_t i = 0; i < records; ++i) {
            const char* rec = block.data() + i * recordLength;
            // Deleted records stay out of the sum but still count as seen, because the header's
            // count includes them.
            if (rec[0] != '*') sum += parseAmount(rec + sertekOffset, sertekWidth);
        }
        seen += records;
    }
    ::close(fd);
    double seconds = clock.seconds();
    printResult("scan", seen, seconds);
    printChecksum("sertek", sum);
    return 0;
}
