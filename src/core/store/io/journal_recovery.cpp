// The recovering side of the journal: finishes the commits of dead writers, discards the
// ones that never reached their commit point, waits for live ones.
#include "core/store/io/journal.h"

#include "core/store/io/journal_format.h"
#include "core/store/io/journal_fs.h"
#include "core/store/store_error.h"

#include <algorithm>
#include <filesystem>
#include <optional>

namespace wz::store {

using namespace journal_fs;

namespace {

constexpr size_t kCopyChunk = 1 << 20;
constexpr uint64_t kMaxPointerSize = 1 << 17;

bool endsWith(const std::string& s, const char* suffix) {
    const std::string_view sv(suffix);
    return s.size() > sv.size() && s.compare(s.size() - sv.size(), sv.size(), sv) == 0;
}

std::unique_ptr<File> openIfExists(const std::string& path) {
    try {
        return openFile(path, OpenMode::ReadWrite);
    } catch (const StoreError& e) {
        if (e.code() == ErrorCode::NotFound) return nullptr;
        throw;
    }
}

// Takes the file's lock, waiting for a live writer; nullptr when the file went away meanwhile
// (its writer finished, or another recoverer did the work).
std::unique_ptr<File> lockIfStillThere(const std::string& path) {
    auto f = openIfExists(path);
    if (!f) return nullptr;
    f->lock(0, 0, File::LockKind::Exclusive);
    if (!lockedFileIsAt(path)) return nullptr;
    return f;
}

void replay(File& journal, const journal_format::StoredJournal& j, const std::string& jdir,
            CommitHooks* hooks) {
    OpApplier apply;
    std::vector<uint8_t> chunk;
    for (const auto& op : j.ops) {
        const std::string path = resolvePath(jdir, op.path);
        switch (op.kind) {
        case JournalOp::Kind::Write:
            if (op.dataLength == 0) apply.write(path, op.offset, {});
            for (uint64_t done = 0; done < op.dataLength;) {
                chunk.resize(size_t(std::min<uint64_t>(kCopyChunk, op.dataLength - done)));
                readExact(journal, op.dataOffset + done, chunk, "journal");
                apply.write(path, op.offset + done, chunk);
                done += chunk.size();
            }
            break;
        case JournalOp::Kind::Truncate:
            apply.truncate(path, op.offset);
            break;
        case JournalOp::Kind::Rename:
            apply.rename(path, resolvePath(jdir, op.to));
            break;
        }
        if (hooks) hooks->step("recovery-op-applied");
    }
    apply.syncAll();
    if (hooks) hooks->step("recovery-synced");
}

void recoverJournal(const std::string& journalPath, CommitHooks* hooks) {
    auto journal = lockIfStillThere(journalPath);
    if (!journal) return;
    const std::string jdir = parentDir(journalPath);
    const auto stored = journal_format::readJournal(*journal);
    if (!stored) {
        // Never reached its commit point: nothing of it was applied. Its pointers, if any,
        // are now stale and go with the recovery of their directories.
        removeFile(journalPath);
        syncDirectory(jdir);
        return;
    }
    replay(*journal, *stored, jdir, hooks);
    std::string name = fileName(journalPath);
    name.resize(name.size() - std::string_view(kJournalSuffix).size());
    for (const auto& d : stored->dirs) {
        const std::string dir = resolvePath(jdir, d);
        removeFile(joinPath(dir, name + kPointerSuffix));
        syncDirectory(dir);
    }
    if (hooks) hooks->step("recovery-pointers-deleted");
    removeFile(journalPath);
    syncDirectory(jdir);
}

void recoverPointer(const std::string& pointerPath, CommitHooks* hooks) {
    const std::string dir = parentDir(pointerPath);
    std::optional<std::string> target;
    {
        auto pointer = lockIfStillThere(pointerPath);
        if (!pointer) return;
        const uint64_t size = pointer->size();
        if (size <= kMaxPointerSize) {
            std::vector<uint8_t> bytes(size);
            if (pointer->readAt(0, bytes) == size) target = journal_format::decodePointer(bytes);
        }
    }
    if (!target) {
        // Torn while being written: its journal never became valid.
        removeFile(pointerPath);
        syncDirectory(dir);
        return;
    }
    const std::string journalPath = resolvePath(dir, *target);
    if (pathExists(journalPath)) recoverJournal(journalPath, hooks);
    if (pathExists(journalPath) || !pathExists(pointerPath)) return;
    if (!isDirectory(parentDir(journalPath)))
        throw StoreError(ErrorCode::Io, pointerPath,
                         "an unfinished commit's journal " + journalPath + " is not reachable");
    removeFile(pointerPath); // stale: its journal is gone
    syncDirectory(dir);
}

} // namespace

void recoverDirectory(const std::string& dir, CommitHooks* hooks) {
    std::vector<std::string> journals, pointers;
    std::error_code ec;
    std::filesystem::directory_iterator it(dir.empty() ? "." : dir, ec), end;
    if (ec) {
        if (ec == std::errc::no_such_file_or_directory) return;
        throw StoreError(ErrorCode::Io, dir, "cannot list the directory: " + ec.message());
    }
    for (; it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (endsWith(name, kJournalSuffix))
            journals.push_back(joinPath(dir, name));
        else if (endsWith(name, kPointerSuffix))
            pointers.push_back(joinPath(dir, name));
    }
    if (ec) throw StoreError(ErrorCode::Io, dir, "cannot list the directory: " + ec.message());
    // Names do not tell which commit came first; a fixed order at least keeps runs repeatable.
    std::sort(journals.begin(), journals.end());
    std::sort(pointers.begin(), pointers.end());
    for (const auto& j : journals) recoverJournal(j, hooks);
    for (const auto& p : pointers) recoverPointer(p, hooks);
}

} // namespace wz::store
