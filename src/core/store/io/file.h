#pragma once
// All file access of the store goes through File, so that tests can put a failing or a
// crashing file in its place (fault injection) without touching the code above it.
#include <cstdint>
#include <memory>
#include <span>
#include <string>

namespace wz::store {

class File {
public:
    virtual ~File() = default;
    // Reads up to out.size() bytes at offset; returns the number read (short at end of file).
    virtual size_t readAt(uint64_t offset, std::span<uint8_t> out) = 0;
    // Writes all of data at offset, extending the file when needed.
    virtual void writeAt(uint64_t offset, std::span<const uint8_t> data) = 0;
    virtual uint64_t size() = 0;
    virtual void truncate(uint64_t size) = 0;
    virtual void sync() = 0;
    // Byte-range locks that belong to this open file (open-file-description locks on POSIX),
    // so two handles in one process conflict as two processes do.
    enum class LockKind { Shared, Exclusive };
    // Non-blocking: false when someone else holds a conflicting lock.
    virtual bool tryLock(uint64_t offset, uint64_t length, LockKind kind) = 0;
    // Blocking: waits until the lock is had.
    virtual void lock(uint64_t offset, uint64_t length, LockKind kind) = 0;
    virtual void unlock(uint64_t offset, uint64_t length) = 0;
    virtual const std::string& path() const = 0;
};

enum class OpenMode { ReadOnly, ReadWrite, CreateReadWrite /* create or truncate */ };

// Opens a file of the operating system; throws StoreError(Io) naming the path on failure.
std::unique_ptr<File> openOsFile(const std::string& path, OpenMode mode);
// fsync of a directory, so created, renamed and deleted entries survive a power loss.
void syncOsDirectory(const std::string& dir);

// The one seam through which the whole store (tables, indexes, the journal, pack and
// reindex) opens its files and makes directory entries durable. It is the operating system
// unless a test has put another in place, such as a FaultInjector that fails or crashes at
// a chosen call.
class FileSystem {
public:
    virtual ~FileSystem() = default;
    virtual std::unique_ptr<File> open(const std::string& path, OpenMode mode) = 0;
    virtual void syncDirectory(const std::string& dir) = 0;
};

FileSystem& osFileSystem();
// Through the file system in place.
std::unique_ptr<File> openFile(const std::string& path, OpenMode mode);
void syncDirectoryEntries(const std::string& dir);

// Puts a file system in place for its own lifetime (tests). Files opened meanwhile keep the
// one they were opened through. Not for use while other threads use the store.
class ScopedFileSystem {
public:
    explicit ScopedFileSystem(FileSystem& fs);
    ~ScopedFileSystem();
    ScopedFileSystem(const ScopedFileSystem&) = delete;
    ScopedFileSystem& operator=(const ScopedFileSystem&) = delete;

private:
    FileSystem* previous_;
};

// Reads the whole range or throws StoreError(BadHeader/Io) naming the file: for the places
// where a short read means a damaged file.
void readExact(File& f, uint64_t offset, std::span<uint8_t> out, const char* what);

} // namespace wz::store
