/*
 * Checks the table definitions against three things: the store that creates and opens them, the
 * fixed-width lines of the settlement files, and the tag catalog. Tests that need a real table
 * build one through Created, which writes it into a temporary directory and opens it in its own
 * session; the others read the definitions directly. Field order, widths and tags are pinned
 * because file offsets and seeks depend on them, so a changed definition shows up here first.
 */
#include "core/schema/schema.h"

#include "core/store/session.h"
#include "core/store/store_error.h"
#include "core/store/tag_catalog.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <fstream>

namespace wz::core {
namespace {

using store::Session;

// Opens a freshly created table of the given definition.
struct Created {
    test::TempDir dir;
    // Members are destroyed in reverse order, so the session goes before the directory that holds
    // its open table.
    Session session;
    // Refers to the table opened in session, so it is usable only while that session keeps the
    // table open.
    store::Table* table = nullptr;
    explicit Created(const TableDefn& d) {
        std::string path = dir.file(d.name + ".dbf");
        createTable(d, path);
        table = &session.open(path, store::openOptions("t", "", true));
    }
};

TEST(SchemaLookup, FindsByNameInAnyCaseAndRefusesUnknownNames) {
    ASSERT_NE(findTableDefn("FORG"), nullptr);
    // Compares pointers, not contents: both spellings must lead to the same stored definition.
    EXPECT_EQ(findTableDefn("Forg"), findTableDefn("forg"));
    EXPECT_EQ(findTableDefn("forg")->place, TablePlace::Organisation);
    EXPECT_EQ(findTableDefn("nosuch"), nullptr);
    EXPECT_EQ(findTableDefn(""), nullptr);
    try {
        // findTableDefn answers an unknown name with null, while tableDefn throws, so its callers
        // need no null check. The error carries the name both as its file and within its text.
        tableDefn("nosuch");
        FAIL() << "no error";
    } catch (const UnknownName& e) {
        EXPECT_EQ(e.file(), "nosuch");
        EXPECT_NE(std::string(e.what()).find("nosuch"), std::string::npos);
    }
}

TEST(SchemaLookup, NamesAreUniqueAndLowerCase) {
    std::vector<std::string> names;
    for (const TableDefn& t : allTableDefns()) {
        names.push_back(t.name);
        for (const FieldDefn& f : t.fields)
            EXPECT_TRUE(std::none_of(f.name.begin(), f.name.end(), ::isupper)) << t.name;
    }
    // adjacent_find sees only neighbouring duplicates, so the names must be sorted first.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(std::adjacent_find(names.begin(), names.end()), names.end());
}

// Every table the program knows can be created and comes back from the store as defined:
// field names, types, widths, decimals in order, and the tags.
TEST(SchemaCreate, EveryTableRoundTripsThroughTheStore) {
    std::vector<TableDefn> all = allTableDefns();
    // The template comes from a function of its own, so it is added here to go through the same
    // round trip.
    all.push_back(xtbforgTemplateDefn());
    for (const TableDefn& d : all) {
        SCOPED_TRACE(d.name);
        Created c(d);
        store::Table& t = *c.table;
        // Must stop the test on a mismatch, because the loop below uses the store's field count to
        // index the definition.
        ASSERT_EQ(t.fieldCount(), int(d.fields.size()));
        for (int i = 0; i < t.fieldCount(); ++i) {
            const auto& f = t.field(i);
            // Looking the defined name up must give the same position, which proves both the name
            // and the order.
            EXPECT_EQ(t.fieldIndex(d.fields[size_t(i)].name), i);
            EXPECT_EQ(f.type, d.fields[size_t(i)].type);
            EXPECT_EQ(f.length, d.fields[size_t(i)].length);
            EXPECT_EQ(f.decimals, d.fields[size_t(i)].decimals);
        }
        std::vector<std::string> want;
        for (const auto& tag : d.tags) want.push_back(tag.name);
        std::vector<std::string> got = t.tagNames();
        // Both lists are sorted because the order in which the store reports tags is not under
        // test here.
        std::sort(want.begin(), want.end());
        std::sort(got.begin(), got.end());
        EXPECT_EQ(got, want);
        EXPECT_TRUE(t.check().empty());
    }
}

TEST(SchemaCreate, OverwritesAnExistingTableAndItsRecords) {
    test::TempDir dir;
    std::string path = dir.file("forg.dbf");
    createTable(tableDefn("forg"), path);
    {
        // The inner block ends this session, and with it the open table, before createTable writes
        // over the same path.
        Session s;
        store::Table& t = s.open(path);
        t.appendBlank();
        // The number is right-aligned in six characters, and seeks must use the same padding.
        t.replace("sorszam", store::Value(std::string("     1")));
        t.replace("taj", store::Value(std::string("Őrház utca")));
        EXPECT_EQ(t.trimmed("taj"), "Őrház utca");
    }
    createTable(tableDefn("forg"), path);
    Session s;
    store::Table& t = s.open(path, store::openOptions("", "sorszam"));
    EXPECT_EQ(t.recordCount(), 0u);
    // The old key must be gone from the tag as well; an index left over from the first table would
    // still find it.
    EXPECT_FALSE(t.seek("     1"));
}

// The settlement tables are written field after field into fixed-width files: the record
// (after the deleted mark) is the file line, and fields sit at the file's offsets.
TEST(SchemaSettlement, RecordLengthsMatchTheFileLines) {
    // The deleted mark takes one byte before the line, so a 51-character tbfej line makes a record
    // of 52 and a 382-character tbforg line one of 383.
    struct Case {
        const char* table;
        int recordLength; // with the deleted mark
        size_t fields;
    } cases[] = {
        {"tbfej", 1 + 51, 10},    {"tbforg", 1 + 382, 44},   {"tbforg6", 1 + 400, 44},
        {"xtbforg", 1 + 382, 44}, {"xtbforg6", 1 + 400, 44},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.table);
        Created t(tableDefn(c.table));
        EXPECT_EQ(t.table->header().recordLength, c.recordLength);
        EXPECT_EQ(tableDefn(c.table).fields.size(), c.fields);
        // With character fields alone the stored record is the same text as the file line.
        for (const FieldDefn& f : tableDefn(c.table).fields) EXPECT_EQ(f.type, 'C') << f.name;
    }
}

TEST(SchemaSettlement, ItemFieldsSitAtTheirFileOffsets) {
    // Offset 0 is the deleted mark, so the first field starts at 1. The gap between the two
    // layouts grows along the record: none up to pecset, 2 from naplo (84 and 86), 17 from
    // magioszt (177 and 194) and 18 from szjdat (361 and 379), which is the whole difference
    // between 382 and 400.
    struct Case {
        const char* field;
        int narrow; // offset in the 382-character record
        int wide;   // in the 400-character record
    } cases[] = {
        {"fdat", 1, 1},         {"elszkod", 40, 40},   {"orvos", 50, 50},
        {"pecset", 77, 77},     {"naplo", 84, 86},     {"ttt", 94, 96},
        {"munkalap", 125, 127}, {"forgkod", 161, 163}, {"engszam", 167, 169},
        {"magioszt", 177, 194}, {"menny", 181, 198},   {"kvaft", 243, 260},
        {"igenybe", 255, 272},  {"trazonv", 324, 341}, {"szpecs", 356, 373},
        {"szjdat", 361, 379},   {"cito", 368, 386},    {"fmenny", 369, 387},
    };
    Created narrow(tableDefn("tbforg"));
    Created wide(tableDefn("tbforg6"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.field);
        const store::Table& n = *narrow.table;
        const store::Table& w = *wide.table;
        EXPECT_EQ(n.field(n.fieldIndex(c.field)).offset, c.narrow);
        EXPECT_EQ(w.field(w.fieldIndex(c.field)).offset, c.wide);
    }
    Created fej(tableDefn("tbfej"));
    const store::Table& f = *fej.table;
    EXPECT_EQ(f.field(f.fieldIndex("recdb")).offset, 18);
    // afakor is the last field; starting at 50 in a record of 52 bytes, it fills the final two.
    EXPECT_EQ(f.field(f.fieldIndex("afakor")).offset, 50);
}

TEST(SchemaSettlement, CheckCopiesRenameFieldsTenAndThirtyOne) {
    for (const char* name : {"xtbforg", "xtbforg6"}) {
        SCOPED_TRACE(name);
        const auto& copy = tableDefn(name).fields;
        // One side has to be a std::string, since comparing two char pointers would compare
        // addresses.
        const auto& item = tableDefn(name == std::string("xtbforg") ? "tbforg" : "tbforg6").fields;
        ASSERT_EQ(copy.size(), item.size());
        // Indexes count from 0, so 9 and 30 are the tenth and thirty-first fields. Only their
        // names may differ from the item table; the loop below holds every width equal, which
        // keeps the offsets the same.
        EXPECT_EQ(copy[9].name, "venyazon");
        EXPECT_EQ(copy[9].length, 18);
        EXPECT_EQ(copy[30].name, "taj");
        EXPECT_EQ(copy[30].length, 25);
        for (size_t i = 0; i < copy.size(); ++i) {
            EXPECT_EQ(copy[i].length, item[i].length) << i;
            if (i != 9 && i != 30) {
                EXPECT_EQ(copy[i].name, item[i].name) << i;
            }
        }
    }
    // The template of DATA is keyed on its own field, which the check copy lacks.
    EXPECT_TRUE(tableDefn("xtbforg").tags.empty());
    // The assertion guards the tags[0] access on the next line.
    ASSERT_EQ(xtbforgTemplateDefn().tags.size(), 1u);
    EXPECT_EQ(xtbforgTemplateDefn().tags[0].name, "venyaz");
}

TEST(SchemaEprescription, ImportTableHasTheFileColumnsThenTheWorkFields) {
    const auto& f = tableDefn("eveny").fields;
    // The count is fixed before any column is indexed; the last case reads column 104, index 103.
    ASSERT_EQ(f.size(), 104u);
    struct Case {
        // The numbers in the m_ names run one behind this position: m_093 is column 94 and m_100
        // is column 101.
        size_t column; // counted from 1, as in the export file
        const char* name;
        char type;
        int length;
    } cases[] = {
        {1, "rpsta", 'C', 20},   {5, "kiadd", 'D', 8},     {41, "taj", 'C', 20},
        {57, "jogcim", 'C', 20}, {75, "kiadttt", 'C', 10}, {93, "kvazi", 'C', 20},
        {94, "m_093", 'C', 80},  {101, "m_100", 'C', 80},  {102, "forghely", 'C', 4},
        {103, "hiba", 'C', 80},  {104, "jel", 'C', 10},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(f[c.column - 1].name, c.name) << c.column;
        EXPECT_EQ(f[c.column - 1].type, c.type) << c.column;
        EXPECT_EQ(f[c.column - 1].length, c.length) << c.column;
    }
    const auto& evx = tableDefn("evx").fields;
    ASSERT_EQ(evx.size(), f.size());
    // Only the names of evx are held to those of eveny; types and widths are not compared.
    for (size_t i = 0; i < f.size(); ++i) EXPECT_EQ(evx[i].name, f[i].name);
}

TEST(SchemaFieldOrder, TablesTheProgramWritesKeepTheirOrder) {
    struct Case {
        const char* table;
        std::vector<std::string> fields;
    } cases[] = {
        {"wzelbor", {"aktdir", "uni", "tb400dat"}},
        {"cegek", {"gyfnev", "varos", "tbkod"}},
        {"muvelet", {"sor", "muvelet"}},
        {"tbhiba", {"hiba", "sorszam", "datum", "forghely", "orvos", "jog", "hibamezo"}},
        {"tbfej",
         {"oephit", "swverzio", "megyekod", "elszkod", "floppydb", "recdb", "datum1", "datum2",
          "bizsorsz", "afakor"}},
        {"forvos", {"orvos", "sorszam"}},
    };
    for (const Case& c : cases) {
        std::vector<std::string> got;
        for (const FieldDefn& f : tableDefn(c.table).fields) got.push_back(f.name);
        // Comparing whole lists makes a missing, extra or moved field fail alike.
        EXPECT_EQ(got, c.fields) << c.table;
    }
    // Work copies carry the layout of what they copy.
    for (auto [copy, of] : {std::pair{"tmpforg", "forg"},
                            {"forg1", "forg"},
                            {"tmpforgtet", "forgtet"},
                            {"forgtetx", "forgtet"},
                            {"cik_dij", "cikkek"},
                            {"cik_termek", "cikkek"}}) {
        const auto& a = tableDefn(copy).fields;
        const auto& b = tableDefn(of).fields;
        ASSERT_EQ(a.size(), b.size()) << copy;
        // Names and order must match; widths and types are not checked for these copies.
        for (size_t i = 0; i < a.size(); ++i) EXPECT_EQ(a[i].name, b[i].name) << copy;
    }
}

TEST(SchemaTags, TheCatalogAndTheSchemaAgree) {
    for (const TableDefn& d : allTableDefns()) {
        // Null means the catalog knows no tags for the table, and then the definition must have
        // none either.
        const store::KnownTags* known = store::knownTagsFor(d.name);
        if (!known) {
            EXPECT_TRUE(d.tags.empty()) << d.name;
            continue;
        }
        // The catalog has an entry under this name although the check copy has no tags, so the
        // count below would not match.
        if (d.name == "xtbforg") continue; // the template's key, checked above
        ASSERT_EQ(d.tags.size(), known->tags.size()) << d.name;
        // Tags are compared by position, so their order has to agree too, along with expression
        // and direction.
        for (size_t i = 0; i < d.tags.size(); ++i) {
            EXPECT_EQ(d.tags[i].name, known->tags[i].name) << d.name;
            EXPECT_EQ(d.tags[i].expr, known->tags[i].expr) << d.name;
            EXPECT_EQ(d.tags[i].descending, known->tags[i].descending) << d.name;
        }
    }
    struct Case {
        const char* table;
        std::vector<std::string> tags;
    } cases[] = {
        {"forg", {"sorszam", "datum", "orvos", "taj"}},
        {"forgtet", {"sorszam", "sorcikk"}},
        {"cikkek", {"cikk", "cikknev", "cikkiso"}},
        {"cik_termek", {"cikk", "cikknev", "cikkiso"}},
        {"oep", {"cikk", "cikknev", "isokod"}},
        {"bnotorzs", {"bno"}},
        {"forvos", {"forvosx"}},
        {"muvelet", {"muveletsor"}},
        {"tmpforgtet", {"sorszam", "sorcikk"}},
    };
    for (const Case& c : cases) {
        std::vector<std::string> got;
        for (const auto& t : tableDefn(c.table).tags) got.push_back(t.name);
        EXPECT_EQ(got, c.tags) << c.table;
    }
    EXPECT_TRUE(tableDefn("muvelet").tags[0].descending);
}

TEST(SchemaTags, KeysFindWholeValuesOnly) {
    Created c(tableDefn("forgtet"));
    store::Table& t = *c.table;
    t.appendBlank();
    t.replace("sorszam", store::Value(std::string("    12")));
    t.replace("cikk", store::Value(std::string("310196026")));
    // A seek works on the order in force, so it is set before each kind of key. The sorcikk key is
    // the six-character number followed directly by the article code: "    12" and "310196026".
    t.setOrder("sorcikk");
    EXPECT_TRUE(t.seek("    12310196026"));
    t.setOrder("sorszam");
    EXPECT_TRUE(t.seek("    12"));
    // Five characters that begin the stored key "    12": a partial key must miss, or number 1
    // could land on number 12.
    EXPECT_FALSE(t.seek("    1"));
}

TEST(SchemaPaths, TablePathFindsTheFileInAnyCase) {
    test::TempDir dir;
    dir.keepUnchecked(); // the files only stand for tables by their names
    // With no such file present the path falls back to the lower-case name; once CEG.DBF exists,
    // its real spelling is returned whatever case was asked for.
    EXPECT_EQ(tablePath(dir.path(), "FORG"), dir.path() + "/forg.dbf");
    std::ofstream(dir.file("CEG.DBF")).put('x');
    EXPECT_EQ(tablePath(dir.path(), "ceg"), dir.path() + "/CEG.DBF");
    EXPECT_EQ(tablePath(dir.path(), "Ceg"), dir.path() + "/CEG.DBF");
}

} // namespace
} // namespace wz::core
