#pragma once
// Whole files that programs outside the store read (settlement files, workbooks, the settings
// file) are replaced all or nothing: the bytes go to a temporary file in the same folder,
// which is synced and renamed over the old file, and the folder is synced so the new name
// survives a power loss. A failure at any step leaves the old file whole and removes the
// temporary file.
#include "core/store/io/file.h"

#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>

namespace wz::store {

// Replaces (or creates) the file at path with bytes. StoreError(Io) naming path on failure.
// Files are opened through the store's file system, so a test's fault injector reaches them.
void writeWholeFile(const std::string& path, std::span<const uint8_t> bytes);
void writeWholeFile(const std::string& path, std::string_view bytes);
// The same for a file too large to build in memory first: `fill` writes it into the new file.
void writeWholeFileBy(const std::string& path, const std::function<void(File&)>& fill);

// Replaces (or creates) the file `to` with a copy of `from`, in the same way. StoreError
// naming `from` when it cannot be read, StoreError(Io) naming `to` when it cannot be written.
void copyWholeFile(const std::string& from, const std::string& to);

// The name of the temporary file writeWholeFile uses for path in this process: the target's
// name with a marker and the process id, in the target's folder.
std::string wholeFileTemporary(const std::string& path);

} // namespace wz::store
