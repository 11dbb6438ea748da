// What the entry form completes when it opens: the correction types it relies on, also when two
// workstations open the form at the same moment.
#include "prescriptions/entry_tables.h"

#include "../core/store/child_process.h"
#include "core/store/session.h"
#include "support/installation.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <unistd.h>

namespace wz::prescriptions::test {
namespace {

using store::Value;

// Every code of the table with how many rows carry it, and the text of its last row.
std::map<std::string, std::pair<int, std::string>> codes(const std::string& path) {
    store::Session s;
    store::Table& t = s.open(path);
    std::map<std::string, std::pair<int, std::string>> out;
    for (t.goTop(); !t.eof(); t.skip(1)) {
        auto& entry = out[t.trimmed("kod")];
        ++entry.first;
        entry.second = t.trimmed("szoveg");
    }
    return out;
}

const std::map<std::string, std::pair<int, std::string>> kCompleted = {
    {"K1", {1, "Önkorrekció"}},
    {"K5", {1, "Kölcsönzés korr., önkorrekció (elmaradás)"}},
    {"K6", {1, "Kölcsönzés korr., kizárt tétel: BÉVER"}},
    {"84", {1, "Havi kölcsönzési díj"}},
};

class CorrectionTypes : public ::testing::Test {
protected:
    void SetUp() override {
        build.tables(data, {"korrtip"});
        build.append(
            data, "korrtip",
            {{"kod", Value(std::string("K1"))}, {"szoveg", Value(std::string("Önkorrekció"))}});
    }
    void complete() {
        store::Session s;
        completeKorrtip(s, s.open(path));
    }
    wz::test::InstallationBuilder build;
    std::string data = build.data();
    std::string path = wz::test::InstallationBuilder::path(data, "korrtip");
};

TEST_F(CorrectionTypes, MissingCodesAreAddedOnceAndOwnTextsKept) {
    build.append(data, "korrtip",
                 {{"kod", Value(std::string("K6"))},
                  {"szoveg", Value(std::string("Kölcsönzés korr., kizárt tétel: BÉVER"))}});
    complete();
    EXPECT_EQ(codes(path), kCompleted);
    complete(); // the next opening finds nothing to add
    EXPECT_EQ(codes(path), kCompleted);
}

TEST_F(CorrectionTypes, TwoWorkstationsOpeningAtOnceAddEachCodeOnce) {
    for (int round = 0; round < 20; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        SetUp(); // the table again without the three codes
        int go[2];
        ASSERT_EQ(::pipe(go), 0);
        const auto workstation = [&] {
            ::close(go[1]);
            char c;
            (void)!::read(go[0], &c, 1); // both start when the pipe is closed
            complete();
            return 0;
        };
        wz::test::ChildProcess a(workstation), b(workstation);
        ::close(go[0]);
        ::close(go[1]);
        EXPECT_EQ(a.wait(), 0);
        EXPECT_EQ(b.wait(), 0);
        EXPECT_EQ(codes(path), kCompleted);
    }
}

} // namespace
} // namespace wz::prescriptions::test
