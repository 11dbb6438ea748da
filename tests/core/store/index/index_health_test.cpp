// Files the index layer must not trust: each gets the right health, no crash, no write.
#include "index_test_util.h"

#include "core/store/io/bytes.h"
#include "core/store/store_error.h"

#include <cstring>
#include <functional>

namespace wz::store::idx {
namespace {

using test::TempDir;

// A file of two tags, deep enough to have internal pages.
void buildSample(const std::string& path) {
    // Both tags cover the same 2000 records, so damage to one tree can be told apart from the
    // state of the other.
    std::vector<TagDef> tags = {{"NEV", "NEV", KeyType::Text, false},
                                {"KOD", "KOD", KeyType::Number, false}};
    std::vector<std::vector<Entry>> es(2);
    for (uint32_t r = 1; r <= 2000; ++r) {
        es[0].push_back({textKey("Beteg " + std::to_string(r)), r});
        es[1].push_back({numberKey(Decimal(r, 0), 0), r});
    }
    IndexFile::build(path, tags, es, test::kSig);
}

// Renews the header's seal after a deliberate edit. Without it open() could reject the file for
// the broken seal alone, and the changed field would go untested.
void reseal(std::vector<uint8_t>& b) {
    fmt::sealHeader(b.data());
}

// One way to spoil a sound file and the health that open() must report for it. A case may instead
// leave the file as built and change sig, which makes a sound index belong to another table or
// layout.
struct BadCase {
    const char* name;
    std::function<void(std::vector<uint8_t>&)> spoil; // nullptr: remove the file
    Health expected;
    TableSignature sig = test::kSig;
};

class BadFile : public ::testing::TestWithParam<BadCase> {};

// Builds a sound file, spoils or removes it, then opens it with the signature of the case. The
// bytes are compared afterwards, since opening a bad index must not repair or rewrite it.
TEST_P(BadFile, GetsItsHealthWithoutAWrite) {
    TempDir dir;
    const std::string path = dir.file("t.cdx");
    buildSample(path);
    if (GetParam().spoil) {
        auto b = test::readAll(path);
        GetParam().spoil(b);
        test::writeAll(path, b);
    } else {
        std::filesystem::remove(path);
    }
    // Read after the spoiling, so the last comparison shows what open() itself did to the file.
    const auto before = test::readAll(path);
    // Starts as Ok so that a bad case fails if open() returns without setting the health.
    Health h = Health::Ok;
    auto f = IndexFile::open(path, GetParam().sig, h);
    EXPECT_EQ(h, GetParam().expected) << healthName(h);
    // A file object comes back exactly when the health is Ok; every other health goes with a null
    // pointer.
    EXPECT_EQ(f == nullptr, GetParam().expected != Health::Ok);
    EXPECT_EQ(test::readAll(path), before);
}

// The page number of the first tag's root, read once from a throwaway sample. It holds for the
// files the cases spoil because buildSample() gives build() the same input each time. At namespace
// scope the case lambdas can use it without a capture.
const uint32_t rootOfTag0 = [] {
    TempDir dir;
    buildSample(dir.file("r.cdx"));
    auto b = test::readAll(dir.file("r.cdx"));
    return le::get32(b.data() + fmt::HdrTags + fmt::TagRoot);
}();

INSTANTIATE_TEST_SUITE_P(
    Index, BadFile,
    ::testing::Values(
        BadCase{"Sound", [](std::vector<uint8_t>&) {}, Health::Ok},
        BadCase{"Missing", nullptr, Health::Missing},
        BadCase{"ForeignCdx",
                [](std::vector<uint8_t>& b) {
                    // The start of a FoxPro compound index: root, free list, length, key size.
                    b.assign(1024, 0);
                    const uint8_t head[] = {0x00, 0x04, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF,
                                            0x00, 0x00, 0, 0, 0x0A, 0x00, 0xE0, 0x01};
                    std::memcpy(b.data(), head, sizeof head);
                },
                Health::Foreign},
        BadCase{"Empty", [](std::vector<uint8_t>& b) { b.clear(); }, Health::Damaged},
        BadCase{"CutInTheHeader", [](std::vector<uint8_t>& b) { b.resize(100); }, Health::Damaged},
        BadCase{"CutAfterTheHeader",
                [](std::vector<uint8_t>& b) { b.resize(fmt::HeaderSize + fmt::PageSize); },
                Health::Damaged},
        BadCase{"FlippedHeaderByte", [](std::vector<uint8_t>& b) { b[fmt::HdrTags + 3] ^= 0x20; },
                Health::Damaged},
        BadCase{"FlippedRootPageByte",
                [](std::vector<uint8_t>& b) { b[rootOfTag0 * fmt::PageSize + 40] ^= 1; },
                Health::Damaged},
        BadCase{"ImpossibleTagCount",
                [](std::vector<uint8_t>& b) {
                    // Resealed, so the count itself has to be found impossible before it is used
                    // to walk the tag table.
                    le::put32(b.data() + fmt::HdrTagCount, 200);
                    reseal(b);
                },
                Health::Damaged},
        BadCase{"RootBeyondTheEnd",
                [](std::vector<uint8_t>& b) {
                    // A page number of 2^30 lies far beyond the end of this small file, so
                    // following it would read outside the file.
                    le::put32(b.data() + fmt::HdrTags + fmt::TagRoot, 1u << 30);
                    reseal(b);
                },
                Health::Damaged},
        BadCase{"OtherCollator",
                [](std::vector<uint8_t>& b) {
                    const char id[] = "hu;1.0.0;9.0";
                    // The length leaves out the terminating zero of the literal and is stored in a
                    // single byte.
                    b[fmt::HdrIdentityLen] = uint8_t(sizeof id - 1);
                    // Clears the whole field first, so no tail of a longer identity stays behind
                    // the new one.
                    std::memset(b.data() + fmt::HdrIdentity, 0, fmt::MaxIdentity);
                    std::memcpy(b.data() + fmt::HdrIdentity, id, sizeof id - 1);
                    reseal(b);
                },
                Health::CollatorChanged},
        BadCase{"OtherTable", [](std::vector<uint8_t>&) {}, Health::Stale, {43, 4242, 0xABCD}},
        BadCase{"OtherLayout", [](std::vector<uint8_t>&) {}, Health::Stale, {42, 4242, 1}}),
    [](const auto& p) { return std::string(p.param.name); });

TEST(BadFile, DamageDeepInATreeIsReportedWhereItIsRead) {
    TempDir dir;
    const std::string path = dir.file("d.cdx");
    buildSample(path);
    auto b = test::readAll(path);
    // A leaf of the second tag, which open() does not read.
    uint32_t root = le::get32(b.data() + fmt::HdrTags + fmt::TagStride + fmt::TagRoot);
    // Relies on build() placing a tag's last leaf directly before its root. The assertion below
    // stops the test if that layout changes, before a page of another type gets damaged.
    uint32_t leaf = root - 1;
    ASSERT_EQ(b[leaf * fmt::PageSize + fmt::PgType], fmt::PageLeaf);
    b[leaf * fmt::PageSize + 100] ^= 0x40;
    test::writeAll(path, b);

    auto f = test::openOk(path);
    ASSERT_TRUE(f);
    auto c = f->cursor(1);
    try {
        // Has to descend to the rightmost leaf, which is the damaged one. The error must name both
        // the file and the page, so that damage can be located from the message.
        c->last();
        FAIL() << "the damaged leaf was read without an error";
    } catch (const StoreError& e) {
        EXPECT_EQ(e.code(), ErrorCode::BadIndex);
        EXPECT_EQ(e.file(), path);
        EXPECT_NE(std::string(e.what()).find("page " + std::to_string(leaf)), std::string::npos)
            << e.what();
    }
    auto problems = f->checkStructure();
    // One bad page gives one problem; the entries that can't be counted because of it are not
    // reported as a second one.
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_NE(problems[0].find("checksum"), std::string::npos) << problems[0];
    std::vector<Entry> tag0;
    f->collectEntries(0, tag0); // the other tag is sound
    EXPECT_EQ(tag0.size(), 2000u);
    // Neither the failed read nor the check may alter the damaged file.
    EXPECT_EQ(test::readAll(path), b);
}

TEST(BadFile, CheckerFindsAWrongCountAndABrokenLink) {
    TempDir dir;
    const std::string path = dir.file("c.cdx");
    buildSample(path);
    auto b = test::readAll(path);
    // The tree really holds 2000 entries. The file still opens afterwards, so a wrong count comes
    // to light in checkStructure() and not in open().
    le::put32(b.data() + fmt::HdrTags + fmt::TagEntries, 1999);
    reseal(b);
    // The first leaf of tag 0 (page 2) claims a left neighbour.
    uint8_t* leaf = b.data() + 2 * fmt::PageSize;
    le::put32(leaf + fmt::PgLeft, 3);
    // The page is sealed again so that the checker meets the wrong link itself and not a checksum
    // error.
    fmt::sealPage(leaf);
    test::writeAll(path, b);
    auto f = test::openOk(path);
    ASSERT_TRUE(f);
    auto problems = f->checkStructure();
    ASSERT_EQ(problems.size(), 2u);
    EXPECT_NE(problems[0].find("left link"), std::string::npos) << problems[0];
    // The message carries the number counted in the tree, not the 1999 stored in the header.
    EXPECT_NE(problems[1].find("2000 entries"), std::string::npos) << problems[1];
}

} // namespace
} // namespace wz::store::idx
