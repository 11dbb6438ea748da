#include "core/platform/held_secret_file.h"

#include "core/store/store_error.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace wz::core {

namespace fs = std::filesystem;

namespace {

fs::path temporaryOf(const fs::path& file) {
    return file.string() + ".uj";
}

// A write lock on the whole file, owned by the open file description: it ends with the last
// descriptor, which a killed process loses too.
bool lockWhole(int fd, bool wait) {
    struct flock l {};
    l.l_type = F_WRLCK;
    l.l_whence = SEEK_SET;
    return ::fcntl(fd, wait ? F_OFD_SETLKW : F_OFD_SETLK, &l) == 0;
}

[[noreturn]] void fail(const fs::path& file, const char* what) {
    throw store::StoreError(store::ErrorCode::Io, file.string(), what);
}

// Removes one name when nobody holds the file behind it.
bool removeUnheld(const fs::path& file) {
    const int fd = ::open(file.c_str(), O_RDWR | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) {
        // A link in its place is never followed, only removed.
        struct stat st {};
        if (::lstat(file.c_str(), &st) == 0 && S_ISLNK(st.st_mode))
            return ::unlink(file.c_str()) == 0;
        return false;
    }
    const bool unheld = lockWhole(fd, false);
    const bool removed = unheld && ::unlink(file.c_str()) == 0;
    ::close(fd);
    return removed;
}

} // namespace

HeldSecretFile::HeldSecretFile(fs::path file, std::string_view bytes) : file_(std::move(file)) {
    const fs::path tmp = temporaryOf(file_);
    // An earlier file (of another user, or left by a crash) is replaced, never written into,
    // so its rights cannot widen what this one holds.
    ::unlink(tmp.c_str());
    fd_ = ::open(tmp.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd_ < 0)
        throw store::StoreError(store::ErrorCode::Io, file_.string(), std::strerror(errno));
    const bool ok = lockWhole(fd_, false) &&
                    ::write(fd_, bytes.data(), bytes.size()) == ssize_t(bytes.size()) &&
                    ::fsync(fd_) == 0 && ::rename(tmp.c_str(), file_.c_str()) == 0;
    if (!ok) {
        ::unlink(tmp.c_str());
        ::close(fd_);
        fd_ = -1;
        fail(file_, "cannot write");
    }
}

HeldSecretFile::~HeldSecretFile() {
    ::unlink(file_.c_str());
    if (fd_ >= 0) ::close(fd_);
}

bool removeAbandonedSecretFile(const fs::path& file) {
    const bool tmp = removeUnheld(temporaryOf(file));
    const bool main = removeUnheld(file);
    return tmp || main;
}

} // namespace wz::core
