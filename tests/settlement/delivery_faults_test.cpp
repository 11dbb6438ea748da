// A delivery that cannot be made whole: a write, sync or read-back that fails at any file, a
// disk that is full or read-only. The files of the earlier delivery stay as they were, nothing
// of the new one is left behind, the serial number stays, and the user is told why.
#include "core/store/io/fault_file.h"
#include "settlement/delivery.h"
#include "support/scripted_messages.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sys/mount.h>

namespace wz::settlement {
namespace {

namespace fs = std::filesystem;
using wz::test::ShownMessage;

std::string slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

SettlementOutput output(size_t records, char fill) {
    SettlementOutput out;
    out.header = "QZ1704.0012345601" + std::string(6 - std::to_string(records).size(), '0') +
                 std::to_string(records) + "2025030120250315000000000500";
    for (size_t i = 0; i < records; ++i) out.items.push_back(std::string(382, fill));
    return out;
}

struct Target {
    wz::test::ScriptedMessages messages;
    int serialStored = 0;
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

// Every file of the folder with its bytes.
std::map<std::string, std::string> contents(const std::string& dir) {
    std::map<std::string, std::string> m;
    for (const auto& e : fs::directory_iterator(dir))
        m[e.path().filename().string()] = slurp(e.path().string());
    return m;
}

const std::vector<std::string> kPair = {"Fej.txt", "Frg03201.tx", "Frg03201.txt"};

store::FaultPlan plan(uint64_t write, uint64_t sync, uint64_t torn = 0, bool sticky = false) {
    store::FaultPlan p;
    p.failWrite = write;
    p.failSync = sync;
    p.tornBytes = torn;
    p.sticky = sticky;
    return p;
}

TEST(DeliveryFaults, AnyFailureLeavesTheEarlierPairAndSaysWhy) {
    struct Case {
        const char* name;
        store::FaultPlan plan;
    } cases[] = {
        {"header write", plan(1, 0)},     {"item file write", plan(2, 0)},
        {"short copy write", plan(3, 0)}, {"torn item file", plan(2, 0, 100)},
        {"item file sync", plan(0, 2)},   {"disk gone after the first write", plan(2, 0, 0, true)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        wz::test::TempDir dir;
        {
            Target first;
            ASSERT_TRUE(
                deliver({Medium::Kind::Folder, dir.path(), '\0'}, output(2, 'a'), first.ctx()));
        }
        const auto before = contents(dir.path());
        Target t;
        bool ok = true;
        {
            store::FaultInjector faults(c.plan);
            store::ScopedFileSystem scoped(faults);
            ok = deliver({Medium::Kind::Folder, dir.path(), '\0'}, output(3, 'b'), t.ctx());
        }
        EXPECT_FALSE(ok);
        EXPECT_EQ(contents(dir.path()), before); // no temporary left, the old pair whole
        EXPECT_EQ(t.serialStored, 0);
        ASSERT_EQ(t.messages.shown.size(), 2u);
        EXPECT_EQ(t.messages.shown[0].kind, "error");
        EXPECT_TRUE(
            t.messages.shown[0].text.starts_with("Nem sikerült írni a célhelyre: " + dir.path()))
            << t.messages.shown[0].text;
        EXPECT_EQ(t.messages.shown[1],
                  (ShownMessage{"warning", "Sikertelen TB. elszámolás készítés!", ""}));
    }
}

TEST(DeliveryFaults, WhatReadsBackDifferentlyIsNotDelivered) {
    wz::test::TempDir dir;
    Target t;
    bool ok = true;
    {
        // Reads end early: the item file read back is shorter than what was written.
        store::FaultPlan shortReads;
        shortReads.readLimit = 1000;
        store::FaultInjector faults(shortReads);
        store::ScopedFileSystem scoped(faults);
        ok = deliver({Medium::Kind::Folder, dir.path(), '\0'}, output(3, 'b'), t.ctx());
    }
    EXPECT_FALSE(ok);
    EXPECT_TRUE(fs::is_empty(dir.path()));
    EXPECT_EQ(t.serialStored, 0);
    ASSERT_FALSE(t.messages.shown.empty());
    EXPECT_EQ(t.messages.shown[0].text,
              "A visszaolvasott állomány eltér a megírttól: " + dir.file("Frg03201.txt"));
}

// A small tmpfs of its own, when this machine lets the test mount one.
class SmallDisk {
public:
    explicit SmallDisk(const std::string& where, const char* options) : where_(where) {
        mounted_ = ::mount("tmpfs", where.c_str(), "tmpfs", 0, options) == 0;
    }
    ~SmallDisk() {
        if (mounted_) ::umount2(where_.c_str(), MNT_DETACH);
    }
    bool mounted() const { return mounted_; }
    bool remountReadOnly() {
        return ::mount("tmpfs", where_.c_str(), "tmpfs", MS_REMOUNT | MS_RDONLY, nullptr) == 0;
    }

private:
    std::string where_;
    bool mounted_ = false;
};

TEST(DeliveryFaults, AFullOrReadOnlyDiskIsSaidAndTheEarlierPairStays) {
    // The e-report directory judged its delivery by the files being there: a full disk kept
    // the earlier item file beside the new header and was reported a success.
    for (const Medium::Kind kind : {Medium::Kind::Removable, Medium::Kind::Ereport}) {
        SCOPED_TRACE(int(kind));
        wz::test::TempDir dir;
        const std::string stick = dir.mkdir("stick");
        SmallDisk disk(stick, "size=256k");
        if (!disk.mounted()) GTEST_SKIP() << "no tmpfs can be mounted here";
        const Medium medium{kind, stick, '\0'};
        {
            Target first;
            ASSERT_TRUE(deliver(medium, output(2, 'a'), first.ctx()));
        }
        const auto before = contents(stick);
        {
            // 700 records are about 270 KB twice over (the item file and its ".tx" copy).
            Target t;
            EXPECT_FALSE(deliver(medium, output(700, 'b'), t.ctx()));
            EXPECT_EQ(contents(stick), before);
            EXPECT_EQ(t.serialStored, 0);
            ASSERT_EQ(t.messages.shown.size(), 2u);
            EXPECT_TRUE(
                t.messages.shown[0].text.starts_with("Nincs elég hely a célhelyen: " + stick))
                << t.messages.shown[0].text;
        }
        ASSERT_TRUE(disk.remountReadOnly());
        Target t;
        EXPECT_FALSE(deliver(medium, output(2, 'b'), t.ctx()));
        EXPECT_EQ(contents(stick), before);
        EXPECT_EQ(t.serialStored, 0);
        ASSERT_EQ(t.messages.shown.size(), 2u);
        EXPECT_EQ(t.messages.shown[0].text, "A célhely csak olvasható (írásvédett): " + stick);
    }
}

} // namespace
} // namespace wz::settlement
