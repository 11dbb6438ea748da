#pragma once
// The temporary files that whole-file changes write beside a table before putting them in
// place, and the removal of those a killed process left behind.
#include "core/store/io/file.h"

#include <memory>
#include <string>
#include <string_view>

namespace wz::store {

// "<target>.wz-tmp-<pid>": beside the target, so that renaming it over the target is atomic,
// and named after the process, so that two processes never write the same one.
std::string tempPathFor(const std::string& target);

// Removes every temporary file of the table's files (the table, its index and memo): those
// of tempPathFor() and the index rebuild's "<stem>.cdx.tmp", in any letter case. Only for a
// caller that holds the table exclusively, so that nobody is still writing one of them.
// Returns how many were removed.
int removeLeftoverTemps(const std::string& tablePath);

// A scratch file in the local temporary folder (TMPDIR), opened through the store's file
// system and left without a name at once, so that a killed process leaves nothing behind.
// `kind` goes into the short-lived name ("wz-<kind>-<pid>-<n>.tmp"); those of processes that
// died in the moment between creating and unlinking are removed, once a run per kind.
std::unique_ptr<File> openScratchFile(std::string_view kind);

// A file descriptor of a file in the local temporary folder that has no name from the start (or
// loses it at once where the file system cannot do that), for memory the store and the jobs
// move out of RAM: a process killed at any moment leaves nothing behind. `kind` names the file
// for that moment. Throws StoreError (Io) naming the folder when none can be made.
int unnamedTempFd(std::string_view kind);

} // namespace wz::store
