#pragma once
// Repricing: keeps a monthly copy of the own item master, rebuilds the shared fund master from
// the fund's source table and writes the fund's new data into the items whose fund record
// takes effect on the price-change date.
#include "core/rules/messages.h"
#include "core/store/session.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace wz::masterdata {

// How far the run is; the screen shows it, a test may stop the run from here by throwing.
class RepricingProgress {
public:
    // Done comes once the new prices are stored, before the closing message.
    enum class Stage { Opened, FundMaster, Items, Done };
    virtual ~RepricingProgress() = default;
    virtual void progress(Stage stage, uint64_t done, uint64_t total) = 0;
};

struct RepricingInput {
    std::string mainDir;         // the main directory (DATA is in it)
    std::string orgDir;          // the current organisation directory
    store::Date priceChangeDate; // "Árváltozás dátuma"
    // "A fogyasztói ár is átírható?": the screen's check box; unset, the rule asks.
    std::optional<bool> overwriteFar;
    store::Date startDate; // the day the program was started: every touched record's ufd
};

enum class RepricingResult { Done, MissingSource };

// The source table as the error box names it: main directory + "\DATA\MICIKKEK" (in this
// system's separators).
std::string repricingSourcePath(std::string_view mainDir);
// "CIKK_" + yyyy + "_" + mm of the price-change date.
std::string archiveName(store::Date priceChangeDate);

// Runs the whole repricing. Everything it needs (the fund master and the item master
// exclusively, the source table) is opened and checked before anything changes, and the fund
// master and the items change in one transaction, so a failure leaves both as they were.
// Store failures (a table another workstation holds) are thrown for the global error handler.
// Ends with "Az átárazás megtörtént!" and every table closed.
RepricingResult atarazas(store::Session& session, core::Messages& messages,
                         const RepricingInput& input, RepricingProgress* progress = nullptr);

} // namespace wz::masterdata
