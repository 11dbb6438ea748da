/*
 * Settles one period without a form and prepares its delivery. `settlePeriod` runs the settlement,
 * gathers header and item lines and writes the copy; `deliveryContext` then turns that result into
 * the context for a real delivery, which stores the serial number when it calls back.
 */
#include "settlement/settle_period.h"

#include "core/store/store_error.h"
#include "core/store/transaction_guard.h"
#include "settlement/settlement_file.h"

#include <filesystem>

namespace wz::settlement {

SettledPeriod settlePeriod(store::Session& session, const SettleInput& input) {
    SettledPeriod s;
    // The item lines are taken as the run writes them; only the header is read back.
    s.result = runSettlement(session, input.run, &s.output.items);
    const std::vector<std::string> header = tableLines(session.table("tbfej"));
    // Only the first line of `tbfej` is used; with no record the header stays empty.
    if (!header.empty()) s.output.header = header.front();
    std::error_code ec;
    std::filesystem::create_directories(input.tbfeladDir, ec);
    if (ec)
        throw DeliveryFailure({}, "Nem lehet létrehozni a könyvtárt - " + input.tbfeladDir + " (" +
                                      ec.message() + ")");
    // This context has no `storeSerial`, so writing the copy cannot advance the stored number.
    DeliveryContext ctx;
    ctx.tbdb = input.tbdb;
    ctx.datum1 = input.run.settings.datum1;
    ctx.datum2 = input.run.settings.datum2;
    s.tbfelad = writeTbfelad(input.tbfeladDir, s.output, ctx);
    return s;
}

DeliveryContext deliveryContext(store::Session& session, const SettledPeriod& settled,
                                const std::string& tbdb, bool ereportInstalled) {
    DeliveryContext c;
    c.tbdb = tbdb;
    c.datum1 = settled.result.settings.datum1;
    c.datum2 = settled.result.settings.datum2;
    c.evan = ereportInstalled;
    // Copied so that the callback does not depend on `settled`. The session is held by reference
    // and must outlive the context.
    const int64_t serial = settled.result.settings.tbsorsz;
    c.storeSerial = [&session, serial] {
        // Under the record's lock: a colleague's settings form saving the record afterwards
        // would otherwise put back the number it read before.
        store::Table& ceg = session.table("ceg");
        ceg.goTop();
        if (ceg.eof()) return;
        const uint32_t recno = ceg.recno();
        if (!ceg.lockRecord(recno))
            throw store::StoreError(store::ErrorCode::Locked, ceg.path(),
                                    "the organisation record is locked by another workstation");
        try {
            // The guard's scope ends before either unlock, so the transaction is finished while
            // the record is still locked.
            store::TransactionGuard tx(session);
            storeSerialNumber(ceg, serial);
            tx.commit();
        } catch (...) {
            ceg.unlockRecord(recno);
            throw;
        }
        ceg.unlockRecord(recno);
    };
    return c;
}

} // namespace wz::settlement
