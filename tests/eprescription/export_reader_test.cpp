#include "eprescription/export_reader.h"

#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace wz::eprescription {
namespace {

using store::Date;

// A small layout: two texts of width 5, a date, a text of width 3.
std::vector<ExportColumn> smallLayout() {
    return {{'C', 5}, {'C', 5}, {'D', 8}, {'C', 3}};
}

std::vector<ExportLine> readAll(std::string_view bytes) {
    ExportReader reader(bytes, smallLayout(), "test.csv");
    std::vector<ExportLine> out;
    ExportLine line;
    while (reader.next(line)) out.push_back(line);
    return out;
}

TEST(ExportDate, ServiceNotations) {
    struct Case {
        const char* text;
        Date expected;
    };
    const Case cases[] = {
        {"2024.03.05.", Date(2024, 3, 5)},
        {"2024.03.05", Date(2024, 3, 5)},
        {"2024. 03. 05.", Date(2024, 3, 5)},
        {"2024.3.5.", Date(2024, 3, 5)},
        {"2024-03-05", Date(2024, 3, 5)},
        {"2024/03/05", Date(2024, 3, 5)},
        {"20240305", Date(2024, 3, 5)},
        {"2024.03.05. 10:22:33", Date(2024, 3, 5)},
        {"2024-03-05T10:22:33", Date(2024, 3, 5)},
        {"2024-03-05 10:22", Date(2024, 3, 5)},
        {"20240305 102233", Date(2024, 3, 5)},
        {"  2024.03.05.  ", Date(2024, 3, 5)},
        {"", Date()},
        {"   ", Date()},
        {"2024.02.30.", Date()}, // impossible day
        {"2024.13.01.", Date()}, // impossible month
        {"05.03.2024", Date()},  // day first is no notation of the service
        {"2024.03", Date()},
        {"2024-03-051", Date()},   // a digit too many
        {"Kiadás dátuma", Date()}, // the heading
    };
    for (const Case& c : cases) EXPECT_EQ(parseExportDate(c.text), c.expected) << c.text;
}

TEST(ExportReader, ColumnsQuotesAndLineEnds) {
    // LF and CR LF line ends, a quoted field holding a semicolon and doubled quotes, a short
    // line, a long line, an empty line between.
    const std::string file = "a;\"b;c\";2024.03.05.;x\r\n"
                             "\"say \"\"hi\"\"\";q\n"
                             "\n"
                             "1;2;20240101;3;4;5;6\n"
                             "last;\"open quote";
    const auto lines = readAll(file);
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0].text, (std::vector<std::string>{"a", "b;c", "", "x"}));
    EXPECT_EQ(lines[0].dates[2], Date(2024, 3, 5));
    EXPECT_EQ(lines[0].lineNumber, 1u);
    // cut at the width of five
    EXPECT_EQ(lines[1].text, (std::vector<std::string>{"say \"", "q", "", ""}));
    EXPECT_TRUE(lines[1].dates[2].empty());
    EXPECT_EQ(lines[2].text, (std::vector<std::string>{"1", "2", "", "3"}));
    EXPECT_EQ(lines[2].dates[2], Date(2024, 1, 1));
    EXPECT_EQ(lines[2].lineNumber, 4u);
    // an unclosed quote runs to the end of its line, never into the next
    EXPECT_EQ(lines[3].text, (std::vector<std::string>{"last", "open ", "", ""}));
}

TEST(ExportReader, LongValuesAreCutNotShifted) {
    const auto lines = readAll("abcdefgh;second;2024.01.02.;toolong\n");
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].text, (std::vector<std::string>{"abcde", "secon", "", "too"}));
    EXPECT_EQ(lines[0].dates[2], Date(2024, 1, 2));
}

// However long a run of blanks (or tabs) in front of a date or after its points, the date is
// read as from "2024. 03. 05.".
TEST(ExportReader, ADateIsReadWhateverItsBlanks) {
    for (const std::string& gap :
         {std::string(70, ' '), std::string(200, '\t'), std::string(1, ' ')}) {
        const auto lines =
            readAll("a;b;" + gap + "2024." + gap + "03." + gap + "05." + gap + ";x\n");
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_EQ(lines[0].dates[2], Date(2024, 3, 5)) << gap.size();
        EXPECT_EQ(lines[0].text[3], "x");
    }
}

TEST(ExportReader, EncodingsAreDetected) {
    // "Ősz;Író" in UTF-8 with and without the byte-order mark, and in Windows-1250.
    struct Case {
        const char* name;
        std::string bytes;
        TextEncoding encoding;
    };
    const Case cases[] = {
        {"utf8", "\xC5\x90sz;\xC3\x8Dr\xC3\xB3\n", TextEncoding::Utf8},
        {"utf8 bom", "\xEF\xBB\xBF\xC5\x90sz;\xC3\x8Dr\xC3\xB3\n", TextEncoding::Utf8},
        {"cp1250", "\xD5sz;\xCDr\xF3\n", TextEncoding::Windows1250},
    };
    for (const Case& c : cases) {
        ExportReader reader(c.bytes, smallLayout(), "t.csv");
        EXPECT_EQ(reader.encoding(), c.encoding) << c.name;
        ExportLine line;
        ASSERT_TRUE(reader.next(line)) << c.name;
        EXPECT_EQ(windows1250ToUtf8(line.text[0]), "Ősz") << c.name;
        EXPECT_EQ(windows1250ToUtf8(line.text[1]), "Író") << c.name;
    }
}

TEST(ExportReader, WidthCountsCharactersInBothEncodings) {
    // Five accented letters fill a width of five whatever the file's encoding.
    const std::string utf8 = "\xC3\xA1\xC3\xA9\xC3\xAD\xC3\xB3\xC3\xB6\xC5\x91;x\n"; // áéíóöő
    const auto lines = readAll(utf8);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(windows1250ToUtf8(lines[0].text[0]), "áéíóö");
    EXPECT_EQ(lines[0].text[1], "x");
}

TEST(ExportReader, CharactersOutsideTheCodePageBecomeQuestionMarks) {
    const auto lines = readAll("\xE2\x82\xAC\xF0\x9F\x98\x80"
                               "a;b\n"); // euro sign, emoji
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(windows1250ToUtf8(lines[0].text[0]), "€?a");
}

TEST(ExportReader, BinaryInputIsRefused) {
    struct Case {
        const char* name;
        std::string bytes;
    };
    const Case cases[] = {
        {"nul byte", std::string("a;b\n\0c;d\n", 9)},
        {"utf-16", std::string("\xFF\xFE"
                               "a\0;\0b\0",
                               8)},
        {"control characters", std::string(50, '\x01') + "a;b\n"},
    };
    for (const Case& c : cases) {
        try {
            ExportReader reader(c.bytes, smallLayout(), "bin.csv");
            ADD_FAILURE() << c.name << " was taken in";
        } catch (const UnreadableExport& e) {
            EXPECT_NE(std::string(e.what()).find("bin.csv"), std::string::npos) << e.what();
        }
    }
}

TEST(ExportReader, TextWithAStrayControlCharacterAndAnEndMarkIsRead) {
    std::string text;
    for (int i = 0; i < 20; ++i) text += "row;x\r\n";
    text[2] = '\x07';
    text += '\x1A';
    const auto lines = readAll(text);
    ASSERT_EQ(lines.size(), 20u);
    EXPECT_EQ(lines[0].text[0], "ro ");
}

TEST(ExportFile, MissingOrFolderIsUnreadable) {
    EXPECT_THROW(ExportReader::open("/nonexistent/dir/e.csv", smallLayout()), UnreadableExport);
    EXPECT_THROW(ExportReader::open("/tmp", smallLayout()), UnreadableExport);
}

// The file is read in blocks of 64 KiB after its byte-order mark: a UTF-8 sequence and a CR LF
// pair split by a block's end, and a line longer than several blocks, read whole.
TEST(ExportFile, LinesAcrossBlocksReadWhole) {
    constexpr size_t kBlock = 65536, kBom = 3;
    std::string text = "\xEF\xBB\xBF";
    std::vector<std::vector<std::string>> expected;
    auto add = [&](const std::string& line, std::vector<std::string> columns) {
        text += line;
        expected.push_back(std::move(columns));
    };
    // Filler lines up to `at`, then a line whose first byte after `head` sits at `at`.
    auto padTo = [&](size_t at, const std::string& head, const std::string& rest,
                     std::vector<std::string> columns) {
        while (text.size() + 45 < at) add("fill;x;2024.03.05.;ab\n", {"fill", "x", "", "ab"});
        const size_t pad = at - text.size() - head.size();
        add(std::string(pad, 'p') + head + rest, std::move(columns));
    };
    const size_t end1 = kBom + kBlock - 1, end2 = kBom + 2 * kBlock - 1;
    // "Ő" (C5 90) split after its first byte
    padTo(end1, "a;", "\xC5\x90sz;2024.03.05.;x\n", {"ppppp", "\xD5sz", "", "x"});
    // a CR at a block's end and its LF in the next: one line end, not two
    padTo(end2, "b;c;2024.03.05.;y", "\r\nnext;z\r\n", {"ppppp", "c", "", "y"});
    expected.push_back({"next", "z", "", ""});
    // a line of three blocks: its columns are cut as always
    add(std::string(3 * kBlock, 'y') + ";" + std::string(kBlock, ' ') + "t;2024.01.02.;end\r\n",
        {"yyyyy", "     ", "", "end"});
    add("last;\xC3\xA1\x1A\x1A", {"last", "\xE1", "", ""});

    wz::test::TempDir dir;
    const auto file = ExportReader::open(dir.write("big.csv", text).string(), smallLayout());
    EXPECT_EQ(file->encoding(), TextEncoding::Utf8);
    ExportLine line;
    std::vector<std::vector<std::string>> read;
    while (file->next(line)) read.push_back(line.text);
    ASSERT_EQ(read.size(), expected.size());
    for (size_t i = 0; i < read.size(); ++i) EXPECT_EQ(read[i], expected[i]) << "line " << i + 1;
}

} // namespace
} // namespace wz::eprescription
