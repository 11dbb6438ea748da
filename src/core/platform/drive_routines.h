#pragma once
// Drive checks before settlement files are written to a medium, and the drive list of backups.
// On this side of the platform the operating system never prompts about an empty drive, so no
// error mode needs switching while asking.
#include "core/platform/volumes.h"
#include "core/rules/messages.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace wz::core {

// The box diskfree needs beyond Messages: stop icon with OK and Cancel; true for OK.
class MediumPrompt {
public:
    virtual ~MediumPrompt() = default;
    virtual bool errorOkCancel(std::string_view text, std::string_view title) = 0;
};

inline constexpr std::string_view kDriveNotReady = "A meghajtó nem üzemkész !";
inline constexpr std::string_view kMediumNotEmpty = "A meghajtóban lévő lemez nem üres!";

// The capital letter of a drive named like "E:" (or "e:"), 0 for a mount path or any other name.
char driveLetter(std::string_view name);

// Free bytes of the drive, negative when it is not ready.
int64_t drivespace(const Volumes& volumes, std::string_view drive);
// Total bytes of the drive, negative when it is not ready.
int64_t disksize(const Volumes& volumes, std::string_view drive);
// False, after the error box, when the drive is not ready.
bool diskready(const Volumes& volumes, Messages& messages, std::string_view drive);
// True when the medium holds nothing; otherwise asks until the user cancels (false) or the
// medium has been changed for an empty one.
bool diskfree(const Volumes& volumes, MediumPrompt& prompt, std::string_view drive);

// The drive holding `path`: its letter with the colon on Windows, elsewhere the mount path of
// the volume it lies on ("/" when no listed volume holds it).
std::string driveOf(const Volumes& volumes, const std::filesystem::path& path);

// One record of the drive table `meghajto`.
struct DriveRow {
    std::string megh; // "E:", or the mount path where there are no letters
    std::string nev;  // kind of drive
    friend bool operator==(const DriveRow&, const DriveRow&) = default;
};

struct DriveList {
    std::vector<DriveRow> meghajto;
    std::string lastRemovable; // the last removable drive other than A: and B:, or two blanks
};

// Removable, fixed and network drives in alphabetical order, leaving out the drive letters in
// `excludedLetters` (either case); optical and other drives are not listed.
DriveList periferia(const Volumes& volumes, std::string_view excludedLetters = {});

} // namespace wz::core
