// Logical fields as the file holds them: other dBase readers take a blank or "?" as null, so
// every way the program writes a logical leaves "T" or "F" in the file.
#include "store_fixture.h"

#include "core/store/dbf/dbf_header.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

using namespace wz::store;
using wz::test::TempDir;

namespace {

// The stored byte of every logical field in every record, read from the file itself.
std::vector<std::string> storedLogicals(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), {});
    const DbfHeader h =
        parseDbfHeader(std::span(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()),
                       bytes.size(), path);
    std::vector<std::string> out;
    for (uint32_t r = 0; r < h.recordCount; ++r) {
        std::string rec;
        for (const FieldDef& f : h.fields)
            if (f.type == 'L') rec += bytes[h.headerLength + size_t(r) * h.recordLength + f.offset];
        out.push_back(rec);
    }
    return out;
}

} // namespace

TEST(LogicalFields, EveryWriterLeavesTOrF) {
    TempDir dir;
    const std::string path = dir.file("flags.dbf");
    Session::createTable(path, {{"NEV", 'C', 10}, {"KIVALT", 'L', 1}});
    {
        Session s;
        Table& t = s.open(path);
        t.appendBlank(); // blank record
        t.appendBlank();
        t.replace("kivalt", Value(true));
        t.appendBlank();
        t.replace("kivalt", Value()); // a "none" written without a null flag
    }
    EXPECT_EQ(storedLogicals(path), (std::vector<std::string>{"F", "T", "F"}));
    {
        Session s;
        Table& t = s.open(path, openOptions("", "", true));
        t.addField({"HR100", 'L', 1}); // a field added to records that exist
        t.appendBlank();
    }
    EXPECT_EQ(storedLogicals(path), (std::vector<std::string>{"FF", "TF", "FF", "FF"}));
    Session s;
    Table& t = s.open(path);
    t.goTo(2);
    EXPECT_TRUE(t.logical("kivalt"));
    EXPECT_FALSE(t.logical("hr100"));
}
