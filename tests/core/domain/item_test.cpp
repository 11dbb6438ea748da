/*
 * Builds item tables of differing shapes in a temporary directory and checks how a record becomes
 * an Item and back. The same field may be a character, numeric or logical column, or be absent,
 * and the reader has to settle on one meaning for all of these. lookupItem finds a record by its
 * code, while readItem and writeItem work on the record the table stands on. The last test turns
 * the code texts that come out of this into percentages.
 */
#include "core/domain/item.h"

#include "core/store/session.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

namespace wz::domain {
namespace {

using store::Decimal;
using store::Value;

class ItemRead : public ::testing::Test {
protected:
    // Creates the table with an index on cikk and opens it in that order. The file name is fixed,
    // so a test that calls this twice has to close the first table before the second call.
    store::Table& create(const std::vector<store::FieldSpec>& fields) {
        const std::string path = dir.file("items.dbf");
        store::Session::createTable(path, fields, {{"cikk", "cikk"}});
        return session.open(path, store::openOptions("", "cikk"));
    }
    // Declared ahead of the session so that it outlives it: members are destroyed in reverse
    // order, and the open tables lie in this directory.
    test::TempDir dir;
    store::Session session;
};

TEST_F(ItemRead, AnOlderItemMasterReadsMissingFieldsAsZeroBlankOrFalse) {
    store::Table& t = create({{"cikk", 'C', 9},
                              {"cikknev", 'C', 20},
                              {"far", 'N', 12, 2},
                              {"tbsz", 'C', 3},
                              {"rkgy", 'L', 1}});
    t.appendBlank();
    t.replace("cikk", Value(std::string("111")));
    t.replace("cikknev", Value(std::string("Mankó")));
    // A Decimal is given as its digits and its scale, so this is 1234.56 forint, which is the
    // 123456 fillér expected below.
    t.replace("far", Value(Decimal(123456, 2)));
    t.replace("tbsz", Value(std::string(" 90")));
    t.replace("rkgy", Value(true));
    const auto item = lookupItem(t, "111  ");
    ASSERT_TRUE(item);
    EXPECT_EQ(item->cikk, "111");
    // Six bytes, not five, because "ó" takes two in UTF-8.
    EXPECT_EQ(item->cikknev.substr(0, 6), "Mankó");
    EXPECT_EQ(item->far, Money::fromFiller(123456));
    EXPECT_EQ(item->tbsz, " 90");
    EXPECT_TRUE(item->rkgy);
    // From here on the fields have no column in this table. They must come back as defaults and
    // not as an error, so that a table with fewer columns stays readable.
    EXPECT_EQ(item->r100ft, Money());
    EXPECT_EQ(item->tbar, Money());
    EXPECT_FALSE(item->r100);
    EXPECT_EQ(item->afa, "");
    EXPECT_TRUE(item->ufd.empty());
    EXPECT_FALSE(lookupItem(t, "11"));  // a prefix is not the item
    EXPECT_FALSE(lookupItem(t, "   ")); // nor is a blank code
}

TEST_F(ItemRead, TheFundSourceMarksFlagsWithIAndCodesAsNumbers) {
    store::Table& t = create({{"cikk", 'C', 9},
                              {"tbsz", 'N', 3},
                              {"afa", 'N', 3},
                              {"r100", 'C', 1},
                              {"rhon", 'C', 1},
                              {"tbft", 'C', 12}});
    t.appendBlank();
    t.replace("cikk", Value(std::string("999999999")));
    t.replace("tbsz", Value(Decimal(98, 0)));
    t.replace("afa", Value(Decimal(5, 0)));
    t.replace("r100", Value(std::string("I")));
    t.replace("rhon", Value(std::string("N")));
    // An amount held as text, with leading blanks and a decimal comma: 12,50 forint reads as 1250
    // fillér.
    t.replace("tbft", Value(std::string("  12,50")));
    const auto item = lookupItem(t, "999999999");
    ASSERT_TRUE(item);
    // A numeric column yields the bare digits "98", whereas a character column keeps its padding,
    // as " 90" does in the test above. Code that compares these texts directly would see two
    // different values.
    EXPECT_EQ(item->tbsz, "98");
    EXPECT_EQ(item->afa, "5");
    EXPECT_TRUE(item->r100);
    EXPECT_FALSE(item->rhon);
    EXPECT_EQ(item->tbft, Money::fromFiller(1250));
}

TEST_F(ItemRead, AnAmountBeyondFillerIsRefusedAndThePositionKept) {
    store::Table& t = create({{"cikk", 'C', 9}, {"far", 'N', 20, 0}});
    for (const char* code : {"1", "2"}) {
        t.appendBlank();
        t.replace("cikk", Value(std::string(code)));
    }
    // Written to the record appended last, which is "2"; record "1" keeps a readable price. In
    // fillér the amount is 10^19, past the int64 limit of about 9.2 x 10^18.
    t.replace("far", Value(Decimal(100000000000000000LL, 0))); // 10^17 Ft
    // With no order selected, the lookup must still find its record by code.
    t.setOrder("");
    t.goTo(1);
    EXPECT_TRUE(lookupItem(t, "1"));
    EXPECT_THROW(lookupItem(t, "2"), AmountOutOfRange);
    // readItem takes no code, so the table has to stand on the oversized record first.
    t.goTo(2);
    EXPECT_THROW(readItem(t), AmountOutOfRange);
}

TEST_F(ItemRead, WhatIsWrittenReadsBackInEitherShapeOfTable) {
    Item in;
    in.cikk = "300000001";
    in.cikknev = "Kerekesszék";
    in.far = Money::fromFiller(1234567);
    in.tbft = Money::fromFiller(1000);
    in.tbsz = " 90";
    in.afa = "  5";
    in.r100 = true;
    in.ufd = store::Date(2024, 5, 31);
    // The item master's shape, and the fund source's: codes as numbers, flags as "I".
    const std::vector<std::vector<store::FieldSpec>> shapes = {{{"cikk", 'C', 9},
                                                                {"cikknev", 'C', 40},
                                                                {"far", 'N', 12, 2},
                                                                {"tbft", 'N', 12, 2},
                                                                {"tbsz", 'C', 3},
                                                                {"afa", 'C', 3},
                                                                {"r100", 'L', 1},
                                                                {"ufd", 'D', 8}},
                                                               {{"cikk", 'C', 9},
                                                                {"cikknev", 'C', 40},
                                                                {"far", 'N', 12, 2},
                                                                {"tbft", 'N', 12, 2},
                                                                {"tbsz", 'N', 3},
                                                                {"afa", 'N', 3},
                                                                {"r100", 'C', 1},
                                                                {"r90", 'C', 1}}};
    for (size_t i = 0; i < shapes.size(); ++i) {
        SCOPED_TRACE(i);
        store::Table& t = create(shapes[i]);
        t.appendBlank();
        // The second shape has no ufd and the first no r90. Writing has to pass over such fields
        // without failing.
        writeItem(t, in);
        const Item out = readItem(t);
        EXPECT_EQ(out.cikk, in.cikk);
        EXPECT_EQ(out.cikknev, in.cikknev);
        EXPECT_EQ(out.far, in.far);
        EXPECT_EQ(out.tbft, in.tbft);
        // Compared as numbers because the text depends on the column: " 90" comes back from the
        // character column, "90" from the numeric one.
        EXPECT_EQ(supportPercent(out.tbsz), 90);
        EXPECT_EQ(vatRate(out.afa), 5);
        EXPECT_TRUE(out.r100);
        EXPECT_FALSE(out.r90);
        // The date survives only in the first shape, which has a column for it.
        EXPECT_EQ(out.ufd, i == 0 ? in.ufd : store::Date());
        // Frees items.dbf for the next round, where create() makes it anew under the same name.
        session.close(t.alias());
    }
}

TEST(CodeValues, SupportPercentAndVatRate) {
    struct Case {
        const char* code;
        int support, vat;
    };
    // The two readings part at "5%": as a support code it is not a number and gives 0, as a VAT
    // code its leading digits count and give 5. Codes of letters give 0 in both.
    const Case cases[] = {
        {" 90", 90, 90}, {"100", 100, 100}, {"  5", 5, 5}, {" NT", 0, 0},   {"FIX", 0, 0},
        {"TAM", 0, 0},   {"", 0, 0},        {"5%", 0, 5},  {"098", 98, 98},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(supportPercent(c.code), c.support) << c.code;
        EXPECT_EQ(vatRate(c.code), c.vat) << c.code;
    }
}

} // namespace
} // namespace wz::domain
