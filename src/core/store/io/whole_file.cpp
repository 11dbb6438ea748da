#include "core/store/io/whole_file.h"

#include "core/store/io/journal_fs.h"
#include "core/store/store_error.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <unistd.h>

namespace wz::store {

std::string wholeFileTemporary(const std::string& path) {
    return journal_fs::joinPath(journal_fs::parentDir(path), "." + journal_fs::fileName(path) +
                                                                 ".wz-new-" +
                                                                 std::to_string(::getpid()));
}

void writeWholeFile(const std::string& path, std::span<const uint8_t> bytes,
                    const FileOpener& open) {
    const std::string tmp = wholeFileTemporary(path);
    try {
        std::unique_ptr<File> f = open(tmp, OpenMode::CreateReadWrite);
        f->writeAt(0, bytes);
        f->sync();
        f.reset();
        if (std::rename(tmp.c_str(), path.c_str()) != 0)
            throw StoreError(ErrorCode::Io, path,
                             std::string("cannot replace the file: ") + std::strerror(errno));
    } catch (...) {
        try {
            journal_fs::removeFile(tmp);
        } catch (const StoreError&) {
            // The failure that stopped the write is the one to report.
        }
        try {
            throw;
        } catch (const StoreError& e) {
            if (e.file() == path) throw;
            // A failure of the temporary file is a failure to write the file asked for.
            throw StoreError(ErrorCode::Io, path, std::string("cannot write: ") + e.what());
        }
    }
    // The new file is whole under its name; the folder sync makes the name itself durable.
    journal_fs::syncDirectory(journal_fs::parentDir(path));
}

void writeWholeFile(const std::string& path, std::string_view bytes, const FileOpener& open) {
    writeWholeFile(
        path,
        std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()),
        open);
}

} // namespace wz::store
