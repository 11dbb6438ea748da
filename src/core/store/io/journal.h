#pragma once
// The commit journal (a redo log): it makes one commit atomic across every table and index it
// touches, in one or several directories, against a process killed at any moment.
//
// Commit, and what a crash at each point leaves:
//   1. create <journalDir>/<name>.wzj and lock it      crash: an invalid journal, discarded
//   2. write and sync <otherDir>/<name>.wzp pointers   crash: pointers to an invalid journal
//   3. write the journal: header, ops, checksum         crash: invalid (torn) journal
//   4. sync the journal and its directory               -- the commit point --
//   5. apply the ops (inside the ApplyGate), sync them  crash: recovery replays the journal
//   6. delete the pointers, then the journal            crash: replay again (ops are idempotent)
// The writer holds an exclusive lock on its journal (and pointers) until it is gone, so a
// recoverer can tell a live commit (wait for it) from a dead one (finish or discard it).
//
// Ops are replayed from the start after a crash, so each must be idempotent: Write and
// Truncate are; a Rename whose source is gone and whose target exists counts as done. A path
// renamed away must not be written again in the same commit, and a file that is the source of
// a Rename must be written wholly by the journal's ops.
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

namespace wz::store {

class File;

struct JournalOp {
    enum class Kind { Write, Truncate, Rename };
    Kind kind = Kind::Write;
    std::string path;
    uint64_t offset = 0; // Write: where; Truncate: the new size
    std::vector<uint8_t> bytes;
    std::string to; // Rename: the target
    // Write: the bytes may lie in a temporary file instead (see CommitSpill); bytes is then
    // empty and the file is the caller's until the commit returns.
    File* spill = nullptr;
    uint64_t spillOffset = 0;
    uint64_t spillLength = 0;
    uint64_t length() const { return spill ? spillLength : bytes.size(); }
};

// Hands a write op's bytes over in pieces of bounded size, from memory or from its spill.
void forEachPiece(const JournalOp& op,
                  const std::function<void(uint64_t at, std::span<const uint8_t>)>& piece);

// Called at every point of a commit and of a recovery, so tests can simulate a crash there.
// Points of a commit: "journal-created", "pointer-written" (each), "journal-written",
// "journal-synced" (the commit point), "op-applied" (each), "ops-synced",
// "pointers-deleted", "journal-deleted". Of a recovery: "recovery-op-applied" (each),
// "recovery-synced", "recovery-pointers-deleted".
class CommitHooks {
public:
    virtual ~CommitHooks() = default;
    virtual void step(const char* where) { (void)where; }
};

// Told when a commit starts writing into the files of its ops and when it has written the
// last of them (before they are synced), so that their readers can be kept out meanwhile.
class ApplyGate {
public:
    virtual ~ApplyGate() = default;
    virtual void enter() = 0;
    virtual void leave() noexcept = 0;
};

// Applies ops atomically. Every file of ops must lie in journalDir or in one of otherDirs
// (StoreError(Usage) otherwise). A failure before the commit point throws that failure and
// leaves every file as it was; a failure after it throws StoreError(Committed), and the next
// recoverDirectory() of any of the directories completes the commit. A file created by a
// Write op is created.
void commitWithJournal(const std::string& journalDir, const std::vector<std::string>& otherDirs,
                       const std::vector<JournalOp>& ops, CommitHooks* hooks = nullptr,
                       ApplyGate* gate = nullptr);

// The words every error of a commit past its commit point ends with.
inline constexpr const char* kCommittedNote = "committed, to be finished by recovery";

// Finishes or discards the commits whose writers are gone, for every journal and every
// pointer in dir; a commit still in progress is waited for. Call before opening any table in
// dir. Throws StoreError(Io) when a pointer names a journal whose directory is unreachable.
void recoverDirectory(const std::string& dir, CommitHooks* hooks = nullptr);

// File name endings of the journal and of its pointers in the other directories.
inline constexpr const char* kJournalSuffix = ".wzj";
inline constexpr const char* kPointerSuffix = ".wzp";

} // namespace wz::store
