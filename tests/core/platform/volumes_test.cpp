/*
 * Checks how mounted file systems, optical devices and plain folders are turned into drives with a
 * kind and a space figure. Most cases run on made-up input: a mount table held as text, a
 * temporary folder in place of the kernel's device list, and folders posing as drives. The last
 * test asks the running system, so it asserts only what holds on any machine with a usable
 * temporary folder.
 */
#include "core/platform/volumes.h"

#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace wz::core {
namespace {

namespace fs = std::filesystem;

// A trimmed /proc/self/mountinfo of a desktop with a USB stick, a CD, two network shares and
// the pseudo file systems that must not show up as drives.
constexpr std::string_view kMountInfo =
    "22 28 0:21 / /sys rw,nosuid shared:7 - sysfs sysfs rw\n"
    "23 28 0:22 / /proc rw,nosuid shared:13 - proc proc rw\n"
    "28 1 8:1 / / rw,relatime shared:1 - ext4 /dev/sda1 rw,errors=remount-ro\n"
    "30 28 259:2 / /home rw,relatime shared:2 - ext4 /dev/nvme0n1p2 rw\n"
    "31 28 0:25 / /run rw,nosuid - tmpfs tmpfs rw,size=1620000k\n"
    "32 28 0:26 / /var/lib/box rw - overlay overlay rw,lowerdir=/a,upperdir=/b\n"
    "40 28 8:17 / /media/user/USB\\040STICK rw,nosuid shared:30 - vfat /dev/sdb1 rw\n"
    "41 28 11:0 / /media/user/CDROM ro,nosuid shared:31 - iso9660 /dev/sr0 ro\n"
    "42 28 0:50 / /mnt/share rw shared:32 - cifs //server/share rw\n"
    "43 28 0:51 / /mnt/nfs rw shared:33 - nfs4 server:/export rw\n"
    "44 28 179:1 / /media/user/SD rw shared:34 - exfat /dev/mmcblk0p1 rw\n"
    "45 28 0:60 / /mnt/share rw shared:35 - ext4 /dev/sdc1 rw\n"
    "46 28 8:49 / /run/media/anna/SSD rw shared:36 - ext4 /dev/sdd1 rw\n"
    "broken line\n";

TEST(Volumes, MountedFileSystemsBecomeDrivesOfTheirKind) {
    std::vector<std::string> asked;
    // Stands in for the kernel's removable flag and notes each device name it is asked about. It
    // knows whole disks only, so sdb1 has to arrive as sdb and mmcblk0p1 as mmcblk0 for the stick
    // and the card to count as removable.
    const auto removable = [&](std::string_view dev) {
        asked.emplace_back(dev);
        return dev == "sdb" || dev == "mmcblk0";
    };
    const std::vector<Volume> got = parseMountInfo(kMountInfo, removable);
    // The order is that of the mount table, and a path mounted twice takes the place of its later
    // line, which is why /mnt/share follows the SD card. The sysfs, proc and tmpfs lines and the
    // broken one are dropped, the overlay stays, and \040 in a path is read as a blank.
    const std::vector<Volume> expected = {
        {"/", "/", VolumeKind::Fixed},
        {"/home", "/home", VolumeKind::Fixed},
        {"/var/lib/box", "/var/lib/box", VolumeKind::Fixed},
        {"/media/user/USB STICK", "/media/user/USB STICK", VolumeKind::Removable},
        {"/media/user/CDROM", "/media/user/CDROM", VolumeKind::Optical},
        {"/mnt/nfs", "/mnt/nfs", VolumeKind::Network},
        {"/media/user/SD", "/media/user/SD", VolumeKind::Removable},
        // mounted over the share: the later mount is what the path shows
        {"/mnt/share", "/mnt/share", VolumeKind::Fixed},
        // a USB disk that the kernel does not flag removable, mounted by the desktop
        {"/run/media/anna/SSD", "/run/media/anna/SSD", VolumeKind::Removable},
    };
    EXPECT_EQ(got, expected);
    EXPECT_NE(std::find(asked.begin(), asked.end(), "nvme0n1"), asked.end())
        << "the partition's disk is asked, not the partition";
}

TEST(Volumes, DiscWritersAreTheKernelsOpticalDrives) {
    test::TempDir sys;
    // Made out of order, so the sorted result is not an accident. Only sr followed by a number
    // counts, which leaves out srx.
    for (const char* d : {"sr1", "sda", "sr0", "srx", "loop0"}) sys.mkdir(d);
    EXPECT_EQ(SystemVolumes::discWriters(sys.path()),
              (std::vector<Volume>{{"/dev/sr0", "/dev/sr0", VolumeKind::Optical},
                                   {"/dev/sr1", "/dev/sr1", VolumeKind::Optical}}));
    EXPECT_TRUE(SystemVolumes::discWriters(sys.file("none")).empty());
}

TEST(Volumes, AFolderDriveIsEmptyMediumMissingMediumOrFull) {
    test::TempDir dir;
    const fs::path e = fs::path(dir.path()) / "E";
    fs::create_directory(e);
    // Three states are told apart below: E: has a folder, F: is listed but its folder is absent,
    // and G: is not listed at all.
    const FolderVolumes volumes({{"E:", e, VolumeKind::Removable},
                                 {"F:", fs::path(dir.path()) / "none", VolumeKind::Removable}});

    auto empty = volumes.space("E:");
    ASSERT_TRUE(empty);
    EXPECT_EQ(empty->total, empty->free);
    EXPECT_GT(empty->free, 0u);

    // The temporary stream is closed at the end of this statement, so the 100 bytes are in the
    // file before the space is asked for again.
    std::ofstream(e / "tbfej.txt") << std::string(100, 'x');
    auto used = volumes.space("E:");
    ASSERT_TRUE(used);
    EXPECT_EQ(used->total - used->free, 100u);

    EXPECT_FALSE(volumes.space("F:")) << "a drive without a medium is not ready";
    EXPECT_FALSE(volumes.space("G:")) << "no such drive";
}

TEST(Volumes, TheSystemListsTheVolumeOfTheTemporaryFolder) {
    const SystemVolumes system;
    const std::string tmp = fs::temp_directory_path().string();
    const Volume* holder = nullptr;
    const auto list = system.list();
    // The longest root that starts the path wins: with both / and /tmp mounted, /tmp/x belongs to
    // /tmp. The pointer refers into list, which therefore has to outlive it.
    for (const Volume& v : list)
        if (tmp.starts_with(v.root.string()) &&
            (!holder || v.root.string().size() > holder->root.string().size()))
            holder = &v;
    ASSERT_NE(holder, nullptr);
    EXPECT_NE(holder->kind, VolumeKind::Other) << holder->name;
    auto s = system.space(holder->name);
    ASSERT_TRUE(s);
    EXPECT_GE(s->total, s->free);
}

} // namespace
} // namespace wz::core
