// Number fields, record widths, file names and the bytes of written settlement files.
#include "core/domain/money.h"
#include "core/store/io/whole_file.h"
#include "settlement/file_names.h"
#include "settlement/header_record.h"
#include "settlement/number_text.h"
#include "settlement/record.h"
#include "settlement/settlement_file.h"
#include "support/settlement_fields.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace wz::settlement {
namespace {

using wz::test::recordField;
using wz::test::recordFields;

// Checks settlement output from the inside out: number text and rounding first, then fixed-width
// records, file names and the bytes on disk. Amounts are whole numbers with a scale, so rounding
// can be tested at exact halves. A value too wide for its field does not shift the ones after it:
// the number text refuses it, and the record fills the field with asterisks and remembers its
// name. The file tests read back raw bytes and also make writes fail, to see that the old file
// survives.
std::string slurp(const std::string& path) {
    // Text mode could change CR LF and stop at 1A on Windows.
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

TEST(NumberText, RightAlignedWithSignBeforeFirstDigit) {
    struct Case {
        // The value is `units` divided by ten to the power of `scale`: 12345 with scale 3 is
        // 12.345, written as 12.35 with two decimals.
        int64_t units;
        int scale, width, decimals;
        const char* expected;
    } cases[] = {
        {1000000, 6, 14, 6, "      1.000000"},
        {-1000000, 6, 14, 6, "     -1.000000"},
        {-30000, 2, 12, 2, "     -300.00"},
        {5, 2, 12, 2, "        0.05"},
        {-5, 2, 12, 2, "       -0.05"},
        {0, 2, 12, 2, "        0.00"},
        {-9999999999, 2, 12, 2, "-99999999.99"},
        {12345, 3, 12, 2, "       12.35"}, // half away from zero
        {-12345, 3, 12, 2, "      -12.35"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(numberText(c.units, c.scale, c.width, c.decimals), c.expected) << c.units;
    // It needs 13 characters in a width of 12, while -99999999.99 in the table fills the field
    // exactly.
    EXPECT_FALSE(numberText(-10000000000, 2, 12, 2)); // -100000000.00 does not fit
    EXPECT_FALSE(numberText(100000000000, 2, 12, 2));
}

TEST(Money, ProductsAndNetPartsRoundHalfAwayFromZero) {
    using domain::Money;
    // Results are in hundredths: 1.50 times 3.33 is 4.995, which rounds to 500.
    const auto times = [](const store::Decimal& qty, const store::Decimal& unit) {
        return Money::fromDecimal(unit).times(qty).filler();
    };
    // Divides the gross amount by one plus the rate: 127.00 / 1.27 = 100.00.
    const auto netOf = [](int64_t gross, int rate) {
        return Money::fromFiller(gross).netOfVat(rate).filler();
    };
    EXPECT_EQ(times(store::Decimal(150, 2), store::Decimal(333, 2)), 500);   // 4.995
    EXPECT_EQ(times(store::Decimal(-150, 2), store::Decimal(333, 2)), -500); // -4.995
    EXPECT_EQ(netOf(12700, 27), 10000);
    EXPECT_EQ(netOf(-30000, 27), -23622); // -236.2204...
    EXPECT_EQ(netOf(100, 5), 95);         // 0.952...
    EXPECT_EQ(netOf(-250, 25), -200);
    // The patient share is the quantity times the price difference, rounded once.
    const store::Decimal qty(10, 2), far(15, 2), tbft(1, 2);
    // Rounding once gives 0.10 * 0.14 = 0.014, so 1. Rounding each product first gives 0.015 as 2
    // and 0.001 as 0, so the difference is 2, one hundredth too many.
    EXPECT_EQ(times(qty, far - tbft), 1);             // 0.014
    EXPECT_EQ(times(qty, far) - times(qty, tbft), 2); // 0.02 - 0.00
    // The operands have different scales, so they must be brought to a common one before
    // subtracting: 5 - 1.25 = 3.75.
    EXPECT_EQ(store::Decimal(5, 0) - store::Decimal(125, 2), store::Decimal(375, 2));
}

TEST(Record, LayoutsHaveTheFileWidths) {
    // Widths are without the line end. The long item layout has 18 more: 2 in pecset, 15 in
    // engszam and 1 in szpecs.
    EXPECT_EQ(Layout::header().totalWidth(), 51);
    EXPECT_EQ(Layout::item(false).totalWidth(), 382);
    EXPECT_EQ(Layout::item(true).totalWidth(), 400);
    EXPECT_EQ(Layout::item(false).count(), 44);
}

TEST(Record, ValueTooWideBecomesAsterisksAndIsNamed) {
    Record r(Layout::item(false));
    r.setNumber("tbft", -10000000000, 2, 2);
    r.setRight("engszam", "12345678901", ' ');
    r.setNumber("far", 100, 2, 2);
    EXPECT_EQ(r.get("tbft"), "************");
    EXPECT_EQ(r.get("engszam"), "**********");
    // Names come in the order the fields were set. The asterisks fill the field exactly, so the
    // line keeps its width, and a field set afterwards is not affected.
    EXPECT_EQ(r.overflows(), (std::vector<std::string>{"tbft", "engszam"}));
    EXPECT_EQ(r.get("far"), "        1.00");
}

TEST(HeaderRecord, FieldsInPlace) {
    RunSettings s;
    s.tbkod = "123456";
    s.datum1 = core::Date(2025, 1, 1);
    s.datum2 = core::Date(2025, 1, 31);
    s.tbsorsz = 42;
    s.afakor = "01";
    EXPECT_EQ(headerRecord(s, 3601, 2).line(), "QZ1704.001234560200360120250101202501310000000042"
                                               "01");
    EXPECT_EQ(recordFields(headerRecord(s, 0, 1).line(), "floppydb", "recdb"), "01000000");
    // Seven digits do not fit the count's six.
    const Record tooMany = headerRecord(s, 1000000, 1);
    EXPECT_EQ(tooMany.get("recdb"), "******");
    EXPECT_EQ(tooMany.overflows(), std::vector<std::string>{"recdb"});
}

TEST(HeaderRecord, DisketteCount) {
    // A settlement without items still needs one diskette for its header and closing byte.
    EXPECT_EQ(disketteCount(0), 1);
    EXPECT_EQ(disketteCount(3600), 1);
    EXPECT_EQ(disketteCount(3601), 2);
    EXPECT_EQ(disketteCount(7200), 2);
}

TEST(FileNames, DecadeDigitByFrequencyAndPeriodEnd) {
    // Two settlements a month give 2 for the middle and 4 for the end; four give 1 to 4. The last
    // one is 4 at every frequency, and 28 February shows that the month's real last day counts.
    struct Case {
        const char* tbdb;
        core::Date end;
        char d;
    } cases[] = {
        {"1", core::Date(2025, 1, 31), '4'}, {"2", core::Date(2025, 3, 15), '2'},
        {"2", core::Date(2025, 3, 31), '4'}, {"4", core::Date(2025, 3, 7), '1'},
        {"4", core::Date(2025, 3, 15), '2'}, {"4", core::Date(2025, 3, 23), '3'},
        {"4", core::Date(2025, 2, 28), '4'},
    };
    for (const auto& c : cases) EXPECT_EQ(decadeDigit(c.tbdb, c.end), c.d) << c.tbdb << c.end.ymd;
    // An unknown or empty frequency gives no digit, so no file name can be made from it.
    EXPECT_FALSE(decadeDigit("3", core::Date(2025, 1, 31)));
    EXPECT_FALSE(decadeDigit("", core::Date(2025, 1, 31)));
    EXPECT_EQ(unknownFrequencyText("3"), "Elszámolások száma: 3");
}

TEST(FileNames, ByTarget) {
    // Item names are built from the month, the decade digit and a two-digit diskette number:
    // March, 2 and diskette 1 give 03201. The flag of driveNames decides whether the header gets
    // the number as well.
    const core::Date march(2025, 3, 1), jan(2025, 1, 1);
    EXPECT_EQ(tbfeladNames(march, '2').header, "Fej.txt");
    EXPECT_EQ(tbfeladNames(march, '2').items, "Frg03201.txt");
    EXPECT_EQ(driveNames(march, '2', 1, false).header, "Fej.txt");
    EXPECT_EQ(driveNames(march, '2', 1, true).header, "Fej03201.txt");
    EXPECT_EQ(driveNames(march, '4', 2, true).items, "Frg03402.txt");
    EXPECT_EQ(ereportNames(jan, '4').header, "FEJ01401.txt");
    EXPECT_EQ(ereportNames(jan, '4').items, "FRG01401.txt");
    // The copy's name loses its last letter, so it can stand beside the original.
    EXPECT_EQ(shortCopyName("/x/FRG01401.txt"), "/x/FRG01401.tx");
}

TEST(SettlementFile, LinesEndInCrLfAndOneClosingByte) {
    test::TempDir dir;
    const std::string path = dir.file("Frg.txt");
    writeSettlementFile(path, {"AB", "CD"});
    EXPECT_EQ(slurp(path), "AB\r\nCD\r\n\x1A");
    // Without lines the closing byte is still written, which tells an empty settlement from a
    // damaged file.
    writeSettlementFile(path, {});
    EXPECT_EQ(slurp(path), "\x1A");
    // Starts at index 3 and takes at most 3600 lines. Only one is left, so the count may run past
    // the end.
    writeSettlementFile(path, {"1", "2", "3", "4"}, 3, 3600);
    EXPECT_EQ(slurp(path), "4\r\n\x1A");
    EXPECT_FALSE(std::filesystem::exists(store::wholeFileTemporary(path)));
}

TEST(SettlementFile, UnwritablePlaceIsAnIoErrorNamingTheFile) {
    test::TempDir dir;
    const std::string path = dir.file("missing/Frg.txt");
    try {
        writeSettlementFile(path, {"AB"});
        // Reached only when nothing was thrown.
        FAIL();
    } catch (const store::StoreError& e) {
        EXPECT_EQ(e.code(), store::ErrorCode::Io);
        EXPECT_NE(std::string(e.what()).find(path), std::string::npos);
    }
}

TEST(SettlementFile, FailedWriteLeavesTheOldFileWhole) {
    test::TempDir dir;
    const std::string path = dir.file("FRG001.TXT"), copy = dir.file("FRG1.TXT");
    writeSettlementFile(path, {"OLD"});
    writeSettlementFile(copy, {"OLD COPY"});
    // A folder where the temporary files would go makes both writes fail half way.
    for (const std::string& p : {path, copy})
        std::filesystem::create_directory(store::wholeFileTemporary(p));
    // The new lines go to the temporary name first, so a failure there has not touched the target.
    EXPECT_THROW(writeSettlementFile(path, {"NEW", "LINES"}), store::StoreError);
    EXPECT_THROW(copySettlementFile(path, copy), store::StoreError);
    EXPECT_EQ(slurp(path), "OLD\r\n\x1A");
    EXPECT_EQ(slurp(copy), "OLD COPY\r\n\x1A");
}

} // namespace
} // namespace wz::settlement
