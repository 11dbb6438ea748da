/*
 * Builds the paths of the two master tables from the directories given and reads the heading name
 * from the organisation record.
 */
#include "masterdata/screens/installation_files.h"

#include "core/store/opened_tables.h"
#include "core/store/session.h"
#include "core/store/store_error.h"
#include "core/ui/message_boxes.h"
#include "masterdata/dir_entries.h"

#include <filesystem>

namespace wz::masterdata {

std::string fundMasterFile(std::string_view mainDir) {
    const std::filesystem::path main{std::string(mainDir)};
    // Without such a directory the plain name is used, so a path always comes back.
    const std::filesystem::path data = findEntry(main, "DATA").value_or(main / "DATA");
    return entryOrNew(data, "oep.dbf").string();
}

std::string itemMasterFile(std::string_view orgDir) {
    return entryOrNew(std::filesystem::path(std::string(orgDir)), "cikkek.dbf").string();
}

QString organisationName(store::Session& session) {
    try {
        store::OpenedTables tables(session);
        store::Table& ceg = tables.open("ceg");
        // Moves only when there is no current record, so a position already held stays.
        if (!ceg.hasRecord()) ceg.goTop();
        QString name;
        if (ceg.hasRecord()) name = ui::qs(ceg.trimmed("gyfnev"));
        // Closed inside the try, so a store error here also gives the empty name.
        tables.closeAll();
        return name;
    } catch (const store::StoreError&) { // a list without its heading is still worth printing
        return {};
    }
}

} // namespace wz::masterdata
