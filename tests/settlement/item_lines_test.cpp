// The item lines of a run held past their buffer in a temporary file: read back line by line
// and as settlement files of any range, the same bytes as lines kept in memory; copies that
// share them stay apart once one of them grows.
#include "settlement/item_lines.h"
#include "settlement/settlement_file.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace wz::settlement {
namespace {

std::string line(size_t i) {
    std::string s = "item" + std::to_string(i);
    return s + std::string(16 - s.size(), '.');
}

std::string fileOf(const ItemLines& lines, size_t first, size_t count) {
    std::string out;
    lines.writeFile(first, count, [&](std::string_view block) { out += block; });
    return out;
}

TEST(ItemLines, ReadsBackTheSameLinesAndFilesWhereverTheyAreHeld) {
    // 18 bytes a line with CR LF: a buffer of 50 moves lines to the file mid-line-run, one of
    // 1 never keeps any, the default keeps them all.
    for (size_t buffer : {size_t(1), size_t(50), ItemLines::kDefaultBuffer}) {
        SCOPED_TRACE(buffer);
        ItemLines lines(buffer);
        std::vector<std::string> expected;
        for (size_t i = 0; i < 23; ++i) {
            lines.push_back(line(i));
            expected.push_back(line(i));
        }
        ASSERT_EQ(lines.size(), expected.size());
        for (size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(lines[i], expected[i]) << i;
        EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.end()), expected);
        struct Range {
            size_t first, count;
        } ranges[] = {{0, SIZE_MAX}, {0, 1}, {2, 5}, {20, 3600}, {23, 5}, {40, 1}, {5, 0}};
        for (const Range& r : ranges) {
            const std::string bytes = settlementFileBytes(expected, r.first, r.count);
            EXPECT_EQ(fileOf(lines, r.first, r.count), bytes) << r.first << "+" << r.count;
            EXPECT_EQ(lines.fileSize(r.first, r.count), bytes.size()) << r.first << "+" << r.count;
        }
    }
    EXPECT_EQ(fileOf(ItemLines(), 0, SIZE_MAX), "\x1A");
}

TEST(ItemLines, ACopyThatGrowsLeavesTheOriginalAsItWas) {
    ItemLines original(20);
    for (size_t i = 0; i < 5; ++i) original.push_back(line(i));
    ItemLines copy = original;
    copy.push_back(line(99));
    original.push_back(line(5));
    ASSERT_EQ(original.size(), 6u);
    ASSERT_EQ(copy.size(), 6u);
    EXPECT_EQ(original[5], line(5));
    EXPECT_EQ(copy[5], line(99));
    for (size_t i = 0; i < 5; ++i) EXPECT_EQ(copy[i], original[i]);
}

TEST(ItemLines, RefusesALineOfAnotherLength) {
    ItemLines lines{"ABC"};
    EXPECT_THROW(lines.push_back("ABCD"), std::invalid_argument);
    EXPECT_THROW(lines.push_back(""), std::invalid_argument);
    EXPECT_EQ(lines.size(), 1u);
    EXPECT_EQ(fileOf(lines, 0, SIZE_MAX), "ABC\r\n\x1A");
}

} // namespace
} // namespace wz::settlement
