#include "core/platform/drive_routines.h"

#include <algorithm>
#include <cctype>
#include <optional>

namespace wz::core {

// The letter of a drive named like "E:", or 0 for a mount path.
char driveLetter(std::string_view name) {
    if (name.size() == 2 && name[1] == ':' && std::isalpha(static_cast<unsigned char>(name[0])))
        return char(std::toupper(static_cast<unsigned char>(name[0])));
    return 0;
}

namespace {

bool excluded(char letter, std::string_view excludedLetters) {
    // A mount path has no letter, so the exclusion list cannot drop it.
    if (letter == 0) return false;
    return std::any_of(excludedLetters.begin(), excludedLetters.end(), [&](char c) {
        return std::toupper(static_cast<unsigned char>(c)) == letter;
    });
}

std::optional<std::string> kindName(const Volume& v) {
    const char letter = driveLetter(v.name);
    switch (v.kind) {
    case VolumeKind::Removable:
        return (letter == 'A' || letter == 'B') ? "Floppy lemez" : "Cserélhető eszköz";
    case VolumeKind::Fixed:
        return "Merevlemez";
    case VolumeKind::Network:
        return "Hálózati meghajtó";
    case VolumeKind::Optical:
    case VolumeKind::Other:
        return std::nullopt;
    }
    return std::nullopt;
}

} // namespace

std::string driveOf(const Volumes& volumes, const std::filesystem::path& path) {
    // The match below compares text, so the path is made absolute and its dot segments are removed
    // first; symbolic links are not followed.
    const std::filesystem::path abs = std::filesystem::absolute(path).lexically_normal();
#ifdef _WIN32
    (void)volumes;
    std::string name = abs.root_name().string();
    for (char& c : name) c = char(std::toupper(static_cast<unsigned char>(c)));
    return name;
#else
    std::string best = "/";
    size_t bestLength = 0;
    const std::string p = abs.string();
    for (const Volume& v : volumes.list()) {
        std::string root = v.root.lexically_normal().string();
        while (root.size() > 1 && root.back() == '/') root.pop_back();
        // The character after the root must be a slash, or /mnt/usb would claim /mnt/usb2. It
        // exists whenever it is read, because p == root has already failed and p is therefore
        // longer.
        const bool inside =
            p == root || (p.starts_with(root) && (root == "/" || p[root.size()] == '/'));
        // The deepest mount wins: /mnt/usb/a lies in both / and /mnt/usb, and the longer root is
        // kept. Of two equal roots the later one stays.
        if (inside && root.size() >= bestLength) {
            best = v.name;
            bestLength = root.size();
        }
    }
    return best;
#endif
}

int64_t drivespace(const Volumes& volumes, std::string_view drive) {
    const auto s = volumes.space(drive);
    return s ? int64_t(s->free) : -1;
}

int64_t disksize(const Volumes& volumes, std::string_view drive) {
    const auto s = volumes.space(drive);
    return s ? int64_t(s->total) : -1;
}

bool diskready(const Volumes& volumes, Messages& messages, std::string_view drive) {
    // A full medium has 0 free bytes and is still ready; only a negative answer means not ready.
    if (drivespace(volumes, drive) >= 0) return true;
    messages.error(kDriveNotReady, "");
    return false;
}

bool diskfree(const Volumes& volumes, MediumPrompt& prompt, std::string_view drive) {
    for (;;) {
        // A drive without a medium counts as not empty: the user may insert one and retry.
        const auto s = volumes.space(drive);
        // Emptiness is judged by space alone, so one used byte is enough to bring up the prompt.
        if (s && s->total == s->free) return true;
        if (!prompt.errorOkCancel(kMediumNotEmpty, "")) return false;
    }
}

DriveList periferia(const Volumes& volumes, std::string_view excludedLetters) {
    std::vector<Volume> list = volumes.list();
    // The order also decides lastRemovable, as each later match overwrites it: with E: and F: both
    // removable it ends as F:.
    std::stable_sort(list.begin(), list.end(),
                     [](const Volume& a, const Volume& b) { return a.name < b.name; });
    DriveList out;
    out.lastRemovable = "  ";
    for (const Volume& v : list) {
        const char letter = driveLetter(v.name);
        if (excluded(letter, excludedLetters)) continue;
        const auto kind = kindName(v);
        if (!kind) continue;
        out.meghajto.push_back({v.name, *kind});
        // A removable volume at a mount path has letter 0 and so qualifies here too.
        if (v.kind == VolumeKind::Removable && letter != 'A' && letter != 'B')
            out.lastRemovable = v.name;
    }
    return out;
}

} // namespace wz::core
