// Creating, filling, restructuring and emptying tables, and reading damaged ones.
#include "table_builder.h"
#include "test_support.h"

#include "core/store/dbf/dbf_dump.h"
#include "core/store/dbf/dbf_file.h"
#include "core/store/store_error.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <random>

namespace wz::store {
namespace {

using test::Row;

// Rows for this table are positional, so a value's index has to follow this order; the round-trip
// test relies on active being index 4. A record takes 1 + 12 + 9 + 6 + 8 + 1 = 37 bytes, the first
// being the deletion mark.
const std::vector<FieldSpec> kFields = {
    {"name", 'C', 12}, {"amount", 'N', 9, 2}, {"ratio", 'F', 6, 3},
    {"born", 'D', 8},  {"active", 'L', 1},
};

// Going through std::string picks the text alternative of Value, which a bare pointer to
// characters would not name by itself.
Value text(const char* s) {
    return std::string(s);
}
// The parse result is dereferenced unchecked, so s has to be a literal that parses.
Value dec(const char* s) {
    return *Decimal::parse(s);
}

// What a C value reads back as: the text padded to the field width.
std::string padded(const std::string& s, size_t width) {
    std::string out = s;
    size_t chars = 0;
    // Counts characters, not bytes: UTF-8 continuation bytes look like 10xxxxxx and are skipped.
    // "Éva" is four bytes but three characters, so width 10 adds seven spaces.
    for (unsigned char c : s) chars += (c & 0xC0) != 0x80;
    // The subtraction is unsigned, so a text with more characters than the width would wrap to a
    // huge count; callers pass only texts that fit.
    out.append(width - chars, ' ');
    return out;
}

// Runs f and hands back the StoreError it threw, so the caller can go on to check its message. An
// exception of another type is not caught here and fails the test through the framework.
template <class F> StoreError expectStoreError(F&& f, ErrorCode code) {
    try {
        f();
    } catch (const StoreError& e) {
        EXPECT_EQ(int(e.code()), int(code)) << e.what();
        return e;
    }
    ADD_FAILURE() << "no StoreError";
    // Reached after the failure is recorded. The empty error lets the caller's remaining checks
    // run without a special case.
    return StoreError(ErrorCode::Io, "", "");
}

TEST(CreateDbf, WritesTheHeaderByteByByte) {
    test::TempDir dir;
    std::string path = dir.file("T.DBF");
    createDbf(path, {{"kod", 'C', 5}, {"ar", 'N', 10, 2}, {"nap", 'D', 8}, {"ok", 'L', 1}});
    auto b = test::readBytes(path);
    // The file header, four descriptors of 32 bytes and the one-byte terminator make 161 bytes; an
    // empty table adds just the end mark, 162 in all.
    const size_t hl = 32 + 4 * 32 + 1;
    ASSERT_EQ(b.size(), hl + 1);
    std::time_t now = std::time(nullptr);
    std::tm tm{};
    localtime_r(&now, &tm);
    EXPECT_EQ(b[0], 0x03);
    // Both the header byte and tm_year count from 1900, so 2024 is stored as 124. The month needs
    // + 1 because tm_mon starts at zero.
    EXPECT_EQ(b[1], tm.tm_year);
    EXPECT_EQ(b[2], tm.tm_mon + 1);
    EXPECT_EQ(b[3], tm.tm_mday);
    EXPECT_EQ(le::get32(&b[4]), 0u);
    EXPECT_EQ(le::get16(&b[8]), hl);
    // The leading 1 is the deletion mark in front of the fields. It is also why the first field's
    // offset below is 1 and not 0: 1, 1 + 5 = 6, 6 + 10 = 16, 16 + 8 = 24.
    EXPECT_EQ(le::get16(&b[10]), 1 + 5 + 10 + 8 + 1);
    // No code page was passed to createDbf, so this pins the default, the driver byte of cp1250.
    EXPECT_EQ(b[29], 0xC8);
    struct Desc {
        const char* name;
        char type;
        int offset, length, decimals;
    } descs[] = {{"KOD", 'C', 1, 5, 0},
                 {"AR", 'N', 6, 10, 2},
                 {"NAP", 'D', 16, 8, 0},
                 {"OK", 'L', 24, 1, 0}};
    for (size_t i = 0; i < 4; ++i) {
        const uint8_t* d = &b[32 + 32 * i];
        SCOPED_TRACE(descs[i].name);
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(d)), descs[i].name);
        // The name area is 11 bytes and its unused tail has to be zero: for "AR" that is bytes 2
        // to 10.
        for (size_t k = std::strlen(descs[i].name); k < 11; ++k) EXPECT_EQ(d[k], 0);
        EXPECT_EQ(d[11], descs[i].type);
        EXPECT_EQ(int(le::get32(d + 12)), descs[i].offset);
        EXPECT_EQ(d[16], descs[i].length);
        EXPECT_EQ(d[17], descs[i].decimals);
        for (size_t k = 18; k < 32; ++k) EXPECT_EQ(d[k], 0);
    }
    EXPECT_EQ(b[hl - 1], 0x0D);
    EXPECT_EQ(b[hl], 0x1A);
}

TEST(CreateDbf, OtherReadersReadWhatWeWrite) {
    test::TempDir dir;
    std::string path = dir.file("people.dbf");
    createDbf(path, kFields);
    // The second row is marked deleted, so dbfread leaves it out of the iteration and it shows up
    // only in the final count of deleted records.
    test::appendRows(path,
                     {{{text("Őry Ádám"), dec("-12.5"), dec("0.125"), Date(1970, 1, 31), true}},
                      {{text("x"), dec("0"), Value{}, Date(), false}, true}});
    std::string cmd = "/usr/bin/python3 -c \"import dbfread, sys\n"
                      "t = dbfread.DBF(sys.argv[1])\n"
                      "print(t.encoding, [(f.name, f.type, f.length) for f in t.fields])\n"
                      "for r in t: print(list(r.values()))\n"
                      "print(len(t.deleted))\" '" +
                      path + "'";
    FILE* p = popen(cmd.c_str(), "r");
    ASSERT_NE(p, nullptr);
    std::string out;
    char buf[256];
    while (fgets(buf, sizeof buf, p)) out += buf;
    // The output has to be read to its end before pclose, which waits for the child and returns
    // its status. A Python that cannot import dbfread exits non-zero and fails the test here.
    ASSERT_EQ(pclose(p), 0) << out;
    EXPECT_EQ(out, "cp1250 [('NAME', 'C', 12), ('AMOUNT', 'N', 9), ('RATIO', 'F', 6), "
                   "('BORN', 'D', 8), ('ACTIVE', 'L', 1)]\n"
                   "['Őry Ádám', -12.5, 0.125, datetime.date(1970, 1, 31), True]\n"
                   "1\n");
}

TEST(CreateDbf, RefusesBadSpecsAndKeepsTheOldFile) {
    test::TempDir dir;
    std::string path = dir.file("T.DBF");
    createDbf(path, {{"a", 'C', 3}});
    auto before = test::readBytes(path);
    // Each list breaks one rule. The name "toolongname" has 11 characters and leaves no room for a
    // closing zero, "dup" and "DUP" clash because case is ignored, and N 4,3 has no place for a
    // digit before the point, since the point and three decimals fill the width.
    const std::vector<std::vector<FieldSpec>> bad = {
        {},
        {{"toolongname", 'C', 3}},
        {{"1abc", 'C', 3}},
        {{"a b", 'C', 3}},
        {{"dup", 'C', 3}, {"DUP", 'N', 3}},
        {{"c", 'C', 0}},
        {{"c", 'C', 255}},
        {{"n", 'N', 21}},
        {{"n", 'N', 4, 3}},
        {{"d", 'D', 6}},
        {{"m", 'M', 10}},
        {{"x", 'X', 1}},
    };
    for (const auto& specs : bad) {
        SCOPED_TRACE(specs.empty() ? "(none)" : specs[0].name);
        expectStoreError([&] { createDbf(path, specs); }, ErrorCode::Usage);
        // The path already holds a valid table, so a refusal has to come before anything at that
        // path is touched.
        EXPECT_EQ(test::readBytes(path), before);
    }
}

TEST(RecordCodec, RoundTripsEveryTypeWeWrite) {
    test::TempDir dir;
    for (uint8_t ldid : {uint8_t(0xC8), uint8_t(0x64)}) {
        SCOPED_TRACE(int(ldid));
        std::string path = dir.file("R" + std::to_string(ldid) + ".DBF");
        createDbf(path, kFields, CodePage::forDriverByte(ldid));
        // Several values fill their field exactly: "-99999.99" takes all 9 characters of amount
        // and "99.999" all 6 of ratio. The accented names check that the width of 12 counts stored
        // bytes, not UTF-8 bytes.
        std::vector<Row> rows = {
            {{text("áéíóöőúüű"), dec("123456.89"), dec("-1.5"), Date(2024, 2, 29), true}},
            {{text("ÁÉÍÓÖŐÚÜŰ"), dec("-99999.99"), dec("99.999"), Date(1900, 1, 1), false}},
            {{text(""), dec("0"), dec("0"), Date(), Value{}}, true},
        };
        test::appendRows(path, rows);
        rows[2].values[4] = false; // a logical written empty is stored as false
        auto back = test::readRows(path);
        ASSERT_EQ(back.size(), rows.size());
        for (size_t r = 0; r < rows.size(); ++r) {
            SCOPED_TRACE(r);
            EXPECT_EQ(back[r].deleted, rows[r].deleted);
            // Text comes back with its padding, so it is compared with the padded form, which is
            // why the loop below starts at field 1.
            EXPECT_EQ(std::get<std::string>(back[r].values[0]),
                      padded(std::get<std::string>(rows[r].values[0]), 12));
            // Numbers are compared by value: the -1.5 written to ratio is stored with three
            // decimals and still has to equal what was written.
            for (size_t f = 1; f < rows[r].values.size(); ++f)
                EXPECT_EQ(back[r].values[f], rows[r].values[f]);
        }
    }
}

TEST(RecordCodec, FormatsNumbersAndRefusesWhatDoesNotFit) {
    DbfHeader h;
    h.fields = {{"N", 'N', 6, 2}, {"I", 'N', 3, 0}, {"C", 'C', 4}, {"L", 'L', 1}};
    // The fields above are given without offsets. Laying out the header fills them in, so it has
    // to come before the codec is built and before any offset is used.
    layoutDbfHeader(h);
    RecordCodec codec(h, CodePage::windows1250(), "T.DBF");
    // One record serves every case in turn, so each set has to overwrite its whole field. After
    // "abcd", the single letter ő must leave three spaces and no remains of the earlier text.
    auto rec = codec.blankRecord();
    // Numbers round half away from zero to the field's decimals, and the width is checked on the
    // rounded text: -99.994 becomes "-99.99" and just fits in 6, while -999.995 becomes -1000.00,
    // needs 8 and is refused. Text too long for its field is cut instead, but characters outside
    // the code page are refused even where the cut would have dropped them.
    struct Case {
        int field;
        Value v;
        const char* stored; // nullptr: refused with code
        ErrorCode code = ErrorCode::ValueTooWide;
    } cases[] = {
        {0, dec("1.005"), "  1.01"},
        {0, dec("-1.005"), " -1.01"},
        {0, dec("999.99"), "999.99"},
        {0, dec("-99.994"), "-99.99"},
        {0, dec("1000"), nullptr},
        {0, dec("-999.995"), nullptr},
        {1, dec("999"), "999"},
        {1, dec("-99"), "-99"},
        {1, dec("0.5"), "  1"},
        {1, dec("-100"), nullptr},
        {2, text("abcdef"), "abcd"},
        {2, text("ő"), "\xF5   "},
        {2, text("őrült"), "\xF5r\xFCl"}, // cut after the fourth letter, not byte
        {2, text("€ Á"), "\x80 \xC1 "},
        {2, text("abcd\xD0\x96"), nullptr, ErrorCode::CodePage}, // past the width, refused too
        {2, text("\xD0\x96"), nullptr, ErrorCode::CodePage},
        {0, text("1"), nullptr, ErrorCode::Usage},
        {2, dec("1"), nullptr, ErrorCode::Usage},
        {3, Value(int64_t(1)), nullptr, ErrorCode::Usage},
        {3, Value{}, "F"}, // never the "?" other readers take as null
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.field) + " " + (c.stored ? c.stored : "(refused)"));
        if (!c.stored) {
            // A refused value must leave the record as it was, the target field included, so the
            // whole buffer is compared and not just that field.
            auto before = rec;
            StoreError e = expectStoreError([&] { codec.set(rec.data(), c.field, c.v); }, c.code);
            // The error has to name the table and the field. It cannot name a record, because set
            // is not told which one it is filling.
            EXPECT_NE(std::string(e.what()).find("T.DBF"), std::string::npos) << e.what();
            EXPECT_NE(std::string(e.what()).find("field " + h.fields[size_t(c.field)].name),
                      std::string::npos)
                << e.what();
            EXPECT_EQ(rec, before);
            continue;
        }
        codec.set(rec.data(), c.field, c.v);
        // raw gives the field's stored bytes with their padding, so alignment is checked too:
        // numbers to the right, text to the left.
        EXPECT_EQ(codec.raw(rec.data(), c.field), c.stored);
    }
}

TEST(RecordCodec, ReadsStoredFormsAndRefusesGarbage) {
    DbfHeader h;
    h.fields = {{"N", 'N', 6, 2}, {"D", 'D', 8}, {"L", 'L', 1}};
    layoutDbfHeader(h);
    RecordCodec codec(h, CodePage::windows1250(), "T.DBF");
    // A blank number reads as zero, while a blank or all-zero date reads as the empty Date and a
    // blank or '?' logical as null. 20230229 has eight digits but is refused, since 2023 is not a
    // leap year.
    struct Case {
        int field;
        std::string stored;
        Value expected; // monostate with bad = true: refused
        bool bad = false;
    } cases[] = {
        {0, "  1,50", dec("1.50")},
        {0, "      ", dec("0.00")},
        {0, "  -3  ", dec("-3.00")},
        {0, " 1.2.3", {}, true},
        {0, "   abc", {}, true},
        {0, "******", {}, true},
        {1, "20240229", Date(2024, 2, 29)},
        {1, "        ", Date()},
        {1, "00000000", Date()},
        {1, "20230229", {}, true},
        {1, "2024-1-1", {}, true},
        {2, "T", true},
        {2, "y", true},
        {2, "F", false},
        {2, "n", false},
        {2, "?", Value{}},
        {2, " ", Value{}},
        {2, "X", {}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("\"" + c.stored + "\"");
        // Every case starts from a fresh record. The stored strings are exactly as long as their
        // fields, which keeps the copy below from spilling into the next field.
        auto rec = codec.blankRecord();
        std::memcpy(rec.data() + h.fields[size_t(c.field)].offset, c.stored.data(),
                    c.stored.size());
        // number() reads N fields as get() does and refuses a date or a logical.
        if (c.field == 0 && c.bad)
            expectStoreError([&] { codec.number(rec.data(), c.field, 42); }, ErrorCode::BadValue);
        else if (c.field == 0)
            EXPECT_EQ(Value(codec.number(rec.data(), c.field, 42)), c.expected);
        else if (!c.bad && !isNull(c.expected))
            expectStoreError([&] { codec.number(rec.data(), c.field, 42); }, ErrorCode::Usage);
        if (c.bad) {
            // The number 42 belongs to no stored record; the codec only gets it to put in the
            // message, which is checked below.
            StoreError e =
                expectStoreError([&] { codec.get(rec.data(), c.field, 42); }, ErrorCode::BadValue);
            std::string msg = e.what();
            EXPECT_NE(msg.find("T.DBF"), std::string::npos) << msg;
            EXPECT_NE(msg.find("record 42"), std::string::npos) << msg;
            EXPECT_NE(msg.find("field " + h.fields[size_t(c.field)].name), std::string::npos)
                << msg;
            continue;
        }
        EXPECT_EQ(codec.get(rec.data(), c.field, 42), c.expected);
    }
}

// Numbers as writers store them, at every width and position the fast reading path meets:
// right-aligned digits with the field's decimals, read as the general parser reads them.
TEST(RecordCodec, ReadsStoredNumbersOfEveryWidth) {
    DbfHeader h;
    // The mix covers whole numbers, short and long fractions, and widths up to 20. Field F, with
    // twelve decimals, is used only by the fixed cases; the random loop stops at E.
    h.fields = {{"A", 'N', 4, 0},  {"B", 'N', 12, 2}, {"C", 'N', 20, 4},
                {"D", 'N', 19, 0}, {"E", 'F', 8, 3},  {"F", 'N', 20, 12}};
    layoutDbfHeader(h);
    RecordCodec codec(h, CodePage::windows1250(), "T.DBF");
    // Reads a stored text through both get and number and requires the same answer, so the two
    // paths cannot drift apart.
    auto read = [&](int field, const std::string& stored) {
        auto rec = codec.blankRecord();
        const FieldDef& f = h.fields[size_t(field)];
        // A text shorter than the field leaves the rest as blankRecord made it. The last fixed
        // case has 19 characters for a field of 20, so its number is followed by one filler byte.
        std::memcpy(rec.data() + f.offset, stored.data(),
                    std::min(stored.size(), size_t(f.length)));
        Value v = codec.get(rec.data(), field, 1);
        EXPECT_EQ(Value(codec.number(rec.data(), field, 1)), v);
        return v;
    };
    struct Case {
        int field;
        std::string stored;
        const char* expected;
    } cases[] = {
        {0, "  42", "42"},
        {0, "-999", "-999"},
        {1, "    12345.67", "12345.67"},
        {1, "-12345678.90", "-12345678.90"},
        {1, "123456789.01", "123456789.01"},
        {1, "        0.00", "0.00"},
        {1, "       -0.50", "-0.50"},
        {1, "        1.5 ", "1.50"},
        {2, "  1234567890123.4567", "1234567890123.4567"},
        {3, "1234567890123456789", "1234567890123456789"},
        {3, " 100000000000000000", "100000000000000000"}, // 17 and 18 whole digits
        {3, "  12345678901234567", "12345678901234567"},
        {4, "  -1.500", "-1.500"},
        {5, "     0.000000000001", "0.000000000001"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("\"" + c.stored + "\"");
        EXPECT_EQ(read(c.field, c.stored), Value(*Decimal::parse(c.expected)));
    }
    // The fixed seed gives the same 3000 numbers on every run, so a failure can be repeated.
    std::mt19937_64 rng(7);
    for (int i = 0; i < 3000; ++i) {
        const int field = int(rng() % 5);
        const FieldDef& f = h.fields[size_t(field)];
        // The most whole digits the field can hold once the point, the decimals and a sign have
        // their places. B gives 12 - 3 - 1 = 8, and D gives 19 - 1 = 18, which is also the cap
        // that keeps the bound within int64_t.
        const int digits = std::min(18, f.length - (f.decimals ? f.decimals + 1 : 0) - 1);
        int64_t bound = 1;
        // The limit is drawn again each time the condition is tested, so bound ends between
        // 10^(decimals + 1) and 10^(digits + decimals). For C the largest is 10^(14 + 4) = 10^18,
        // which still fits in int64_t.
        for (int d = 0; d < 1 + int(rng() % uint64_t(digits)) + f.decimals; ++d) bound *= 10;
        const int64_t units = int64_t(rng() % uint64_t(bound)) * (rng() % 3 == 0 ? -1 : 1);
        const std::string text = Decimal(units, f.decimals).toString();
        // Right-aligns the number as a writer would. The subtraction is unsigned and relies on
        // digits having kept a place for the sign: -999.999 fills the 8 characters of E exactly.
        const std::string stored = std::string(size_t(f.length) - text.size(), ' ') + text;
        SCOPED_TRACE("\"" + stored + "\"");
        EXPECT_EQ(read(field, stored), Value(Decimal(units, f.decimals)));
    }
}

TEST(RewriteDbf, AddsAndWidensFieldsKeepingEveryRecord) {
    test::TempDir dir;
    std::string path = dir.file("T.DBF");
    createDbf(path, {{"name", 'C', 4}, {"amount", 'N', 5, 1}, {"born", 'D', 8}});
    test::appendRows(path, {{{text("Ádám"), dec("12.5"), Date(2001, 2, 3)}},
                            {{text("Éva"), dec("-99.9"), Date()}, true},
                            {{text("Ödön"), dec("0"), Date(1999, 12, 31)}}});
    // Old values are found by field name, not position: the new field in second place moves amount
    // to index 2 and born to index 3. The final false keeps deleted records, with their mark.
    rewriteDbf(path,
               {{"NAME", 'C', 10}, {"extra", 'C', 3}, {"AMOUNT", 'N', 9, 3}, {"BORN", 'D', 8}},
               false);
    auto rows = test::readRows(path);
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_FALSE(rows[0].deleted);
    EXPECT_TRUE(rows[1].deleted);
    EXPECT_EQ(rows[0].values[0], Value(padded("Ádám", 10)));
    EXPECT_EQ(rows[1].values[0], Value(padded("Éva", 10)));
    // A field the old table did not have is filled with blanks in every record.
    EXPECT_EQ(rows[2].values[1], Value(std::string("   ")));
    EXPECT_EQ(rows[0].values[2], dec("12.500"));
    EXPECT_EQ(rows[1].values[2], dec("-99.900"));
    EXPECT_EQ(rows[2].values[3], Value(Date(1999, 12, 31)));
    auto t = DbfFile::open(path, OpenMode::ReadOnly);
    EXPECT_EQ(t->header().fields[2].length, 9);
    // No code page is passed to rewriteDbf, so the driver byte has to be carried over from the old
    // header; otherwise the accented bytes would be read under another page.
    EXPECT_EQ(t->header().languageDriver, 0xC8);
}

TEST(RewriteDbf, PacksAndZaps) {
    test::TempDir dir;
    std::string path = dir.file("T.DBF");
    createDbf(path, {{"k", 'C', 2}});
    test::appendRows(path,
                     {{{text("a")}, true}, {{text("b")}}, {{text("c")}, true}, {{text("d")}}});
    // The opened table is a temporary that lives to the end of the statement, so it is still open
    // for reading while rewriteDbf works on the same path. The final true drops the records marked
    // deleted.
    rewriteDbf(path, fieldSpecs(DbfFile::open(path, OpenMode::ReadOnly)->header()), true);
    auto rows = test::readRows(path);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].values[0], Value(std::string("b ")));
    EXPECT_EQ(rows[1].values[0], Value(std::string("d ")));
    EXPECT_FALSE(rows[0].deleted || rows[1].deleted);
    // A record is 3 bytes, the mark and two characters, so two records give 65 + 6 + 1 = 72 bytes
    // and show that the file really shrank.
    EXPECT_EQ(test::readBytes(path).size(), 32 + 32 + 1 + 2 * 3 + 1u);

    // Zapping removes all records but keeps the structure: the 65 header bytes and the end mark
    // remain.
    zapDbf(path);
    auto b = test::readBytes(path);
    EXPECT_EQ(le::get32(&b[4]), 0u);
    EXPECT_EQ(b.size(), 32 + 32 + 1 + 1u);
    EXPECT_EQ(b.back(), 0x1A);
    EXPECT_TRUE(test::readRows(path).empty());
}

TEST(RewriteDbf, RefusesANarrowingThatLosesDataAndChangesNothing) {
    test::TempDir dir;
    std::string path = dir.file("T.DBF");
    createDbf(path, {{"name", 'C', 6}, {"amount", 'N', 6, 2}});
    // Only the second record fills its fields, and it is marked deleted, so the refusals below
    // show that deleted records are checked for loss as well.
    test::appendRows(path, {{{text("ab"), dec("1.5")}}, {{text("abcdef"), dec("999.99")}, true}});
    auto before = test::readBytes(path);
    // Unlike RecordCodec::set, which cuts long text, a rewrite has to refuse "abcdef" in a field
    // of 5. Turning a text field into a number is refused as a wrong request, whatever the values
    // are.
    struct Case {
        std::vector<FieldSpec> fields;
        ErrorCode code;
    } cases[] = {
        {{{"name", 'C', 5}, {"amount", 'N', 6, 2}}, ErrorCode::ValueTooWide},
        {{{"name", 'C', 6}, {"amount", 'N', 5, 2}}, ErrorCode::ValueTooWide},
        {{{"name", 'N', 6}, {"amount", 'N', 6, 2}}, ErrorCode::Usage},
    };
    for (const auto& c : cases) {
        StoreError e = expectStoreError([&] { rewriteDbf(path, c.fields, false); }, c.code);
        // Only a value that does not fit can be traced to a record; the change of type concerns
        // the whole field.
        if (c.code == ErrorCode::ValueTooWide) {
            EXPECT_NE(std::string(e.what()).find("record 2"), std::string::npos) << e.what();
        }
        EXPECT_EQ(test::readBytes(path), before);
    }
    // Looks at the directory after all three refusals, so anything a failed rewrite left beside
    // the table is found.
    for (const auto& e : std::filesystem::directory_iterator(dir.path()))
        EXPECT_EQ(e.path().filename(), "T.DBF") << "temporary file left behind";
}

// Damaged tables: each refused with a StoreError that says what is wrong, the file untouched.
TEST(DbfFile, RefusesDamagedTables) {
    test::TempDir dir;
    dir.keepUnchecked(); // damaged on purpose
    std::string good = dir.file("GOOD.DBF");
    createDbf(good, {{"name", 'C', 5}, {"n", 'N', 4}});
    test::appendRows(good, {{{text("a"), dec("1")}}, {{text("b"), dec("2")}}});
    const auto base = test::readBytes(good);
    // With records of 1 + 5 + 4 = 10 bytes the good file has 97 + 20 + 1 = 118 bytes. The case
    // with count 0xFFFFFFFF guards the size sum: in 32 bits 97 + 10 * 0xFFFFFFFF would wrap to 87
    // and seem to fit.
    const size_t hl = 32 + 2 * 32 + 1;
    // Each damage function edits a copy of the good bytes. The first descriptor starts at 32 and
    // the second at 64; within one, byte 11 is the type and byte 16 the length. The message is a
    // part that the error text has to contain.
    struct Case {
        const char* what;
        std::function<void(std::vector<uint8_t>&)> damage;
        ErrorCode code;
        const char* message;
    } cases[] = {
        {"empty file", [](auto& b) { b.clear(); }, ErrorCode::BadHeader,
         "shorter than a table header"},
        {"cut in the descriptors", [](auto& b) { b.resize(50); }, ErrorCode::BadHeader,
         "field descriptors"},
        {"cut in the records", [&](auto& b) { b.resize(hl + 8); }, ErrorCode::BadHeader,
         "truncated"},
        {"count beyond the file", [](auto& b) { le::put32(&b[4], 1000000); }, ErrorCode::BadHeader,
         "truncated"},
        {"huge count", [](auto& b) { le::put32(&b[4], 0xFFFFFFFF); }, ErrorCode::BadHeader,
         "truncated"},
        {"header length inside descriptors", [](auto& b) { le::put16(&b[8], 40); },
         ErrorCode::BadHeader, "header length 40"},
        {"record length too short", [](auto& b) { le::put16(&b[10], 5); }, ErrorCode::BadHeader,
         "record length 5"},
        {"no terminator",
         [&](auto& b) {
             // Cutting the file at hl as well leaves the X as its last byte, so no 0x0D follows
             // the descriptors.
             b[hl - 1] = 'X';
             b.resize(hl);
         },
         ErrorCode::BadHeader, "field descriptors"},
        {"unknown type", [](auto& b) { b[32 + 11] = 'Z'; }, ErrorCode::BadField,
         "field 1 (NAME): unknown field type 0x5A 'Z'"},
        {"zero-length date",
         [](auto& b) {
             b[64 + 11] = 'D';
             b[64 + 16] = 0;
         },
         ErrorCode::BadField, "field 2 (N): length 0"},
        {"zero-length number", [](auto& b) { b[64 + 16] = 0; }, ErrorCode::BadField,
         "field 2 (N): length 0"},
        {"zero-length text",
         [](auto& b) {
             b[32 + 16] = 0;
             b[32 + 17] = 0;
         },
         ErrorCode::BadField, "field 1 (NAME): length 0"},
        {"logical of width 4", [](auto& b) { b[64 + 11] = 'L'; }, ErrorCode::BadField,
         "needs length 1"},
        {"unknown version", [](auto& b) { b[0] = 0x77; }, ErrorCode::BadHeader,
         "unknown version byte 0x77"},
        {"dBase 7", [](auto& b) { b[0] = 0x04; }, ErrorCode::BadHeader, "48-byte"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto bytes = base;
        c.damage(bytes);
        std::string path = dir.file("BAD.DBF");
        test::writeBytes(path, bytes);
        // Opening alone has to find the damage; no record is read here.
        StoreError e = expectStoreError([&] { DbfFile::open(path, OpenMode::ReadOnly); }, c.code);
        EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
        EXPECT_EQ(e.file(), path);
        // Reading must not repair or rewrite the file, so its bytes are compared after each
        // refusal.
        EXPECT_EQ(test::readBytes(path), bytes);
    }
}

TEST(DbfFile, GarbageInValuesIsABadValueNamingRecordAndField) {
    test::TempDir dir;
    dir.keepUnchecked(); // damaged on purpose
    std::string path = dir.file("G.DBF");
    createDbf(path, {{"n", 'N', 4}, {"d", 'D', 8}});
    test::appendRows(path, {{{dec("1"), Date(2020, 1, 1)}}, {{dec("2"), Date(2020, 1, 2)}}});
    auto b = test::readBytes(path);
    // The header takes 97 bytes and a record 1 + 4 + 8 = 13, so the second record starts at 110.
    // Its number begins one byte later, after the mark, and its date at + 5.
    const size_t rec2 = 32 + 64 + 1 + 13;
    std::memcpy(&b[rec2 + 1], "1x.3", 4);
    std::memcpy(&b[rec2 + 5], "2020AB01", 8);
    test::writeBytes(path, b);
    // Open and readRecord succeed despite the bad bytes, since values are checked only when get
    // decodes them. One bad field therefore does not block the rest of the table.
    auto t = DbfFile::open(path, OpenMode::ReadOnly);
    std::vector<uint8_t> rec(t->header().recordLength);
    t->readRecord(2, rec.data());
    for (int f : {0, 1}) {
        StoreError e =
            expectStoreError([&] { t->codec().get(rec.data(), f, 2); }, ErrorCode::BadValue);
        EXPECT_NE(std::string(e.what()).find("G.DBF: record 2, field " +
                                             t->header().fields[size_t(f)].name),
                  std::string::npos)
            << e.what();
    }
    EXPECT_EQ(test::readBytes(path), b);
    // The table has two records, so asking for a third is the caller's mistake and reported as
    // Usage, not as bad data.
    expectStoreError([&] { t->readRecord(3, rec.data()); }, ErrorCode::Usage);
}

TEST(DbfFile, MemoBlocksOutsideTheMemoFileAreBadValues) {
    test::TempDir dir;
    // A FoxPro table with one memo field, and a memo file of 2 blocks of 64 bytes.
    DbfHeader h;
    h.version = 0xF5;
    h.fields = {{"M", 'M', 10}};
    layoutDbfHeader(h);
    h.recordCount = 3;
    auto bytes = encodeDbfHeader(h);
    // Each record holds its block number as ten characters, right-aligned: one valid block, one
    // past the end of the memo file, and blanks for no memo.
    for (const char* block : {"         1", "         9", "          "}) {
        bytes.push_back(' ');
        bytes.insert(bytes.end(), block, block + 10);
    }
    bytes.push_back(0x1A);
    test::writeBytes(dir.file("MEMO.DBF"), bytes);
    std::vector<uint8_t> fpt(128, 0);
    fpt[7] = 64; // block size 64, big-endian
    const char memo[] = "hello";
    // Block 1 starts at byte 64. It opens with two big-endian 32-bit numbers, the type (1 for
    // text) and the length (5), whose last bytes are set here; the text follows at 64 + 8 = 72.
    fpt[64 + 3] = 1;
    fpt[64 + 7] = 5;
    std::memcpy(&fpt[72], memo, 5);
    // The memo file's name is in lower case beside an upper-case table, so finding it must not
    // depend on matching case.
    test::writeBytes(dir.file("memo.FPT"), fpt);

    auto t = DbfFile::open(dir.file("MEMO.DBF"), OpenMode::ReadOnly);
    ASSERT_NE(t->memo(), nullptr);
    std::vector<uint8_t> rec(t->header().recordLength);
    t->readRecord(1, rec.data());
    EXPECT_EQ(t->codec().get(rec.data(), 0, 1), Value(std::string("hello")));
    t->readRecord(2, rec.data());
    // Block 9 would start at 9 * 64 = 576, far beyond the 128 bytes of the memo file.
    StoreError e = expectStoreError([&] { t->codec().get(rec.data(), 0, 2); }, ErrorCode::BadValue);
    EXPECT_NE(std::string(e.what()).find("memo block 9"), std::string::npos) << e.what();
    t->readRecord(3, rec.data());
    EXPECT_TRUE(isNull(t->codec().get(rec.data(), 0, 3)));

    // A length running past the end of the memo file.
    fpt[64 + 7] = 200;
    // The text would now run to 72 + 200 = 272 in a file of 128 bytes. The table is opened again
    // below so that the changed memo file is the one read.
    test::writeBytes(dir.file("memo.FPT"), fpt);
    t = DbfFile::open(dir.file("MEMO.DBF"), OpenMode::ReadOnly);
    t->readRecord(1, rec.data());
    expectStoreError([&] { t->codec().get(rec.data(), 0, 1); }, ErrorCode::BadValue);
    EXPECT_EQ(test::readBytes(dir.file("memo.FPT")), fpt);

    // Without its memo file the table still opens and memos read as null.
    std::filesystem::remove(dir.file("memo.FPT"));
    t = DbfFile::open(dir.file("MEMO.DBF"), OpenMode::ReadOnly);
    EXPECT_EQ(t->memo(), nullptr);
    t->readRecord(1, rec.data());
    EXPECT_TRUE(isNull(t->codec().get(rec.data(), 0, 1)));
}

TEST(DbfDump, EscapesAndFormatsValues) {
    test::TempDir dir;
    std::string path = dir.file("D.DBF");
    createDbf(path, {{"t", 'C', 6}, {"n", 'N', 6, 2}, {"d", 'D', 8}, {"l", 'L', 1}});
    // The first text has four characters in a field of six, which leaves two padding bytes; the
    // second of them is overwritten below.
    test::appendRows(path, {{{text("a\"\\ő"), dec("-1.5"), Date(2024, 1, 2), true}, true},
                            {{text(""), dec("0"), Date(), Value{}}}});
    // The header is 161 bytes and a record 22. The first edit hits the last byte of T in record 1,
    // the second the last byte of record 2, which is its logical.
    auto b = test::readBytes(path);
    b[32 + 4 * 32 + 1 + 1 + 5] = 0x01;  // a control byte in the text padding... kept visible
    b[32 + 4 * 32 + 1 + 22 + 21] = '?'; // another program's null logical: shown as null
    test::writeBytes(path, b);
    auto t = DbfFile::open(path, OpenMode::ReadOnly);
    EXPECT_EQ(
        dumpHeaderJson(t->header(), t->codec().codePage()),
        R"({"version":3,"codepage":"cp1250","fields":[{"name":"T","type":"C","len":6,"dec":0},)"
        R"({"name":"N","type":"N","len":6,"dec":2},{"name":"D","type":"D","len":8,"dec":0},)"
        R"({"name":"L","type":"L","len":1,"dec":0}]})");
    std::vector<uint8_t> rec(t->header().recordLength);
    t->readRecord(1, rec.data());
    // Trailing blanks are dropped from text, but the control byte now ends it, so the blank before
    // that byte stays. Numbers are dumped as strings with the field's decimals, which keeps -1.50
    // exact.
    EXPECT_EQ(
        dumpRecordJson(*t, rec.data(), 1),
        R"({"recno":1,"deleted":true,"values":{"T":"a\"\\ő \u0001","N":"-1.50","D":"20240102","L":true}})");
    t->readRecord(2, rec.data());
    EXPECT_EQ(dumpRecordJson(*t, rec.data(), 2),
              R"({"recno":2,"deleted":false,"values":{"T":"","N":"0.00","D":"","L":null}})");
}

// One line of ';'-separated values with "" quoting.
std::vector<std::string> splitCsv(const std::string& line) {
    // Starting with one empty column means out.back() is valid from the first character, and an
    // empty line gives one empty column.
    std::vector<std::string> out(1);
    bool quoted = false;
    for (size_t i = 0; i < line.size(); ++i) {
        char c = line[i];
        if (quoted) {
            // Has to be tested before the closing quote: two quotes inside a quoted column stand
            // for one. The input "a;""b""";c gives the columns a;"b" and c.
            if (c == '"' && i + 1 < line.size() && line[i + 1] == '"') {
                out.back() += '"';
                ++i;
            } else if (c == '"') {
                quoted = false;
            } else {
                out.back() += c;
            }
        } else if (c == '"') {
            quoted = true;
        } else if (c == ';') {
            // A new column is opened at the separator, so a line ending in ';' yields an empty
            // last column.
            out.emplace_back();
        } else {
            out.back() += c;
        }
    }
    return out;
}

TEST(DbfFile, ReadsTheHungarianDiagnosisMaster) {
    std::string path = test::testData("hu/BNOTORZS.DBF");
    std::ifstream csv(test::testData("hu/BNOTORZS.utf8.csv"));
    if (!csv) GTEST_SKIP() << "no Hungarian test data";
    auto t = DbfFile::open(path, OpenMode::ReadOnly);
    ASSERT_EQ(t->header().recordCount, 11681u);
    EXPECT_EQ(t->codec().codePage().name(), "cp852");
    std::string line;
    std::getline(csv, line); // column names
    // All records are read with a single call into one buffer. The cast makes the multiplication
    // run in size_t.
    std::vector<uint8_t> recs(size_t(t->header().recordCount) * t->header().recordLength);
    t->readRecords(1, t->header().recordCount, recs.data());
    int nameField = t->header().fieldIndex("nev");
    ASSERT_GE(nameField, 0);
    uint32_t recno = 0;
    int mismatches = 0;
    // Stops after five mismatches so that a systematic error does not flood the output. The record
    // count check at the end then normally fails too.
    while (std::getline(csv, line) && mismatches < 5) {
        ++recno;
        // Record numbers start at 1 and the buffer at 0. recno is passed to get as well, for use
        // in its error messages.
        const uint8_t* rec = recs.data() + size_t(recno - 1) * t->header().recordLength;
        // KOD10;JEL;NEV;...: compare the code and the name, texts trimmed.
        std::vector<std::string> cols = splitCsv(line);
        ASSERT_EQ(cols.size(), 8u) << line;
        std::string name = std::get<std::string>(t->codec().get(rec, nameField, recno));
        // For an all-blank name find_last_not_of returns npos, and npos + 1 wraps to 0, so the
        // whole text is erased as intended.
        name.erase(name.find_last_not_of(' ') + 1);
        std::string kod = std::get<std::string>(t->codec().get(rec, 0, recno));
        kod.erase(kod.find_last_not_of(' ') + 1);
        if (kod != cols[0] || name != cols[2]) {
            ++mismatches;
            ADD_FAILURE() << "record " << recno << ": " << kod << " " << name << " vs " << line;
        }
    }
    // Without this a CSV with fewer lines than the table has records would pass with the rest
    // uncompared.
    EXPECT_EQ(recno, 11681u);
}

} // namespace
} // namespace wz::store
