#pragma once
// A File that fails on purpose, for fault-injection tests of the layers above: the N-th read,
// write or sync throws StoreError(Io) or ends the process on the spot, reads end early after
// a given byte. Several files made by one FaultInjector share its counters, so "the 7th write
// of the commit" means the 7th write to any of them. Put in place as the store's FileSystem,
// the injector reaches every file the store opens and every directory sync.
#include "core/store/io/file.h"

#include <cstdint>
#include <memory>
#include <optional>

namespace wz::store {

struct FaultPlan {
    uint64_t failWrite = 0; // the 1-based number of the write (or truncate) that fails; 0: none
    uint64_t failSync = 0;  // the same for sync (of a file or of a directory)
    uint64_t failRead = 0;  // the same for read
    // Bytes of the failing write that still reach the file before it throws (a torn write).
    uint64_t tornBytes = 0;
    // After the first failure every later write and sync fails too, like a vanished disk.
    bool sticky = false;
    // The failing call kills the process (SIGKILL) instead of throwing: a crash exactly there.
    bool crash = false;
    // Reads return nothing at or beyond this offset, as if the file ended there.
    std::optional<uint64_t> readLimit;
};

struct FaultCounters {
    uint64_t reads = 0;
    uint64_t writes = 0;
    uint64_t syncs = 0;
    bool failed = false;
};

class FaultFile : public File {
public:
    FaultFile(std::unique_ptr<File> inner, FaultPlan plan,
              std::shared_ptr<FaultCounters> counters = nullptr);

    size_t readAt(uint64_t offset, std::span<uint8_t> out) override;
    void writeAt(uint64_t offset, std::span<const uint8_t> data) override;
    uint64_t size() override { return inner_->size(); }
    void truncate(uint64_t size) override;
    void sync() override;
    bool tryLock(uint64_t offset, uint64_t length, LockKind kind) override {
        return inner_->tryLock(offset, length, kind);
    }
    void lock(uint64_t offset, uint64_t length, LockKind kind) override {
        inner_->lock(offset, length, kind);
    }
    void unlock(uint64_t offset, uint64_t length) override { inner_->unlock(offset, length); }
    const std::string& path() const override { return inner_->path(); }

    const FaultCounters& counters() const { return *counters_; }

private:
    [[noreturn]] void fail(const char* what);
    std::unique_ptr<File> inner_;
    FaultPlan plan_;
    std::shared_ptr<FaultCounters> counters_;
};

// Opens or wraps files that all follow one plan and count together.
class FaultInjector : public FileSystem {
public:
    explicit FaultInjector(FaultPlan plan = {})
        : plan_(plan), counters_(std::make_shared<FaultCounters>()) {}
    std::unique_ptr<File> wrap(std::unique_ptr<File> inner) const;
    std::unique_ptr<File> open(const std::string& path, OpenMode mode) override;
    void syncDirectory(const std::string& dir) override;
    const FaultCounters& counters() const { return *counters_; }

private:
    FaultPlan plan_;
    std::shared_ptr<FaultCounters> counters_;
};

// One faulty file on its own.
std::unique_ptr<File> openFaulty(const std::string& path, OpenMode mode, const FaultPlan& plan);

} // namespace wz::store
