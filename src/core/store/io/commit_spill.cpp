#include "core/store/io/commit_spill.h"

#include "core/store/store_error.h"

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <filesystem>

#include <signal.h>
#include <string>
#include <unistd.h>

namespace wz::store {

namespace {

// A process killed between creating its spill file and removing its name leaves it behind:
// those of processes gone are removed, once a run.
void removeLeftovers(const std::filesystem::path& dir) {
    static std::atomic<bool> done{false};
    if (done.exchange(true)) return;
    std::error_code ec;
    for (std::filesystem::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (name.rfind("wz-commit-", 0) != 0 || name.size() < 16 ||
            name.compare(name.size() - 6, 6, ".spill") != 0)
            continue;
        const long pid = std::strtol(name.c_str() + 10, nullptr, 10);
        if (pid > 0 && ::kill(pid_t(pid), 0) != 0 && errno == ESRCH) {
            std::error_code rm;
            std::filesystem::remove(it->path(), rm);
        }
    }
}

} // namespace

void CommitSpill::keep(JournalOp& op) {
    if (op.kind != JournalOp::Kind::Write || op.spill) return;
    if (inMemory_ + op.bytes.size() <= threshold_) {
        inMemory_ += op.bytes.size();
        return;
    }
    if (!file_) {
        // On the local temporary folder, not beside the tables: they may be on a share.
        static std::atomic<uint64_t> counter{0};
        std::error_code ec;
        std::filesystem::path dir = std::filesystem::temp_directory_path(ec);
        if (ec) dir = "/tmp";
        removeLeftovers(dir);
        const std::string path = (dir / ("wz-commit-" + std::to_string(::getpid()) + "-" +
                                         std::to_string(++counter) + ".spill"))
                                     .string();
        file_ = openFile(path, OpenMode::CreateReadWrite);
        std::filesystem::remove(path, ec);
    }
    file_->writeAt(end_, op.bytes);
    op.spill = file_.get();
    op.spillOffset = end_;
    op.spillLength = op.bytes.size();
    end_ += op.bytes.size();
    std::vector<uint8_t>().swap(op.bytes);
}

} // namespace wz::store
