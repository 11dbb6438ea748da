#pragma once
// The settlement job of one period: the run over the tables openSettlement opened, its files
// read back from the run's tables, and the copy every run leaves in tbfelad. The screen, the
// tests and the benchmark all settle through it.
#include "settlement/delivery.h"
#include "settlement/settlement_run.h"

#include <optional>
#include <string>

namespace wz::settlement {

struct SettleInput {
    RunInput run;
    std::string tbdb;       // settlements per month, for the file names
    std::string tbfeladDir; // where the copy of every run goes; created when missing
};

struct SettledPeriod {
    RunResult result;
    SettlementOutput output;
    // The paths of the tbfelad copy; nullopt for an unknown settlement frequency.
    std::optional<WrittenFiles> tbfelad;
};

// Store failures throw StoreError (the run's writes are rolled back); a tbfelad copy that cannot
// be written throws DeliveryFailure saying why.
SettledPeriod settlePeriod(store::Session& session, const SettleInput& input);

// The delivery context of a settled period: its frequency and period, the serial number stored
// into `ceg` (open under that alias in `session`) in a transaction of its own.
DeliveryContext deliveryContext(store::Session& session, const SettledPeriod& settled,
                                const std::string& tbdb, bool ereportInstalled);

} // namespace wz::settlement
