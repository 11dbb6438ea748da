// Decoding the specialist's 43-character barcode and writing it into the header.
#include "prescriptions/extra_barcode.h"

#include "rx_fixture.h"

namespace wz::prescriptions::test {
namespace {

using wz::test::ShownMessage;

// The defaults form a valid barcode, so a test changes just the part it is about. Their widths are
// 3, 9, 6, 1, 9, 3, 5, 2, 3, 1 and 1, together 43 characters.
struct Parts {
    std::string day = "058";
    std::string taj = "123456788";
    std::string bno = "662345"; // "B" as 66, then 2, 3, 4, 5
    std::string jog = "1";
    std::string ttt = "310000001";
    std::string qty = "002";
    std::string stamp = "12345";
    std::string months = "03";
    std::string sw = "123";
    std::string valid = "2";
    std::string flags = "4";
    std::string text() const {
        // The order is the layout itself: parts are found by position, so a part of another width
        // shifts everything after it.
        return day + taj + bno + jog + ttt + qty + stamp + months + sw + valid + flags;
    }
};

const core::Date kToday(2024, 6, 1);

TEST(ExtraBarcode, DecodesEveryPart) {
    wz::test::ScriptedMessages messages;
    const Parts p;
    ASSERT_EQ(p.text().size(), kExtraBarcodeLength);
    const auto d = decodeExtraBarcode(p.text(), kToday, messages);
    EXPECT_EQ(d.evk, p.text());
    EXPECT_EQ(d.fdat, core::Date(2024, 2, 27));
    EXPECT_EQ(d.taj, "123456788");
    // The flag 4 puts an H in place of the fourth character; without it the code would be B2345.
    EXPECT_EQ(d.bno, "B23H5");
    EXPECT_EQ(d.jog, 1);
    EXPECT_EQ(d.jogName, "Normatív");
    EXPECT_EQ(d.fttt, "310000001");
    EXPECT_EQ(d.fmenny, m("2"));
    EXPECT_EQ(d.szpecs, "12345");
    EXPECT_EQ(d.szjdat, "03");
    EXPECT_EQ(d.swazon, "123");
    EXPECT_EQ(d.vcikdat, "2");
    EXPECT_EQ(d.validFrom, core::Date(2023, 12, 1)); // two months back, across the year end
    EXPECT_EQ(d.hely, "N");
    EXPECT_TRUE(messages.shown.empty());
}

struct DateCase {
    const char* day;
    core::Date today;
    core::Date expected;
};

// The barcode has a day of the year but no year. The current year is used unless that gives a date
// after today: day 200 would be 2024-07-18, later than March 1, so it becomes day 200 of 2023,
// which is July 19 because that year has no leap day.
const DateCase kDateCases[] = {
    {"058", core::Date(2024, 2, 27), core::Date(2024, 2, 27)}, // today itself
    {"059", core::Date(2024, 2, 27), core::Date(2023, 2, 28)}, // after today: last year
    {"366", core::Date(2024, 12, 31), core::Date(2024, 12, 31)},
    {"001", core::Date(2025, 1, 1), core::Date(2025, 1, 1)},
    {"200", core::Date(2024, 3, 1), core::Date(2023, 7, 19)},
};

class BarcodeDate : public ::testing::TestWithParam<DateCase> {};

TEST_P(BarcodeDate, DayOfYear) {
    wz::test::ScriptedMessages messages;
    Parts p;
    p.day = GetParam().day;
    EXPECT_EQ(decodeExtraBarcode(p.text(), GetParam().today, messages).fdat, GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(ExtraBarcode, BarcodeDate, ::testing::ValuesIn(kDateCases));

struct FlagCase {
    const char* flags;
    const char* bno;
    const char* hely;
    const char* szpecs;
};

// The digit is a sum of three independent flags: 4 sets the H in the diagnosis, 2 changes the
// place from N to I, and 1 puts a 1 before the stamp number. So 7 does all three and 0 none.
const FlagCase kFlagCases[] = {
    {"7", "B23H5", "I", "112345"}, {"0", "B2345", "N", "12345"},  {"4", "B23H5", "N", "12345"},
    {"2", "B2345", "I", "12345"},  {"1", "B2345", "N", "112345"},
};

class BarcodeFlags : public ::testing::TestWithParam<FlagCase> {};

TEST_P(BarcodeFlags, Flags) {
    wz::test::ScriptedMessages messages;
    Parts p;
    p.flags = GetParam().flags;
    const auto d = decodeExtraBarcode(p.text(), kToday, messages);
    EXPECT_EQ(d.bno, GetParam().bno);
    EXPECT_EQ(d.hely, GetParam().hely);
    EXPECT_EQ(d.szpecs, GetParam().szpecs);
}

INSTANTIATE_TEST_SUITE_P(ExtraBarcode, BarcodeFlags, ::testing::ValuesIn(kFlagCases));

struct TitleCase {
    const char* digit;
    int jog;
    const char* name;
    bool fullPriceError;
};

// The stored title can differ from the digit read: 9 is stored as 7. A digit 7 in the barcode also
// yields 7, but without a name and with an error box, so the number alone does not tell the two
// apart. A blank falls back to 1, unnamed and without a message.
const TitleCase kTitleCases[] = {
    {"1", 1, "Normatív", false},     {"3", 3, "Közgyógy", false}, {"8", 8, "Kgy+Eü.kiemelt", false},
    {"9", 7, "Kgy+Eü.emelt", false}, {" ", 1, "", false},         {"7", 7, "", true},
};

class BarcodeTitle : public ::testing::TestWithParam<TitleCase> {};

TEST_P(BarcodeTitle, StoredTitleAndName) {
    wz::test::ScriptedMessages messages;
    Parts p;
    p.jog = GetParam().digit;
    const auto d = decodeExtraBarcode(p.text(), kToday, messages);
    EXPECT_EQ(d.jog, GetParam().jog);
    EXPECT_EQ(d.jogName, GetParam().name);
    if (GetParam().fullPriceError) {
        ASSERT_EQ(messages.shown.size(), 1u);
        EXPECT_EQ(messages.shown[0],
                  (ShownMessage{"error", "Teljes áras vényrögzítést nem támogat a rendszer!", ""}));
    } else {
        EXPECT_TRUE(messages.shown.empty());
    }
}

INSTANTIATE_TEST_SUITE_P(ExtraBarcode, BarcodeTitle, ::testing::ValuesIn(kTitleCases));

TEST(ExtraBarcode, ReaderUmlautsAreZeros) {
    wz::test::ScriptedMessages messages;
    Parts p;
    p.day = "ö58";
    p.qty = "Ö02";
    const auto d = decodeExtraBarcode(p.text(), kToday, messages);
    // The kept text has the zeros too, so it equals the barcode read without umlauts.
    EXPECT_EQ(d.evk, Parts().text());
    EXPECT_EQ(d.fdat, core::Date(2024, 2, 27));
    EXPECT_EQ(d.fmenny, m("2"));
}

TEST(ExtraBarcode, ValidityStart) {
    wz::test::ScriptedMessages messages;
    Parts p;
    // Zero means valid from the prescribing date itself. Any other digit tested goes back that
    // many months and takes the first day: 9 months before 2024-01-10 gives 2023-04-01.
    p.valid = "0";
    EXPECT_EQ(decodeExtraBarcode(p.text(), kToday, messages).validFrom, core::Date(2024, 2, 27));
    p.valid = "1";
    EXPECT_EQ(decodeExtraBarcode(p.text(), kToday, messages).validFrom, core::Date(2024, 1, 1));
    p.day = "010";
    p.valid = "9";
    EXPECT_EQ(decodeExtraBarcode(p.text(), kToday, messages).validFrom, core::Date(2023, 4, 1));
}

TEST(ExtraBarcode, ShortOrGarbledTextDecodesWithoutFailing) {
    wz::test::ScriptedMessages messages;
    // The text ends inside the TAJ part, which is padded with blanks to its nine characters. The
    // parts after it behave as blank, hence title 1.
    const auto d = decodeExtraBarcode("05812", kToday, messages);
    EXPECT_EQ(d.fdat, core::Date(2024, 2, 27));
    EXPECT_EQ(d.taj, "12       ");
    EXPECT_EQ(d.jog, 1);
    EXPECT_EQ(d.bno.size(), 5u);
    // The first two characters of the diagnosis should be a number for its letter; when they are
    // not, a question mark takes its place. An unreadable quantity becomes 0.
    const auto g = decodeExtraBarcode(std::string(43, 'x'), kToday, messages);
    EXPECT_EQ(g.bno, "?xxxx");
    EXPECT_EQ(g.fmenny, m("0"));
}

TEST(ExtraBarcode, MonthsSinceRecommendation) {
    EXPECT_EQ(monthsSinceRecommendation(core::Date(2024, 1, 31), core::Date(2023, 11, 1)), 2);
    // The order of the two dates does not matter, and the days of the month are not compared here:
    // November 1 to January 31 is 2.
    EXPECT_EQ(monthsSinceRecommendation(core::Date(2023, 11, 1), core::Date(2024, 1, 31)), 2);
    EXPECT_EQ(monthsSinceRecommendation(core::Date(2024, 1, 5), core::Date(2016, 1, 5)), 96);
    // Up to 96 months the count is exact; 97 is already stored as 99, which keeps the text within
    // two digits.
    EXPECT_EQ(monthsSinceRecommendation(core::Date(2024, 2, 5), core::Date(2016, 1, 5)), 99);
    EXPECT_EQ(monthsSinceRecommendation(core::Date(2024, 1, 5), core::Date(2015, 1, 5)), 99);
    EXPECT_EQ(szjdatText(2), "02");
    EXPECT_EQ(szjdatText(99), "99");
}

class ExtraHeader : public RxFixture {};

TEST_F(ExtraHeader, WritesTheDecodedFields) {
    Parts p;
    p.jog = "9";
    p.flags = "7";
    const auto d = decodeExtraBarcode(p.text(), kToday, messages);
    writeExtraToHeader(*forg, d);
    EXPECT_EQ(forg->trimmed("taj"), "123456788");
    EXPECT_EQ(forg->date("fdat"), store::Date(2024, 2, 27));
    EXPECT_EQ(forg->trimmed("bno"), "B23H5");
    EXPECT_EQ(forg->trimmed("szpecs"), "112345");
    EXPECT_EQ(forg->trimmed("szjdat"), "03");
    EXPECT_EQ(forg->trimmed("swazon"), "123");
    EXPECT_EQ(forg->trimmed("vcikdat"), "2");
    EXPECT_EQ(forg->trimmed("hely"), "I");
    EXPECT_EQ(head("fmenny"), m("2"));
    EXPECT_EQ(forg->trimmed("fttt"), "310000001");
    EXPECT_EQ(forg->trimmed("evk"), p.text());
    // The header gets the stored title 7, not the 9 read from the barcode.
    EXPECT_EQ(head("jog"), m("7"));
}

TEST_F(ExtraHeader, PrescribedItemCaption) {
    domain::Item own = rxItem();
    own.cikk = "310000001";
    addItem(own);
    micikkek->appendBlank();
    micikkek->replace("cikk", std::string("310000002"));
    micikkek->replace("cikknev", std::string("Alap"));
    micikkek->replace("kisz", std::string("2 db"));
    bool inOwn = false;
    EXPECT_EQ(prescribedItemCaption(*cikkek, micikkek, "310000001", inOwn),
              "Termék 310000001  # 1 db");
    EXPECT_TRUE(inOwn);
    // Falls back to the second table when the own list lacks the item, and resets inOwn, which was
    // still true from the call before.
    EXPECT_EQ(prescribedItemCaption(*cikkek, micikkek, "310000002", inOwn), "Alap  # 2 db");
    EXPECT_FALSE(inOwn);
    EXPECT_EQ(prescribedItemCaption(*cikkek, micikkek, "310000003", inOwn), "Ismeretlen TTT !");
    EXPECT_FALSE(inOwn);
}

} // namespace
} // namespace wz::prescriptions::test
