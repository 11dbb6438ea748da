// Fuzz target of the index reader: any bytes as an index file must give a health, or a
// StoreError on reading, never a crash or a hang.
#include "core/store/index/index_file.h"
#include "core/store/store_error.h"

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

using namespace wz::store;
using namespace wz::store::idx;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::string path = (std::filesystem::temp_directory_path() /
                                     ("wz_fuzz_index_" + std::to_string(::getpid()) + ".cdx"))
                                        .string();
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), std::streamsize(size));
    }
    // Expect whatever signature the bytes carry, so that the reader goes past the header.
    TableSignature sig;
    fmt::Header h;
    std::string problem;
    if (fmt::decodeHeader(data, size, h, problem) == fmt::HeaderProblem::None) sig = h.signature;
    try {
        Health health;
        auto f = IndexFile::open(path, sig, health);
        if (f) {
            const std::string probes[] = {"", textKey("Kovács"), numberKey(Decimal(0, 0), 0),
                                          std::string(20, '\xff')};
            for (size_t t = 0; t < f->tags().size(); ++t) {
                auto c = f->cursor(int(t));
                try {
                    for (bool ok = c->first(); ok; ok = c->next()) (void)c->entry();
                } catch (const StoreError&) {
                }
                try {
                    for (bool ok = c->last(); ok; ok = c->prev()) (void)c->entry();
                } catch (const StoreError&) {
                }
                for (const std::string& k : probes) {
                    try {
                        if (c->seekGE(k)) c->next();
                    } catch (const StoreError&) {
                    }
                }
            }
            f->checkStructure();
        }
    } catch (const StoreError&) {
    }
    std::remove(path.c_str());
    return 0;
}
