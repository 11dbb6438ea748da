// The file check reads the largest item file it accepts within little more than the file's own
// size: the file is generated in blocks, read and totalled, and the process's peak resident
// size is checked afterwards. This binary holds nothing else, so the peak is the reading's.
#include "settlement/file_check_reader.h"
#include "support/scripted_messages.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sys/resource.h>

using namespace wz::settlement;

namespace {

uint64_t peakBytes() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return uint64_t(u.ru_maxrss) * 1024;
}

TEST(FileCheckMemory, TheLargestAcceptedFileReadsInBoundedMemory) {
    constexpr uint64_t kRecords = 999'999; // the most a settlement header can count
    const size_t line = itemLineLength(false);
    wz::test::TempDir dir;
    const std::string path = dir / "FRG01401.TXT";
    int64_t expected = 0;
    {
        std::ofstream out(path, std::ios::binary);
        std::string block;
        std::string record(line - 2, '0');
        record += "\r\n";
        for (uint64_t i = 0; i < kRecords; ++i) {
            // Prescription codes with and without the "99" of a quasi identifier, amounts of
            // every size up to 9 999.99.
            const bool quasi = i % 7 == 0;
            record.replace(49, 2, quasi ? "99" : "21");
            const int64_t filler = int64_t(i % 1'000'000);
            char amount[13];
            std::snprintf(amount, sizeof amount, "%9lld.%02lld",
                          static_cast<long long>(filler / 100),
                          static_cast<long long>(filler % 100));
            record.replace(218, 12, amount);
            if (!quasi) expected += filler;
            block += record;
            if (block.size() >= (1u << 20)) {
                out << block;
                block.clear();
            }
        }
        out << block << '\x1A';
    }
    const uint64_t size = std::filesystem::file_size(path);
    ASSERT_EQ(size, kRecords * line + 1);
    const uint64_t before = peakBytes();

    wz::test::ScriptedMessages m;
    auto items = readItemCheck(path, false, m);
    ASSERT_TRUE(items);
    EXPECT_TRUE(m.shown.empty());
    EXPECT_EQ(items->recordCount(), kRecords);
    EXPECT_FALSE(items->markerAppended);
    EXPECT_EQ(items->ftsum, expected);
    EXPECT_EQ(items->field(kRecords - 1, 27), "     9999.98");

    // The records themselves are the file less its line ends; the bound leaves room for the
    // reading's block and the program, not for a second copy of the file.
    const uint64_t peak = peakBytes();
    const uint64_t bound = std::max(before, uint64_t(64) << 20) + size + size / 8;
    EXPECT_LT(peak, bound) << "peak " << (peak >> 20) << " MB, bound " << (bound >> 20)
                           << " MB, file " << (size >> 20) << " MB";
}

} // namespace
