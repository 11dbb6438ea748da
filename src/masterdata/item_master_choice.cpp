/*
 * Lists the item masters that can be used and puts the chosen one behind the alias cikkek. The row
 * number passed to the second function must refer to the list the first one returned, because row
 * 0 stands for the current master and the other rows are looked up by file name in ARHCIK. An
 * archived copy is checked for its code tag before the session opens it.
 */
#include "masterdata/item_master_choice.h"

#include "core/rules/run_state.h"
#include "core/rules/text.h"
#include "core/store/tag_catalog.h"
#include "masterdata/dir_entries.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

namespace wz::masterdata {
namespace {

namespace fs = std::filesystem;

std::string withSep(std::string dir) {
    if (dir.empty() || (dir.back() != '/' && dir.back() != '\\')) dir += core::kDirSep;
    return dir;
}

bool isDbf(const fs::path& p) {
    return core::asciiUpper(p.extension().string()) == ".DBF";
}

} // namespace

std::optional<std::vector<std::string>> itemMasterRows(const std::string& orgDir,
                                                       core::Messages& messages) {
    const auto dir = findEntry(orgDir, "ARHCIK");
    std::error_code ec;
    if (!dir || !fs::is_directory(*dir, ec)) {
        messages.error(withSep(orgDir) + "ARHCIK könyvtár nem található!", "HIBA");
        return std::nullopt;
    }
    std::vector<std::string> names;
    for (fs::directory_iterator it(*dir, ec), end; !ec && it != end; it.increment(ec))
        if (it->is_regular_file(ec) && isDbf(it->path()))
            names.push_back(it->path().filename().string());
    if (names.empty()) {
        messages.error("Korábbi cikktörzs nem található!", "HIBA");
        return std::nullopt;
    }
    // Sorted before the current master's row goes in front, which keeps that row at index 0.
    std::sort(names.begin(), names.end());
    std::vector<std::string> rows{std::string(kCurrentItemMasterRow)};
    rows.insert(rows.end(), names.begin(), names.end());
    return rows;
}

std::string chooseItemMaster(store::Session& session, const std::string& orgDir,
                             const std::vector<std::string>& rows, size_t row,
                             core::Messages& messages) {
    // The alias has to be free before another file can be opened under it.
    session.close("cikkek");
    // A row past the end falls back to the current master as well.
    if (row == 0 || row >= rows.size()) {
        session.open(entryOrNew(orgDir, "cikkek.dbf").string(),
                     store::openOptions("cikkek", "cikk"));
        messages.information("CIKKEK (aktuális törzs)", "Cikktörzs visszaállítva");
        return std::string(kCurrentItemMaster);
    }
    // The inner lookup finds the archive directory and the outer one the file in it, both
    // regardless of letter case.
    const fs::path file = entryOrNew(entryOrNew(orgDir, "ARHCIK"), rows[row]);
    const std::string name = file.stem().string();
    {
        // A copy whose index file got lost gets the item master's tags back before use.
        store::Session repair;
        store::Table& t = repair.open(file.string(), store::openOptions("arch", "", false));
        const auto tags = t.tagNames();
        const bool hasCode = std::find(tags.begin(), tags.end(), "cikk") != tags.end();
        repair.closeAll();
        // Only a copy without the cikk tag is opened a second time and rebuilt, with the tags
        // known for cikkek, as its own alias arch has no part in that lookup.
        if (!hasCode) {
            store::Table& x = repair.open(file.string(), store::openOptions("arch", "", true));
            x.rebuildIndex(store::knownTagsFor("cikkek")->tags);
            repair.closeAll();
        }
    }
    session.open(file.string(), store::openOptions("cikkek", "cikk"));
    messages.information(name, "Cikktörzs átállítva");
    return name;
}

} // namespace wz::masterdata
