#include "core/store/io/commit_spill.h"

#include "core/store/store_error.h"

#include <atomic>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace wz::store {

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
