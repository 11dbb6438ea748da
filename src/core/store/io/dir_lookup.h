#pragma once
// Files are found by name case-insensitively inside a directory, as on Windows, so that an
// installation copied from Windows (FOO.DBF beside foo.cdx) works unchanged. Comparison folds
// ASCII and the Latin letters of UTF-8 names (á/Á, ő/Ő ...); other characters must match.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace wz::store {

// True when a and b are equal under the folding above.
bool namesEqualFolded(std::string_view a, std::string_view b);

// The path of the entry `name` in dir (dir + "/" + the entry's real name; the real name alone
// when dir is empty, meaning the current directory): the exact name first, then the first (in
// byte order) entry that equals it case-insensitively. Files and directories alike.
std::optional<std::string> findInDirectory(const std::string& dir, std::string_view name);

// The path as given when it exists; otherwise each component is looked up in turn with
// findInDirectory, so "Data/ORG.dbf" finds "DATA/org.DBF".
std::optional<std::string> findFile(const std::string& pathOrName);

// The companion file (.cdx, .fpt, .dbt ...) beside a table: an existing file of that name in
// any letter case, otherwise the table's stem + ext with ext in the letter case of the
// table's extension (FOO.DBF -> FOO.CDX, foo.dbf -> foo.cdx). ext may be given with or
// without its dot.
std::string companionPath(const std::string& dbfPath, std::string_view ext);

// Where bare table names are looked up, in order.
class SearchPath {
public:
    void setDirectories(std::vector<std::string> dirs) { dirs_ = std::move(dirs); }
    const std::vector<std::string>& directories() const { return dirs_; }
    // A name with a directory part is used as given (found case-insensitively); a bare name,
    // with or without ".dbf", is looked up in each directory in order. No directories: none.
    std::optional<std::string> find(std::string_view tableName) const;

private:
    std::vector<std::string> dirs_;
};

} // namespace wz::store
