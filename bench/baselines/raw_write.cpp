// Bound for the store's append: the bench records formatted as dBase bytes and written in one
// sequential stream with large buffers, synced once at the end.
#include "bench_cli.h"
#include "bench_records.h"
#include "raw_dbf.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

using namespace wz::bench;

namespace {

// The kernel may accept only part of a block, so the pointer and the remaining size advance by
// what was taken. An interrupted call is simply repeated.
void writeAll(int fd, const char* data, size_t size, const std::string& path) {
    while (size > 0) {
        ssize_t n = ::write(fd, data, size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            std::fprintf(stderr, "raw_write: %s: %s\n", path.c_str(), std::strerror(errno));
            std::exit(1);
        }
        data += n;
        size -= static_cast<size_t>(n);
    }
}

} // namespace

int main(int argc, char** argv) {
    BenchOptions o = parseBenchOptions(argc, argv, {"append"});
    const std::string path = o.dir + "/raw.dbf";
    const size_t recordLength = rawRecordLength();
    constexpr size_t kBufferRecords = 32768; // about 6.5 MB per write

    Stopwatch clock;
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0) {
        std::fprintf(stderr, "raw_write: %s: %s\n", path.c_str(), std::strerror(errno));
        return 1;
    }
    // The record count is known beforehand, so the header is final and the stream never has to
    // seek back.
    std::string header = rawDbfHeader(static_cast<uint32_t>(o.n));
    writeAll(fd, header.data(), header.size(), path);

    std::vector<char> buffer(kBufferRecords * recordLength);
    BenchRecordGenerator gen(o.seed);
    BenchRecord r;
    size_t filled = 0;
    for (uint64_t i = 0; i < o.n; ++i) {
        gen.next(r);
        formatRawRecord(r, buffer.data() + filled * recordLength);
        // Flushing as soon as the buffer is full keeps filled below kBufferRecords after every
        // pass, so the next record, or the end mark after the loop, has room.
        if (++filled == kBufferRecords) {
            writeAll(fd, buffer.data(), filled * recordLength, path);
            filled = 0;
        }
    }
    buffer[filled * recordLength] = 0x1A; // end-of-file mark
    // This write is needed even with no records left over, since it carries the end mark. For
    // 100000 records, three full buffers take 98304 and this one the other 1696.
    writeAll(fd, buffer.data(), filled * recordLength + 1, path);
    // The clock is read after both calls, so the time includes getting the data to disk.
    if (::fsync(fd) != 0 || ::close(fd) != 0) {
        std::fprintf(stderr, "raw_write: %s: %s\n", path.c_str(), std::strerror(errno));
        return 1;
    }
    printResult("append", o.n, clock.seconds());
    return 0;
}
