/*
 * Runs exports through readExport into work tables, optionally strikes rows out, and checks what
 * loadWorkRows leaves in forg and forgtet, what it tells the user and what it counts. Tests
 * compare whole tables as joined strings, so an extra, missing or misordered record shows up too.
 * Child processes play a second workstation that saves or imports at the same time, and an
 * injected file system makes single writes fail. The read has to come before the load, since the
 * load works from the rows and marks left in the work directory.
 */
#include "eprescription/load_step.h"

#include "core/domain/money.h"
#include "core/domain/prescription_number.h"
#include "core/store/child_process.h" // tests/core/store
#include "core/store/io/fault_file.h"
#include "core/store/io/file.h"
#include "core/store/numbering_lock.h"
#include "core/store/transaction_guard.h"
#include "eprescription/read_step.h"
#include "import_fixture.h"
#include <algorithm>
#include <fstream>
#include <iterator>
#include <set>

#include <unistd.h>

namespace wz::eprescription::test {
namespace {

using store::Date;
using wz::test::ShownMessage;

// Adds two items to the installation: 123456789 carries no title flags, while 222222222 has them
// all set, so the legal title can change its support amounts. An item number other than these two
// counts as missing from the item master.
class LoadStep : public ImportFixture {
protected:
    void SetUp() override {
        ImportFixture::SetUp();
        addItem("123456789", "Mankó", 10000, 9000, 8000);
        addItem("222222222", "Bot", 500, 400, 300, true);
    }

    // Reads the rows, marks those whose index is in `marks` with "T", and loads.
    LoadResult load(const std::vector<ExportRow>& rows, std::vector<int> marks = {}) {
        // The period covers the dates of goodRow, so its rows survive the read. The read is given
        // F001 and the load F002, which lets HeaderFields show that the place stored in forg is
        // the one passed to the load.
        ReadRequest r;
        r.file = writeExport(rows);
        r.from = Date(2024, 3, 1);
        r.to = Date(2024, 3, 31);
        r.forghely = "F001";
        int errRet = 0;
        EXPECT_EQ(readExport(session, paths, r, messages, errRet).status, ReadStatus::Read);
        if (!marks.empty()) {
            store::Table& evx =
                session.open(core::tablePath(paths.workDir, "evx"), store::openOptions("t_evx"));
            for (int m : marks) {
                // Marks are zero-based indexes into the rows, while record numbers start at 1:
                // mark 0 is record 1.
                evx.goTo(uint32_t(m + 1));
                toggleMark(evx);
            }
            session.close("t_evx");
        }
        // Drops what the read showed, so tests compare only the load's messages. Scripted answers
        // are left alone and must be set before this helper is called.
        messages.shown.clear();
        return loadWorkRows(session, paths, "F002", messages, countries);
    }

    // The item master as received with a price field wider than any amount of ours, item
    // 123456789 priced at 10^17 Ft.
    void wideItemMaster() {
        // Starts from the usual field list and widens one field, so the rest of the table stays as
        // the load expects it.
        std::vector<store::FieldSpec> fields = core::fieldSpecs(core::tableDefn("cikkek"));
        for (store::FieldSpec& f : fields)
            if (f.name == "far") f = {"far", 'N', 20, 0};
        const std::string cikkek = core::tablePath(paths.orgDir, "cikkek");
        // The table is created anew without tags, so the index file of the earlier one must go
        // first; it would describe records that no longer exist.
        std::filesystem::remove(std::filesystem::path(cikkek).replace_extension(".cdx"));
        store::Session::createTable(cikkek, fields);
        store::Table& t = session.open(cikkek, store::openOptions("fx_wide"));
        t.appendBlank();
        t.replace("cikk", store::Value(std::string("123456789")));
        t.replace("far", store::Value(store::Decimal(100000000000000000LL, 0)));
        session.close("fx_wide");
    }

    // Every record of an organisation table as the asked fields joined by "|".
    std::vector<std::string> rowsOf(const char* table, std::initializer_list<const char*> fields,
                                    const std::string& dirPath = {}) {
        // Dates come out as plain digits such as 20240310 and as nothing when empty, numbers with
        // their stored decimals. Other fields lose trailing blanks only: a number keeps its
        // leading ones, which is why expectations use num(). The optional directory allows the
        // same comparison on the work tables.
        std::vector<std::string> out;
        store::Table& t =
            session.open(core::tablePath(dirPath.empty() ? paths.orgDir : dirPath, table),
                         store::openOptions("t_rows"));
        for (t.goTop(); !t.eof(); t.skip()) {
            std::string row;
            bool first = true;
            for (const char* f : fields) {
                if (!first) row += '|';
                first = false;
                const store::Value v = t.get(f);
                if (auto* d = std::get_if<store::Date>(&v))
                    row += d->empty() ? "" : std::to_string(d->ymd);
                else if (auto* n = std::get_if<store::Decimal>(&v))
                    row += n->toString();
                else
                    row += t.trimmed(f);
            }
            out.push_back(row);
        }
        session.close("t_rows");
        return out;
    }
    // A number as forg stores it: right-aligned in six characters.
    static std::string num(int n) {
        // Takes numbers of up to six digits; with a longer one the unsigned subtraction would wrap
        // around. For example, 42 becomes four blanks and "42".
        std::string s = std::to_string(n);
        return std::string(6 - s.size(), ' ') + s;
    }
    // Leaves out the closing information message and questions, keeping the warnings in the order
    // they were shown.
    std::vector<std::string> warnings() const {
        std::vector<std::string> out;
        for (const ShownMessage& m : messages.shown)
            if (m.kind == "warning") out.push_back(m.text);
        return out;
    }
};

// Neighbouring rows with the same id form one prescription with several lines, and a struck row
// contributes no line.
TEST_F(LoadStep, AdjacentRowsOfOneIdAndStruckRows) {
    struct Case {
        const char* what;
        std::vector<ExportRow> rows;
        std::vector<int> marks;
        std::vector<std::string> lines; // sorszam|cikk
        LoadCounters counters;
    };
    // In the counters the fourth number is the rows struck out and the last the prescriptions
    // loaded. The first rises whenever a row does not continue the prescription in hand: in the
    // third case the struck row counts once and the next row, although of the same id, begins
    // anew, giving 2.
    const Case cases[] = {
        {"three rows, one prescription",
         {goodRow(eid(1)), goodRow(eid(1), "222222222"), goodRow(eid(1))},
         {},
         {num(1) + "|123456789", num(1) + "|222222222", num(1) + "|123456789"},
         {1, 0, 0, 0, 1}},
        {"one of three struck out",
         {goodRow(eid(1)), goodRow(eid(1), "222222222"), goodRow(eid(1))},
         {1},
         {num(1) + "|123456789", num(1) + "|123456789"},
         {1, 0, 0, 1, 1}},
        {"first row struck out: the second begins it",
         {goodRow(eid(1)), goodRow(eid(1), "222222222")},
         {0},
         {num(1) + "|222222222"},
         {2, 0, 0, 1, 1}},
        {"two ids, two prescriptions",
         {goodRow(eid(1)), goodRow(eid(2), "222222222")},
         {},
         {num(1) + "|123456789", num(2) + "|222222222"},
         {2, 0, 0, 0, 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Empties both tables for each case. Otherwise the ids of the case before would be refused
        // as already loaded and the numbers would not restart at 1.
        for (const char* t : {"forg", "forgtet"})
            core::createTable(core::tableDefn(t), core::tablePath(paths.orgDir, t));
        const LoadResult r = load(c.rows, c.marks);
        EXPECT_EQ(r.status, LoadStatus::Loaded);
        EXPECT_EQ(r.counters, c.counters);
        EXPECT_EQ(rowsOf("forgtet", {"sorszam", "cikk"}), c.lines);
        EXPECT_EQ(messages.shown,
                  (std::vector<ShownMessage>{{"information", "A beolvasás megtörtént.", ""}}));
    }
}

// The highest number sits in the middle record, so taking the last record's number would give 10
// and counting records would give 4. The correct next number is 42.
TEST_F(LoadStep, NumbersFollowTheHighestStored) {
    addPrescription("     7", eid(900));
    addPrescription("    41", eid(901));
    addPrescription("     9", eid(902));
    const LoadResult r = load({goodRow(eid(1)), goodRow(eid(2))});
    EXPECT_EQ(r.firstNumber, 42);
    EXPECT_EQ(r.lastNumber, 43);
    const auto forg = rowsOf("forg", {"sorszam", "orvos"});
    ASSERT_EQ(forg.size(), 5u);
    EXPECT_EQ(forg[3], "    42|" + eid(1));
    EXPECT_EQ(forg[4], "    43|" + eid(2));
    EXPECT_EQ(rowsOf("forgtet", {"sorszam", "orvos"}),
              (std::vector<std::string>{"    42|" + eid(1), "    43|" + eid(2)}));
}

// What the entry form does on another workstation: one new prescription numbered under the lock.
int saveOnePrescription(const std::string& orgDir, const std::string& orvos) {
    store::Session other;
    store::Table& forg =
        other.open(core::tablePath(orgDir, "forg"), store::openOptions("o_forg", "sorszam"));
    // The lock is taken before the highest number is looked up and held until the commit is done:
    // the guard is declared after it and so is destroyed first. Looking up the number outside the
    // lock would let two workstations choose the same one.
    store::NumberingLock lock(forg.path());
    store::TransactionGuard tx(other);
    forg.appendBlank();
    forg.replace("sorszam", store::Value(domain::nextSorszam(forg)));
    forg.replace("orvos", store::Value(orvos));
    tx.commit();
    return 0;
}

// Sorting brings equal numbers together, so comparing neighbours is enough. A value held three
// times is reported twice; the tests only ask whether the result is empty.
std::vector<std::string> duplicates(std::vector<std::string> numbers) {
    std::sort(numbers.begin(), numbers.end());
    std::vector<std::string> out;
    for (size_t i = 1; i < numbers.size(); ++i)
        if (numbers[i] == numbers[i - 1]) out.push_back(numbers[i]);
    return out;
}

// The country dialog keeps the load waiting; meanwhile another process saves a prescription.
class SaveWhileAsking : public CountryChooser {
public:
    // Takes copies of the directory and the id, because the save happens later, inside choose().
    SaveWhileAsking(std::string dir, std::string id) : dir_(std::move(dir)), id_(std::move(id)) {}
    std::string choose(std::string_view, std::string_view, std::string_view,
                       std::string_view) override {
        // The save runs to its end before the answer is returned. If the load held the numbering
        // lock while the dialog is open, this child would be kept waiting for a lock its own
        // parent holds.
        wz::test::ChildProcess other([this] { return saveOnePrescription(dir_, id_); });
        EXPECT_EQ(other.wait(), 0);
        return "276E1";
    }

private:
    std::string dir_, id_;
};

// Lets a foreign save fall in the middle of a load, at a known point instead of by chance.
class LoadWhileSaving : public LoadStep {
protected:
    // Only the second row has a foreign citizenship, so the question comes when the load has
    // already dealt with the first. Number 5 is stored beforehand and the save made meanwhile
    // takes 6, which leaves 7 as the first number free for the load.
    LoadResult loadAskingForTheSecond(const std::string& savedMeanwhile) {
        addPrescription("     5", eid(800));
        ReadRequest r;
        r.file = writeExport({goodRow(eid(1)), goodRow(eid(2)).set("allamp", "német")});
        r.from = Date(2024, 3, 1);
        r.to = Date(2024, 3, 31);
        int errRet = 0;
        EXPECT_EQ(readExport(session, paths, r, messages, errRet).status, ReadStatus::Read);
        messages.shown.clear();
        SaveWhileAsking asking(paths.orgDir, savedMeanwhile);
        return loadWorkRows(session, paths, "F001", messages, asking);
    }
};

// Numbers reserved before the dialog would have begun at 6 and clashed with the other save. The
// lines in forgtet have to carry the same late numbers as their headers.
TEST_F(LoadWhileSaving, NumbersAreTakenAfterTheOtherSave) {
    const LoadResult loaded = loadAskingForTheSecond(eid(900));
    EXPECT_EQ(loaded.firstNumber, 7);
    EXPECT_EQ(rowsOf("forg", {"sorszam", "orvos"}),
              (std::vector<std::string>{num(5) + "|" + eid(800), num(6) + "|" + eid(900),
                                        num(7) + "|" + eid(1), num(8) + "|" + eid(2)}));
    EXPECT_EQ(rowsOf("forgtet", {"sorszam"}), (std::vector<std::string>{num(7), num(8)}));
}

// The other workstation saves the very id of the first row after that row has been read. An id
// check made only at the start of the load would miss it and store the prescription twice. The
// refused one uses up no number, so the second gets 7.
TEST_F(LoadWhileSaving, APrescriptionRecordedMeanwhileIsRefused) {
    const LoadResult loaded = loadAskingForTheSecond(eid(1));
    EXPECT_EQ(loaded.counters, (LoadCounters{2, 0, 1, 0, 1}));
    EXPECT_EQ(warnings(), std::vector<std::string>{"Már betöltött E-vény: " + eid(1)});
    EXPECT_EQ(rowsOf("forg", {"sorszam", "orvos"}),
              (std::vector<std::string>{num(5) + "|" + eid(800), num(6) + "|" + eid(1),
                                        num(7) + "|" + eid(2)}));
    EXPECT_EQ(rowsOf("forgtet", {"sorszam", "orvos"}),
              (std::vector<std::string>{num(7) + "|" + eid(2)}));
}

// Leaves the overlap to chance, unlike the tests above, and relies on many saves: 300 from the
// load and 40 from the child must give 340 headers with distinct numbers.
TEST_F(LoadStep, ALoadAndAnotherWorkstationSavingAtOnceNeverShareANumber) {
    std::vector<ExportRow> rows;
    for (int i = 1; i <= 300; ++i) rows.push_back(goodRow(eid(i)));
    ReadRequest r;
    r.file = writeExport(rows);
    r.from = Date(2024, 3, 1);
    r.to = Date(2024, 3, 31);
    int errRet = 0;
    ASSERT_EQ(readExport(session, paths, r, messages, errRet).status, ReadStatus::Read);
    wz::test::ChildProcess other([dir = paths.orgDir] {
        // Reports ready before its first save, so that the parent starts its load while the 40
        // saves are under way.
        wz::test::ChildProcess::notifyParent();
        for (int i = 0; i < 40; ++i)
            if (saveOnePrescription(dir, eid(1000 + i)) != 0) return 1;
        return 0;
    });
    ASSERT_TRUE(other.waitReady());
    const LoadResult loaded = loadWorkRows(session, paths, "F001", messages, countries);
    EXPECT_EQ(other.wait(), 0);
    // Checked apart from the total, so that prescriptions lost by the load cannot be confused with
    // ones lost by the child.
    EXPECT_EQ(loaded.counters.betoltott, 300u);
    const std::vector<std::string> numbers = rowsOf("forg", {"sorszam"});
    EXPECT_EQ(numbers.size(), 340u);
    EXPECT_EQ(duplicates(numbers), std::vector<std::string>{});
}

// One field of one record as the file holds it, read from the bytes as another dBase reader
// would: after the header, one byte of deleted mark, then the fields in their order.
std::string storedBytes(const std::string& path, const std::string& field, size_t record) {
    std::ifstream in(path, std::ios::binary);
    const std::string file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Lengths in the header are little-endian. The casts to uint8_t keep bytes above 127 from
    // turning negative where char is signed.
    auto u16 = [&](size_t at) {
        return size_t(uint8_t(file[at])) | size_t(uint8_t(file[at + 1])) << 8;
    };
    // The header gives its own length at byte 8 and the record length at byte 10. Field
    // descriptors of 32 bytes follow from byte 32 until a 0x0D byte. A field's position is not
    // stored as such, so it is summed from the lengths of the fields before it, starting at 1 for
    // the deleted mark.
    const size_t headerLength = u16(8), recordLength = u16(10);
    size_t offset = 1;
    for (size_t d = 32; d + 32 <= headerLength && file[d] != '\x0d'; d += 32) {
        const std::string name(file.c_str() + d);
        const size_t length = uint8_t(file[d + 16]);
        if (name == field)
            return file.substr(headerLength + record * recordLength + offset, length);
        offset += length;
    }
    // Returned as text so that a misspelt field fails the comparison with a readable message.
    return "no such field";
}

// Goes to the bytes on disk because a value read back through the store need not tell a blank from
// a stored "F".
TEST_F(LoadStep, HeadersHoldFalseForNoRepairAndNoFullSupport) {
    load({goodRow(eid(1))});
    const std::string forg = core::tablePath(paths.orgDir, "forg");
    // A blank logical reads as null elsewhere; the loaded header says "F".
    EXPECT_EQ(storedBytes(forg, "KORR", 0) + storedBytes(forg, "HR100", 0), "FF");
}

// The first row fills nearly every header field, the second leaves most of them out and the third
// is a foreign patient. Together they show how each value is padded, cut or defaulted.
TEST_F(LoadStep, HeaderFields) {
    countries.answer = "276E1";
    load({
        goodRow(eid(1))
            .set("p_veny", "212345678901234599") // the paper id is preferred
            .set("irpecs", "12345")
            .set("irpecssz", "7")
            .set("irneak", "9876")
            .set("szakpecs", "1234567")
            .set("szakd", "2023.11.20.") // prescribed 2024.03: four months
            .set("jogcim", "Kgy+Eü.kiemelt")
            .set("helyett", "igen")
            .set("surg", "sürgős")
            .set("kiadmlap", " ML-1 ")
            .set("kgyig", "KGY123")
            .set("bno", "M1234567")
            .set("szuld", "1950.01.02.")
            .set("kiadd", "2024.03.12.")
            .set("felmeny", "2")
            .set("allamp", "magyar")
            .set("orszagkod", "AT"),
        goodRow(eid(2))
            .set("irpecs", "123456")
            .set("irpecssz", "12")
            .set("jogcim", "Eü.kiemelt")
            .set("orszagkod", "DE"), // no citizenship: Hungarian
        goodRow(eid(3))
            .set("irpecs", "1234")
            .set("irpecssz", "12")
            .set("jogcim", "egyéb")
            .set("allamp", "német")
            .set("orszagkod", "DE")
            .set("nev", "Hans Muster"),
    });
    // Seal 12345 with check digits 7 is padded to 012345 and 07, while four digits are too few and
    // leave the field empty. The number 9876 is filled to nine digits, 1234567 keeps its last six
    // and the diagnosis its first five characters. November 2023 to March 2024 gives 04, and a row
    // without szakd gets 99. The country answer 276E1 is split into 276 and E1.
    EXPECT_EQ(
        rowsOf("forg",
               {"sorszam", "orvos",    "pecset",  "antsz",  "szpecs",  "szjdat",   "jog",  "hely",
                "cito",    "munkalap", "kgyszam", "bno",    "szuldat", "datum",    "bdat", "kdat",
                "fdat",    "fmenny",   "fttt",    "orszag", "nyomtip", "forghely", "taj"}),
        (std::vector<std::string>{
            num(1) + "|212345678901234599|01234507|000009876|234567|04|8|I|S|ML-1|KGY123|M1234|"
                     "19500102|20240310|20240310|20240312|20240301|2.00|123456789|348||F002|"
                     "123456788",
            num(2) + "|" + eid(2) +
                "|12345612|||99|5|||||||20240310|20240310|20240310|20240301|"
                "1.00|123456789|348||F002|123456788",
            num(3) + "|" + eid(3) +
                "||||99|9|||||||20240310|20240310|20240310|20240301|1.00|"
                "123456789|276|E1|F002|123456788",
        }));
    // Citizenship decides, not the country code: "magyar" with AT and an empty citizenship with DE
    // both give 348 without a question.
    EXPECT_EQ(countries.asked, (std::vector<std::string>{"Hans Muster"}));
}

// One prescription with three lines: a dispensed quantity of zero, an item not in the master and a
// dispensed quantity that differs from the prescribed one.
TEST_F(LoadStep, LinesAndTotals) {
    messages.answers = {true}; // the missing item is a problem to confirm
    load({
        goodRow(eid(1)).set("kiadmeny", "0").set("felmeny", "2,5"), // the prescribed quantity
        goodRow(eid(1), "555555555").set("kiadgysz", "GY-1"),       // not in the item master
        goodRow(eid(1), "222222222").set("kiadmeny", "3").set("felttt", "'123456789"),
    });
    // The first line falls back to the prescribed 2,5, read with a decimal comma: 2.5 * 10000 =
    // 25000 in value, 2.5 * 8000 = 20000 in support, 5000 left to pay. The missing item is still
    // stored, with zero amounts and no name. In the third line the apostrophe before the
    // prescribed item number is dropped, and 3 * 500 = 1500 splits into 900 and 600.
    EXPECT_EQ(rowsOf("forgtet", {"cikk", "cikknev", "kisz", "menny", "fmenny", "far", "tbar",
                                 "tbft", "etbft", "etbar", "kvaft", "ertek", "tbtam", "terit",
                                 "tbsz", "afa", "tip", "fcikk", "gyartszam"}),
              (std::vector<std::string>{
                  "123456789|Mankó|db|2.50|2.50|10000.00|9000.00|8000.00|8000.00|9000.00|0.00|"
                  "25000.00|20000.00|5000.00| 80|  5|A|123456789|",
                  "555555555|||1.00|1.00|0.00|0.00|0.00|0.00|0.00|0.00|0.00|0.00|0.00|||A|"
                  "555555555|GY-1",
                  "222222222|Bot|db|3.00|1.00|500.00|400.00|300.00|300.00|400.00|0.00|1500.00|"
                  "900.00|600.00| 80|  5|A|123456789|",
              }));
    // The header carries the sums of its lines: 25000 + 0 + 1500 = 26500, 20000 + 0 + 900 = 20900
    // and 5000 + 0 + 600 = 5600.
    EXPECT_EQ(rowsOf("forg", {"sertek", "stbtam", "sterit"}),
              (std::vector<std::string>{"26500.00|20900.00|5600.00"}));
}

// A price of 10^17 Ft is 10^19 fillér, more than a signed 64-bit integer holds. This is no fault
// of one row that could be skipped: the exception ends the load, and neither table may keep a
// header or a line of it.
TEST_F(LoadStep, AnItemPriceBeyondWholeFillerStopsTheLoadWithNothingWritten) {
    wideItemMaster();
    EXPECT_THROW(load({goodRow(eid(1))}), domain::AmountOutOfRange);
    EXPECT_TRUE(rowsOf("forg", {"sorszam"}).empty());
    EXPECT_TRUE(rowsOf("forgtet", {"sorszam"}).empty());
}

// The whole prescription decides: a faulty number on a later line refuses it before its first
// line's price, which no field could hold, would stop the load.
TEST_F(LoadStep, AFaultyNumberOnALaterLineComesBeforeAnUnpriceableFirstLine) {
    wideItemMaster();
    messages.answers = {true}; // rows that need completing: load them
    // Item 999999999 is not in the wide master, so the second prescription has nothing to price
    // and can load. The second counter is 3: both rows of the refused prescription and the row
    // with the missing item.
    const LoadResult r = load(
        {goodRow(eid(1)), goodRow(eid(1)).set("kiadmeny", "-5"), goodRow(eid(2), "999999999")});
    EXPECT_EQ(r.counters, (LoadCounters{2, 3, 0, 0, 1}));
    EXPECT_EQ(warnings(),
              std::vector<std::string>{"Hibás szám (kiadmeny: -5), nem töltődött be: " + eid(1)});
    // The refused prescription leaves no gap: the next one gets number 1.
    EXPECT_EQ(rowsOf("forg", {"sorszam", "orvos"}),
              std::vector<std::string>{num(1) + "|" + eid(2)});
    EXPECT_EQ(rowsOf("forgtet", {"orvos", "cikk"}),
              std::vector<std::string>{eid(2) + "|999999999"});
}

// The reference price of 400 becomes the supported amount. The item's own r100ft of 400 * 0.9 =
// 360 is the share in etbft and the remaining 40 goes to kvaft. The patient pays 500 - 400 = 100.
TEST_F(LoadStep, LegalTitleComputesTheLines) {
    // Item 222222222 may be given under every title: title 8 supports the reference price.
    load({goodRow(eid(1), "222222222").set("jogcim", "KGY + EÜ KIEMELT")});
    EXPECT_EQ(rowsOf("forgtet", {"tbft", "kvaft", "etbft", "terit"}),
              (std::vector<std::string>{"400.00|40.00|360.00|100.00"}));
}

// Goes through the reasons for refusing an id: already stored, of wrong length, absent, or loaded
// earlier in the same run. A paper id is compared with the e-prescription ids too, as they share
// the orvos field.
TEST_F(LoadStep, RefusedIds) {
    addPrescription("     1", eid(50));
    const std::string shortId = "21234";
    messages.answers = {true};
    const LoadResult r = load({
        goodRow(eid(50)), // recorded: every row refused
        goodRow(eid(50), "222222222"), goodRow(eid(1)),
        goodRow(shortId).set("p_veny", "2999"), // two messages, one row
        goodRow(""),                            // no id at all
        goodRow(eid(2)),
        goodRow(eid(1)),                       // again after another id
        goodRow(eid(3)).set("p_veny", eid(2)), // paper id loaded above
    });
    EXPECT_EQ(warnings(), (std::vector<std::string>{
                              "Már betöltött E-vény: " + eid(50),
                              "Már betöltött E-vény: " + eid(50),
                              "E-vény hosszhiba: " + shortId,
                              "Papír-vény hosszhiba: 2999",
                              "E-vény / Papír-vény hiány!",
                              "Már betöltött E-vény: " + eid(1),
                              "Már betöltött Papír-vény: " + eid(2),
                          }));
    // Six rows are refused although there are seven warnings, since the row with two wrong lengths
    // counts once. Row 1 and row 2 share an id, yet both are counted and warned about because a
    // refused row begins no prescription. Loaded are eid(1) and eid(2), with numbers 2 and 3 after
    // the stored 1.
    EXPECT_EQ(r.counters, (LoadCounters{8, 0, 6, 0, 2}));
    EXPECT_EQ(rowsOf("forg", {"sorszam", "orvos"}),
              (std::vector<std::string>{num(1) + "|" + eid(50), num(2) + "|" + eid(1),
                                        num(3) + "|" + eid(2)}));
}

// Refusing the question must leave the tables untouched and the work rows usable, so that the user
// can decide again.
TEST_F(LoadStep, RowsWithProblemsAskFirst) {
    const std::vector<ExportRow> rows = {goodRow(eid(1)), goodRow(eid(2), "555555555")};
    const std::string question =
        "Van(nak) tétel(ek), melyek a betöltés után vizsgálatra / kiegészítésre szorul(nak)!\n"
        "Folytatja ?";
    messages.answers = {false};
    // load() clears the messages of the read, so the answer is set after it.
    ReadRequest req;
    req.file = writeExport(rows);
    req.from = Date(2024, 3, 1);
    req.to = Date(2024, 3, 31);
    int errRet = 0;
    readExport(session, paths, req, messages, errRet);
    messages.shown.clear();
    // Only the question is shown: a declined load gives no closing message.
    EXPECT_EQ(loadWorkRows(session, paths, "F001", messages, countries).status,
              LoadStatus::Declined);
    EXPECT_EQ(messages.shown,
              (std::vector<ShownMessage>{{"yesNoWarning", question, "FIGYELEM !"}}));
    EXPECT_TRUE(rowsOf("forg", {"sorszam"}).empty());

    // Loads again from the same work tables without another read. The counters must start afresh,
    // and the row with the missing item is loaded as well as counted as faulty.
    messages.shown.clear();
    messages.answers = {true};
    const LoadResult r = loadWorkRows(session, paths, "F001", messages, countries);
    EXPECT_EQ(r.status, LoadStatus::Loaded);
    EXPECT_EQ(r.counters.hibas, 1u); // the row whose item is missing
    EXPECT_EQ(rowsOf("forg", {"sorszam"}).size(), 2u);
}

// No answer is scripted here; the first message being the closing one proves that no question came
// before it.
TEST_F(LoadStep, StruckRowsWithProblemsNeedNoQuestion) {
    const LoadResult r = load({goodRow(eid(1)), goodRow(eid(2), "555555555")}, {1});
    EXPECT_EQ(r.status, LoadStatus::Loaded);
    EXPECT_EQ(messages.shown.front().kind, "information");
}

// With no row left to load, the result differs from a declined question, and the warning replaces
// the closing message.
TEST_F(LoadStep, EveryRowStruckLoadsNothing) {
    const LoadResult r = load({goodRow(eid(1)), goodRow(eid(1))}, {0, 1});
    EXPECT_EQ(r.status, LoadStatus::NothingToLoad);
    EXPECT_EQ(messages.shown,
              (std::vector<ShownMessage>{{"warning", "Nincs feldolgozható tétel!", ""}}));
    EXPECT_TRUE(rowsOf("forg", {"sorszam"}).empty());
}

// After the commit the work copies hold the final numbers, not just the rows as they were before
// numbering.
TEST_F(LoadStep, WorkTablesHoldTheLoad) {
    load({goodRow(eid(1)), goodRow(eid(2))});
    EXPECT_EQ(rowsOf("tmpforg", {"sorszam"}, paths.workDir),
              (std::vector<std::string>{num(1), num(2)}));
    EXPECT_EQ(rowsOf("tmpforgtet", {"sorszam"}, paths.workDir),
              (std::vector<std::string>{num(1), num(2)}));
    // with the tags of forg, up to date
    store::Table& t = session.open(core::tablePath(paths.workDir, "tmpforg"),
                                   store::openOptions("t_tmp", "orvos"));
    // Seeks by id instead of reading in record order, so a tag that was not updated would make
    // this fail.
    EXPECT_TRUE(t.seek(eid(2)));
    EXPECT_EQ(t.trimmed("sorszam"), num(2));
}

TEST_F(LoadStep, AValueItsReceivedFieldCannotHoldKeepsOnlyThatPrescriptionOut) {
    // A received forgtet whose quantity field cannot hold 1000.
    std::vector<store::FieldSpec> specs = core::fieldSpecs(core::tableDefn("forgtet"));
    // Five characters with two decimals hold at most 99.99: 1.00 fits, while 1000.00 needs seven.
    for (auto& s : specs)
        if (s.name == "menny") s.length = 5;
    // The tags are passed along so that the narrower table differs from the usual one in this
    // single field.
    store::Session::createTable(core::tablePath(paths.orgDir, "forgtet"), specs,
                                core::tableDefn("forgtet").tags);
    addPrescription("     1", eid(900));
    const LoadResult r = load({goodRow(eid(1)), goodRow(eid(2)).set("kiadmeny", "1000")});
    // The quantity 1000 is a valid number in itself; only the width of this table's field keeps it
    // out. The check therefore depends on the table as found, and the prescription before it loads
    // normally.
    EXPECT_EQ(r.counters, (LoadCounters{2, 1, 0, 0, 1}));
    EXPECT_EQ(warnings(), std::vector<std::string>{"Túl nagy érték (menny: 1000.00), nem "
                                                   "töltődött be: " +
                                                   eid(2)});
    EXPECT_EQ(rowsOf("forg", {"sorszam", "orvos"}),
              (std::vector<std::string>{num(1) + "|" + eid(900), num(2) + "|" + eid(1)}));
    EXPECT_EQ(rowsOf("forgtet", {"sorszam", "menny"}), std::vector<std::string>{num(2) + "|1.00"});
}

// Too large, negative and far out of range are each refused by field name and original text, while
// 9999.99 shows a large quantity that still loads.
TEST_F(LoadStep, AFaultyNumberKeepsItsPrescriptionOutAndTheOthersLoad) {
    messages.answers = {true}; // rows that need completing: load them
    const LoadResult r = load({
        goodRow(eid(1)),
        goodRow(eid(2)).set("kiadmeny", "100000"),
        goodRow(eid(3)),
        goodRow(eid(3)).set("kiadmeny", "-5"), // one bad line keeps the whole prescription out
        goodRow(eid(4)).set("felmeny", "1e308"),
        goodRow(eid(5)).set("kiadmeny", "9999.99"),
    });
    // The second counter is 4 because the good row of eid(3) is counted along with its faulty one:
    // a prescription is stored whole or not at all.
    EXPECT_EQ(r.counters, (LoadCounters{5, 4, 0, 0, 2}));
    EXPECT_EQ(warnings(), (std::vector<std::string>{
                              "Hibás szám (kiadmeny: 100000), nem töltődött be: " + eid(2),
                              "Hibás szám (kiadmeny: -5), nem töltődött be: " + eid(3),
                              "Hibás szám (felmeny: 1e308), nem töltődött be: " + eid(4),
                          }));
    EXPECT_EQ(rowsOf("forgtet", {"orvos", "menny"}),
              (std::vector<std::string>{eid(1) + "|1.00", eid(5) + "|9999.99"}));
}

// A disk that fails at any one write of the load, or vanishes there: the load either throws and
// the next workstation finds nothing of it, or it returns Loaded and every prescription it
// counts is there; a failure after the commit says what was loaded.
TEST_F(LoadStep, AFailureAtAnyWriteIsToldAsWhatItLeft) {
    const std::string exportFile = writeExport({goodRow(eid(1)), goodRow(eid(2))});
    namespace fs = std::filesystem;
    // What one attempt left behind: the load's own account in the first three fields, and in the
    // counts what a fresh session finds on disk.
    struct Outcome {
        bool threw = false;
        LoadResult result;
        std::vector<ShownMessage> shown;
        uint32_t headers = 0, lines = 0;
        uint64_t writes = 0;
    };
    // Each attempt works on its own copy of the installation, so damage from one failing write
    // cannot reach the next and write number n means the same point every time.
    const auto attempt = [&](const store::FaultPlan& plan) {
        wz::test::TempDir copy;
        fs::copy(dir.path(), copy.path(), fs::copy_options::recursive);
        // Maps a path of the fixture to the same place in the copy, by way of its part below the
        // root directory.
        auto moved = [&](const std::string& p) {
            return copy.file(fs::relative(p, dir.path()).string());
        };
        ImportPaths at{moved(paths.mainDir), moved(paths.dataDir), moved(paths.orgDir),
                       moved(paths.workDir)};
        Outcome o;
        {
            store::Session s;
            wz::test::ScriptedMessages m;
            ReadRequest r{exportFile, Date(2024, 3, 1), Date(2024, 3, 31), "F001"};
            int errRet = 0;
            EXPECT_EQ(readExport(s, at, r, m, errRet).status, ReadStatus::Read);
            // Created only after the read, so writes are counted from the start of the load and
            // write 1 is the load's first.
            store::FaultInjector faults(plan);
            {
                store::ScopedFileSystem scoped(faults);
                try {
                    o.result = loadWorkRows(s, at, "F001", m, countries);
                } catch (const std::exception&) {
                    o.threw = true;
                }
                // Taken inside the scope, after a normal return and after an exception alike.
                o.writes = faults.counters().writes;
            }
            o.shown = m.shown;
        }
        // The first session and the injected faults are gone by now, so recovery runs on a working
        // disk. Opening the tables comes before the counting, as that is when leftovers are
        // settled.
        store::Session next; // the next workstation, which finishes or undoes what was left
        o.headers = next.open(core::tablePath(at.orgDir, "forg")).visibleCount();
        o.lines = next.open(core::tablePath(at.orgDir, "forgtet")).visibleCount();
        return o;
    };
    // A run without faults gives the number of writes to go through. The checks below it make sure
    // that the loop is not empty and that two prescriptions are the full result.
    const Outcome clean = attempt({});
    ASSERT_FALSE(clean.threw);
    ASSERT_EQ(clean.headers, 2u);
    ASSERT_GT(clean.writes, 0u);
    const std::string committed =
        "A betöltés a forgalomba megtörtént: 2 vény (sorszám 1 - 2), de utána hiba történt:\n";
    int toldAfterCommit = 0;
    // Every write failing alone; the vanished disk at a few of them, since a reader past the
    // commit point waits out the index its own writer left half-written before it gives up.
    const uint64_t w = clean.writes;
    // For a small count some of these coincide, which the set absorbs; a zero from the division is
    // never reached, as the loop starts at 1.
    const std::set<uint64_t> vanishing = {1, w / 4, w / 2, 3 * w / 4, w};
    for (bool vanished : {false, true}) {
        for (uint64_t n = 1; n <= w; ++n) {
            if (vanished && !vanishing.count(n)) continue;
            SCOPED_TRACE(std::string(vanished ? "disk gone at write " : "write failing: ") +
                         std::to_string(n));
            store::FaultPlan plan;
            plan.failWrite = n;
            // A sticky fault goes on failing after write n, like a disk that has gone; otherwise
            // only that one write fails and later ones succeed.
            plan.sticky = vanished;
            const Outcome o = attempt(plan);
            // An exception promises that nothing was loaded, so headers and lines must both be
            // absent after recovery. Finding only one kind would mean that half a prescription had
            // survived.
            if (o.threw) {
                EXPECT_EQ(o.headers, 0u);
                EXPECT_EQ(o.lines, 0u);
                continue;
            }
            ASSERT_EQ(o.result.status, LoadStatus::Loaded);
            EXPECT_EQ(o.headers, 2u);
            EXPECT_EQ(o.lines, 2u);
            ASSERT_FALSE(o.shown.empty());
            // The failed write was made good or did not matter to the load, so the usual closing
            // message is right.
            if (o.result.afterCommitFailure.empty()) {
                EXPECT_EQ(o.shown.back().text, "A beolvasás megtörtént.");
                continue;
            }
            ++toldAfterCommit;
            EXPECT_EQ(o.shown.back().kind, "warning");
            // Compares the start only, because the text of the error follows it. The prefix names
            // the count and the numbers 1 - 2, so the user knows not to load them again.
            EXPECT_EQ(o.shown.back().text.rfind(committed, 0), 0u) << o.shown.back().text;
        }
    }
    // Without this, the test would pass even if no fault had ever fallen after the commit and the
    // warning had never been checked.
    EXPECT_GT(toldAfterCommit, 0);
}

// Two workstations reading and loading at once, each with its own folder as its screen makes
// one: each loads the rows it read and marked, never the other's.
TEST_F(LoadStep, TwoWorkstationsImportingAtOnceEachLoadTheirOwnSelection) {
    namespace fs = std::filesystem;
    const std::string mine = writeExport({goodRow(eid(1)), goodRow(eid(2)), goodRow(eid(3))});
    const std::string theirs =
        writeExport({goodRow(eid(11)), goodRow(eid(12)), goodRow(eid(13))}, "b.csv");
    ImportPaths other = paths;
    // Separate work directories, but the same organisation directory: the selections are private
    // while forg and its numbering are shared.
    other.workDir = dir.mkdir("work-b");
    const std::string go = dir.file("go");
    auto readAndMark = [](store::Session& s, const ImportPaths& p, const std::string& file,
                          uint32_t mark, core::Messages& m) {
        ReadRequest r{file, Date(2024, 3, 1), Date(2024, 3, 31), "F001"};
        int errRet = 0;
        if (readExport(s, p, r, m, errRet).status != ReadStatus::Read) return false;
        store::Table& evx = s.open(core::tablePath(p.workDir, "evx"), store::openOptions("t_evx"));
        // Takes a record number starting at 1, unlike the marks of load().
        evx.goTo(mark);
        toggleMark(evx);
        s.close("t_evx");
        return true;
    };
    // Exit codes tell the stages apart: 1 means the read failed, 2 that the number loaded was not
    // two.
    wz::test::ChildProcess workstation([&] {
        store::Session s;
        wz::test::ScriptedMessages m;
        if (!readAndMark(s, other, theirs, 2, m)) return 1;
        wz::test::ChildProcess::notifyParent();
        // Waits for the file that the parent creates, at most 3000 * 10 ms = 30 seconds, so a
        // parent that fails earlier does not leave this process hanging forever.
        for (int i = 0; i < 3000 && !fs::exists(go); ++i) ::usleep(10000);
        ScriptedCountries c;
        return loadWorkRows(s, other, "F002", m, c).counters.betoltott == 2 ? 0 : 2;
    });
    // Both sides have read and marked before either loads: the child reports ready after its
    // marking, and the parent gives the signal only after its own. A shared selection would by
    // then have been overwritten.
    ASSERT_TRUE(workstation.waitReady());
    ASSERT_TRUE(readAndMark(session, paths, mine, 1, messages));
    // The temporary stream is closed at the end of the statement; the child looks only for the
    // file's existence.
    std::ofstream(go) << "go";
    const LoadResult loaded = loadWorkRows(session, paths, "F001", messages, countries);
    EXPECT_EQ(workstation.wait(), 0);
    EXPECT_EQ(loaded.counters, (LoadCounters{3, 0, 0, 1, 2}));
    std::vector<std::string> stored = rowsOf("forg", {"orvos", "forghely"});
    // Which workstation gets its numbers first is left open, so the records are put in order of
    // id. All ids have 18 digits, which makes text order the same as numeric order.
    std::sort(stored.begin(), stored.end());
    EXPECT_EQ(stored, (std::vector<std::string>{eid(2) + "|F001", eid(3) + "|F001",
                                                eid(11) + "|F002", eid(13) + "|F002"}));
    EXPECT_EQ(duplicates(rowsOf("forg", {"sorszam"})), std::vector<std::string>{});
}

} // namespace
} // namespace wz::eprescription::test
