// Delivery to a CD through createcd: an image written and read back, a disc that is not
// empty, a writer that fails or never ends. The serial number moves only on success.
#include "settlement/delivery_cd.h"

#include "support/scripted_messages.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>

namespace wz::settlement {
namespace {

namespace fs = std::filesystem;
using wz::test::ShownMessage;

// Builds filler records where only the lengths count: 382 bytes per item is what the size check on
// the finished image is worked out from.
SettlementOutput output(size_t records) {
    SettlementOutput out;
    out.header = std::string(51, 'h');
    for (size_t i = 0; i < records; ++i) out.items.push_back(std::string(382, 'x'));
    return out;
}

// Runs the command through the shell and gathers its standard output until the pipe ends. The exit
// status is dropped, and a pipe that cannot be opened gives an empty string, so callers judge by
// the text alone.
std::string readOut(const std::string& command) {
    std::string text;
    if (FILE* p = ::popen(command.c_str(), "r")) {
        std::array<char, 512> buf{};
        size_t n = 0;
        while ((n = std::fread(buf.data(), 1, buf.size(), p)) > 0) text.append(buf.data(), n);
        ::pclose(p);
    }
    return text;
}

// The writer copied into the main directory, as an installation has it: its lock is then this
// test's own, not that of another test writing a disc with the same program meanwhile.
fs::path ownWriter(const wz::test::TempDir& main) {
    const fs::path copy = main.file("createcd");
    fs::copy_file(WZ_CREATECD, copy);
    return copy;
}

struct Cd {
    // These directories must stay declared before `writer`: members are initialised in declaration
    // order, and the writer's initialiser already copies a program into `main`.
    wz::test::TempDir main, disc;
    wz::test::ScriptedMessages messages;
    int serialStored = 0;
    CdWriter writer{ownWriter(main), main.path(), std::chrono::milliseconds(20),
                    std::chrono::milliseconds(20000)};
    // The context points to this object's messages and its callback captures `this`, so the Cd
    // must outlive the delivery and must not be moved meanwhile.
    DeliveryContext ctx() {
        DeliveryContext c;
        c.tbdb = "1";
        c.datum1 = core::Date(2025, 3, 1);
        c.datum2 = core::Date(2025, 3, 31);
        c.messages = &messages;
        c.storeSerial = [this] { ++serialStored; };
        return c;
    }
    // An ordinary folder plays the disc. Whether it is blank is looked up when the callback is
    // called, so a file put there by a test's arrange step counts.
    CdTarget target() {
        return {disc.path(), [this] { return fs::is_empty(disc.path()); }};
    }
    // A stand-in writer: a shell script in the main directory.
    void fakeWriter(const std::string& body) {
        const fs::path p = main.file("fakecd");
        // The temporary stream closes at the end of this statement, so the script is complete on
        // disk before it is made executable and run.
        std::ofstream(p) << "#!/bin/sh\n" << body << "\n";
        fs::permissions(p, fs::perms::owner_all);
        writer.program = p;
    }
    // The names are fixed to match what ctx() yields; the image test finds the same two names on
    // the disc.
    bool leftoversGone() const {
        return !fs::exists(main.file("Fej.txt")) && !fs::exists(main.file("Frg03401.txt"));
    }
};

TEST(CdDelivery, TheImageHoldsBothFilesWhole) {
    Cd cd;
    bool started = false;
    ASSERT_TRUE(deliverToCd(cd.writer, cd.target(), output(3), cd.ctx(), [&] { started = true; }));
    EXPECT_TRUE(started);
    EXPECT_EQ(cd.serialStored, 1);
    EXPECT_TRUE(cd.leftoversGone());
    EXPECT_EQ(cd.messages.shown,
              (std::vector<ShownMessage>{
                  {"warning", "Kérem tegyen be egy üres CD lemezt a meghajtóba!", ""},
                  {"warning", "Sikeres TB lemez készítés!", ""}}));
    const std::string image = cd.disc.file("tbcd.iso");
    // The -J option reads the Joliet names, which keep their mixed case; plain ISO 9660 names
    // would not match the two searches below.
    const std::string listing = readOut("isoinfo -J -f -i '" + image + "'");
    EXPECT_NE(listing.find("/Fej.txt"), std::string::npos) << listing;
    EXPECT_NE(listing.find("/Frg03401.txt"), std::string::npos) << listing;
    const std::string items = readOut("isoinfo -J -i '" + image + "' -x /Frg03401.txt");
    // Each 382-byte record takes 384 bytes in the file and one byte closes it, so three records
    // give 3 * 384 + 1 = 1153.
    EXPECT_EQ(items.size(), 3 * 384u + 1);
    EXPECT_EQ(items.back(), '\x1a');
}

// Each case changes one thing in a fresh Cd and then goes through the same checks: no serial
// stored, no work files, no image, and the exact messages.
TEST(CdDelivery, NothingIsDeliveredAndTheSerialStaysOnEveryFailure) {
    struct Case {
        const char* name;
        std::function<void(Cd&)> arrange;
        std::vector<ShownMessage> last; // after the request for a blank disc; {disc}, {main}
    } cases[] = {
        {"disc not empty",
         [](Cd& cd) { cd.disc.write("old.txt", "x"); },
         {{"error", "A betett CD nem üres!\n\nA TB lemez készítése sikertelen!", "Hiba"},
          {"warning", "Sikertelen TB. elszámolás készítés!", ""}}},
        {"no disc in the writer",
         [](Cd& cd) { cd.fakeWriter("echo '1 no-disc /dev/sr0' > createcd.sta"); },
         {{"error", "Nincs lemez a CD íróban: {disc}", "TB lemez készítés"},
          {"warning", "Sikertelen TB. elszámolás készítés!", ""}}},
        {"writer busy",
         [](Cd& cd) { cd.fakeWriter("echo '1 busy /dev/sr0' > createcd.sta"); },
         {{"error", "A CD író foglalt (egy másik program használja): {disc}", "TB lemez készítés"},
          {"warning", "Sikertelen TB. elszámolás készítés!", ""}}},
        {"writer fails otherwise",
         [](Cd& cd) { cd.fakeWriter("echo '1 failed xorriso (5)' > createcd.sta"); },
         {{"error", "A CD írása nem sikerült: failed xorriso (5)", "TB lemez készítés"},
          {"warning", "Sikertelen TB. elszámolás készítés!", ""}}},
        {"writer missing",
         [](Cd& cd) { cd.writer.program = cd.main.file("nincs"); },
         {{"error", "A CD író program nem indítható: {main}/nincs", "TB lemez készítés"},
          {"warning", "Sikertelen TB. elszámolás készítés!", ""}}},
        {"writer never ends",
         [](Cd& cd) {
             // The script holds a shared lock on its own file while it sleeps. The sleep inherits
             // the locked descriptor, so stopping only the parent process would leave the lock
             // held.
             cd.fakeWriter("exec flock -s \"$0\" sleep 30");
             // 300 ms against a sleep of 30 s makes the timeout certain without slowing the test.
             cd.writer.timeout = std::chrono::milliseconds(300);
         },
         {{"error", "Időtúllépés.", "CD írás - Fej.txt + Frg03401.txt"},
          {"warning", "Sikertelen TB. elszámolás készítés!", ""}}},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        Cd cd;
        c.arrange(cd);
        EXPECT_FALSE(deliverToCd(cd.writer, cd.target(), output(2), cd.ctx()));
        EXPECT_EQ(cd.serialStored, 0);
        EXPECT_TRUE(cd.leftoversGone());
        EXPECT_FALSE(fs::exists(cd.disc.file("tbcd.iso")));
        EXPECT_FALSE(writerBusy(cd.writer.program)); // a writer past its time is stopped
        // At least one message must exist, or the begin() + 1 below would step past the end of the
        // list.
        ASSERT_GE(cd.messages.shown.size(), 1u);
        // The temporary paths are not known when the table is built, so the marks are filled in on
        // a copy: "{main}/nincs" becomes this case's main directory followed by "/nincs". Only the
        // first occurrence of each mark in a text is replaced.
        std::vector<ShownMessage> last = c.last;
        for (ShownMessage& m : last)
            for (auto [mark, value] :
                 {std::pair<std::string, std::string>{"{disc}", cd.disc.path()},
                  {"{main}", cd.main.path()}})
                if (auto at = m.text.find(mark); at != std::string::npos)
                    m.text.replace(at, mark.size(), value);
        // The first message, the request for a blank disc, is skipped; everything after it must
        // match in order and number.
        EXPECT_EQ(std::vector<ShownMessage>(cd.messages.shown.begin() + 1, cd.messages.shown.end()),
                  last);
    }
}

TEST(CdDelivery, AnImageFolderHoldingAnImageIsSaidAsSuch) {
    Cd cd;
    cd.disc.write("tbcd.iso", "old");
    DeliveryServices services;
    services.writer = &cd.writer;
    // This goes through the general deliver() with the image medium, which gets its writer from
    // the services instead of as an argument.
    EXPECT_FALSE(
        deliver({Medium::Kind::Image, cd.disc.path(), '\0'}, output(1), cd.ctx(), services));
    ASSERT_EQ(cd.messages.shown.size(), 3u);
    EXPECT_EQ(cd.messages.shown[1],
              (ShownMessage{"error",
                            "A mappában már van egy CD kép (tbcd.iso): " + cd.disc.path() +
                                ". Válasszon másik mappát, vagy törölje a régi képet!",
                            "TB lemez készítés"}));
    // The refused delivery must leave the old image byte for byte as it was.
    EXPECT_EQ(readOut("cat '" + cd.disc.file("tbcd.iso") + "'"), "old");
    EXPECT_EQ(cd.serialStored, 0);
}

TEST(CdWriterTool, RefusesAnImageAlreadyThereAndABadCommandLine) {
    wz::test::TempDir dir;
    dir.write("Fej.txt", "h");
    dir.write("Frg.txt", "i");
    dir.mkdir("disc");
    dir.write("disc/tbcd.iso", "old");
    const std::string cdw = WZ_CREATECD;
    const std::string in = "cd '" + dir.path() + "' && ";
    EXPECT_NE(std::system((in + "'" + cdw + "' -r:disc Fej.txt Frg.txt 2>/dev/null").c_str()), 0);
    // The tool leaves its result in createcd.sta in the working directory; a leading "1 " marks a
    // failure, where a successful write gives "0".
    EXPECT_EQ(readOut("cat '" + dir.file("createcd.sta") + "'").substr(0, 2), "1 ");
    // Here the -r: prefix and the second file are both left out. Only the exit code is checked,
    // since the status file of the first run is still there.
    EXPECT_NE(std::system((in + "'" + cdw + "' disc Fej.txt 2>/dev/null").c_str()), 0);
}

TEST(CdWriterTool, AWriterIsWrittenOnlyWhenItHoldsABlankDisc) {
    // xorriso stands in for the drive: what its table of contents says decides.
    struct Case {
        const char* toc;
        const char* status;
    } cases[] = {
        {"Media status : is blank", "0"},
        {"Media status : is written , is closed", "1 not-empty /dev/sr9"},
        {"Media current: is not present", "1 no-disc /dev/sr9"},
        {"libburn : SORRY : Cannot open busy device '/dev/sr9'", "1 busy /dev/sr9"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.toc);
        wz::test::TempDir dir;
        dir.write("Fej.txt", "h");
        dir.write("Frg.txt", "i");
        dir.mkdir("bin");
        const std::string fake = dir.file("bin/xorriso");
        // Called with -toc, the script prints the TOC variable and exits; any other call adds a
        // line to `written`, which is how the test learns that a write was attempted. $TOC is
        // expanded when the script runs, while the path of `written` is fixed now.
        std::ofstream(fake) << "#!/bin/sh\n"
                            << "for a; do [ \"$a\" = -toc ] && { echo \"$TOC\"; exit 0; }; done\n"
                            << "echo write >> \"" << dir.file("written") << "\"\n";
        fs::permissions(fake, fs::perms::owner_all);
        // The fake's folder comes first in PATH so that it is found before an installed xorriso.
        // TOC is in double quotes because the busy text itself contains single quotes.
        const std::string cmd = "cd '" + dir.path() + "' && PATH='" + dir.file("bin") +
                                ":/usr/bin:/bin' TOC=\"" + c.toc + "\" '" + WZ_CREATECD +
                                "' -r:/dev/sr9 Fej.txt Frg.txt 2>/dev/null";
        (void)std::system(cmd.c_str());
        std::string status = readOut("cat '" + dir.file("createcd.sta") + "'");
        // The status is compared without its line end, so "0\n" becomes "0"; back() must not be
        // called on an empty string.
        if (!status.empty() && status.back() == '\n') status.pop_back();
        EXPECT_EQ(status, c.status);
        // A write may happen only with status "0": "1 not-empty /dev/sr9", for instance, requires
        // that `written` does not exist.
        EXPECT_EQ(fs::exists(dir.file("written")), std::string(c.status) == "0");
    }
}

} // namespace
} // namespace wz::settlement
