/*
 * Runs the repricing `atarazas` on real tables and checks what it leaves on disk. A test puts
 * records in the source table and the item master, calls `run`, then reads the fund master
 * (`oep.dbf`) and the item master (`cikkek.dbf`) back through `withFund` and `withItem`. Runs and
 * read-backs each use a session of their own, so the checks see stored records, not the state of
 * the session that wrote them. Message boxes are scripted through `messages`, which records the
 * boxes shown and holds prepared answers. The later tests cover archiving, a missing field in
 * either table, and failures that must leave the old data in place.
 */
#include "masterdata/repricing.h"

#include "md_fixture.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <stdexcept>

namespace wz::masterdata::test {
namespace {

// The price change date. A source record whose `erv` is another date, such as 20240601 below,
// moves no item price, and the archive takes its year and month from here: `CIKK_2025_01`.
constexpr store::Date kChange(20250101);
// The date the run writes into `ufd` of fund records and items. It differs from `kChange`, so a
// run that stamped the wrong one of the two would fail the `ufd` checks.
constexpr store::Date kStart(20250115);

class RepricingTest : public MasterFixture {
protected:
    // `overwriteFar` has three states: true lets the run change the consumer price, false keeps
    // it, and `std::nullopt` makes the run ask through `messages`. The default `spillThreshold` is
    // 64 << 20 = 67108864; the spill test passes 0.
    RepricingResult run(std::optional<bool> overwriteFar = true,
                        RepricingProgress* progress = nullptr, size_t spillThreshold = 64 << 20) {
        // The session lives only for this call, so its tables are closed on return, and also when
        // `atarazas` throws, before the test opens them again.
        store::Session s;
        s.setSpillThreshold(spillThreshold);
        return atarazas(s, messages, {main, org, kChange, overwriteFar, kStart}, progress);
    }
    // Reads one record of a table by code, in a session of its own.
    template <class F> void with(const std::string& file, const std::string& code, F f) {
        // A failed ASSERT here returns from this helper only: the failure is recorded, `f` is not
        // called, and the calling test goes on with its next statement.
        store::Session s;
        auto& t = s.open(file, store::openOptions("", "cikk"));
        ASSERT_TRUE(t.seek(code)) << code << " in " << file;
        f(t);
    }
    void withFund(const std::string& code, auto f) { with(data + "/oep.dbf", code, f); }
    void withItem(const std::string& code, auto f) { with(org + "/cikkek.dbf", code, f); }
};

// The item is there to show that the run gives up before touching anything: no archive folder
// appears and `ufd` is still the empty date.
TEST_F(RepricingTest, MissingSourceChangesNothing) {
    std::filesystem::remove(data + "/micikkek.dbf");
    addItem({.cikk = "111111111"});
    EXPECT_EQ(run(), RepricingResult::MissingSource);
    // ASSERT rather than EXPECT, because the next lines index `shown[0]`, which must not happen on
    // an empty list.
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].kind, "error");
    EXPECT_EQ(messages.shown[0].title, "Hiba");
    EXPECT_EQ(messages.shown[0].text,
              "Hiányzik a " + repricingSourcePath(main) + ".DBF, átárazás nem végezhető!");
    EXPECT_FALSE(std::filesystem::exists(org + "/ARHCIK"));
    withItem("111111111", [](auto& t) { EXPECT_TRUE(t.date("ufd") == store::Date()); });
}

// Each row: what the source says and what the fund master must hold.
struct Mapping {
    // Labels the row in failure output through SCOPED_TRACE.
    const char* name;
    Source src;
    std::string tbsz, afa;
    // `r90` is fed by the source's `r95`, not by a field of its own name. `cikkjavit` comes from
    // `ccs`: "0083" sets it, "083" does not.
    bool r90, r100, cikkjavit, egyedi;
};

// The fund master's codes are padded on the left to three characters: "90" becomes " 90". A `tbsz`
// of "0" is decided by `tbft`: with 500 it turns into "FIX", with 0 it stays a percentage, "  0".
// An `afa` of "0" becomes "TAM". The marks are true only for a capital "I"; "N" and "i" both give
// false.
TEST_F(RepricingTest, FundRecordsMapTheSourceFields) {
    const Mapping cases[] = {
        {"percent",
         {.cikk = "100000001", .tbsz = "90", .tbft = "810"},
         " 90",
         " 27",
         false,
         false,
         false,
         false},
        {"fix",
         {.cikk = "100000002", .tbsz = "0", .tbft = "500"},
         "FIX",
         " 27",
         false,
         false,
         false,
         false},
        {"no support",
         {.cikk = "100000003", .tbsz = "0", .tbft = "0"},
         "  0",
         " 27",
         false,
         false,
         false,
         false},
        {"hundred exempt",
         {.cikk = "100000004", .tbsz = "100", .afa = "0", .r100 = "I", .r95 = "I"},
         "100",
         "TAM",
         true,
         true,
         false,
         false},
        {"repair custom",
         {.cikk = "100000005", .afa = "5", .ccs = "0083", .egyedi = "I"},
         " 90",
         "  5",
         false,
         false,
         true,
         true},
        {"not I",
         {.cikk = "100000006", .r100 = "N", .r95 = "i", .ccs = "083"},
         " 90",
         " 27",
         false,
         false,
         false,
         false},
    };
    // All rows go into one source and through one run, so the codes must differ for `withFund` to
    // find each row's own record.
    for (const auto& c : cases) addSource(c.src);
    ASSERT_EQ(run(), RepricingResult::Done);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        withFund(c.src.cikk, [&](auto& t) {
            EXPECT_EQ(t.text("tbsz"), c.tbsz);
            EXPECT_EQ(t.text("afa"), c.afa);
            EXPECT_EQ(t.logical("r90"), c.r90);
            EXPECT_EQ(t.logical("r100"), c.r100);
            EXPECT_EQ(t.logical("cikkjavit"), c.cikkjavit);
            EXPECT_EQ(t.logical("egyedi"), c.egyedi);
            // `datum` is the source record's own validity date, while `ufd` is the date of the
            // run; the two must not be mixed up.
            EXPECT_TRUE(t.date("datum") == store::Date(c.src.erv));
            EXPECT_TRUE(t.date("ufd") == kStart);
            EXPECT_EQ(t.number("far"), m(c.src.far));
            EXPECT_EQ(t.number("tbft"), m(c.src.tbft));
        });
    }
}

TEST_F(RepricingTest, SecondRunReplacesTheWholeFundMaster) {
    // The second source is shorter, then longer, than the fund master it replaces; its records
    // carry no egyedi field, so nothing of the old custom-made mark may survive.
    struct Case {
        const char* name;
        // Number of source records in the first and in the second run. The codes end in a single
        // digit made from the index, so values above 10 would give ten-character codes.
        int before, after;
    } cases[] = {{"shrinks", 3, 2}, {"grows", 1, 3}, {"same", 2, 2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The index file goes together with its table; left behind, it would still describe the
        // records of the previous case.
        std::filesystem::remove(data + "/oep.dbf");
        std::filesystem::remove(data + "/oep.cdx");
        core::createTable(core::tableDefn("oep"), data + "/oep.dbf");
        std::filesystem::remove(data + "/micikkek.dbf");
        core::createTable(core::tableDefn("micikkek"), data + "/micikkek.dbf");
        // The old records fill the very fields the second source leaves blank or lacks: `r100ft`,
        // `ccs`, `egyedi`. Any value carried over from them would show in the checks below.
        for (int i = 0; i < c.before; ++i)
            addSource({.cikk = "10000000" + std::to_string(i),
                       .r100ft = "700",
                       .ccs = "0083",
                       .egyedi = "I",
                       .teljnev = "REGI"});
        ASSERT_EQ(run(), RepricingResult::Done);
        std::filesystem::remove(data + "/micikkek.dbf");
        auto specs = core::fieldSpecs(core::tableDefn("micikkek"));
        // The run must accept a source without `egyedi` and take the mark as false. `erv`, in
        // contrast, is required, as the last test shows.
        std::erase_if(specs, [](const auto& f) { return f.name == "egyedi"; });
        store::Session::createTable(data + "/micikkek.dbf", specs);
        for (int i = 0; i < c.after; ++i) {
            store::Session w;
            auto& t = w.open(data + "/micikkek.dbf");
            t.appendBlank();
            // Only three fields are filled. The blank `ccs` and `r100ft` must therefore give a
            // false `cikkjavit` and a zero price, not the old 0083 and 700.
            t.replace("cikk", Value("20000000" + std::to_string(i)));
            t.replace("teljnev", Value(std::string("UJ")));
            t.replace("r95ft", Value(m("650")));
        }
        ASSERT_EQ(run(), RepricingResult::Done);
        store::Session s;
        auto& oep = s.open(data + "/oep.dbf", store::openOptions("", "cikk"));
        EXPECT_EQ(oep.recordCount(), uint32_t(c.after)); // packed: nothing deleted left behind
        // Looks up an old code through the index, so an index still holding keys of the replaced
        // records is noticed too.
        EXPECT_FALSE(oep.seek("100000000"));
        for (int i = 0; i < c.after; ++i) {
            ASSERT_TRUE(oep.seek("20000000" + std::to_string(i)));
            EXPECT_EQ(oep.recno(), uint32_t(i + 1)); // in the source's stored order
            EXPECT_EQ(oep.trimmed("teljnev"), "UJ");
            EXPECT_FALSE(oep.logical("egyedi"));
            EXPECT_FALSE(oep.logical("cikkjavit"));
            EXPECT_EQ(oep.number("r100ft"), m("0"));
            // The source's `r95ft` lands in the fund master's `r90ft`, the same renaming as for
            // the marks `r95` and `r90`.
            EXPECT_EQ(oep.number("r90ft"), m("650"));
        }
        EXPECT_TRUE(oep.check().empty());
    }
}

TEST_F(RepricingTest, ItemsTakeTheFundDataOfThePriceChangeDate) {
    // `tbsz` "0" with a `tbft` of 500 reaches the item as "FIX", and `afa` "0" as "TAM": items get
    // the converted fund values, not the raw source ones.
    addSource({.cikk = "100000001",
               .far = "2000",
               .tbar = "1800",
               .tbsz = "0",
               .tbft = "500",
               .afa = "0",
               .r100 = "I",
               .r100ft = "1500",
               .teljnev = "FRISS"});
    // Its `erv` is not the price change date, so the far of 3000 must not reach the item, which
    // keeps the 500, 400 and " 80" that `ownItem` fills in.
    addSource({.cikk = "100000002", .far = "3000", .erv = 20240601});
    addItem({.cikk = "100000001", .cikknev = "NEVEM"});
    addItem({.cikk = "100000002", .cikknev = "MASIK"});
    ASSERT_EQ(run(true), RepricingResult::Done);
    withItem("100000001", [](auto& t) {
        EXPECT_EQ(t.number("far"), m("2000"));
        EXPECT_EQ(t.number("tbar"), m("1800"));
        EXPECT_EQ(t.number("tbft"), m("500"));
        EXPECT_EQ(t.text("tbsz"), "FIX");
        EXPECT_EQ(t.text("afa"), "TAM");
        EXPECT_TRUE(t.logical("r100"));
        EXPECT_EQ(t.number("r100ft"), m("1500"));
        EXPECT_EQ(t.trimmed("teljnev"), "FRISS");
        EXPECT_EQ(t.trimmed("cikknev"), "NEVEM"); // the own name and packaging stay
        EXPECT_TRUE(t.date("ufd") == kStart);
    });
    // Another validity date: no price moves, but the run still dates the item.
    withItem("100000002", [](auto& t) {
        EXPECT_EQ(t.number("far"), m("500"));
        EXPECT_EQ(t.number("tbar"), m("400"));
        EXPECT_EQ(t.text("tbsz"), " 80");
        EXPECT_EQ(t.trimmed("cikknev"), "MASIK");
        EXPECT_TRUE(t.date("ufd") == kStart);
    });
    // The closing message is looked up with `back()`, so boxes shown earlier in the run do not
    // matter here.
    EXPECT_EQ(messages.shown.back().text, "Az átárazás megtörtént!");
    EXPECT_EQ(messages.shown.back().kind, "information");
    EXPECT_EQ(messages.shown.back().title, "");
}

// A code the source lists twice prices its items from its first record; a run whose
// transaction spills everything to temporary files writes the same tables byte for byte.
TEST_F(RepricingTest, FirstRecordOfACodeWinsAndASpilledRunWritesTheSameTables) {
    addSource({.cikk = "100000001", .far = "2000"});
    addSource({.cikk = "100000002", .far = "3000"});
    // Repeats the first code with another price. Were the last record to win, item 100000001 would
    // end at 9999 instead of 2000.
    addSource({.cikk = "100000001", .far = "9999"});
    // Codes 200000000 to 200000039, none of them in the item master; they only give the
    // transaction more records to write.
    for (int i = 0; i < 40; ++i) addSource({.cikk = std::to_string(200000000 + i), .far = "100"});
    addItem({.cikk = "100000001", .cikknev = "ELSO"});
    addItem({.cikk = "100000002", .cikknev = "MASODIK"});
    addItem({.cikk = "300000000", .cikknev = "NINCS A LISTAN"});
    namespace fs = std::filesystem;
    // Binary mode keeps the stream from translating line ends, so table bytes come back unchanged
    // on every platform.
    auto bytes = [](const fs::path& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    // A copy of the files before the first run, keyed by full path. Both runs must start from the
    // same bytes; otherwise the second would start from repriced items, and equal results would
    // say nothing about spilling. Only regular files are kept, so an empty directory would not
    // come back.
    std::map<fs::path, std::string> installation;
    for (const auto& e : fs::recursive_directory_iterator(main))
        if (e.is_regular_file()) installation[e.path()] = bytes(e.path());
    ASSERT_EQ(run(true), RepricingResult::Done);
    withItem("100000001", [](auto& t) { EXPECT_EQ(t.number("far"), m("2000")); });
    withItem("100000002", [](auto& t) { EXPECT_EQ(t.number("far"), m("3000")); });
    const std::string oep = bytes(data + "/oep.dbf"), items = bytes(org + "/cikkek.dbf");
    // Clears everything under `main`, including what the first run added there, but leaves `main`
    // itself in place.
    for (const auto& e : fs::directory_iterator(main)) fs::remove_all(e.path());
    for (const auto& [path, content] : installation) {
        fs::create_directories(path.parent_path());
        // The temporary stream is closed at the end of the statement, so the file is complete
        // before the run opens it.
        std::ofstream(path, std::ios::binary) << content;
    }
    // A threshold of 0 sends the whole transaction to temporary files. The dates are the constants
    // above, so they cannot make the two results differ.
    ASSERT_EQ(run(true, nullptr, 0), RepricingResult::Done);
    EXPECT_TRUE(oep == bytes(data + "/oep.dbf"));
    EXPECT_TRUE(items == bytes(org + "/cikkek.dbf"));
    store::Session s;
    EXPECT_TRUE(s.open(data + "/oep.dbf").check().empty());
    EXPECT_TRUE(s.open(org + "/cikkek.dbf").check().empty());
}

// Only `far` is held back: it stays at the default 500, while `tbar` goes from 400 to 1800 and
// `tbft` from 300 to 900.
TEST_F(RepricingTest, ConsumerPriceStaysWhenNotAllowed) {
    addSource({.cikk = "100000001", .far = "2000", .tbar = "1800", .tbft = "900"});
    addItem({.cikk = "100000001"});
    ASSERT_EQ(run(false), RepricingResult::Done);
    withItem("100000001", [](auto& t) {
        EXPECT_EQ(t.number("far"), m("500"));
        EXPECT_EQ(t.number("tbar"), m("1800"));
        EXPECT_EQ(t.number("tbft"), m("900"));
    });
}

TEST_F(RepricingTest, TheChoiceIsAskedWhenTheScreenGivesNone) {
    addSource({.cikk = "100000001", .far = "2000"});
    addItem({.cikk = "100000001"});
    // The scripted answer to the one question. A no must act like `run(false)`, so the item's far
    // stays 500 although the source says 2000.
    messages.answers = {false};
    ASSERT_EQ(run(std::nullopt), RepricingResult::Done);
    EXPECT_EQ(messages.shown.front().kind, "question");
    EXPECT_EQ(messages.shown.front().text, "A fogyasztói ár is átírható?");
    withItem("100000001", [](auto& t) { EXPECT_EQ(t.number("far"), m("500")); });
}

TEST_F(RepricingTest, UnlistedItemsGetExactlyOneLeadingBlank) {
    addSource({.cikk = "100000001"});
    addItem({.cikk = "900000001", .cikknev = "ELTUNT"});
    addItem({.cikk = "900000002", .cikknev = "  KETSZER"});
    // Forty characters, the full width of the name: the mark pushes the final 9 out, leaving a
    // blank and 39 digits.
    addItem({.cikk = "900000003", .cikknev = "0123456789012345678901234567890123456789"});
    // The second pass shows that marking is repeatable. An already marked " ELTUNT" must not
    // become "  ELTUNT", and the full-width name must not lose another digit.
    for (int pass = 0; pass < 2; ++pass) {
        ASSERT_EQ(run(), RepricingResult::Done);
        // The expected text keeps its leading blank, so `trimmed` must strip blanks at the end
        // only; otherwise the mark could not be seen here.
        withItem("900000001", [](auto& t) { EXPECT_EQ(t.trimmed("cikknev"), " ELTUNT"); });
        withItem("900000002", [](auto& t) { EXPECT_EQ(t.trimmed("cikknev"), " KETSZER"); });
        // A full name loses its last letter to the mark rather than failing the run.
        withItem("900000003", [](auto& t) {
            EXPECT_EQ(t.trimmed("cikknev"), " 012345678901234567890123456789012345678");
            EXPECT_TRUE(t.date("ufd") == kStart);
        });
    }
}

TEST_F(RepricingTest, ArchiveKeepsTheStartingStateOfTheLastRunOfTheMonth) {
    addSource({.cikk = "100000001", .far = "2000"});
    addItem({.cikk = "100000001"});
    ASSERT_EQ(run(), RepricingResult::Done);
    // Same change date, so the same archive name: this run has to replace the archive of the first
    // one, which held the item at 500.
    ASSERT_EQ(run(), RepricingResult::Done);
    const std::string archive = org + "/ARHCIK/" + archiveName(kChange) + ".dbf";
    EXPECT_EQ(archiveName(kChange), "CIKK_2025_01");
    ASSERT_TRUE(std::filesystem::exists(archive));
    EXPECT_TRUE(std::filesystem::exists(org + "/ARHCIK/CIKK_2025_01.cdx"));
    // The second run started from the repriced item: its archive holds the new price.
    store::Session s;
    auto& a = s.open(archive, store::openOptions("arch", "cikk"));
    ASSERT_TRUE(a.seek("100000001"));
    EXPECT_EQ(a.number("far"), m("2000"));
    // The first run stamped this date. The archive is taken before the second run's changes, but
    // after the first run's are stored.
    EXPECT_TRUE(a.date("ufd") == kStart);
}

TEST_F(RepricingTest, ItemMasterWithoutR100ftGetsItFromTbar) {
    std::filesystem::remove(org + "/cikkek.dbf");
    std::filesystem::remove(org + "/cikkek.cdx");
    auto specs = core::fieldSpecs(core::tableDefn("cikkek"));
    // Builds an item master that lacks the field, so the run has to add it before the read-back
    // below can find it.
    std::erase_if(specs, [](const auto& f) { return f.name == "r100ft"; });
    store::Session::createTable(org + "/cikkek.dbf", specs);
    // Neither item's code is in the source, so the value cannot come from fund data: with `r100`
    // set it is the item's own `tbar`, 400, and without it 0.
    addItem({.cikk = "900000001", .tbar = ft("400"), .r100 = true});
    addItem({.cikk = "900000002", .tbar = ft("400"), .r100 = false});
    addSource({.cikk = "100000001"});
    ASSERT_EQ(run(), RepricingResult::Done);
    withItem("900000001", [](auto& t) { EXPECT_EQ(t.number("r100ft"), m("400")); });
    withItem("900000002", [](auto& t) { EXPECT_EQ(t.number("r100ft"), m("0")); });
}

// Stops a run at a chosen stage by throwing from the progress callback, so the error passes
// through `atarazas` while its work is half done.
class Failing : public RepricingProgress {
public:
    explicit Failing(Stage at) : at_(at) {}
    void progress(Stage stage, uint64_t, uint64_t) override {
        if (stage == at_) throw std::runtime_error("stopped");
    }

private:
    Stage at_;
};

TEST_F(RepricingTest, FailureAfterOpeningLeavesFundMasterAndItemsIntact) {
    addSource({.cikk = "100000001", .far = "2000"});
    addItem({.cikk = "100000001"});
    // Sets the state to be preserved: one fund record, 100000001 at 2000, and the item priced from
    // it.
    ASSERT_EQ(run(), RepricingResult::Done);
    std::filesystem::remove(data + "/micikkek.dbf");
    core::createTable(core::tableDefn("micikkek"), data + "/micikkek.dbf");
    // The new source no longer lists 100000001. A run that got through would replace the only fund
    // record and mark the item as unlisted, so partial effects are easy to see.
    addSource({.cikk = "100000009", .far = "7000"});
    // The stages share one installation: each failed run must leave it unchanged, or the checks
    // after the next stage would fail as well.
    for (auto stage : {RepricingProgress::Stage::Opened, RepricingProgress::Stage::FundMaster,
                       RepricingProgress::Stage::Items}) {
        Failing failing(stage);
        EXPECT_THROW(run(true, &failing), std::runtime_error);
        withFund("100000001", [](auto& t) { EXPECT_EQ(t.number("far"), m("2000")); });
        store::Session s;
        auto& oep = s.open(data + "/oep.dbf", store::openOptions("", "cikk"));
        EXPECT_EQ(oep.visibleCount(), 1u);
        EXPECT_FALSE(oep.seek("100000009"));
        s.closeAll();
        // A leading blank, " SAJAT", would mean that the marking of unlisted items had survived
        // the failure.
        withItem("100000001", [](auto& t) { EXPECT_EQ(t.trimmed("cikknev"), "SAJAT"); });
    }
}

TEST_F(RepricingTest, ItemMasterHeldElsewhereFailsBeforeTheFundMasterChanges) {
    addSource({.cikk = "100000001", .far = "2000"});
    ASSERT_EQ(run(), RepricingResult::Done);
    std::filesystem::remove(data + "/micikkek.dbf");
    core::createTable(core::tableDefn("micikkek"), data + "/micikkek.dbf");
    addSource({.cikk = "100000009"});
    store::Session other; // the same process stands in for the other workstation here
    // Holding the item master open is enough to make the run fail. It must notice this before it
    // replaces the fund master, so the old code 100000001 has to be found afterwards.
    other.open(org + "/cikkek.dbf");
    EXPECT_THROW(run(), store::StoreError);
    // Lets go of the item master once the run has failed; the check that follows needs only the
    // fund master.
    other.closeAll();
    withFund("100000001", [](auto& t) { EXPECT_EQ(t.number("far"), m("2000")); });
}

TEST_F(RepricingTest, SourceWithoutARequiredFieldIsRefusedByName) {
    std::filesystem::remove(data + "/micikkek.dbf");
    auto specs = core::fieldSpecs(core::tableDefn("micikkek"));
    std::erase_if(specs, [](const auto& f) { return f.name == "erv"; });
    store::Session::createTable(data + "/micikkek.dbf", specs);
    try {
        run();
        // Reached only if `run` returns normally. FAIL records the failure and returns; it does
        // not throw, so the handler below never sees it.
        FAIL() << "no error";
    } catch (const store::StoreError& e) {
        // The message has to name both the field and the table, so that the user can tell what is
        // wrong with which file.
        EXPECT_NE(std::string(e.what()).find("erv"), std::string::npos) << e.what();
        EXPECT_NE(std::string(e.what()).find("micikkek"), std::string::npos) << e.what();
    }
}

} // namespace
} // namespace wz::masterdata::test
