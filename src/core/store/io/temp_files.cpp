#include "core/store/io/temp_files.h"

#include "core/store/io/ascii.h"

#include <cctype>
#include <filesystem>
#include <string_view>
#include <unistd.h>

namespace wz::store {
namespace fs = std::filesystem;
namespace {

constexpr std::string_view kTempMark = ".wz-tmp-";

// name (lower case) is "<stem>.<ext>.wz-tmp-<digits>" or "<stem>.cdx.tmp".
bool isTempOf(const std::string& name, const std::string& stem) {
    if (name.size() <= stem.size() + 1 || name.compare(0, stem.size(), stem) != 0 ||
        name[stem.size()] != '.')
        return false;
    std::string_view rest = std::string_view(name).substr(stem.size() + 1);
    if (rest == "cdx.tmp") return true;
    size_t mark = rest.find(kTempMark);
    if (mark == std::string_view::npos || mark == 0) return false;
    std::string_view ext = rest.substr(0, mark);
    for (char c : ext)
        if (!std::isalnum(static_cast<unsigned char>(c))) return false;
    return allDigits(rest.substr(mark + kTempMark.size()));
}

} // namespace

std::string tempPathFor(const std::string& target) {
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
        if (fs::remove(it->path(), rm)) ++removed;
    }
    return removed;
}

} // namespace wz::store
