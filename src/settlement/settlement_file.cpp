/*
 * Turns table records into settlement files and puts them on disk. Records become lines, lines
 * become CRLF text with a closing 0x1A, and a set of files is delivered as a whole or not at all.
 * For that `writeFileSet` writes temporaries, reads them back, moves earlier files aside and
 * renames the new ones into place, with an undo for a failure on the way.
 */
#include "settlement/settlement_file.h"

#include "core/store/io/file.h"
#include "core/store/io/whole_file.h"
#include "core/store/store_error.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sys/statvfs.h>
#include <unistd.h>

namespace wz::settlement {

// The order in force is saved, cleared for the walk and set again afterwards. The cursor is not
// put back, so a caller that needs a record must position the table itself.
std::vector<std::string> tableLines(store::Table& table) {
    std::vector<std::string> lines;
    const size_t len = table.header().recordLength;
    const std::string saveOrder = table.order();
    table.setOrder("");
    for (table.goTop(); !table.eof(); table.skip()) {
        const auto* bytes = reinterpret_cast<const char*>(table.recordBytes());
        lines.emplace_back(bytes + 1, len - 1); // past the deleted mark
    }
    table.setOrder(saveOrder);
    return lines;
}

std::string settlementFileBytes(const std::vector<std::string>& lines, size_t first, size_t count) {
    std::string bytes;
    // Clamps the range without adding `first` and `count`, which could overflow. With 10 lines,
    // first 8 and count 5, two lines remain and `end` is 10; a `first` of 12 gives a file with
    // only the end mark.
    const size_t end =
        first >= lines.size() ? first : first + std::min(count, lines.size() - first);
    // One byte for the end mark and two for each line's CRLF, so the string is allocated once.
    size_t total = 1;
    for (size_t i = first; i < end; ++i) total += lines[i].size() + 2;
    bytes.reserve(total);
    for (size_t i = first; i < end; ++i) {
        bytes += lines[i];
        bytes += "\r\n";
    }
    bytes += '\x1A';
    return bytes;
}

void writeSettlementFile(const std::string& path, const std::vector<std::string>& lines,
                         size_t first, size_t count) {
    store::writeWholeFile(path, settlementFileBytes(lines, first, count));
}

namespace {

namespace fs = std::filesystem;

std::string sizeText(uint64_t bytes) {
    return std::to_string(bytes) + " bájt";
}

// Why files of `needed` bytes cannot go into `dir`; empty when nothing speaks against it.
std::string obstacle(const std::string& dir, uint64_t needed) {
    std::error_code ec;
    if (!fs::is_directory(dir, ec)) return "A célmappa nem érhető el: " + dir;
    struct statvfs st {};
    // When the file system cannot be queried nothing is held against the folder here, and the
    // checks go on with the write permission.
    if (::statvfs(dir.c_str(), &st) == 0) {
        if (st.f_flag & ST_RDONLY) return "A célhely csak olvasható (írásvédett): " + dir;
        // `f_bavail` counts the blocks an ordinary user may take, in units of `f_frsize`.
        const uint64_t free = uint64_t(st.f_bavail) * st.f_frsize;
        // Room for the files and a block each for what the file system keeps of them.
        if (free < needed)
            return "Nincs elég hely a célhelyen: " + dir + " (szükséges: " + sizeText(needed) +
                   ", szabad: " + sizeText(free) + ")";
    }
    if (::access(dir.c_str(), W_OK) != 0) return "Nincs írási jog a célmappában: " + dir;
    return {};
}

std::string joinPath(const std::string& dir, const std::string& name) {
    return (fs::path(dir) / name).string();
}

uint64_t sizeOf(const FileToWrite& f) {
    // A set `lines` pointer selects the line source, otherwise `bytes` is the content. `eachBlock`
    // makes the same choice, so size and content agree.
    return f.lines ? f.lines->fileSize(f.first, f.count) : f.bytes.size();
}

// The file's bytes in blocks.
void eachBlock(const FileToWrite& f, const std::function<void(std::string_view)>& sink) {
    if (f.lines)
        f.lines->writeFile(f.first, f.count, sink);
    else
        sink(f.bytes);
}

std::span<const uint8_t> asBytes(std::string_view v) {
    return {reinterpret_cast<const uint8_t*>(v.data()), v.size()};
}

// Compares size first, then content in pieces of at most 1 MiB, so a block of 2.5 MiB takes at
// least three reads. A read may return less than asked; the loop then goes on from there. Zero
// bytes count as a difference, which also keeps the loop from running forever.
bool readsBackAs(const std::string& path, const FileToWrite& file) {
    const auto f = store::openFile(path, store::OpenMode::ReadOnly);
    if (f->size() != sizeOf(file)) return false;
    std::vector<uint8_t> buf(1 << 20);
    uint64_t at = 0;
    bool same = true;
    eachBlock(file, [&](std::string_view block) {
        while (same && !block.empty()) {
            const size_t n =
                f->readAt(at, std::span<uint8_t>(buf).first(std::min(buf.size(), block.size())));
            if (n == 0 || std::memcmp(buf.data(), block.data(), n) != 0) same = false;
            at += n;
            block.remove_prefix(std::min(n, block.size()));
        }
    });
    return same;
}

} // namespace

void writeFileSet(const std::string& dir, const std::vector<FileToWrite>& files) {
    uint64_t needed = 0;
    // Two files of 10000 bytes ask for 28192 bytes. Earlier files of the same name are not
    // deducted, as they stay on the disk until the new ones are in place.
    for (const FileToWrite& f : files) needed += sizeOf(f) + 4096;
    if (std::string why = obstacle(dir, needed); !why.empty()) throw DeliveryFailure({}, why);

    // The flags record how far each file has come, and `undo` reverses exactly those steps.
    struct Staged {
        std::string target, temporary, aside;
        bool written = false, setAside = false, placed = false;
    };
    std::vector<Staged> staged;
    for (const FileToWrite& f : files) {
        const std::string target = joinPath(dir, f.name);
        staged.push_back({target, store::wholeFileTemporary(target),
                          store::wholeFileTemporary(target) + ".elozo"});
    }
    auto undo = [&] {
        std::error_code ec;
        // Goes backwards, and for each file removes the new one before the earlier one takes its
        // name back. Errors are ignored so that one failed step does not stop the rest.
        for (auto it = staged.rbegin(); it != staged.rend(); ++it) {
            if (it->placed) fs::remove(it->target, ec);
            if (it->setAside) fs::rename(it->aside, it->target, ec);
            if (it->written) fs::remove(it->temporary, ec);
        }
    };
    std::string badCopy;
    try {
        for (size_t i = 0; i < files.size(); ++i) {
            auto out = store::openFile(staged[i].temporary, store::OpenMode::CreateReadWrite);
            // Set before the first block is written, so a half-written temporary is removed as
            // well.
            staged[i].written = true;
            uint64_t at = 0;
            eachBlock(files[i], [&](std::string_view block) {
                out->writeAt(at, asBytes(block));
                at += block.size();
            });
            // The content must be on the disk before a rename gives it the final name.
            out->sync();
        }
        // A difference is only noted here. Thrown inside the `try` it would be caught below and
        // lose its own message.
        for (size_t i = 0; i < files.size() && badCopy.empty(); ++i)
            if (!readsBackAs(staged[i].temporary, files[i])) badCopy = staged[i].target;
        if (badCopy.empty()) {
            // The earlier files step aside first, so a failure half way can put them back.
            for (Staged& s : staged) {
                std::error_code ec;
                // Without an earlier file there is nothing to bring back, and `setAside` stays
                // false.
                if (!fs::exists(s.target, ec)) continue;
                fs::rename(s.target, s.aside, ec);
                if (ec) throw store::StoreError(store::ErrorCode::Io, s.target, ec.message());
                s.setAside = true;
            }
            for (Staged& s : staged) {
                std::error_code ec;
                fs::rename(s.temporary, s.target, ec);
                if (ec) throw store::StoreError(store::ErrorCode::Io, s.target, ec.message());
                // The temporary name no longer exists after the rename; from here on `undo` has to
                // remove the target instead.
                s.written = false;
                s.placed = true;
            }
            // Renames change the directory, which needs a sync of its own to last through a power
            // loss.
            store::syncDirectoryEntries(dir);
        }
    } catch (const std::exception& e) {
        // Judged while what was written still takes its room: a disk that filled up says so.
        std::string why = obstacle(dir, needed);
        if (why.empty()) why = "Nem sikerült írni a célhelyre: " + dir + " (" + e.what() + ")";
        undo();
        throw DeliveryFailure({}, why);
    }
    if (!badCopy.empty()) {
        undo();
        throw DeliveryFailure({}, "A visszaolvasott állomány eltér a megírttól: " + badCopy);
    }
    // The earlier files are deleted only now, when every new one is in place. A failure here
    // leaves an extra file behind but does not fail the delivery.
    std::error_code ec;
    for (const Staged& s : staged)
        if (s.setAside) fs::remove(s.aside, ec);
}

// The source is read into memory before the target is touched, so a source that cannot be opened
// leaves an existing target as it was.
void copySettlementFile(const std::string& from, const std::string& to) {
    std::ifstream in(from, std::ios::binary);
    if (!in)
        throw store::StoreError(store::ErrorCode::Io, from,
                                std::string("cannot read the settlement file: ") +
                                    std::strerror(errno));
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad())
        throw store::StoreError(store::ErrorCode::Io, from, "cannot read the settlement file");
    store::writeWholeFile(to, bytes);
}

} // namespace wz::settlement
