// POSIX side of File: pread/pwrite and open-file-description locks (F_OFD_*), which belong to
// the open file and not to the process, so two handles conflict even inside one process.
#include "core/store/io/file.h"
#include "core/store/store_error.h"

#include <atomic>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace wz::store {
namespace {

std::string errnoText() {
    return std::strerror(errno);
}

// Owns the descriptor and closes it when destroyed, which also releases its locks. Copying is
// disabled because two owners would close the same descriptor.
class OsFile final : public File {
public:
    OsFile(int fd, std::string path) : fd_(fd), path_(std::move(path)) {}
    ~OsFile() override { ::close(fd_); }
    OsFile(const OsFile&) = delete;
    OsFile& operator=(const OsFile&) = delete;

    // pread may return less than asked, so the loop goes on until the span is full or the file
    // ends. A short result therefore means end of file: 20 bytes asked at offset 90 of a 100-byte
    // file give 10.
    size_t readAt(uint64_t offset, std::span<uint8_t> out) override {
        size_t done = 0;
        while (done < out.size()) {
            ssize_t n = ::pread(fd_, out.data() + done, out.size() - done, off_t(offset + done));
            if (n < 0) {
                if (errno == EINTR) continue;
                throw StoreError(ErrorCode::Io, path_, "read failed: " + errnoText());
            }
            if (n == 0) break;
            done += size_t(n);
        }
        return done;
    }
    // A partial pwrite is continued where it stopped: if 1000 of 4096 bytes were taken, the next
    // call starts at offset + 1000. An error on a later round leaves the earlier part written.
    void writeAt(uint64_t offset, std::span<const uint8_t> data) override {
        size_t done = 0;
        while (done < data.size()) {
            ssize_t n = ::pwrite(fd_, data.data() + done, data.size() - done, off_t(offset + done));
            if (n < 0) {
                if (errno == EINTR) continue;
                throw StoreError(ErrorCode::Io, path_, "write failed: " + errnoText());
            }
            done += size_t(n);
        }
    }
    uint64_t size() override {
        struct stat st {};
        if (::fstat(fd_, &st) != 0)
            throw StoreError(ErrorCode::Io, path_, "stat failed: " + errnoText());
        return uint64_t(st.st_size);
    }
    void truncate(uint64_t size) override {
        if (::ftruncate(fd_, off_t(size)) != 0)
            throw StoreError(ErrorCode::Io, path_, "truncate failed: " + errnoText());
    }
    // fdatasync writes the data and the metadata needed to read it back, such as a changed size,
    // but may leave out timestamps.
    void sync() override {
        if (::fdatasync(fd_) != 0)
            throw StoreError(ErrorCode::Io, path_, "sync failed: " + errnoText());
    }
    // Returns false only when another open file holds a conflicting lock; other errors throw.
    bool tryLock(uint64_t offset, uint64_t length, LockKind kind) override {
        return setLock(F_OFD_SETLK, offset, length, kind == LockKind::Shared ? F_RDLCK : F_WRLCK);
    }
    void lock(uint64_t offset, uint64_t length, LockKind kind) override {
        if (!setLock(F_OFD_SETLKW, offset, length, kind == LockKind::Shared ? F_RDLCK : F_WRLCK))
            throw StoreError(ErrorCode::Io, path_, "lock failed: " + errnoText());
    }
    void unlock(uint64_t offset, uint64_t length) override {
        setLock(F_OFD_SETLK, offset, length, F_UNLCK);
    }
    const std::string& path() const override { return path_; }

private:
    // A length of 0 locks from offset to the end of the file however far it grows, so (0, 0)
    // covers the whole file. Both values must fit a signed off_t.
    bool setLock(int cmd, uint64_t offset, uint64_t length, short type) {
        struct flock fl {};
        fl.l_type = type;
        fl.l_whence = SEEK_SET;
        fl.l_start = off_t(offset);
        fl.l_len = off_t(length);
        // Open-file-description locks require l_pid to be 0; the kernel rejects the call
        // otherwise.
        fl.l_pid = 0;
        for (;;) {
            if (::fcntl(fd_, cmd, &fl) == 0) return true;
            // A signal can interrupt a waiting lock call; the wait is simply started again.
            if (errno == EINTR) continue;
            if (errno == EAGAIN || errno == EACCES) return false;
            throw StoreError(ErrorCode::Io, path_, "lock failed: " + errnoText());
        }
    }

    int fd_;
    std::string path_;
};

} // namespace

std::unique_ptr<File> openOsFile(const std::string& path, OpenMode mode) {
    // Without close-on-exec, a program started by this process would inherit the open file and
    // keep its locks alive after this handle is closed.
    int flags = O_CLOEXEC;
    switch (mode) {
    case OpenMode::ReadOnly:
        flags |= O_RDONLY;
        break;
    case OpenMode::ReadWrite:
        flags |= O_RDWR;
        break;
    case OpenMode::CreateReadWrite:
        flags |= O_RDWR | O_CREAT | O_TRUNC;
        break;
    }
    int fd = ::open(path.c_str(), flags, 0666);
    if (fd < 0) {
        // A missing file gets its own code because callers such as lockedFileIsAt treat it as a
        // normal outcome.
        ErrorCode code = errno == ENOENT ? ErrorCode::NotFound : ErrorCode::Io;
        throw StoreError(code, path, "cannot open: " + errnoText());
    }
    return std::make_unique<OsFile>(fd, path);
}

void syncOsDirectory(const std::string& dir) {
    const std::string d = dir.empty() ? "." : dir;
    const int fd = ::open(d.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        throw StoreError(ErrorCode::Io, d,
                         std::string("cannot open the directory: ") + std::strerror(errno));
    const int rc = ::fsync(fd);
    // Saved at once, because close() may overwrite errno before it is examined.
    const int err = errno;
    ::close(fd);
    // Some network file systems refuse fsync on a directory; their entries are durable anyway.
    if (rc != 0 && err != EINVAL && err != EROFS)
        throw StoreError(ErrorCode::Io, d,
                         std::string("cannot sync the directory: ") + std::strerror(err));
}

namespace {

class OsFileSystem final : public FileSystem {
public:
    std::unique_ptr<File> open(const std::string& path, OpenMode mode) override {
        return openOsFile(path, mode);
    }
    void syncDirectory(const std::string& dir) override { syncOsDirectory(dir); }
};

// Null means the operating system's own file system, so nothing has to be installed at start-up.
std::atomic<FileSystem*> current{nullptr};

FileSystem& inPlace() {
    FileSystem* fs = current.load(std::memory_order_acquire);
    return fs ? *fs : osFileSystem();
}

} // namespace

FileSystem& osFileSystem() {
    // Created on first use, so it is ready even when called while other static objects are being
    // initialised.
    static OsFileSystem os;
    return os;
}

std::unique_ptr<File> openFile(const std::string& path, OpenMode mode) {
    return inPlace().open(path, mode);
}

void syncDirectoryEntries(const std::string& dir) {
    inPlace().syncDirectory(dir);
}

// Scopes nest: with A installed and then B, destroying B brings A back. They must end in reverse
// order, and fs must outlive its scope, since only its address is kept. The replacement applies to
// the whole process, not just to the calling thread.
ScopedFileSystem::ScopedFileSystem(FileSystem& fs)
    : previous_(current.exchange(&fs, std::memory_order_acq_rel)) {}

ScopedFileSystem::~ScopedFileSystem() {
    current.store(previous_, std::memory_order_release);
}

// For data whose length is already known: readAt reports an early end of file only by a smaller
// count, and here that becomes an error.
void readExact(File& f, uint64_t offset, std::span<uint8_t> out, const char* what) {
    if (f.readAt(offset, out) != out.size())
        throw StoreError(ErrorCode::BadHeader, f.path(),
                         std::string("file ends inside the ") + what);
}

} // namespace wz::store
