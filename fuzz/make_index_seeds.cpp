// Writes the seed files of the index reader's fuzz corpus into the folder it is given: small
// sound files of every shape, and a few damaged ones. fuzz/corpus/index holds its output; run
// it again when the index format changes.
#include "core/store/index/index_file.h"
#include "core/store/io/file.h"

#include <cstdio>
#include <exception>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

using namespace wz::store;
using namespace wz::store::idx;
namespace fs = std::filesystem;

// Builds each index in a work folder with IndexFile, then copies its bytes into the output folder.
// make serves the files built in one go; updated.cdx is built, reopened and changed; two of the
// damaged files are made from the bytes of two_levels.cdx. This signature goes into every build
// and has to be given again to reopen updated.cdx, while the fuzz target takes it from the file's
// own header.
const TableSignature kSig{42, 4242, 0xABCD};

std::vector<uint8_t> readAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void writeAll(const fs::path& path, const std::vector<uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    if (!out) throw std::runtime_error("cannot write " + path.string());
}

void writeSeeds(const fs::path& out, const fs::path& work) {
    // es is a copy, so names can serve several seeds. It holds one list of entries per tag, in the
    // order of tags. The path returned is that of the file in the work folder.
    auto make = [&](const std::string& name, const std::vector<TagDef>& tags,
                    std::vector<std::vector<Entry>> es) {
        const fs::path p = work / name;
        IndexFile::build(p.string(), tags, es, kSig);
        writeAll(out / name, readAll(p));
        return p;
    };
    const TagDef text{"NEV", "UPPER(NEV)", KeyType::Text, false};

    make("no_tags.cdx", {}, {});
    make("empty_tag.cdx", {text}, {{}});
    make("one_entry.cdx", {text}, {{{textKey("Kovács"), 1}}});
    std::vector<Entry> names;
    const char* words[] = {"Szabó", "Kovács", "kovács", "Nagy", "Ács", "Zsolt", "Győző", "Ödön"};
    for (uint32_t r = 0; r < 8; ++r) names.push_back({textKey(words[r]), r + 1});
    make("names.cdx", {text}, {names});
    make("names_desc.cdx", {{"DNEV", "NEV", KeyType::Text, true}}, {names});
    std::vector<Entry> nums, dates, flags;
    for (uint32_t r = 1; r <= 40; ++r) {
        // Runs from -6.63 at r = 1 through 0.03 at r = 19 to 7.80 at r = 40, so both signs occur.
        // Every fifth date below is empty.
        nums.push_back({numberKey(Decimal(int64_t(r) * 37 - 700, 2), 2), r});
        dates.push_back({dateKey(r % 5 ? Date(2000 + int(r), 1 + int(r % 12), 1) : Date()), r});
        flags.push_back({logicalKey(r % 2), r});
    }
    make("types.cdx",
         {{"N", "N", KeyType::Number, false},
          {"D", "D", KeyType::Date, false},
          {"L", "L", KeyType::Logical, false}},
         {nums, dates, flags});
    std::vector<Entry> many;
    // Records 350 apart share a key: 1 and 351 have 1, 350 and 700 have 0. Each key thus occurs
    // twice.
    for (uint32_t r = 1; r <= 700; ++r) many.push_back({numberKey(Decimal(r % 350, 0), 0), r});
    const fs::path deep = make("two_levels.cdx", {{"N", "N", KeyType::Number, false}}, {many});
    std::vector<TagDef> lots;
    std::vector<std::vector<Entry>> lotsEs;
    for (int t = 0; t < 32; ++t) {
        lots.push_back({"T" + std::to_string(t), std::string(120, 'x'), KeyType::Logical, false});
        lotsEs.push_back({{logicalKey(t % 2), uint32_t(t)}});
    }
    make("32_tags.cdx", lots, lotsEs);

    // Updated in place: splits, new pages at the end, and an emptied leaf.
    {
        const fs::path p = work / "updated.cdx";
        std::vector<std::vector<Entry>> es = {names};
        IndexFile::build(p.string(), {text}, es, kSig);
        Health h{};
        auto f = IndexFile::open(p.string(), kSig, h);
        if (h != Health::Ok) throw std::runtime_error(std::string("updated.cdx: ") + healthName(h));
        auto u = f->beginUpdate();
        // Record numbers from 100 up keep clear of the eight names, which are then erased by key
        // and record number together.
        for (uint32_t r = 100; r < 400; ++r)
            u->insert(0, textKey("Új beteg " + std::to_string(r)), r);
        for (const Entry& e : names) u->erase(0, e.key, e.recno);
        auto writes = u->finish();
        // The index is let go before the same file is opened for writing. finish has handed over
        // the changes as offsets and bytes, which the loop below puts in place.
        f.reset();
        auto file = openOsFile(p.string(), OpenMode::ReadWrite);
        for (const auto& w : writes) file->writeAt(w.offset, w.bytes);
        file.reset();
        writeAll(out / "updated.cdx", readAll(p));
    }

    auto bytes = readAll(deep);
    auto flipped = bytes;
    flipped[fmt::HeaderSize + 77] ^= 0x10;
    writeAll(out / "bad_flipped_leaf.cdx", flipped);
    auto cut = bytes;
    // The cut falls 100 bytes into the second page after the header. The file has to be longer
    // than this, as resize would pad a shorter one with zeros.
    cut.resize(fmt::HeaderSize + fmt::PageSize + 100);
    writeAll(out / "bad_truncated.cdx", cut);
    std::vector<uint8_t> foreign(512, 0);
    foreign[1] = 0x04;
    foreign[12] = 0x0A;
    writeAll(out / "bad_foreign.cdx", foreign);
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s OUT_DIR\n", argv[0]);
        return 2;
    }
    const fs::path out = argv[1];
    // Declared outside the try so that the handler can remove the folder; still empty if the
    // failure came before it was named.
    fs::path work;
    try {
        fs::create_directories(out);
        work = fs::temp_directory_path() / ("wz-index-seeds-" + std::to_string(::getpid()));
        fs::create_directories(work);
        writeSeeds(out, work);
        fs::remove_all(work);
        return 0;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s: %s\n", argv[0], e.what());
        std::error_code ec;
        // The error_code form does not throw, so a failed clean-up cannot replace the error
        // already reported.
        if (!work.empty()) fs::remove_all(work, ec);
        return 1;
    }
}
