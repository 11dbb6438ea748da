#pragma once
// The memo companion of a table: .fpt (FoxPro) or .dbt (dBase III and IV). Records hold
// block numbers into it; read() returns the raw bytes of one memo, the caller decodes them.
#include "core/store/io/file.h"

#include <cstdint>
#include <memory>
#include <string>

namespace wz::store {

class MemoFile {
public:
    enum class Kind { FoxPro, DBase3, DBase4 };

    // Kind from the extension (.fpt is FoxPro) and, for .dbt, the table's version byte.
    // StoreError(NotFound/Io) when it cannot be opened, BadHeader when its header is broken.
    static std::unique_ptr<MemoFile> open(const std::string& path, uint8_t dbfVersion);

    // Block 0 means "no memo" and is the caller's business. StoreError(BadValue) naming the
    // memo file, the block and the problem when the block or its length leaves the file.
    std::string read(uint64_t block) const;

    Kind kind() const { return kind_; }
    uint32_t blockSize() const { return blockSize_; }
    const std::string& path() const { return file_->path(); }

    MemoFile(std::unique_ptr<File> file, Kind kind, uint32_t blockSize);

private:
    std::unique_ptr<File> file_;
    Kind kind_;
    uint32_t blockSize_;
    uint64_t size_;
};

} // namespace wz::store
