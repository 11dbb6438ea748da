// The period close moves only `tbzar`; the year-end close archives, copies, purges and resets
// all or nothing: killed at any write, or on a disk that fills up, the next start finds the
// data as they were or the year closed completely.
#include "core/platform/files.h"
#include "core/store/io/fault_file.h"
#include "core/store/io/file.h"
#include "settlement/period_close.h"
#include "settlement/year_end_close.h"
#include "support/installation.h"
#include "support/scripted_messages.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <set>
#include <sys/wait.h>
#include <unistd.h>

using namespace wz::settlement;
using wz::core::Date;
using wz::store::Value;
using wz::test::ScriptedMessages;

namespace fs = std::filesystem;

namespace {

Value text(const std::string& s) {
    return Value(s);
}
Value num(int64_t n) {
    return Value(wz::store::Decimal(n, 0));
}

struct Installation {
    wz::test::InstallationBuilder build;
    std::string main = build.tmp.mkdir("WZELBOR");
    std::string data = build.tmp.mkdir("WZELBOR/DATA");
    std::string org = build.tmp.mkdir("WZELBOR/D123456");
    std::string tbfelad = build.tmp.mkdir("WZELBOR/tbfelad");
    // Only the path is formed here. The desktop lies outside main, so neither the copy constructor
    // nor the archive includes it.
    std::string desktop = build.tmp.path() + "/Desktop";

    Installation() { make(); }
    // A copy of another installation: quicker than building the tables again.
    explicit Installation(const Installation& from) {
        // The member initialisers have already created this object's own directories, hence
        // overwrite_existing and no call to make(). The paths stay those of the new copy, so
        // changes to it never reach the source installation.
        fs::copy(from.main, main,
                 fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    }

    void make() {
        build.tables(org, {"ceg", "forg", "forgtet", "cikkek", "forghely"});
        build.tables(data, {"oep", "micikkek"}); // reindexed at the end
        build.append(org, "ceg",
                     {{"tbkod", text("123456")},
                      {"tbdb", text("1")},
                      {"tbsorsz", num(7)},
                      {"tbzar", Value(Date(2024, 11, 30))}});
        prescription(1, Date(2023, 12, 10), 2);
        prescription(2, Date(2024, 1, 15), 1);
        prescription(3, Date(2024, 12, 1), 1);
        build.append(org, "cikkek", {{"cikk", text("312345678")}});
        std::ofstream(main + "/logo.ico") << "icon";
        // The program and a helper kept beside the data, the manual with its pictures, a second
        // organisation, the monthly item-master copies, and a backup folder the archive leaves
        // out.
        for (const char* program : {"/wzelbor", "/createcd"}) {
            std::ofstream(main + program) << "#!/bin/sh\n";
            fs::permissions(main + program, fs::perms::owner_exec, fs::perm_options::add);
        }
        std::ofstream(main + "/kezikonyv.html") << "<img src=\"kepek/menu.png\">";
        build.tmp.mkdir("WZELBOR/kepek");
        std::ofstream(main + "/kepek/menu.png") << "png";
        const std::string second = build.tmp.mkdir("WZELBOR/D654321");
        build.tables(second, {"ceg", "forg", "forgtet", "cikkek"});
        build.tmp.mkdir("WZELBOR/D123456/ARHCIK");
        wz::store::Session::createTable(org + "/ARHCIK/cikkek_202406.dbf", {{"cikk", 'C', 9, 0}});
        build.tmp.mkdir("WZELBOR/MENTES");
        std::ofstream(main + "/MENTES/mentinfo.txt") << "backup";
        wz::store::Session::createTable(data + "/micikkek_2023.dbf", {{"cikk", 'C', 9, 0}},
                                        {{"cikk", "cikk"}});
        std::ofstream(data + "/micikkek.txt") << "kept";
        std::ofstream(tbfelad + "/Fej.txt") << "x";
        wz::store::Session::createTable(data + "/ejelent.dbf",
                                        {{"sta", 'C', 1, 0}, {"dat", 'D', 8, 0}});
        wz::store::Session s;
        auto& q = s.open(data + "/ejelent.dbf");
        for (Date d : {Date(2023, 5, 1), Date(2024, 2, 1), Date(2025, 1, 2)}) {
            q.appendBlank();
            q.replace("dat", Value(d));
        }
    }

    void prescription(int n, Date datum, int items) {
        // Five spaces and one digit make a right-aligned serial number of six characters, so n has
        // to be a single digit.
        const std::string sorszam = std::string(5, ' ') + std::to_string(n);
        build.append(org, "forg", {{"sorszam", text(sorszam)}, {"datum", Value(datum)}});
        for (int i = 0; i < items; ++i)
            build.append(org, "forgtet", {{"sorszam", text(sorszam)}, {"cikk", text("312345678")}});
    }

    YearEndInput input(int year = 2024, bool keep = true) const {
        YearEndInput in;
        in.mainDir = main;
        in.dataDir = data;
        in.orgDir = org;
        in.orgDirName = "D123456";
        in.tbfeladDir = tbfelad;
        in.ereportQueue = data + "/ejelent.dbf";
        in.desktopDir = desktop;
        in.program = "/usr/bin/wzelbor";
        in.year = year;
        in.closingDate = Date(2024, 12, 31);
        in.keepYear = keep;
        return in;
    }
};

// The prescription state the close is about.
struct State {
    Date tbzar;
    int64_t tbsorsz = 0;
    // Multisets make the comparison ignore record order but not repetition: the two items of
    // prescription 1 count as two entries.
    std::multiset<std::string> forg;    // serial numbers of the visible prescriptions
    std::multiset<std::string> forgtet; // serial numbers of the visible items
    friend bool operator==(const State&, const State&) = default;
    // GoogleTest calls this to print a readable state when a comparison fails.
    friend void PrintTo(const State& s, std::ostream* os) {
        *os << "tbzar " << s.tbzar.ymd << " tbsorsz " << s.tbsorsz << " forg";
        for (const auto& n : s.forg) *os << " [" << n << "]";
        *os << " forgtet";
        for (const auto& n : s.forgtet) *os << " [" << n << "]";
    }
};

std::string trimmedBoth(std::string s) {
    // An all-blank field becomes an empty string, which is how the blank record left by an emptied
    // forg shows up in the tests.
    s.erase(0, s.find_first_not_of(' ') == std::string::npos ? s.size() : s.find_first_not_of(' '));
    return s;
}

// Reads the tables back through a session of its own, so the result comes from the files and not
// from what the caller's session holds. Each call also checks the consistency of forg and forgtet,
// which makes it an integrity test after a kill or a write error.
State stateOf(const std::string& org) {
    wz::store::Session s;
    State st;
    auto& ceg = s.open(org + "/ceg.dbf");
    ceg.goTop();
    st.tbzar = ceg.date("tbzar");
    st.tbsorsz = ceg.number("tbsorsz").units();
    for (const char* t : {"forg", "forgtet"}) {
        auto& table = s.open(org + "/" + t + ".dbf");
        EXPECT_EQ(table.check(), std::vector<std::string>{}) << t;
        for (table.goTop(); !table.eof(); table.skip())
            (std::string(t) == "forg" ? st.forg : st.forgtet)
                .insert(trimmedBoth(table.trimmed("sorszam")));
    }
    return st;
}

// The files under `dir` and its subfolders, by their paths relative to it.
std::set<std::string> filesUnder(const std::string& dir) {
    std::set<std::string> out;
    if (!fs::exists(dir)) return out;
    for (const auto& e : fs::recursive_directory_iterator(dir))
        if (e.is_regular_file()) out.insert(fs::relative(e.path(), dir).generic_string());
    return out;
}

// What the archive of `inst` holds: the installation as it was, without its backups and the
// settlement copies, with the marker.
std::set<std::string> expectedArchive(const std::set<std::string>& before) {
    std::set<std::string> out = {"arhivev.txt"};
    for (const std::string& f : before)
        if (f.rfind("tbfelad/", 0) != 0 && f.rfind("MENTES/", 0) != 0) out.insert(f);
    return out;
}

// Temporaries or moved-aside entries beside the main directory, on the desktop and among the
// per-year copies.
std::set<std::string> leftOvers(const Installation& inst) {
    std::set<std::string> out;
    for (const std::string& dir : {inst.build.tmp.path(), inst.desktop, inst.org}) {
        if (!fs::exists(dir)) continue;
        for (const auto& e : fs::directory_iterator(dir)) {
            const std::string ext = e.path().extension().string();
            if (ext == ".tmp" || ext == ".old") out.insert(e.path().filename().string());
        }
    }
    return out;
}

// What a close that did not happen may not leave: the archive, its shortcut, per-year copies.
std::set<std::string> traces(const Installation& inst) {
    std::set<std::string> out = leftOvers(inst);
    if (fs::exists(inst.main + "_2024")) out.insert("WZELBOR_2024");
    if (fs::exists(inst.desktop + "/WZELBOR_2024  ARCHIV.desktop")) out.insert("shortcut");
    for (const auto& e : fs::directory_iterator(inst.org))
        if (e.path().stem().string().find("2024") != std::string::npos)
            out.insert(e.path().filename().string());
    return out;
}

const State kBefore{Date(2024, 11, 30), 7, {"1", "2", "3"}, {"1", "1", "2", "3"}};
// The state after closing 2024 with the year kept: tbzar moved to the closing date, tbsorsz back
// to 0, and prescription 1 gone along with its items.
const State kAfter{Date(2024, 12, 31), 0, {"2", "3"}, {"2", "3"}};

TEST(PeriodClose, MovesOnlyTbzarAndEmptiesTbfelad) {
    Installation inst;
    wz::store::Session s;
    const std::string ceg = inst.org + "/ceg.dbf";
    const auto p = proposeClosePeriod(s, ceg);
    // The proposal starts the day after tbzar and runs to the end of that month: 2024-11-30 gives
    // 1 to 31 December.
    EXPECT_EQ(p, (wz::core::Period{Date(2024, 12, 1), Date(2024, 12, 31)}));

    ScriptedMessages m;
    // A refused period must give one warning and change nothing, so the same session can go on to
    // the valid close below.
    EXPECT_EQ(closePeriod(s, ceg, {Date(2025, 1, 1), Date(2025, 1, 1)}, inst.tbfelad, m),
              PeriodClose::BadPeriod);
    ASSERT_EQ(m.shown.size(), 1u);
    EXPECT_EQ(m.shown[0], (wz::test::ShownMessage{"warning", "Hibás időszak!", ""}));
    EXPECT_EQ(stateOf(inst.org), kBefore);

    EXPECT_EQ(closePeriod(s, ceg, p, inst.tbfelad, m), PeriodClose::Closed);
    EXPECT_EQ(m.shown.back().text, "A kért időszak elszámolás-zárása megtörtént!");
    // The expected state is copied from kBefore with one field changed, so a close that also
    // touched tbsorsz or a prescription would fail here.
    State closed = kBefore;
    closed.tbzar = Date(2024, 12, 31);
    EXPECT_EQ(stateOf(inst.org), closed);
    EXPECT_TRUE(fs::is_empty(inst.tbfelad));
}

TEST(PeriodClose, ClosedPeriodRefusesModification) {
    struct Case {
        Date datum;
        bool refused;
    };
    // The last closed day is itself closed: 2024-12-31 is refused and 2025-01-01 is the first day
    // that can be modified.
    for (const Case& c : {Case{Date(2024, 12, 31), true}, Case{Date(2024, 12, 1), true},
                          Case{Date(2025, 1, 1), false}}) {
        ScriptedMessages m;
        EXPECT_EQ(wz::core::refuseClosedPeriod(c.datum, Date(2024, 12, 31), m), c.refused);
        if (c.refused) {
            EXPECT_EQ(
                m.shown.at(0),
                (wz::test::ShownMessage{
                    "error", "Lezárt elszámolási időszakba eső tétel! Nem módosítható!", "Hiba"}));
        }
    }
}

TEST(YearEnd, ProposalTakesTheLastPrescriptionsYear) {
    Installation inst;
    wz::store::Session s;
    auto p = proposeYearEnd(s, inst.org);
    EXPECT_EQ(p.year, 2024);
    EXPECT_EQ(p.closingDate, Date(2024, 12, 31));
    // A prescription without items is enough to move the proposal to 2025, and the session already
    // in use must see the new record.
    inst.prescription(4, Date(2025, 1, 3), 0);
    EXPECT_EQ(proposeYearEnd(s, inst.org).year, 2025);
}

TEST(YearEnd, KeepsTheYearArchivesAndResets) {
    Installation inst;
    const std::set<std::string> before = filesUnder(inst.main);
    for (const char* f : {"wzelbor", "kepek/menu.png", "D654321/forg.dbf",
                          "D123456/ARHCIK/cikkek_202406.dbf", "DATA/micikkek_2023.dbf"})
        ASSERT_TRUE(before.count(f)) << f;
    wz::store::Session s;
    ScriptedMessages m;
    EXPECT_EQ(runYearEnd(s, inst.input(), m), YearEnd::Closed);
    EXPECT_EQ(stateOf(inst.org), kAfter);
    EXPECT_EQ(m.shown.at(0), (wz::test::ShownMessage{"question", "Indulhat az új év nyitása?",
                                                     "Az archiválás megtörtént."}));
    EXPECT_EQ(m.shown.at(1).text, "Az éves zárás megtörtént!");

    const std::string archive = inst.main + "_2024";
    EXPECT_EQ(wz::core::readFileBytes(archive + "/arhivev.txt"), "2024");
    EXPECT_EQ(filesUnder(archive), expectedArchive(before));
    for (const char* program : {"wzelbor", "createcd"})
        EXPECT_NE(fs::status(archive + "/" + program).permissions() & fs::perms::owner_exec,
                  fs::perms::none)
            << program << " starts from the archive";
    EXPECT_EQ(leftOvers(inst), std::set<std::string>{});
    const std::string shortcut =
        wz::core::readFileBytes(inst.desktop + "/WZELBOR_2024  ARCHIV.desktop");
    for (const std::string& line :
         std::vector<std::string>{"Name=WZELBOR_2024  ARCHIV", "Comment=WZELBOR_2024  ARCHIV",
                                  "Exec=\"" + archive + "/wzelbor\"", "Path=" + archive,
                                  "Icon=" + inst.main + "/logo.ico"})
        EXPECT_NE(shortcut.find(line + "\n"), std::string::npos) << line << " in\n" << shortcut;
    EXPECT_EQ(stateOf(archive + "/D123456"), kBefore);
    for (const char* f :
         {"ceg2024.dbf", "forg2024.dbf", "forg2024.cdx", "forgtet2024.dbf", "cikkek2024.dbf"})
        EXPECT_TRUE(fs::exists(inst.org + "/" + f)) << f;
    EXPECT_FALSE(fs::exists(inst.data + "/micikkek_2023.dbf"));
    EXPECT_FALSE(fs::exists(inst.data + "/micikkek_2023.cdx"));
    EXPECT_TRUE(fs::exists(inst.data + "/micikkek.txt"));
    EXPECT_TRUE(fs::is_empty(inst.tbfelad));

    auto& q = s.open(inst.data + "/ejelent.dbf");
    std::vector<int> years;
    for (q.goTop(); !q.eof(); q.skip()) years.push_back(q.date("dat").year());
    EXPECT_EQ(years, (std::vector<int>{2024, 2025}));
}

TEST(YearEnd, UntickedEmptiesAndAnotherYearMovesTheCutOff) {
    {
        Installation inst;
        wz::store::Session s;
        ScriptedMessages m;
        EXPECT_EQ(runYearEnd(s, inst.input(2024, false), m), YearEnd::Closed);
        State st = stateOf(inst.org);
        // Without keepYear, forg is left with a single blank record while forgtet ends up with
        // none.
        EXPECT_EQ(st.forg, std::multiset<std::string>{""}); // one blank record
        EXPECT_TRUE(st.forgtet.empty());
    }
    Installation inst;
    wz::store::Session s;
    ScriptedMessages m;
    // Closing 2025 moves the cut-off past all three prescriptions, so none is kept even though
    // keepYear is set. The archive and the yearly copies take their names from 2025.
    EXPECT_EQ(runYearEnd(s, inst.input(2025), m), YearEnd::Closed);
    State st = stateOf(inst.org);
    EXPECT_EQ(st.tbzar, Date(2024, 12, 31)); // the date found at opening
    EXPECT_EQ(st.forg, std::multiset<std::string>{""});
    EXPECT_TRUE(fs::exists(inst.main + "_2025/arhivev.txt"));
    EXPECT_TRUE(fs::exists(inst.org + "/forg2025.dbf"));
}

// The purge goes by each prescription's recording date and takes exactly the items that carry
// a removed prescription's number, wherever they lie in the table.
TEST(YearEnd, ThePurgeTakesTheItemsOfTheRemovedPrescriptionsOnly) {
    Installation inst;                           // 1 of 2023 with two items, 2 and 3 of 2024
    inst.prescription(4, Date(), 1);             // no recording date: before any year
    inst.prescription(5, Date(2023, 12, 31), 0); // the last day before the year
    inst.prescription(6, Date(2024, 1, 1), 1);   // its first day
    for (const char* sorszam : {"     5", "     9", "     1"}) // 9 has no prescription
        inst.build.append(inst.org, "forgtet",
                          {{"sorszam", text(sorszam)}, {"cikk", text("312345678")}});
    wz::store::Session s;
    ScriptedMessages m;
    ASSERT_EQ(runYearEnd(s, inst.input(), m), YearEnd::Closed);
    const State st = stateOf(inst.org);
    EXPECT_EQ(st.forg, (std::multiset<std::string>{"2", "3", "6"}));
    EXPECT_EQ(st.forgtet, (std::multiset<std::string>{"2", "3", "6", "9"}));
}

// A recording date the table cannot hold as a date stops the close before it changes anything.
TEST(YearEnd, ABrokenRecordingDateStopsItWithTheDataAsTheyWere) {
    Installation inst;
    const std::string forg = inst.org + "/forg.dbf";
    const std::string sound = wz::core::readFileBytes(forg);
    std::string bytes = sound;
    const size_t at = bytes.find("20240115"); // prescription 2
    ASSERT_NE(at, std::string::npos);
    bytes.replace(at, 8, "20241399");
    wz::core::writeFileBytes(forg, bytes);
    wz::store::Session s;
    ScriptedMessages m;
    EXPECT_THROW(runYearEnd(s, inst.input(), m), wz::store::StoreError);
    s.closeAll();
    EXPECT_EQ(wz::core::readFileBytes(forg), bytes);
    EXPECT_EQ(traces(inst), std::set<std::string>{});
    wz::core::writeFileBytes(forg, sound); // for the check of every table at the end
}

// The packed tables' indexes are left out of the reindex at the end, so the pack writes the
// tags the reindex would: an index that had lost some or kept them in another order is whole.
TEST(YearEnd, ThePackedTablesHaveTheTagsOfAReindex) {
    Installation inst;
    {
        wz::store::Session s;
        s.open(inst.org + "/forg.dbf", wz::store::openOptions("forg", {}, true))
            .rebuildIndex({{"taj", "taj"}, {"sorszam", "sorszam"}});
        s.open(inst.org + "/forgtet.dbf", wz::store::openOptions("forgtet", {}, true))
            .rebuildIndex({{"sorszam", "sorszam"}});
    }
    wz::store::Session s;
    ScriptedMessages m;
    ASSERT_EQ(runYearEnd(s, inst.input(), m), YearEnd::Closed);
    EXPECT_EQ(stateOf(inst.org), kAfter);
    const std::vector<std::string> forg = s.open(inst.org + "/forg.dbf").tagNames();
    const std::vector<std::string> forgtet = s.open(inst.org + "/forgtet.dbf").tagNames();
    EXPECT_EQ(forg, (std::vector<std::string>{"sorszam", "datum", "orvos", "taj"}));
    EXPECT_EQ(forgtet, (std::vector<std::string>{"sorszam", "sorcikk"}));
}

TEST(YearEnd, NoAfterTheArchiveLeavesTheData) {
    Installation inst;
    wz::store::Session s;
    ScriptedMessages m;
    m.answers = {false};
    EXPECT_EQ(runYearEnd(s, inst.input(), m), YearEnd::Stopped);
    EXPECT_EQ(stateOf(inst.org), kBefore);
    // The user keeps the archive and its shortcut, under their own names.
    EXPECT_TRUE(fs::exists(inst.main + "_2024/arhivev.txt"));
    EXPECT_TRUE(fs::exists(inst.desktop + "/WZELBOR_2024  ARCHIV.desktop"));
    EXPECT_EQ(leftOvers(inst), std::set<std::string>{});

    YearEndInput in = inst.input();
    in.closingDate = Date();
    ScriptedMessages warned; // the warning defaults to No
    EXPECT_EQ(runYearEnd(s, in, warned), YearEnd::Stopped);
    EXPECT_EQ(warned.shown.at(0).title, "FIGYELEM!");
}

// Fails the close at one of its steps.
struct FailAt : wz::store::CommitHooks {
    std::string where;
    void step(const char* at) override {
        if (where == at) throw wz::store::StoreError(wz::store::ErrorCode::Io, at, "disk gone");
    }
};

// A close that fails before its purge commits leaves no archive, shortcut or per-year copy of
// its own, and an archive kept from an earlier stopped close is there as it was; one that
// fails after the commit has its archive.
TEST(YearEnd, AFailedCloseLeavesNothingBehind) {
    const Installation base;
    struct Case {
        const char* step;
        bool closed;
    };
    for (const Case& c :
         {Case{"archive copied", false}, Case{"archive marked", false}, Case{"year copied", false},
          Case{"archive in place", false}, Case{"purge committed", true}}) {
        for (bool earlier : {false, true}) {
            SCOPED_TRACE(std::string(c.step) + (earlier ? ", earlier archive" : ""));
            Installation inst(base);
            wz::store::Session s;
            if (earlier) {
                ScriptedMessages no;
                no.answers = {false};
                ASSERT_EQ(runYearEnd(s, inst.input(), no), YearEnd::Stopped);
                std::ofstream(inst.main + "_2024/earlier.txt") << "x";
            }
            FailAt fail;
            fail.where = c.step;
            ScriptedMessages m;
            m.answers = {true};
            EXPECT_THROW(runYearEnd(s, inst.input(), m, &fail), wz::store::StoreError);
            s.closeAll();
            EXPECT_EQ(stateOf(inst.org), c.closed ? kAfter : kBefore);
            EXPECT_EQ(leftOvers(inst), std::set<std::string>{});
            if (c.closed) {
                EXPECT_EQ(wz::core::readFileBytes(inst.main + "_2024/arhivev.txt"), "2024");
                EXPECT_FALSE(fs::exists(inst.main + "_2024/earlier.txt"));
                EXPECT_TRUE(fs::exists(inst.desktop + "/WZELBOR_2024  ARCHIV.desktop"));
                EXPECT_TRUE(fs::exists(inst.org + "/forg2024.dbf"));
            } else if (earlier) {
                EXPECT_TRUE(fs::exists(inst.main + "_2024/earlier.txt"));
                EXPECT_EQ(traces(inst), (std::set<std::string>{"WZELBOR_2024", "shortcut"}));
            } else {
                EXPECT_EQ(traces(inst), std::set<std::string>{});
            }
        }
    }
}

// Where the shortcut starts the program: the archive's copy when the installation keeps the
// program beside its data, else the program that ran the close; the icon of the main
// directory, else the installed one.
TEST(YearEnd, TheShortcutStartsAProgramThatIsThere) {
    for (bool beside : {true, false}) {
        Installation inst;
        if (!beside) {
            fs::remove(inst.main + "/wzelbor");
            fs::remove(inst.main + "/logo.ico");
        }
        wz::store::Session s;
        ScriptedMessages m;
        ASSERT_EQ(runYearEnd(s, inst.input(), m), YearEnd::Closed);
        const std::string shortcut =
            wz::core::readFileBytes(inst.desktop + "/WZELBOR_2024  ARCHIV.desktop");
        const std::string exec =
            beside ? "Exec=\"" + inst.main + "_2024/wzelbor\"" : "Exec=\"/usr/bin/wzelbor\"";
        EXPECT_NE(shortcut.find(exec + "\n"), std::string::npos) << shortcut;
        EXPECT_NE(shortcut.find(beside ? "Icon=" + inst.main + "/logo.ico\n" : "Icon=wzelbor\n"),
                  std::string::npos)
            << shortcut;
    }
}

// Runs the close in a child process whose file system follows the plan; returns how it ended.
// The writes before the per-year copies only archive; `writesBefore` counts them.
struct WriteCount : wz::store::CommitHooks {
    const wz::store::FaultInjector* faults = nullptr;
    uint64_t beforeCopies = 0;
    void step(const char* where) override {
        if (std::string_view(where) == "archive marked") beforeCopies = faults->counters().writes;
    }
};

int closeInChild(const Installation& inst, const wz::store::FaultPlan& plan, uint64_t* writes,
                 uint64_t* writesBefore = nullptr) {
    int pipeFd[2];
    if (::pipe(pipeFd) != 0) std::abort();
    // The close runs in a child because a crash plan kills the whole process, which must not be
    // the test runner. The child's memory is separate, so its counters have to come back through
    // the pipe.
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(pipeFd[0]);
        int rc = 0;
        {
            wz::store::FaultInjector faults(plan);
            WriteCount count;
            try {
                // The faulty file system is put in place before the session is created and so
                // outlives it: whatever the session writes while closing still passes through the
                // injector and is counted.
                wz::store::ScopedFileSystem scoped(faults);
                wz::store::Session s;
                ScriptedMessages m;
                m.answers = {true}; // go on even when copies failed
                count.faults = &faults;
                // Exit codes: 0 for a completed close, 3 for one that stopped and 2 for an
                // exception.
                rc = runYearEnd(s, inst.input(), m, &count) == YearEnd::Closed ? 0 : 3;
            } catch (...) {
                rc = 2;
            }
            const uint64_t w[2] = {faults.counters().writes, count.beforeCopies};
            (void)!::write(pipeFd[1], w, sizeof w);
        }
        ::_exit(rc);
    }
    ::close(pipeFd[1]);
    // A killed child sends nothing, so the read returns no data and the caller's values stay
    // unchanged. The parent's own write end must be closed before this, or the read would wait
    // forever.
    uint64_t w[2] = {0, 0};
    if (::read(pipeFd[0], w, sizeof w) == sizeof w) {
        if (writes) *writes = w[0];
        if (writesBefore) *writesBefore = w[1];
    }
    ::close(pipeFd[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    // A normal exit gives the code from 0 up, a death by signal the negated signal number, so the
    // two cannot be confused.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status);
}

// Each write from the per-year copies on, and a few of the archive's before them.
std::vector<uint64_t> killPoints(uint64_t archive, uint64_t total, uint64_t stride) {
    // With archive 10, total 13 and stride 1 this gives 1, 5, 10, 11, 12, 13; with stride 5 it
    // gives 1, 5, 10. A stride above 1 may step over the last write.
    std::vector<uint64_t> out = {1, archive / 2};
    for (uint64_t n = archive; n <= total; n += stride) out.push_back(n);
    return out;
}

TEST(YearEnd, KilledAtAnyWriteLeavesTheYearOpenOrClosed) {
    const Installation base;
    uint64_t total = 0, archive = 0;
    {
        Installation inst(base);
        ASSERT_EQ(closeInChild(inst, {}, &total, &archive), 0);
        EXPECT_EQ(stateOf(inst.org), kAfter);
    }
    ASSERT_GT(archive, 2u);
    ASSERT_GT(total, archive);
    int closed = 0;
    for (uint64_t n : killPoints(archive, total, 1)) {
        Installation inst(base);
        wz::store::FaultPlan plan;
        plan.failWrite = n;
        plan.crash = true;
        EXPECT_EQ(closeInChild(inst, plan, nullptr), -SIGKILL) << n;
        const State st = stateOf(inst.org);
        EXPECT_TRUE(st == kBefore || st == kAfter) << "killed at write " << n;
        closed += st == kAfter;
        if (st == kAfter) {
            EXPECT_TRUE(fs::exists(inst.main + "_2024/arhivev.txt"))
                << "a year closed without its archive, killed at write " << n;
        }
    }
    EXPECT_GT(closed, 0);
}

TEST(YearEnd, AFullDiskLeavesTheYearOpenOrClosed) {
    const Installation base;
    uint64_t total = 0, archive = 0;
    {
        Installation inst(base);
        ASSERT_EQ(closeInChild(inst, {}, &total, &archive), 0);
    }
    for (uint64_t n : killPoints(archive, total, 5)) {
        Installation inst(base);
        wz::store::FaultPlan plan;
        plan.failWrite = n;
        plan.sticky = true;
        closeInChild(inst, plan, nullptr);
        const State st = stateOf(inst.org);
        EXPECT_TRUE(st == kBefore || st == kAfter) << "disk full at write " << n;
        if (st == kBefore) {
            EXPECT_EQ(traces(inst), std::set<std::string>{}) << "disk full at write " << n;
        } else {
            EXPECT_TRUE(fs::exists(inst.main + "_2024/arhivev.txt")) << "disk full at write " << n;
        }
    }
}

} // namespace

// A workstation that opened the prescriptions after the close screen did: the close stops with
// the store's error before anything is written, so no archive, per-year copy or shortcut is
// left and the year stays open.
TEST(YearEnd, AnotherWorkstationRecordingStopsItBeforeAnythingIsWritten) {
    Installation inst;
    const State before = stateOf(inst.org);
    const pid_t other = fork();
    ASSERT_GE(other, 0);
    if (other == 0) {
        wz::store::Session s;
        s.open(inst.org + "/forg.dbf");
        std::ofstream(inst.main + "/../other.ready") << "x";
        pause();
        _exit(0);
    }
    while (!fs::exists(inst.main + "/../other.ready")) usleep(1000);
    wz::store::Session s;
    ScriptedMessages m;
    m.answers = {true, true, true};
    try {
        runYearEnd(s, inst.input(), m);
        ADD_FAILURE() << "the close went on";
    } catch (const wz::store::StoreError& e) {
        EXPECT_EQ(e.code(), wz::store::ErrorCode::InUse);
    }
    kill(other, SIGKILL);
    waitpid(other, nullptr, 0);
    EXPECT_FALSE(fs::exists(inst.main + "_2024"));
    EXPECT_FALSE(fs::exists(inst.desktop));
    EXPECT_FALSE(fs::exists(inst.org + "/forg2024.dbf"));
    EXPECT_EQ(stateOf(inst.org), before);
    EXPECT_TRUE(m.shown.empty());
}
