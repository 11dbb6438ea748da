/*
 * Names, creates and cleans up temporary files of two sorts. Those beside a table carry a name
 * built by tempPathFor, which isTempOf must keep recognising so that removeLeftoverTemps can find
 * them after a crash. Scratch files live in the local temporary folder and lose their name while
 * still open, so the system frees them when the last handle closes.
 */
#include "core/store/io/temp_files.h"

#include "core/store/io/ascii.h"
#include "core/store/store_error.h"

#include <atomic>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <mutex>
#include <set>
#include <signal.h>
#include <string_view>
#include <unistd.h>

namespace wz::store {
namespace fs = std::filesystem;
namespace {

constexpr std::string_view kTempMark = ".wz-tmp-";

// name (lower case) is "<stem>.<ext>.wz-tmp-<digits>" or "<stem>.cdx.tmp".
bool isTempOf(const std::string& name, const std::string& stem) {
    // The dot must follow the stem directly, so files of "orders2" are not taken for those of
    // "orders".
    if (name.size() <= stem.size() + 1 || name.compare(0, stem.size(), stem) != 0 ||
        name[stem.size()] != '.')
        return false;
    std::string_view rest = std::string_view(name).substr(stem.size() + 1);
    if (rest == "cdx.tmp") return true;
    size_t mark = rest.find(kTempMark);
    if (mark == std::string_view::npos || mark == 0) return false;
    std::string_view ext = rest.substr(0, mark);
    // A dot in this part means a longer stem: "orders.old.dbf.wz-tmp-7" belongs to table
    // "orders.old", so for stem "orders" the part "old.dbf" is refused.
    for (char c : ext)
        if (!std::isalnum(static_cast<unsigned char>(c))) return false;
    return allDigits(rest.substr(mark + kTempMark.size()));
}

// "wz-<kind>-<pid>-<n>.tmp" of a process that no longer runs.
void removeDeadScratch(const fs::path& dir, const std::string& prefix) {
    std::error_code ec;
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (name.rfind(prefix, 0) != 0 || name.size() < prefix.size() + 4 ||
            name.compare(name.size() - 4, 4, ".tmp") != 0)
            continue;
        char* stop = nullptr;
        const long pid = std::strtol(name.c_str() + prefix.size(), &stop, 10);
        // For "wz-sort-412-3.tmp" the number is 412 and parsing stops at the dash. Zero and
        // negative values must not reach kill, which would take them as process groups.
        if (pid <= 0 || !stop || *stop != '-') continue;
        // Signal 0 only tests for existence. Any error but ESRCH, such as EPERM for another user's
        // process, means the owner may be alive, so the file stays.
        if (::kill(pid_t(pid), 0) != 0 && errno == ESRCH) {
            std::error_code rm;
            fs::remove(it->path(), rm);
        }
    }
}

} // namespace

std::unique_ptr<File> openScratchFile(std::string_view kind) {
    static std::atomic<uint64_t> counter{0};
    static std::mutex swept;
    static std::set<std::string, std::less<>> sweptKinds;
    std::error_code ec;
    // The local temporary folder, not beside the tables: those may be on a share.
    fs::path dir = fs::temp_directory_path(ec);
    if (ec) dir = "/tmp";
    const std::string prefix = "wz-" + std::string(kind) + "-";
    {
        std::lock_guard<std::mutex> g(swept);
        // insert reports true only the first time a prefix is seen, which limits the sweep to once
        // per kind in this process.
        if (sweptKinds.insert(prefix).second) removeDeadScratch(dir, prefix);
    }
    const std::string path =
        (dir / (prefix + std::to_string(::getpid()) + "-" + std::to_string(++counter) + ".tmp"))
            .string();
    auto f = openFile(path, OpenMode::CreateReadWrite);
    // The open handle keeps the content usable after the name is gone.
    fs::remove(path, ec);
    return f;
}

std::string tempPathFor(const std::string& target) {
    // The name is the same for every call with one target in one process, so two replacements of
    // that target must not overlap there.
    return target + std::string(kTempMark) + std::to_string(::getpid());
}

int removeLeftoverTemps(const std::string& tablePath) {
    fs::path p(tablePath);
    fs::path dir = p.parent_path();
    if (dir.empty()) dir = ".";
    const std::string stem = asciiLower(p.stem().string());
    int removed = 0;
    std::error_code ec;
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
        if (!isTempOf(asciiLower(it->path().filename().string()), stem)) continue;
        std::error_code rm;
        // Only files really deleted are counted; one that cannot be removed is passed over.
        if (fs::remove(it->path(), rm)) ++removed;
    }
    return removed;
}

int unnamedTempFd(std::string_view kind) {
    std::error_code ec;
    std::string dir = std::filesystem::temp_directory_path(ec).string();
    if (ec) dir = "/tmp";
    int fd = ::open(dir.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    // Not every file system supports O_TMPFILE. mkostemp then writes the chosen name into path
    // itself, which is what unlink needs.
    if (fd < 0) {
        std::string path = dir + "/wz-" + std::string(kind) + "-XXXXXX";
        fd = ::mkostemp(path.data(), O_CLOEXEC);
        if (fd >= 0) ::unlink(path.c_str());
    }
    if (fd < 0)
        throw StoreError(ErrorCode::Io, dir,
                         std::string("cannot create a temporary file: ") + std::strerror(errno));
    // The caller owns the descriptor and has to close it.
    return fd;
}

} // namespace wz::store
