#pragma once
// The copy routine under the copy dialog: the matching files of one directory copied into
// another under their names in capitals, each failure reported at once and counted. The
// year-end close uses it as well as the backup.
#include "core/rules/messages.h"

#include <filesystem>
#include <functional>
#include <string_view>

namespace wz::core {

// Told of each file as its copy starts: the source file and the target directory.
using CopyProgress =
    std::function<void(const std::filesystem::path& file, const std::filesystem::path& target)>;

// How a single file is copied; tests put a failing one in its place.
using FileCopier =
    std::function<void(const std::filesystem::path& from, const std::filesystem::path& to)>;

struct FimasOptions {
    CopyProgress progress;
    FileCopier copier; // empty: the platform's copy
    // Names and permissions kept as they are, for a copy the program is started from.
    bool keepNames = false;
};

// The result is the number of failures, 0 when all went well. A missing source, or a target
// that cannot be created, is one failure with its own message.
int fimas(const std::filesystem::path& source, const std::filesystem::path& target,
          std::string_view pattern, Messages& messages, const FimasOptions& options = {});

inline constexpr std::string_view kCopyTitle = "Hiba";

} // namespace wz::core
