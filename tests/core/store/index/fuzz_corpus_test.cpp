// Writes the seed files of the index reader's fuzz corpus when WZ_INDEX_CORPUS_DIR names a
// folder (skipped otherwise): small sound files of every shape, and a few damaged ones.
#include "index_test_util.h"

#include <cstdlib>

namespace wz::store::idx {
namespace {

using test::TempDir;

TEST(FuzzCorpus, WriteSeeds) {
    const char* out = std::getenv("WZ_INDEX_CORPUS_DIR");
    // The seeds go to a folder outside the test's own temporary one, so without the variable
    // nothing is written.
    if (!out) GTEST_SKIP() << "WZ_INDEX_CORPUS_DIR not set";
    std::filesystem::create_directories(out);
    TempDir dir;
    auto emit = [&](const std::string& name, const std::vector<uint8_t>& bytes) {
        test::writeAll(std::string(out) + "/" + name, bytes);
    };
    // Builds in the temporary folder, copies the finished bytes to the corpus and returns the
    // temporary path for later damage. The entries come by value because build() may reorder the
    // lists it is given, and names is used for several files.
    auto make = [&](const std::string& name, const std::vector<TagDef>& tags,
                    std::vector<std::vector<Entry>> es) {
        const std::string p = dir.file(name);
        IndexFile::build(p, tags, es, test::kSig);
        auto bytes = test::readAll(p);
        emit(name, bytes);
        return p;
    };
    const TagDef text{"NEV", "UPPER(NEV)", KeyType::Text, false};

    make("no_tags.cdx", {}, {});
    make("empty_tag.cdx", {text}, {{}});
    make("one_entry.cdx", {text}, {{{textKey("Kovács"), 1}}});
    std::vector<Entry> names;
    const char* words[] = {"Szabó", "Kovács", "kovács", "Nagy", "Ács", "Zsolt", "Győző", "Ödön"};
    // Record numbers start at 1. "Kovács" and "kovács" give the same key, so records 2 and 3 form
    // a duplicate.
    for (uint32_t r = 0; r < 8; ++r) names.push_back({textKey(words[r]), r + 1});
    make("names.cdx", {text}, {names});
    make("names_desc.cdx", {{"DNEV", "NEV", KeyType::Text, true}}, {names});
    std::vector<Entry> nums, dates, flags;
    for (uint32_t r = 1; r <= 40; ++r) {
        // Runs from -6.63 at record 1 through -0.34 and 0.03 at records 18 and 19 to 7.80 at
        // record 40, so both signs occur.
        nums.push_back({numberKey(Decimal(int64_t(r) * 37 - 700, 2), 2), r});
        // Every fifth record gets the empty date.
        dates.push_back({dateKey(r % 5 ? Date(2000 + int(r), 1 + int(r % 12), 1) : Date()), r});
        flags.push_back({logicalKey(r % 2), r});
    }
    make("types.cdx",
         {{"N", "N", KeyType::Number, false},
          {"D", "D", KeyType::Date, false},
          {"L", "L", KeyType::Logical, false}},
         {nums, dates, flags});
    std::vector<Entry> many;
    // Two records share each value: records 1 and 351 both hold 1, records 350 and 700 both hold
    // 0.
    for (uint32_t r = 1; r <= 700; ++r) many.push_back({numberKey(Decimal(r % 350, 0), 0), r});
    const std::string deep = make("two_levels.cdx", {{"N", "N", KeyType::Number, false}}, {many});
    std::vector<TagDef> lots;
    std::vector<std::vector<Entry>> lotsEs;
    for (int t = 0; t < 32; ++t) {
        lots.push_back({"T" + std::to_string(t), std::string(120, 'x'), KeyType::Logical, false});
        lotsEs.push_back({{logicalKey(t % 2), uint32_t(t)}});
    }
    make("32_tags.cdx", lots, lotsEs);

    // Updated in place: splits, new pages at the end, and an emptied leaf.
    {
        const std::string p = dir.file("updated.cdx");
        std::vector<std::vector<Entry>> es = {names};
        IndexFile::build(p, {text}, es, test::kSig);
        auto f = test::openOk(p);
        auto u = f->beginUpdate();
        // Record numbers from 100 up stay clear of the 1 to 8 used by names, so the erasing below
        // removes just the original entries.
        for (uint32_t r = 100; r < 400; ++r)
            u->insert(0, textKey("Új beteg " + std::to_string(r)), r);
        for (const Entry& e : names) u->erase(0, e.key, e.recno);
        test::apply(p, u->finish());
        emit("updated.cdx", test::readAll(p));
    }

    auto bytes = test::readAll(deep);
    auto flipped = bytes;
    // One flipped bit with no resealing, so the page no longer agrees with its checksum.
    flipped[fmt::HeaderSize + 77] ^= 0x10;
    emit("bad_flipped_leaf.cdx", flipped);
    auto cut = bytes;
    // Keeps the header and one page's length, then ends 100 bytes further on, in the middle of a
    // page.
    cut.resize(fmt::HeaderSize + fmt::PageSize + 100);
    emit("bad_truncated.cdx", cut);
    std::vector<uint8_t> foreign(512, 0);
    foreign[1] = 0x04;
    foreign[12] = 0x0A;
    emit("bad_foreign.cdx", foreign);
}

} // namespace
} // namespace wz::store::idx
