// Delivery of the settlement files: e-report directory, drives, folders, diskettes of 3600
// records; a delivery that fails half way leaves the earlier files and says why.
#include "settlement/delivery.h"
#include "settlement/settlement_file.h"
#include "support/scripted_messages.h"
#include "support/settlement_fields.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace wz::settlement {
namespace {

using wz::test::recordField;
using wz::test::recordFields;
using wz::test::ScriptedMessages;
using wz::test::ShownMessage;

// Binary mode keeps CR, LF and 1A as they lie in the file, so sizes can be checked to the byte. A
// file that cannot be opened reads as an empty string.
std::string slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Builds a settlement of equal items. The count is padded to six digits, so `records` must stay
// below 1,000,000: a seven digit count would wrap the unsigned subtraction.
SettlementOutput output(size_t records) {
    SettlementOutput out;
    // 17 characters, the six digit count and 28 more make 51. With CR, LF and the closing 1A the
    // header file comes to the 54 bytes tested below.
    out.header = "QZ1704.0012345601" + std::string(6 - std::to_string(records).size(), '0') +
                 std::to_string(records) + "2025030120250315000000000500";
    // 382 characters and a line end of two give the 384 bytes per record that the size checks
    // multiply by.
    for (size_t i = 0; i < records; ++i) out.items.push_back(std::string(382, 'x'));
    return out;
}

Medium diskette(const std::string& root, char letter = 'A') {
    return {Medium::Kind::Diskette, root, letter};
}

struct Delivery {
    wz::test::ScriptedMessages messages;
    int serialStored = 0;
    // The context points back into this object, for the messages and for the serial counter, so
    // the Delivery must outlive it. Contexts made by several calls share both.
    DeliveryContext ctx() {
        DeliveryContext c;
        c.tbdb = "2";
        c.datum1 = core::Date(2025, 3, 1);
        c.datum2 = core::Date(2025, 3, 15);
        c.messages = &messages;
        c.storeSerial = [this] { ++serialStored; };
        return c;
    }
};

// Shows and hides go into one list, so a test can check their order as well as their texts; a hide
// is entered as "-".
class RecordingProgress : public core::Progress {
public:
    std::vector<std::string> shown;
    void show(std::string_view title, std::string_view text) override {
        shown.push_back(std::string(title) + ": " + std::string(text));
    }
    void hide() override { shown.push_back("-"); }
};

// A drive whose state the test sets beforehand. Counting the calls of ready() shows how many times
// the delivery turned to the drive.
class FakeDrive : public DriveAccess {
public:
    bool isReady = true, isEmpty = true;
    int checks = 0;
    bool ready() override {
        ++checks;
        return isReady;
    }
    bool empty() override { return isEmpty; }
};

TEST(Delivery, EreportDirectoryGetsBothFilesAndTheShortCopy) {
    wz::test::TempDir dir;
    Delivery d;
    RecordingProgress progress;
    DeliveryContext c = d.ctx();
    c.progress = &progress;
    ASSERT_TRUE(deliver({Medium::Kind::Ereport, dir.path(), '\0'}, output(2), c));
    // One show and one hide: the progress window names the .tx copy and is closed again
    // afterwards.
    EXPECT_EQ(progress.shown,
              (std::vector<std::string>{"Másolás: " + dir.file("FRG03201.tx"), "-"}));
    EXPECT_EQ(slurp(dir.file("FEJ03201.txt")).size(), 54u);
    // Two records of 384 bytes and the closing 1A: 769 bytes.
    EXPECT_EQ(slurp(dir.file("FRG03201.txt")).size(), 2 * 384u + 1);
    EXPECT_EQ(slurp(dir.file("FRG03201.tx")), slurp(dir.file("FRG03201.txt")));
    EXPECT_EQ(d.serialStored, 1);
    EXPECT_EQ(d.messages.shown,
              (std::vector<ShownMessage>{{"warning", "Sikeres TB. elszámolás készítés!", ""}}));
}

// The folder "missing" is not created, so the delivery has no target. The cause is shown first and
// the general failure after it, and the serial number is not stored.
TEST(Delivery, EreportFailureKeepsTheSerialNumber) {
    wz::test::TempDir dir;
    Delivery d;
    EXPECT_FALSE(e_lemez(dir.file("missing"), output(1), d.ctx()));
    EXPECT_EQ(d.serialStored, 0);
    EXPECT_EQ(d.messages.shown, (std::vector<ShownMessage>{
                                    {"error", "A célmappa nem érhető el: " + dir.file("missing"),
                                     "TB lemez készítés"},
                                    {"warning", "Sikertelen TB. elszámolás készítés!", ""}}));
}

// The frequency "3" is refused on three ways into the delivery, each with a folder that could be
// written, so the refusal can come from nothing but `tbdb`.
TEST(Delivery, UnknownFrequencyStopsEveryDelivery) {
    wz::test::TempDir dir;
    Delivery d;
    DeliveryContext c = d.ctx();
    c.tbdb = "3";
    FakeDrive drive;
    EXPECT_FALSE(e_lemez(dir.path(), output(1), c));
    EXPECT_FALSE(deliverToDrive({Medium::Kind::Removable, dir.path(), 'E'}, &drive, output(1), c));
    EXPECT_FALSE(writeTbfelad(dir.path(), output(1), c));
    // Three refused calls leave two boxes, so at least one of them returns false without a message
    // of its own.
    const ShownMessage box{"error", "Elszámolások száma: 3", "Hiba a feldolgozásban!!!"};
    EXPECT_EQ(d.messages.shown, (std::vector<ShownMessage>{box, box}));
    // An empty folder shows that the frequency is checked before the first file is created.
    EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
    EXPECT_EQ(d.serialStored, 0);
}

// Tests both sides of the limit: 3600 records fill one diskette exactly and must not ask for a
// second, while record 3601 opens a new one.
TEST(Delivery, DriveASplitsBy3600) {
    for (size_t records : {size_t(3600), size_t(3601)}) {
        wz::test::TempDir dir;
        Delivery d;
        FakeDrive drive;
        // The same folder stands for every diskette; each diskette's files have their own
        // names, so both stay to be looked at.
        ASSERT_TRUE(deliverToDrive(diskette(dir.path()), &drive, output(records), d.ctx()));
        // The two header fields are compared as one string, two digits of diskettes and six of
        // records: "01003600" or "02003601".
        const std::string diskettes = records == 3600 ? "01" : "02";
        const std::string count = records == 3600 ? "003600" : "003601";
        const std::string h1 = slurp(dir.file("Fej.txt"));
        EXPECT_EQ(recordFields(h1, "floppydb", "recdb"), diskettes + count);
        // The first diskette is full in both rounds: 3600 * 384 + 1 = 1,382,401 bytes.
        EXPECT_EQ(slurp(dir.file("Frg03201.txt")).size(), 3600 * 384u + 1);
        if (records == 3601) {
            // The one record left over, with a closing 1A of its own: 385 bytes.
            EXPECT_EQ(slurp(dir.file("Frg03202.txt")).size(), 384u + 1);
            EXPECT_EQ(slurp(dir.file("Frg03202.tx")), slurp(dir.file("Frg03202.txt")));
            // The request for the second diskette directly follows the first one, so nothing else
            // is shown while a diskette is written without trouble.
            EXPECT_EQ(d.messages.shown[1].text, "Kérem tegye be az 2. lemezt a meghajtóba!");
        } else {
            EXPECT_FALSE(std::filesystem::exists(dir.file("Frg03202.txt")));
            EXPECT_TRUE(std::filesystem::exists(dir.file("Frg03201.tx")));
        }
        EXPECT_EQ(d.messages.shown.front().text, "Kérem tegye be az 1. lemezt a meghajtóba!");
        EXPECT_EQ(d.messages.shown.back().text, "Sikeres TB lemez készítés!");
        // The drive is checked once for each diskette, not once for each file copied to it.
        EXPECT_EQ(drive.checks, records == 3600 ? 1 : 2);
        // Stored once for the whole delivery, however many diskettes it took.
        EXPECT_EQ(d.serialStored, 1);
    }
}

TEST(Delivery, FilesFromLinesHeldInTheTemporaryFileKeepEveryLineInItsPlace) {
    // Lines that differ, most of them past a small buffer, so a range read from the wrong
    // place shows.
    std::vector<std::string> lines;
    SettlementOutput out = output(0);
    // The lines come to 7300 * 382 = 2,788,600 bytes, far more than the 10000 given here, so the
    // files must be put together from lines no longer held in memory.
    out.items = ItemLines(10000);
    for (size_t i = 0; i < 7300; ++i) {
        std::string l = std::to_string(i);
        lines.push_back(l + std::string(382 - l.size(), 'a' + char(i % 26)));
        out.items.push_back(lines.back());
    }
    wz::test::TempDir floppy, ereport;
    Delivery d;
    FakeDrive drive;
    ASSERT_TRUE(deliverToDrive(diskette(floppy.path()), &drive, out, d.ctx()));
    // The expected bytes come from the plain vector, not from `out.items`, so an error in reading
    // the held lines cannot appear on both sides.
    EXPECT_EQ(slurp(floppy.file("Frg03201.txt")), settlementFileBytes(lines, 0, 3600));
    EXPECT_EQ(slurp(floppy.file("Frg03202.txt")), settlementFileBytes(lines, 3600, 3600));
    // 7200 lines are on the first two diskettes, so of the 3600 asked for here 100 remain; the
    // range ends with the lines.
    EXPECT_EQ(slurp(floppy.file("Frg03203.txt")), settlementFileBytes(lines, 7200, 3600));
    EXPECT_EQ(slurp(floppy.file("Frg03203.tx")), settlementFileBytes(lines, 7200, 3600));
    // The same settlement is delivered a second time, so the first delivery must leave the held
    // lines readable from the start.
    ASSERT_TRUE(deliver({Medium::Kind::Ereport, ereport.path(), '\0'}, out, d.ctx()));
    EXPECT_EQ(slurp(ereport.file("FRG03201.txt")), settlementFileBytes(lines));
    EXPECT_EQ(slurp(ereport.file("FRG03201.tx")), settlementFileBytes(lines));
}

TEST(Delivery, OtherMediaGetEverythingInOneFileNamedForTheEreportProgram) {
    // The kind is the user's choice: a pen drive that happens to be lettered A is no diskette.
    for (const Medium::Kind kind :
         {Medium::Kind::Removable, Medium::Kind::Fixed, Medium::Kind::Folder}) {
        wz::test::TempDir dir;
        Delivery d;
        DeliveryContext c = d.ctx();
        c.evan = true;
        FakeDrive drive;
        DeliveryServices services;
        services.diskette = &drive;
        // The letter A and a drive at hand would both suit a diskette, so a delivery that went by
        // either instead of the kind would fail the checks below.
        ASSERT_TRUE(deliver({kind, dir.path(), 'A'}, output(3601), c, services));
        EXPECT_EQ(drive.checks, 0); // only diskettes are asked for
        // 3601 records would need two diskettes; here the header says one medium and the single
        // file holds them all.
        EXPECT_EQ(recordFields(slurp(dir.file("Fej03201.txt")), "floppydb", "recdb"), "01003601");
        EXPECT_EQ(slurp(dir.file("Frg03201.txt")).size(), 3601 * 384u + 1);
        EXPECT_EQ(slurp(dir.file("Frg03201.tx")), slurp(dir.file("Frg03201.txt")));
        EXPECT_EQ(d.messages.shown,
                  (std::vector<ShownMessage>{{"warning", "Sikeres TB lemez készítés!", ""}}));
        EXPECT_EQ(d.serialStored, 1);
    }
}

// Without items the loop over diskettes must still run once: the header counts one diskette and
// zero records, and the item file holds just its closing 1A.
TEST(Delivery, EmptySettlementOnADisketteIsAHeaderAndOneByte) {
    wz::test::TempDir dir;
    Delivery d;
    FakeDrive drive;
    ASSERT_TRUE(deliverToDrive(diskette(dir.path()), &drive, output(0), d.ctx()));
    EXPECT_EQ(recordFields(slurp(dir.file("Fej.txt")), "floppydb", "recdb"), "01000000");
    EXPECT_EQ(slurp(dir.file("Frg03201.txt")), "\x1A");
}

TEST(Delivery, DisketteNotReadyStopsTheDelivery) {
    wz::test::TempDir dir;
    Delivery d;
    FakeDrive drive;
    // The drive stays ready but holds files. That alone must stop the delivery, before anything is
    // written to the diskette.
    drive.isEmpty = false;
    EXPECT_FALSE(deliverToDrive(diskette(dir.path()), &drive, output(1), d.ctx()));
    // Three messages in this order: the request for the diskette, the failed copy, then the
    // closing line that also ends a failed e-report delivery.
    EXPECT_EQ(d.messages.shown, (std::vector<ShownMessage>{
                                    {"warning", "Kérem tegye be az 1. lemezt a meghajtóba!", ""},
                                    {"error", "A TB lemez másolása sikertelen!", ""},
                                    {"warning", "Sikertelen TB. elszámolás készítés!", ""}}));
    EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
    EXPECT_EQ(d.serialStored, 0);
}

} // namespace
} // namespace wz::settlement
