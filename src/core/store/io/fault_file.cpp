/*
 * Forwards file calls to an inner File after giving each read, write and sync a number from a
 * counter block and comparing it with the plan to decide whether that call fails. The block is
 * shared through a shared_ptr, so files wrapped by one injector draw from one sequence, while a
 * file opened on its own gets a private block. A failure that throws also marks the block, and
 * under a sticky plan later writes and syncs fail on seeing that mark.
 */
#include "core/store/io/fault_file.h"

#include "core/store/store_error.h"

#include <algorithm>
#include <atomic>
#include <csignal>
#include <unistd.h>

namespace wz::store {

FaultFile::FaultFile(std::unique_ptr<File> inner, FaultPlan plan,
                     std::shared_ptr<FaultCounters> counters)
    : inner_(std::move(inner)), plan_(plan),
      counters_(counters ? std::move(counters) : std::make_shared<FaultCounters>()) {}

namespace {

// Files of one injector may be used on two threads at once (a copy beside a scan).
uint64_t bump(uint64_t& counter) {
    // fetch_add returns the old value; adding 1 numbers the first call 1, so a plan value of 0
    // matches no call.
    return std::atomic_ref<uint64_t>(counter).fetch_add(1) + 1;
}
bool failedBefore(FaultCounters& counters) {
    return std::atomic_ref<bool>(counters.failed).load();
}

[[noreturn]] void failCall(const FaultPlan& plan, FaultCounters& counters, const std::string& path,
                           const char* what) {
    // SIGKILL cannot be caught, so no destructor or handler tidies up and the files stay as the
    // earlier calls left them.
    if (plan.crash) {
        ::kill(::getpid(), SIGKILL);
        ::_exit(137);
    }
    std::atomic_ref<bool>(counters.failed).store(true);
    throw StoreError(ErrorCode::Io, path, std::string(what) + " failed (injected fault)");
}

} // namespace

void FaultFile::fail(const char* what) {
    failCall(plan_, *counters_, inner_->path(), what);
}

size_t FaultFile::readAt(uint64_t offset, std::span<uint8_t> out) {
    const uint64_t n = bump(counters_->reads);
    // Reads do not consult the sticky mark: only the read with the planned number fails.
    if (n == plan_.failRead) fail("read");
    if (plan_.readLimit) {
        if (offset >= *plan_.readLimit) return 0;
        // With a limit of 100, a 20-byte read at offset 90 is cut to 10 bytes.
        out = out.first(size_t(std::min<uint64_t>(out.size(), *plan_.readLimit - offset)));
    }
    return inner_->readAt(offset, out);
}

void FaultFile::writeAt(uint64_t offset, std::span<const uint8_t> data) {
    const uint64_t n = bump(counters_->writes);
    if (plan_.sticky && failedBefore(*counters_)) fail("write");
    if (n == plan_.failWrite) {
        // The cap keeps first() in range: tornBytes 3 on an 8-byte write stores 3 bytes and then
        // fails; tornBytes 50 stores all 8 and still fails.
        const size_t torn = size_t(std::min<uint64_t>(plan_.tornBytes, data.size()));
        if (torn > 0) inner_->writeAt(offset, data.first(torn));
        fail("write");
    }
    inner_->writeAt(offset, data);
}

void FaultFile::truncate(uint64_t size) {
    // Truncation changes the file as a write does, so it counts as one.
    const uint64_t n = bump(counters_->writes);
    if ((plan_.sticky && failedBefore(*counters_)) || n == plan_.failWrite) fail("truncate");
    inner_->truncate(size);
}

void FaultFile::sync() {
    const uint64_t n = bump(counters_->syncs);
    if ((plan_.sticky && failedBefore(*counters_)) || n == plan_.failSync) fail("sync");
    inner_->sync();
}

std::unique_ptr<File> FaultInjector::wrap(std::unique_ptr<File> inner) const {
    return std::make_unique<FaultFile>(std::move(inner), plan_, counters_);
}

std::unique_ptr<File> FaultInjector::open(const std::string& path, OpenMode mode) {
    return wrap(openOsFile(path, mode));
}

void FaultInjector::syncDirectory(const std::string& dir) {
    const uint64_t n = bump(counters_->syncs);
    if ((plan_.sticky && failedBefore(*counters_)) || n == plan_.failSync)
        failCall(plan_, *counters_, dir, "directory sync");
    syncOsDirectory(dir);
}

std::unique_ptr<File> openFaulty(const std::string& path, OpenMode mode, const FaultPlan& plan) {
    return std::make_unique<FaultFile>(openOsFile(path, mode), plan);
}

} // namespace wz::store
