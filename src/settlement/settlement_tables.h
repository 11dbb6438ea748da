#pragma once
// The tables of one settlement screen. Only what the run rewrites is taken for exclusive use
// (the header, the two item tables, the error list); the prescriptions, items, places and the
// organisation record stay shared, so other workstations keep recording meanwhile. Whoever holds
// the settlement leaves a note naming the workstation, so a second one can say who it is.
#include "core/error/error.h"
#include "core/store/opened_tables.h"

#include <filesystem>
#include <string>

namespace wz::settlement {

// The settlement cannot be opened because another workstation (or another program) holds one
// of its tables: what() is the Hungarian text to show, naming the holder or the table.
class SettlementInUse : public core::Error {
public:
    using core::Error::Error;
};

struct SettlementPlace {
    std::string orgDir;
    std::string dataDir;        // DATA of the main directory (bnotorzs)
    bool nineCharStamp = false; // tbforg6 is the item table
    bool withBno = false;       // the diagnosis master is opened
};

// Takes the result tables exclusively and empties them (a missing one, or one of an older
// layout, is created anew), then opens the rest shared under the aliases the run uses (see
// openSettlementTables). Everything goes into `tables`. SettlementInUse, with nothing left open
// by this call, when a table is held elsewhere.
void openSettlement(store::Session& session, store::OpenedTables& tables,
                    const SettlementPlace& place);

// The note of the workstation that has the settlement of an organisation open: written when
// made, removed when it goes (only while it is still this one's).
class SettlementHolder {
public:
    explicit SettlementHolder(const std::string& orgDir);
    ~SettlementHolder();
    SettlementHolder(const SettlementHolder&) = delete;
    SettlementHolder& operator=(const SettlementHolder&) = delete;

    // "host (user)" of the note in the organisation directory, empty when there is none.
    static std::string holderOf(const std::string& orgDir);

private:
    std::filesystem::path note_;
    std::string text_;
};

} // namespace wz::settlement
