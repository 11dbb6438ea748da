#include "core/store/io/whole_file.h"

#include "core/store/io/journal_fs.h"
#include "core/store/store_error.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <functional>
#include <unistd.h>
#include <vector>

namespace wz::store {

std::string wholeFileTemporary(const std::string& path) {
    return journal_fs::joinPath(journal_fs::parentDir(path), "." + journal_fs::fileName(path) +
                                                                 ".wz-new-" +
                                                                 std::to_string(::getpid()));
}

namespace {

// The temporary file is filled by `fill`, synced and renamed over path; the folder is synced
// last. On any failure the temporary file goes and the old file stays.
void replaceFile(const std::string& path, const std::function<void(File&)>& fill) {
    const std::string tmp = wholeFileTemporary(path);
    try {
        std::unique_ptr<File> f = openFile(tmp, OpenMode::CreateReadWrite);
        fill(*f);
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
            // A failure of the temporary file is a failure to write the file asked for.
            if (e.file() == tmp)
                throw StoreError(ErrorCode::Io, path, std::string("cannot write: ") + e.what());
            throw;
        }
    }
    // The new file is whole under its name; the folder sync makes the name itself durable.
    syncDirectoryEntries(journal_fs::parentDir(path));
}

} // namespace

void writeWholeFile(const std::string& path, std::span<const uint8_t> bytes) {
    replaceFile(path, [&](File& f) { f.writeAt(0, bytes); });
}

void writeWholeFileBy(const std::string& path, const std::function<void(File&)>& fill) {
    replaceFile(path, fill);
}

void copyWholeFile(const std::string& from, const std::string& to) {
    const std::unique_ptr<File> source = openFile(from, OpenMode::ReadOnly);
    replaceFile(to, [&](File& f) {
        std::vector<uint8_t> buf(1 << 20);
        for (uint64_t at = 0;;) {
            const size_t n = source->readAt(at, buf);
            if (n == 0) break;
            f.writeAt(at, std::span<const uint8_t>(buf.data(), n));
            at += n;
        }
    });
}

void writeWholeFile(const std::string& path, std::string_view bytes) {
    writeWholeFile(path, std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(bytes.data()),
                                                  bytes.size()));
}

} // namespace wz::store
