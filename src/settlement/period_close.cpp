/*
 * Works out the next period to close from the first record of `ceg`, and carries out the close
 * itself. A close checks the period, stores its last day within a transaction, reports success and
 * then clears the directory it was given.
 */
#include "settlement/period_close.h"

#include "core/platform/files.h"
#include "core/store/transaction_guard.h"

#include <filesystem>

namespace wz::settlement {

core::Period proposeClosePeriod(store::Session& session, const std::string& cegPath) {
    store::Table& ceg = session.open(cegPath, store::openOptions("zar_ceg"));
    ceg.goTop();
    // Without a record there is no last closed period to continue from, so the proposal is a
    // default Period.
    const core::Period p =
        ceg.hasRecord() ? core::idoszak(ceg.date("tbzar"), ceg.trimmed("tbdb")) : core::Period{};
    session.close("zar_ceg");
    return p;
}

PeriodClose closePeriod(store::Session& session, const std::string& cegPath,
                        const core::Period& period, const std::string& tbfeladDir,
                        core::Messages& messages) {
    // Equal days are refused too, so a period has to span at least two days.
    if (period.datum2.empty() || !(period.datum2 > period.datum1)) {
        messages.warning("Hibás időszak!", "");
        return PeriodClose::BadPeriod;
    }
    {
        store::Table& ceg = session.open(cegPath, store::openOptions("zar_ceg"));
        store::TransactionGuard tx(session);
        ceg.goTop();
        // replace writes to the current record, so an empty table needs one first.
        if (!ceg.hasRecord()) ceg.appendBlank();
        ceg.replace("tbzar", store::Value(period.datum2));
        tx.commit();
        session.close("zar_ceg");
    }
    messages.information("A kért időszak elszámolás-zárása megtörtént!", "");
    // Comes after the commit: if storing `tbzar` throws, the files are still there.
    removeFilesOf(tbfeladDir);
    return PeriodClose::Closed;
}

void removeFilesOf(const std::string& dir) {
    if (!core::directoryExists(dir)) return;
    for (const core::DirEntry& e : core::listDirectory(dir))
        if (!e.directory) core::removeFile(std::filesystem::path(dir) / e.name);
}

} // namespace wz::settlement
