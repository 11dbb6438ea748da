// The writing side of the journal: see journal.h for the order of steps and why.
#include "core/store/io/journal.h"

#include "core/store/io/journal_format.h"
#include "core/store/io/journal_fs.h"
#include "core/store/store_error.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <random>
#include <unistd.h>

namespace wz::store {

using namespace journal_fs;

namespace {

// Names the journal and its pointers alike. The process id separates running processes and the
// counter separates commits within one; the random part keeps a reused process id from meeting the
// leftovers of a dead commit.
std::string uniqueBaseName() {
    static std::atomic<uint64_t> counter{0};
    std::random_device rd;
    const uint64_t random = (uint64_t(rd()) << 32) | rd();
    char buf[96];
    std::snprintf(buf, sizeof buf, "wz-%ld-%llu-%016llx", long(::getpid()),
                  static_cast<unsigned long long>(++counter),
                  static_cast<unsigned long long>(random));
    return buf;
}

// Every file of the commit must live in a directory that gets a pointer (or holds the
// journal), or a recovery started from that directory would not see the commit.
void checkDirectories(PathCache& paths, const std::string& journalCanon,
                      const std::vector<std::string>& otherCanon,
                      const std::vector<JournalOp>& ops) {
    // Only the direct parent counts: a file in a subdirectory of a listed directory is refused,
    // since recovery of the listed directory's parent or child would look elsewhere.
    auto covered = [&](const std::string& file) {
        const std::string dir = parentDir(paths.canonical(file));
        if (dir == journalCanon) return true;
        for (const auto& d : otherCanon)
            if (d == dir) return true;
        return false;
    };
    for (const auto& op : ops) {
        if (op.path.empty()) throw StoreError(ErrorCode::Usage, "", "a journal op without a file");
        if (!covered(op.path))
            throw StoreError(ErrorCode::Usage, op.path,
                             "the file lies outside the directories of the commit");
        if (op.kind == JournalOp::Kind::Rename && (op.to.empty() || !covered(op.to)))
            throw StoreError(ErrorCode::Usage, op.path,
                             "the rename target lies outside the directories of the commit");
    }
}

} // namespace

// `at` counts from the start of the op's data, not of the target file. Bytes in memory go out as
// one piece, even when empty; a spill of 10 MiB goes out as 4, 4 and 2 MiB at 0, 4 and 8 MiB, and
// an empty spill gives no call.
void forEachPiece(const JournalOp& op,
                  const std::function<void(uint64_t at, std::span<const uint8_t>)>& piece) {
    if (!op.spill) {
        piece(0, op.bytes);
        return;
    }
    const uint64_t chunk = uint64_t(4) << 20;
    std::vector<uint8_t> buf(size_t(std::min(chunk, op.spillLength)));
    for (uint64_t at = 0; at < op.spillLength; at += chunk) {
        const size_t n = size_t(std::min(chunk, op.spillLength - at));
        readExact(*op.spill, op.spillOffset + at, std::span<uint8_t>(buf.data(), n),
                  "a commit's spilled write");
        piece(at, std::span<const uint8_t>(buf.data(), n));
    }
}

namespace {

struct Pointer {
    std::string dir;
    std::string path;
    std::unique_ptr<File> file; // held locked while the commit runs
};

} // namespace

// Directories and ops are checked before the first file is created, so a usage error leaves
// nothing on disk. The two try blocks meet at the commit point: the first may still withdraw the
// commit, the second must leave what remains to recovery.
void commitWithJournal(const std::string& journalDir, const std::vector<std::string>& otherDirs,
                       const std::vector<JournalOp>& ops, CommitHooks* hooks, ApplyGate* gate) {
    auto step = [hooks](const char* where) {
        if (hooks) hooks->step(where);
    };
    if (!isDirectory(journalDir))
        throw StoreError(ErrorCode::NotFound, journalDir, "the journal directory does not exist");

    PathCache paths;
    const std::string journalCanon = paths.canonical(journalDir);
    std::vector<std::string> dirs, dirsCanon;
    for (const auto& d : otherDirs) {
        const std::string c = paths.canonical(d);
        // The journal's own directory needs no pointer, and two spellings of one directory would
        // yield the same pointer path twice.
        if (c == journalCanon ||
            std::find(dirsCanon.begin(), dirsCanon.end(), c) != dirsCanon.end())
            continue;
        if (!isDirectory(d))
            throw StoreError(ErrorCode::NotFound, d, "the directory of the commit does not exist");
        dirs.push_back(d);
        dirsCanon.push_back(c);
    }
    checkDirectories(paths, journalCanon, dirsCanon, ops);

    const std::string base = uniqueBaseName();
    const std::string journalPath = joinPath(journalDir, base + kJournalSuffix);
    std::unique_ptr<File> journal = createLocked(journalPath);
    // Declared outside both try blocks, like the journal, so the open files and their locks last
    // until the function ends.
    std::vector<Pointer> pointers;
    bool committed = false;
    try {
        step("journal-created");
        for (const auto& d : dirs) {
            Pointer p{d, joinPath(d, base + kPointerSuffix), nullptr};
            p.file = createLocked(p.path);
            // Recorded before its content is written, so the cleanup below also removes a pointer
            // whose write or sync failed.
            pointers.push_back(std::move(p));
            pointers.back().file->writeAt(
                0, journal_format::encodePointer(relativePath(d, journalPath)));
            pointers.back().file->sync();
            // The pointer's directory entry must be durable before the journal counts; otherwise a
            // power loss after the commit point could leave this directory with no trace of the
            // commit.
            syncDirectory(d);
            step("pointer-written");
        }

        std::vector<std::string> storedDirs;
        for (const auto& d : dirs) storedDirs.push_back(paths.relative(journalDir, d));
        journal_format::writeJournal(*journal, storedDirs, ops, [&](const std::string& p) {
            return paths.relative(journalDir, p);
        });
        step("journal-written");
        journal->sync();
        syncDirectory(journalDir);
        // Set only after both syncs, and before the hook runs: an exception thrown by the hook
        // must no longer delete the journal.
        committed = true;
        step("journal-synced");
    } catch (...) {
        if (!committed) {
            // Nothing was applied yet: undo the commit by forgetting it.
            try {
                // Pointers go before the journal they name. A StoreError here ends the cleanup but
                // does not replace the original failure, which is rethrown below.
                for (const auto& p : pointers) removeFile(p.path);
                removeFile(journalPath);
            } catch (const StoreError&) {
                // Left for recovery, which discards an invalid journal and stale pointers.
            }
        }
        throw;
    }

    bool inGate = false;
    try {
        OpApplier apply;
        if (gate) {
            gate->enter();
            // Set once enter() has returned, so a gate that throws on entry gets no leave().
            // Clearing it before the normal leave() keeps a later sync failure from leaving twice.
            inGate = true;
        }
        for (const auto& op : ops) {
            switch (op.kind) {
            case JournalOp::Kind::Write:
                forEachPiece(op, [&](uint64_t at, std::span<const uint8_t> piece) {
                    apply.write(op.path, op.offset + at, piece);
                });
                break;
            case JournalOp::Kind::Truncate:
                apply.truncate(op.path, op.offset);
                break;
            case JournalOp::Kind::Rename:
                apply.rename(op.path, op.to);
                break;
            }
            step("op-applied");
        }
        if (inGate) {
            inGate = false;
            gate->leave();
        }
        // The changed files must be durable before the journal goes, because until then it is the
        // only complete record of the commit.
        apply.syncAll();
        step("ops-synced");
        // The journal goes last, so a crash between these deletions still leaves it for replay.
        for (const auto& p : pointers) {
            removeFile(p.path);
            syncDirectory(p.dir);
        }
        step("pointers-deleted");
        removeFile(journalPath);
        syncDirectory(journalDir);
        step("journal-deleted");
    } catch (const StoreError& e) {
        if (inGate) gate->leave();
        // The new code tells the caller that the commit stands and must not be repeated as if it
        // had failed.
        throw StoreError(ErrorCode::Committed, e.file(),
                         std::string(e.what()) + " (" + kCommittedNote + ")");
    } catch (...) {
        if (inGate) gate->leave();
        throw;
    }
}

} // namespace wz::store
