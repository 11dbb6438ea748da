/*
 * Opens index files under a fixed signature, copies whole files in and out of byte vectors, writes
 * an update's pages to disk and turns structural problems into test failures. A test hands the
 * result of finish() to apply and then refreshes its own IndexFile, because apply writes through a
 * separate file handle.
 */
#pragma once
// Shared pieces of the index tests: a temporary folder, building a small file, applying an
// update's page writes as the commit above would.
#include "core/store/index/index_file.h"
#include "core/store/io/file.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

namespace wz::store::idx::test {

using TempDir = wz::test::TempDir;

inline const TableSignature kSig{42, 4242, 0xABCD};

inline std::vector<uint8_t> readAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void writeAll(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

inline std::unique_ptr<IndexFile> openOk(const std::string& path,
                                         const TableSignature& sig = kSig) {
    Health h{};
    auto f = IndexFile::open(path, sig, h);
    // ASSERT works only in void functions, so this check does not stop the test. The pointer is
    // returned whatever h says.
    EXPECT_EQ(h, Health::Ok) << healthName(h);
    return f;
}

inline void apply(const std::string& path, const std::vector<IndexFile::Update::PageWrite>& ws) {
    auto f = openOsFile(path, OpenMode::ReadWrite);
    // The vector's order must be kept: the header at offset 0 is written first and again last, so
    // sorting or merging by offset would lose the first of the two.
    for (const auto& w : ws) f->writeAt(w.offset, w.bytes);
}

inline void expectSound(IndexFile& f) {
    auto problems = f.checkStructure();
    for (const auto& p : problems) ADD_FAILURE() << p;
}

} // namespace wz::store::idx::test
