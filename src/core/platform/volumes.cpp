/*
 * Turns the kernel's mount table into a list of volumes, each with a kind, and answers how much
 * room a volume has. SystemVolumes keeps nothing between calls: list() reads the table anew and
 * hands the text to parseMountInfo together with readRemovableFlag, and space() looks the name up
 * in such a fresh list before asking statvfs. parseMountInfo gets both the text and the flag
 * lookup as arguments, so it reads no file itself. FolderVolumes answers from its fixed list and
 * measures a folder's content against a set capacity.
 */
#include "core/platform/volumes.h"

#include "core/platform/files.h"

#include <sys/statvfs.h>

#include <algorithm>
#include <array>
#include <sstream>
#include <system_error>

namespace wz::core {

namespace fs = std::filesystem;

namespace {

// Mount paths escape blanks and a few other bytes as \ooo.
std::string unescapeMountPath(std::string_view s) {
    std::string out;
    for (size_t i = 0; i < s.size(); ++i) {
        // All three octal digits must be present, otherwise the backslash is kept as an ordinary
        // character. For "\040" the sum is 0 * 64 + 4 * 8 + 0 = 32, a blank.
        if (s[i] == '\\' && i + 3 < s.size() &&
            std::all_of(s.begin() + long(i) + 1, s.begin() + long(i) + 4,
                        [](char c) { return c >= '0' && c <= '7'; })) {
            out += char((s[i + 1] - '0') * 64 + (s[i + 2] - '0') * 8 + (s[i + 3] - '0'));
            i += 3;
        } else {
            out += s[i];
        }
    }
    return out;
}

bool isPseudo(std::string_view type) {
    static constexpr std::array<std::string_view, 26> kPseudo = {
        "proc",       "sysfs",      "tmpfs",       "devtmpfs", "devpts",
        "cgroup",     "cgroup2",    "securityfs",  "pstore",   "debugfs",
        "tracefs",    "mqueue",     "hugetlbfs",   "configfs", "fusectl",
        "bpf",        "autofs",     "binfmt_misc", "devfs",    "nsfs",
        "ramfs",      "rpc_pipefs", "efivarfs",    "squashfs", "fuse.gvfsd-fuse",
        "fuse.portal"};
    return std::find(kPseudo.begin(), kPseudo.end(), type) != kPseudo.end();
}

bool isNetwork(std::string_view type) {
    return type == "nfs" || type == "nfs4" || type == "cifs" || type == "smb3" || type == "smbfs" ||
           type == "9p" || type == "afs" || type == "ncpfs" || type == "fuse.sshfs" ||
           type == "davfs";
}

// Local storage whose source is no block device (container roots, pools).
bool isLocalWithoutDevice(std::string_view type) {
    return type == "overlay" || type == "zfs" || type == "btrfs" || type == "fuseblk" ||
           type == "aufs";
}

bool isOptical(std::string_view type, std::string_view device) {
    return type == "iso9660" || type == "udf" || device.starts_with("/dev/sr") ||
           device.starts_with("/dev/cdrom");
}

// "/dev/sdb1" -> "sdb", "/dev/mmcblk0p1" -> "mmcblk0", "/dev/nvme0n1p2" -> "nvme0n1".
std::string blockDeviceOf(std::string_view device) {
    if (!device.starts_with("/dev/")) return {};
    std::string name(device.substr(5));
    // These disk names end in a digit themselves, so stripping digits would damage them. Only a
    // "p" with something after it is cut off, and "nvme0n1" without a partition stays whole.
    if (name.starts_with("mmcblk") || name.starts_with("nvme")) {
        const size_t p = name.rfind('p');
        if (p != std::string::npos && p > 6 && p + 1 < name.size()) name.erase(p);
        return name;
    }
    while (!name.empty() && name.back() >= '0' && name.back() <= '9') name.pop_back();
    return name;
}

// Where desktops mount what is plugged in.
bool isDesktopMount(std::string_view path) {
    // The closing slash matters: it keeps out "/media" itself and names such as "/media2".
    return path.starts_with("/media/") || path.starts_with("/run/media/");
}

std::optional<VolumeSpace> statSpace(const fs::path& root) {
    struct statvfs st {};
    if (::statvfs(root.c_str(), &st) != 0) return std::nullopt;
    // Both counts are in units of f_frsize and are widened before multiplying, so large disks do
    // not overflow. f_bavail leaves out the blocks reserved for the superuser, so free is what an
    // ordinary process can use.
    return VolumeSpace{uint64_t(st.f_blocks) * st.f_frsize, uint64_t(st.f_bavail) * st.f_frsize};
}

// Adds up file sizes through all levels below dir. A folder that cannot be opened gives 0, the
// same as an empty one, so the caller has to tell the two apart first.
uint64_t contentSize(const fs::path& dir) {
    uint64_t sum = 0;
    std::error_code ec;
    for (fs::recursive_directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
        std::error_code fe;
        if (it->is_regular_file(fe))
            sum += it->file_size(fe);
        else if (it->is_directory(fe))
            sum += 1; // a folder alone makes a medium "not empty"
    }
    return sum;
}

bool readRemovableFlag(std::string_view block) {
    // An empty name would turn the path below into "/sys/block/removable", which belongs to no
    // device.
    if (block.empty()) return false;
    try {
        const std::string flag =
            readFileBytes(fs::path("/sys/block") / std::string(block) / "removable", 8);
        return !flag.empty() && flag[0] == '1';
    } catch (...) {
        return false;
    }
}

} // namespace

std::vector<Volume> parseMountInfo(std::string_view mountinfo,
                                   const std::function<bool(std::string_view)>& removable) {
    std::vector<Volume> out;
    std::istringstream lines{std::string(mountinfo)};
    std::string line;
    while (std::getline(lines, line)) {
        // id parent major:minor root mountpoint options [optional...] - type source superopts
        std::istringstream f(line);
        // For the line "36 25 8:17 / /media/my\040stick rw - vfat /dev/sdb1 rw", w[4] is the mount
        // path, the dash is w[6], the type "vfat" and the source "/dev/sdb1", so the flag is asked
        // for "sdb". Splitting at blanks works because blanks inside a path are escaped, which is
        // why unescaping comes after it.
        std::vector<std::string> w;
        for (std::string word; f >> word;) w.push_back(word);
        const auto dash = std::find(w.begin(), w.end(), "-");
        // The number of optional fields varies, so type and source can only be found from the
        // dash. A line too short to hold the mount path, or a type and source after the dash, is
        // skipped.
        if (w.size() < 5 || dash == w.end() || std::distance(dash, w.end()) < 3) continue;
        const std::string& type = *(dash + 1);
        const std::string& source = *(dash + 2);
        if (isPseudo(type)) continue;
        Volume v;
        v.name = unescapeMountPath(w[4]);
        v.root = v.name;
        // The order of the tests decides: "/dev/sr0" also starts with "/dev/", so the optical test
        // must come before the general device test. A source starting with "//" is a network share
        // even if its type is not in isNetwork.
        if (isNetwork(type) || source.starts_with("//"))
            v.kind = VolumeKind::Network;
        else if (isOptical(type, source))
            v.kind = VolumeKind::Optical;
        else if (source.starts_with("/dev/"))
            v.kind = removable(blockDeviceOf(source)) || isDesktopMount(v.name)
                         ? VolumeKind::Removable
                         : VolumeKind::Fixed;
        else
            v.kind = isLocalWithoutDevice(type) ? VolumeKind::Fixed : VolumeKind::Other;
        // A later mount on the same path hides the earlier one.
        std::erase_if(out, [&](const Volume& o) { return o.name == v.name; });
        out.push_back(std::move(v));
    }
    return out;
}

std::vector<Volume> SystemVolumes::list() const {
    std::string info;
    try {
        info = readFileBytes("/proc/self/mountinfo");
    } catch (...) {
        // An unreadable mount table is reported as no volumes, so space() then answers nullopt for
        // every name.
        return {};
    }
    return parseMountInfo(info, readRemovableFlag);
}

std::optional<VolumeSpace> SystemVolumes::space(std::string_view name) const {
    for (const Volume& v : list())
        if (v.name == name) return statSpace(v.root);
    return std::nullopt;
}

std::vector<Volume> SystemVolumes::discWriters(const fs::path& sysBlock) {
    std::vector<Volume> out;
    std::error_code ec;
    for (fs::directory_iterator it(sysBlock, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        // The length test is needed because all_of is true for an empty range, so a bare "sr"
        // would pass.
        if (!name.starts_with("sr") || name.size() < 3 ||
            !std::all_of(name.begin() + 2, name.end(), [](char c) { return c >= '0' && c <= '9'; }))
            continue;
        const std::string dev = "/dev/" + name;
        out.push_back({dev, dev, VolumeKind::Optical});
    }
    // Directory order is unspecified, so sorting makes the result repeatable. Names compare as
    // text: "/dev/sr10" comes before "/dev/sr2".
    std::sort(out.begin(), out.end(),
              [](const Volume& a, const Volume& b) { return a.name < b.name; });
    return out;
}

std::optional<VolumeSpace> FolderVolumes::space(std::string_view name) const {
    for (const Volume& v : volumes_) {
        if (v.name != name) continue;
        std::error_code ec;
        // Without this test a missing folder would measure 0 bytes and pass for an empty medium
        // instead of a drive with none.
        if (!fs::is_directory(v.root, ec)) return std::nullopt;
        // A fixed capacity, not the free space of the disk the folder lies on: that changes
        // between two questions while anything else writes to the disk.
        constexpr uint64_t kCapacity = uint64_t(1) << 30;
        // Capping at the capacity keeps the unsigned subtraction from wrapping when the folder
        // holds more than 1 GiB. A single file of 1000 bytes leaves 1073741824 - 1000 = 1073740824
        // free.
        uint64_t used = std::min<uint64_t>(contentSize(v.root), kCapacity);
        return VolumeSpace{kCapacity, kCapacity - used};
    }
    return std::nullopt;
}

} // namespace wz::core
