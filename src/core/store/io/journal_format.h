#pragma once
// On-disk form of the journal and of its pointers. Internal to the io layer.
//
// Journal (little-endian):
//   offset  size  field
//   0       8     magic "WZJOURNL"
//   8       4     version (1)
//   12      4     number of other directories D
//   16      4     number of ops N
//   20      ...   D times: u32 length, the directory relative to the journal's directory
//           ...   N times: u8 kind (1 write, 2 truncate, 3 rename), u32 length + path,
//                 u64 offset, u64 length + bytes (writes only), u32 length + rename target
//   end-16  4     trailer magic "JEND"
//   end-12  8     length of everything before the trailer
//   end-4   4     CRC-32 of everything before the trailer
// A journal is valid only when the trailer, the length and the checksum all agree: a file cut
// off anywhere, or holding garbage, is not.
//
// Pointer: magic "WZJPOINT", u32 version, u32 length + the journal's path relative to the
// pointer's directory, CRC-32 of all before it.
#include "core/store/io/file.h"
#include "core/store/io/journal.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace wz::store::journal_format {

inline constexpr uint32_t kVersion = 1;
inline constexpr size_t kTrailerSize = 16;

struct StoredOp {
    JournalOp::Kind kind = JournalOp::Kind::Write;
    std::string path; // as stored: relative to the journal's directory
    uint64_t offset = 0;
    uint64_t dataOffset = 0; // where a write's bytes lie in the journal
    uint64_t dataLength = 0;
    std::string to;
};

struct StoredJournal {
    std::vector<std::string> dirs; // relative to the journal's directory
    std::vector<StoredOp> ops;
};

// Writes the whole journal through a bounded buffer; large write payloads go straight from
// the caller's memory to the file. Paths in ops are stored through storePath.
template <class F>
void writeJournal(File& out, const std::vector<std::string>& storedDirs,
                  const std::vector<JournalOp>& ops, F storePath);

void writeJournalImpl(File& out, const std::vector<std::string>& storedDirs,
                      const std::vector<JournalOp>& ops, const std::vector<std::string>& paths,
                      const std::vector<std::string>& targets);

template <class F>
void writeJournal(File& out, const std::vector<std::string>& storedDirs,
                  const std::vector<JournalOp>& ops, F storePath) {
    std::vector<std::string> paths, targets;
    paths.reserve(ops.size());
    targets.reserve(ops.size());
    for (const auto& op : ops) {
        paths.push_back(storePath(op.path));
        targets.push_back(op.kind == JournalOp::Kind::Rename ? storePath(op.to) : std::string());
    }
    writeJournalImpl(out, storedDirs, ops, paths, targets);
}

// The journal's content when it is complete and valid; nullopt for a torn or foreign file.
std::optional<StoredJournal> readJournal(File& in);

std::vector<uint8_t> encodePointer(const std::string& journalRelPath);
std::optional<std::string> decodePointer(const std::vector<uint8_t>& bytes);

} // namespace wz::store::journal_format
