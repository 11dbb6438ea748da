// Fuzz target for the table reader: any bytes as a .dbf file must either read (every record,
// every value, the dump) or be refused with a StoreError. Anything else is a bug.
#include "core/store/dbf/dbf_dump.h"
#include "core/store/dbf/dbf_file.h"
#include "core/store/store_error.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>
#include <vector>

using namespace wz::store;

namespace {

std::string writeTemp(const uint8_t* data, size_t size) {
    char name[] = "/tmp/wz-fuzz-dbf-XXXXXX";
    int fd = mkstemp(name);
    if (fd < 0) std::abort();
    size_t done = 0;
    while (done < size) {
        ssize_t n = write(fd, data + done, size - done);
        if (n <= 0) std::abort();
        done += size_t(n);
    }
    close(fd);
    return name;
}

void readAll(const std::string& path) {
    auto t = DbfFile::open(path, OpenMode::ReadOnly);
    std::string sink = dumpHeaderJson(t->header(), t->codec().codePage());
    const DbfHeader& h = t->header();
    std::vector<uint8_t> rec(h.recordLength);
    for (uint32_t r = 1; r <= h.recordCount; ++r) {
        t->readRecord(r, rec.data());
        for (size_t f = 0; f < h.fields.size(); ++f) {
            try {
                (void)t->codec().get(rec.data(), int(f), r);
            } catch (const StoreError&) {
                // A bad value in one field does not stop the others being read.
            }
        }
        try {
            sink += dumpRecordJson(*t, rec.data(), r);
        } catch (const StoreError&) {
        }
        if (sink.size() > (1u << 20)) sink.clear();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string path = writeTemp(data, size);
    try {
        readAll(path);
    } catch (const StoreError&) {
    }
    unlink(path.c_str());
    return 0;
}
