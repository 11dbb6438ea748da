#pragma once
// The settlement run of one period: walks the prescriptions by settlement date, rejects those
// that fail the pre-check into the error list, writes the item records of the others with
// their summary, the fee record and the header record. No prescription is changed.
#include "core/store/session.h"
#include "settlement/item_lines.h"
#include "settlement/item_records.h"
#include "settlement/summary.h"

#include <string>
#include <vector>

namespace wz::settlement {

// Deletes and creates anew, empty, the error list, the header table and both item tables in
// the organisation directory.
void recreateSettlementTables(const std::string& orgDir);

// Opens what the run reads and writes under the aliases it uses: tbfej, tbhiba and the item
// table (tbforg6 when `nineCharStamp`, opened as "tbforg") exclusively; forg by datum, forgtet
// by sorszam, cikkek by cikk, ceg and forghely shared; bnotorzs of `dataDir` by bno when
// `withBno`. Returns the open-table list for becsuk.
std::string openSettlementTables(store::Session& session, const std::string& orgDir,
                                 const std::string& dataDir, bool nineCharStamp, bool withBno);

struct RunInput {
    RunSettings settings;
    std::string forghely;  // restrict the run to one dispensing place; empty for all
    bool checkBno = false; // the diagnosis master is there and its check is ticked
};

struct RunResult {
    RunSettings settings; // the period, settling code and serial number the report prints
    Summary summary;
    int64_t records = 0;  // item records written, the fee record included
    int64_t rejected = 0; // records written to the error list
    int64_t korrdb = 0;   // items of correction prescriptions
    Filler sumterit = 0;  // patient shares
    int telepsz = 0;      // dispensing places minus one
    // Values that did not fit their field (written as asterisks): the prescription's serial
    // number (the table's name for the fee and header records), a colon and the field.
    std::vector<std::string> overflows;
};

// The run over the tables opened by openSettlementTables. Store failures throw StoreError;
// the run's writes are then rolled back. When `items` is given, each item record's stored
// bytes are appended to it as the record is written, the lines of the item file.
RunResult runSettlement(store::Session& session, const RunInput& input, ItemLines* items = nullptr);

} // namespace wz::settlement
