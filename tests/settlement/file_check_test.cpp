// The file check reads settlement files that come back from a medium: every damage is named
// in its messages and ends the check without writing, and a file saved unchanged is rewritten
// byte for byte.
#include "core/platform/files.h"
#include "settlement/file_check_reader.h"
#include "settlement/file_check_save.h"
#include "support/scripted_messages.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

using namespace wz::settlement;
using wz::test::ScriptedMessages;
using wz::test::TempDir;

namespace {

// Builds header and item files in memory, damages some of them, and passes them through the
// readers and then the savers. A reader returns the fields as text, or nothing when the file
// cannot be used, and its warnings collect in ScriptedMessages. The saver puts the file together
// again from those fields and replaces the original only when the size is unchanged. The header
// line here is 51 bytes in ten fields; with CR LF and 1A the file is 54.
const std::string kHeader = std::string("QZ17") + "04.00" + "12" + "3456" + "01" + "000003" +
                            "20250101" + "20250131" + "0000000007" + "00";

// Builds one line in the chosen layout: 382 bytes, or 400 with `pecset6`, plus CR LF. Fields not
// named here are filled with zeros.
std::string itemLine(bool pecset6, const std::string& venyazon, const std::string& tbft) {
    const auto& fields = itemCheckFields(pecset6);
    std::string line;
    for (const auto& f : fields) {
        std::string v(size_t(f.width), '0');
        if (f.name == "venyazon") v = venyazon;
        if (f.name == "tbft") v = tbft;
        if (f.name == "igenybe") v = std::string("348 árvíztűrő"); // bytes as stored
        // Pads a short value on the right and cuts a long one, so the line has the layout's width
        // whatever the caller passes. An amount of 11 characters therefore ends in one blank.
        v.resize(size_t(f.width), ' ');
        line += v;
    }
    return line + "\r\n";
}

// `loads` and `title` are separate because a header can load and still give a warning, as the one
// with a bad count does.
struct HeaderCase {
    const char* name;
    std::string bytes;
    bool loads;
    std::string title; // of the one warning, when there is one
    bool readError;    // the warning begins with "Olvasási hiba !"
};

TEST(FileCheckHeader, GoodAndDamagedFiles) {
    // "LF only" has two 1A bytes so that it is also 54 bytes long: its size is right and the line
    // end alone gives it away. "short" and "empty" hold less than a header and count as read
    // errors, while "binary" has 60 bytes and fails on its content. The bad count replaces the six
    // bytes from offset 17.
    const std::vector<HeaderCase> cases = {
        {"line and 1A", kHeader + "\r\n\x1A", true, "", false},
        {"longer file", kHeader + "\r\n\x1A" + "trailing", true, "", false},
        {"no 1A", kHeader + "\r\n", true, "", false},
        {"LF only", kHeader + "\n\x1A\x1A", false, "Hiba", false},
        {"short", kHeader.substr(0, 40), false, "Hiba", true},
        {"empty", "", false, "Hiba", true},
        {"binary", std::string(60, '\xFF'), false, "Hiba", false},
        {"count not a number", kHeader.substr(0, 17) + "00x003" + kHeader.substr(23) + "\r\n\x1A",
         true, "Hiba", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const std::string path = dir.write("FEJ01401.TXT", c.bytes).string();
        ScriptedMessages m;
        auto h = readHeaderCheck(path, m);
        EXPECT_EQ(h.has_value(), c.loads);
        if (c.title.empty()) {
            EXPECT_TRUE(m.shown.empty());
            continue;
        }
        ASSERT_EQ(m.shown.size(), 1u);
        EXPECT_EQ(m.shown[0].kind, "warning");
        EXPECT_EQ(m.shown[0].title, c.title);
        // A header that does not load gets the general damage text, with the read error line in
        // front only when bytes ran out. One that loads gets a warning naming the field.
        if (!c.loads) {
            EXPECT_NE(m.shown[0].text.find(damagedFileText(path)), std::string::npos);
            EXPECT_EQ(m.shown[0].text.starts_with("Olvasási hiba !\n\r"), c.readError);
        } else {
            EXPECT_NE(m.shown[0].text.find("Összesen küldött rekordok száma"), std::string::npos);
        }
    }
}

TEST(FileCheckHeader, FieldsAndMissingFile) {
    TempDir dir;
    ScriptedMessages m;
    EXPECT_FALSE(readHeaderCheck(dir / "FEJ.TXT", m));
    ASSERT_EQ(m.shown.size(), 1u);
    // The division binds tighter than the plus, so the path is complete before the text is joined
    // to it.
    EXPECT_EQ(m.shown[0].text, "Hiányzik a " + dir / "FEJ.TXT" + " állomány!");

    const std::string path = dir.write("FEJ.TXT", kHeader + "\r\n\x1A").string();
    auto h = readHeaderCheck(path, m);
    ASSERT_TRUE(h);
    // The values stay text exactly as in the file, leading zeros included, which lets an unchanged
    // save give back the same bytes.
    EXPECT_EQ(h->values, (std::vector<std::string>{"QZ17", "04.00", "12", "3456", "01", "000003",
                                                   "20250101", "20250131", "0000000007", "00"}));
    EXPECT_EQ(h->kezdet, wz::core::Date(2025, 1, 1));
    // The blank after the name is a no-break space and the breaks are LF before CR. An ordinary
    // blank or CR LF would not match.
    EXPECT_EQ(damagedFileText("X"), "A lemezen levő X\u00A0állomány hibás !\n\rIsmételje meg a TB "
                                    "elszámolást, \n\rellenőrizze az adatállományt és hiba esetén "
                                    "hívja cégünket !\n\r");
}

TEST(FileCheckHeader, SavedUnchangedIsByteForByteAndEditsKeepTheSize) {
    TempDir dir;
    const std::string main = dir.mkdir("main");
    const std::string original = kHeader + "\r\n\x1A";
    const std::string path = dir.write("FEJ.TXT", original).string();
    ScriptedMessages m;
    auto h = readHeaderCheck(path, m);
    ASSERT_TRUE(h);
    EXPECT_EQ(saveHeaderCheck(*h, path, main, m), CheckSave::Saved);
    EXPECT_EQ(wz::core::readFileBytes(path), original);
    // The rebuilt file also stays in the main folder as fejmod.txt, which the size warning below
    // names as well.
    EXPECT_EQ(wz::core::readFileBytes(main + "/fejmod.txt"), original);
    EXPECT_EQ(m.shown.back().title, "Rendben");

    h->values[8] = "12"; // shorter values are padded to the width
    h->values[5] = "42"; // the count gets its leading zeros
    EXPECT_EQ(saveHeaderCheck(*h, path, main, m), CheckSave::Saved);
    // The count starts at 4+5+2+4+2 = 17, and the field at index 8 at 17+6+8+8 = 39.
    EXPECT_EQ(wz::core::readFileBytes(path).substr(17, 6), "000042");
    EXPECT_EQ(wz::core::readFileBytes(path).substr(39, 10), "12        ");

    // A header written without its closing 1A would grow by one byte: left as it was.
    const std::string shortOne = dir.write("FEJ2.TXT", kHeader + "\r\n").string();
    auto h2 = readHeaderCheck(shortOne, m);
    ASSERT_TRUE(h2);
    // The file has 53 bytes and the rebuilt one 54.
    EXPECT_EQ(saveHeaderCheck(*h2, shortOne, main, m), CheckSave::SizeDiffers);
    EXPECT_EQ(wz::core::readFileBytes(shortOne), kHeader + "\r\n");
    EXPECT_EQ(m.shown.back().title, "Rekordhossz eltérés !");
    EXPECT_EQ(m.shown.back().text,
              shortOne + "\r\n" + main + "/fejmod.txt\r\n\r\nNem történt változtatás.");
}

// `markerNumber` is the number of the record where reading stopped, right-aligned to six
// characters as in the warning's title.
struct ItemCase {
    const char* name;
    bool pecset6;             // the layout in use
    std::string bytes;        // the file
    size_t records;           // loaded, a marker included
    std::string markerNumber; // "" when the file read whole
};

TEST(FileCheckItems, GoodAndDamagedFiles) {
    const std::string three384 = itemLine(false, "1", "     400.00") +
                                 itemLine(false, "2", "     100.00") +
                                 itemLine(false, "3", "      -1.50");
    const std::string three402 = itemLine(true, "1", "     400.00") +
                                 itemLine(true, "2", "     100.00") +
                                 itemLine(true, "3", "      -1.50");
    const std::vector<ItemCase> cases = {
        {"three lines and 1A", false, three384 + "\x1A", 3, ""},
        {"long layout", true, three402 + "\x1A", 3, ""},
        {"empty settlement", false, "\x1A", 0, ""},
        {"missing 1A", false, three384, 4, "     4"},
        {"truncated line", false, three384.substr(0, 500), 2, "     2"},
        {"empty file", false, "", 1, "     1"},
        {"short layout read as long", true, three384 + "\x1A", 3, "     3"},
        {"binary", false, std::string(1000, '\x00'), 3, "     3"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const std::string path = dir.write("FRG01401.TXT", c.bytes).string();
        ScriptedMessages m;
        auto items = readItemCheck(path, c.pecset6, m);
        ASSERT_TRUE(items);
        EXPECT_EQ(items->recordCount(), c.records);
        EXPECT_EQ(items->markerAppended, !c.markerNumber.empty());
        if (c.markerNumber.empty()) {
            EXPECT_TRUE(m.shown.empty());
            continue;
        }
        ASSERT_GE(m.shown.size(), 1u);
        EXPECT_EQ(m.shown[0].kind, "warning");
        EXPECT_EQ(m.shown[0].title, "Hibás rekord:" + c.markerNumber);
        EXPECT_EQ(m.shown[0].text, "Olvasási hiba !\n\r" + damagedFileText(path));
        const size_t marker = items->recordCount() - 1;
        EXPECT_EQ(items->field(marker, 0), "Hib\xE1s   ");
        EXPECT_EQ(items->field(marker, 1), "rekord: ");
        EXPECT_EQ(items->field(marker, 2), c.markerNumber + "  ");
    }
}

// The reader takes the file in blocks: a record or the closing byte cut by a block's end
// reads as if the file came in one piece.
TEST(FileCheckItems, BlocksOfAnySizeGiveTheSameRecords) {
    const std::string whole = itemLine(false, "21", "     400.00") +
                              itemLine(false, "99", "     100.00") +
                              itemLine(false, "22", "      -1.5x") + "\x1A";
    for (const std::string& bytes : {whole, whole.substr(0, 1000), std::string("\x1A")}) {
        std::optional<ParseError> oneError;
        const ItemCheck one = parseItemBytes(bytes, false, "FRG.TXT", oneError);
        for (size_t block : {size_t(1), size_t(7), size_t(383), size_t(384), size_t(385)}) {
            SCOPED_TRACE(std::to_string(bytes.size()) + " bytes in blocks of " +
                         std::to_string(block));
            ItemFileCutter cutter(false, "FRG.TXT");
            for (size_t at = 0; at < bytes.size(); at += block)
                cutter.feed(std::string_view(bytes).substr(at, block));
            std::optional<ParseError> error;
            const ItemCheck items = cutter.finish(error);
            EXPECT_EQ(itemCheckBytes(items), itemCheckBytes(one));
            EXPECT_EQ(items.markerAppended, one.markerAppended);
            EXPECT_EQ(error.has_value(), oneError.has_value());
            EXPECT_EQ(items.ftsum, one.ftsum);
            EXPECT_EQ(items.problems, one.problems);
        }
    }
}

// Damaged files as they come back from a medium: each is named in a Hungarian message, and
// neither the reading nor a save attempt writes the checked file or anything beside it.
TEST(FileCheckItems, DamagedFilesAreNamedAndLeftAsTheyWere) {
    const std::string a = itemLine(false, "21", "     400.00"), b = itemLine(false, "22", "1");
    struct Case {
        const char* name;
        std::string bytes;
        uint64_t size; // the file's size, when it is made larger than its bytes
        bool loads;
        std::string title;     // of the first message
        std::string textStart; // of the first message
        CheckSave save;        // what "Rögzít" does with the loaded file
    };
    const std::string readError = "Olvasási hiba !\n\r";
    const std::vector<Case> cases = {
        {"truncated last record", a + b.substr(0, 200), 0, true, "Hibás rekord:     2", readError,
         CheckSave::SizeDiffers},
        {"a line break missing", a.substr(0, 382) + b + "\x1A", 0, true, "Hibás rekord:     2",
         readError, CheckSave::SizeDiffers},
        {"a non-number in tbft", itemLine(false, "21", "12x.00") + "\x1A", 0, true, "Hiba",
         "Nem szám:\n1. tétel, tbft: \"12x.00      \"", CheckSave::Saved},
        {"empty file", "", 0, true, "Hibás rekord:     1", readError, CheckSave::SizeDiffers},
        {"over the limit", a, uint64_t(999'999) * 384 + 4, false, "Hiba",
         "A FRG01401.TXT állomány nagyobb", CheckSave::SizeDiffers},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const std::string main = dir.mkdir("main");
        const std::string path = dir.write("FRG01401.TXT", c.bytes).string();
        if (c.size) std::filesystem::resize_file(path, c.size);
        const std::string before = c.size ? "" : wz::core::readFileBytes(path);
        ScriptedMessages m;
        auto items = readItemCheck(path, false, m);
        ASSERT_EQ(items.has_value(), c.loads);
        ASSERT_GE(m.shown.size(), 1u);
        EXPECT_EQ(m.shown[0].kind, "warning");
        EXPECT_EQ(m.shown[0].title, c.title);
        std::string text = m.shown[0].text;
        if (const size_t at = text.find(dir.path()); at != std::string::npos)
            text.erase(at, dir.path().size() + 1);
        EXPECT_TRUE(text.starts_with(c.textStart)) << text;
        EXPECT_TRUE(std::filesystem::is_empty(main));
        if (items) {
            EXPECT_EQ(saveItemCheck(*items, path, main, m), c.save);
        }
        if (c.size)
            EXPECT_EQ(std::filesystem::file_size(path), c.size);
        else
            EXPECT_EQ(wz::core::readFileBytes(path), before);
    }
}

TEST(FileCheckItems, SupportTotalSkipsQuasiIdentifiersAndNamesBadAmounts) {
    TempDir dir;
    const std::string bytes = itemLine(true, "21000", "    1234.56") +
                              itemLine(true, "9900", "     999.00") +  // quasi identifier
                              itemLine(true, "950", "    -300.00") +   // the fee record counts
                              itemLine(true, "22000", "       1.2x") + // not a number
                              "\x1A";
    const std::string path = dir.write("FRG.TXT", bytes).string();
    ScriptedMessages m;
    auto items = readItemCheck(path, true, m);
    ASSERT_TRUE(items);
    // In hundredths: 1234.56 - 300.00 = 934.56. The 999.00 is skipped and the unreadable amount
    // adds nothing.
    EXPECT_EQ(items->ftsum, 123456 - 30000);
    ASSERT_EQ(m.shown.size(), 1u);
    // The item number counts the skipped line too. The amount is quoted at its full width of 12,
    // hence the blank before the closing quote.
    EXPECT_NE(m.shown[0].text.find("4. tétel, tbft: \"       1.2x \""), std::string::npos)
        << m.shown[0].text;
}

// A file read in the other layout has a bad amount in nearly every record: the box names the
// first twenty and counts the rest, instead of growing past the screen.
TEST(FileCheckItems, ManyBadAmountsAreCountedNotAllNamed) {
    TempDir dir;
    std::string bytes;
    for (int i = 0; i < 25; ++i) bytes += itemLine(false, "21", i == 1 ? "\xE1\r\nx" : "x");
    const std::string path = dir.write("FRG.TXT", bytes + "\x1A").string();
    ScriptedMessages m;
    auto items = readItemCheck(path, false, m);
    ASSERT_TRUE(items);
    EXPECT_EQ(items->problems.size(), 25u);
    ASSERT_EQ(m.shown.size(), 1u);
    const std::string& text = m.shown[0].text;
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 21);
    EXPECT_NE(text.find("\n20. tétel, tbft"), std::string::npos);
    // The field's bytes are shown as the letters they stand for, a line end in them as a blank.
    EXPECT_NE(text.find("\n2. tétel, tbft: \"á  x        \"\n"), std::string::npos) << text;
    EXPECT_EQ(text.find("21. tétel"), std::string::npos);
    EXPECT_TRUE(text.ends_with("\n... és további 5 tétel")) << text;
}

// Amounts whose sum leaves whole fillér in an int64: the total stops at the record that would
// overflow, named for the user, instead of wrapping round to a negative sum.
TEST(FileCheckItems, ATotalTooLargeIsNamedNotWrapped) {
    // The largest amount the field holds, as often as it takes to pass int64 fillér.
    const std::string record =
        itemLine(false, "21000", std::string(12, '9')).substr(0, itemRecordWidth(false));
    ItemCheck items(false);
    for (int i = 0; i < 100'000; ++i) items.appendRecord(record);
    std::vector<std::string> problems;
    const int64_t total = supportTotal(items, &problems);
    EXPECT_GT(total, 0);
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_NE(problems[0].find(". tételtől a támogatások összege túl nagy"), std::string::npos)
        << problems[0];
}

// A file larger than any settlement can be is refused before it is read.
TEST(FileCheckItems, AFileLargerThanASettlementIsRefused) {
    TempDir dir;
    for (bool header : {true, false}) {
        const std::string path = (dir / (header ? "FEJ01401.TXT" : "FRG01401.TXT"));
        {
            std::ofstream f(path, std::ios::binary);
            f << (header ? kHeader : itemLine(false, "21000", "1"));
        }
        std::filesystem::resize_file(path, header ? 5000 : uint64_t(999'999) * 384 + 4);
        ScriptedMessages m;
        if (header)
            EXPECT_FALSE(readHeaderCheck(path, m));
        else
            EXPECT_FALSE(readItemCheck(path, false, m));
        ASSERT_EQ(m.shown.size(), 1u);
        EXPECT_EQ(m.shown[0].text,
                  "A " + path + " állomány nagyobb, mint amekkora egy TB elszámolás lehet!");
    }
}

TEST(FileCheckItems, SaveRewritesOnlyAFileOfTheSameSize) {
    TempDir dir;
    const std::string main = dir.mkdir("main");
    const std::string whole =
        itemLine(false, "1", "     400.00") + itemLine(false, "2", "1") + "\x1A";
    const std::string path = dir.write("FRG.TXT", whole).string();
    ScriptedMessages m;
    auto items = readItemCheck(path, false, m);
    ASSERT_TRUE(items);
    EXPECT_EQ(saveItemCheck(*items, path, main, m), CheckSave::Saved);
    EXPECT_EQ(wz::core::readFileBytes(path), whole);
    EXPECT_EQ(m.shown.back().text, "A jelentés tételadatok módosultak.");

    const int tbft = 27;
    // An edit changes exactly its field's bytes, padded to the width; typed back to what the
    // field holds it is no edit at all.
    items->setField(1, tbft, "     222.00");
    items->setField(0, tbft, "     400.00 ");
    EXPECT_EQ(items->field(1, tbft), "     222.00 ");
    EXPECT_TRUE(items->recordEdited(1));
    EXPECT_FALSE(items->recordEdited(0));
    EXPECT_EQ(saveItemCheck(*items, path, main, m), CheckSave::Saved);
    std::string edited = whole;
    edited.replace(384 + 218, 12, "     222.00 ");
    EXPECT_EQ(wz::core::readFileBytes(path), edited);
    EXPECT_EQ(wz::core::readFileBytes(main + "/frgmod.txt"), edited);
    // The edit stays in the records after the save.
    items->foldEdits();
    EXPECT_FALSE(items->edited());
    EXPECT_EQ(itemCheckBytes(*items), edited);

    // A read error appended a marker record: the file would grow, so it stays as it was.
    const std::string damaged = dir.write("FRG2.TXT", whole.substr(0, whole.size() - 1)).string();
    auto broken = readItemCheck(damaged, false, m);
    ASSERT_TRUE(broken);
    EXPECT_EQ(saveItemCheck(*broken, damaged, main, m), CheckSave::SizeDiffers);
    EXPECT_EQ(wz::core::readFileBytes(damaged), whole.substr(0, whole.size() - 1));
    EXPECT_EQ(m.shown.back().title, "Rekordhossz eltérés !");
}

TEST(FileCheckItems, MissingFile) {
    TempDir dir;
    ScriptedMessages m;
    EXPECT_FALSE(readItemCheck(dir / "FRG.TXT", false, m));
    ASSERT_EQ(m.shown.size(), 1u);
    EXPECT_EQ(m.shown[0].text, "Hiányzik az " + dir / "FRG.TXT" + " állomány!");
}

TEST(FileCheckItems, ItemNumberOnADisketteCountsFromItsFirstRecord) {
    struct Case {
        int64_t typed;
        const char* file;
        bool driveA;
        std::optional<int> record;
    };
    // On drive A the last two digits of the name give the diskette, and each holds 3600 items. For
    // diskette 02, item 3601 is record 3601 - 3600 = 1, and 3701 would be record 101 of 100.
    // Elsewhere the typed number is the record number itself, from 1 to the record count.
    const std::vector<Case> cases = {
        {3601, "A:/FRG01402.TXT", true, 1},
        {3600, "A:/FRG01402.TXT", true, std::nullopt},
        {3700, "A:/FRG01402.TXT", true, 100},
        {3701, "A:/FRG01402.TXT", true, std::nullopt},
        {1, "/x/FRG01402.TXT", false, 1},
        {100, "/x/FRG01402.TXT", false, 100},
        {0, "/x/FRG01402.TXT", false, std::nullopt},
        {101, "/x/FRG.TXT", false, std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(recordForItemNumber(c.typed, 100, c.file, c.driveA), c.record) << c.typed;
}

TEST(FileCheckItems, Amounts) {
    EXPECT_EQ(amountOf("     -300.00"), -30000);
    // 1.005 is 100.5 hundredths and rounds up to 101. Multiplied as a binary double it would come
    // out just below 100.5 and give 100.
    EXPECT_EQ(amountOf("      1.005"), 101);
    EXPECT_EQ(amountOf("12"), 1200);
    // Blank or malformed text gives no value rather than 0, so the caller can tell it from a real
    // zero.
    EXPECT_EQ(amountOf("   "), std::nullopt);
    EXPECT_EQ(amountOf("1,50"), std::nullopt);
    EXPECT_EQ(amountOf("- 1"), std::nullopt);
}

} // namespace
