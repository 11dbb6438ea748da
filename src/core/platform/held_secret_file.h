#pragma once
// A file that hands a secret to an outside program (the e-report password): only its owner may
// read it, it is locked for as long as the hand-off lasts, and it is removed when the hand-off
// ends. A process killed meanwhile cannot remove it, but its lock goes with it: the next start
// removes every such file that nobody holds.
#include <filesystem>
#include <string_view>

namespace wz::core {

class HeldSecretFile {
public:
    // Written under a temporary name, locked, then renamed into place, so the file is never
    // seen without its lock. StoreError(Io) when it cannot be written.
    HeldSecretFile(std::filesystem::path file, std::string_view bytes);
    ~HeldSecretFile();
    HeldSecretFile(const HeldSecretFile&) = delete;
    HeldSecretFile& operator=(const HeldSecretFile&) = delete;

    const std::filesystem::path& path() const { return file_; }

private:
    std::filesystem::path file_;
    int fd_ = -1;
};

// Removes `file` (and its temporary name) when no running hand-off holds it; true when
// something was removed. A file this user may not open is left alone.
bool removeAbandonedSecretFile(const std::filesystem::path& file);

} // namespace wz::core
