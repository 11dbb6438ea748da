#pragma once
// The whole-file copies of the year-end close: the files of one directory that match a
// pattern copied into another (made when missing), each through a temporary name and a
// rename, and a rebuild of every index of a directory. Both report each failure and go on.
#include "core/store/session.h"

#include <functional>
#include <string>
#include <string_view>

namespace wz::settlement {

// Called with the file and the reason of each copy that failed.
using CopyFailure = std::function<void(const std::string& file, const std::string& reason)>;

// Copies the files (not the folders) of `from` whose names match `pattern` (* and ?, any
// letter case) into `to`, overwriting; returns the number of failures.
int copyMatchingFiles(const std::string& from, const std::string& to, std::string_view pattern,
                      const CopyFailure& onFailure);

// Whether a file name matches a pattern of * and ?, whatever the letter case.
bool nameMatches(std::string_view name, std::string_view pattern);

// Rebuilds the index of every table of `dir` that has one, each opened exclusively.
// StoreError(InUse) when another user holds one.
void reindexDirectory(store::Session& session, const std::string& dir);

} // namespace wz::settlement
