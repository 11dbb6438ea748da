#pragma once
// Names inside a directory found regardless of letter case, as on Windows.
#include <filesystem>
#include <optional>
#include <string_view>

namespace wz::masterdata {

std::optional<std::filesystem::path> findEntry(const std::filesystem::path& dir,
                                               std::string_view name);
// The existing entry of that name, or dir / name when there is none.
std::filesystem::path entryOrNew(const std::filesystem::path& dir, std::string_view name);

} // namespace wz::masterdata
