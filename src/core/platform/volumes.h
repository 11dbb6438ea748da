#pragma once
// The drives of the machine. On Windows these are the drive letters; elsewhere each mounted
// volume, named by its mount path. Tests use FolderVolumes: a fixed list of folders that act
// as drives, a folder's content standing for the medium in it.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace wz::core {

enum class VolumeKind { Removable, Fixed, Network, Optical, Other };

struct Volume {
    std::string name;           // "C:" on Windows, the mount path elsewhere
    std::filesystem::path root; // where its files are
    VolumeKind kind = VolumeKind::Other;
    friend bool operator==(const Volume&, const Volume&) = default;
};

struct VolumeSpace {
    uint64_t total = 0;
    uint64_t free = 0;
};

class Volumes {
public:
    virtual ~Volumes() = default;
    virtual std::vector<Volume> list() const = 0;
    // nullopt when the drive is unknown or not ready (no medium in it).
    virtual std::optional<VolumeSpace> space(std::string_view name) const = 0;
    // The disc writers, named and rooted by their device: a blank disc is never mounted, so it
    // is not among the volumes.
    virtual std::vector<Volume> writers() const { return {}; }
};

// The mounted file systems of this machine, from /proc/self/mountinfo and the block devices'
// removable flags.
class SystemVolumes : public Volumes {
public:
    std::vector<Volume> list() const override;
    std::optional<VolumeSpace> space(std::string_view name) const override;
    std::vector<Volume> writers() const override { return discWriters("/sys/block"); }

    // The optical drives the kernel lists under `sysBlock` (sr0 ... as /dev/sr0 ...).
    static std::vector<Volume> discWriters(const std::filesystem::path& sysBlock);
};

// A fixed list of folders acting as drives. A missing folder is a drive without a medium; each
// medium holds 1 GiB, its free space being what the folder's content leaves, so an empty
// folder is an empty medium.
class FolderVolumes : public Volumes {
public:
    explicit FolderVolumes(std::vector<Volume> volumes, std::vector<Volume> writers = {})
        : volumes_(std::move(volumes)), writers_(std::move(writers)) {}
    std::vector<Volume> list() const override { return volumes_; }
    std::optional<VolumeSpace> space(std::string_view name) const override;
    std::vector<Volume> writers() const override { return writers_; }

private:
    std::vector<Volume> volumes_;
    std::vector<Volume> writers_;
};

// The volumes described by the text of /proc/self/mountinfo. `removable` tells for a block
// device name ("sdb") whether the kernel marks it removable; what the desktop mounts under
// /media or /run/media (a USB stick) is removable whatever the flag says. Pseudo file systems
// (proc, sysfs, tmpfs ...) are left out.
std::vector<Volume> parseMountInfo(std::string_view mountinfo,
                                   const std::function<bool(std::string_view)>& removable);

} // namespace wz::core
