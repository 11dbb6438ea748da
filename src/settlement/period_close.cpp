/*
 * Proposes the next period to close, records a close by storing the period's last day in the
 * company table, and then deletes the kept settlement copies. The copies go only after the date is
 * committed, so a close that fails with an exception leaves them in place. Deletion is limited to
 * recognised names directly inside one real folder.
 */
#include "settlement/period_close.h"

#include "core/platform/files.h"
#include "core/store/transaction_guard.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <string_view>

namespace wz::settlement {

core::Period proposeClosePeriod(store::Session& session, const std::string& cegPath) {
    store::Table& ceg = session.open(cegPath, store::openOptions("zar_ceg"));
    ceg.goTop();
    // Without a company record the result is a default Period, which the caller must fill in
    // before closing.
    const core::Period p =
        ceg.hasRecord() ? core::idoszak(ceg.date("tbzar"), ceg.trimmed("tbdb")) : core::Period{};
    session.close("zar_ceg");
    return p;
}

PeriodClose closePeriod(store::Session& session, const std::string& cegPath,
                        const core::Period& period, const std::string& tbfeladDir,
                        core::Messages& messages) {
    // The last day must be strictly later than the first, so a one-day period is refused too.
    if (period.datum2.empty() || !(period.datum2 > period.datum1)) {
        messages.warning("Hibás időszak!", "");
        return PeriodClose::BadPeriod;
    }
    {
        store::Table& ceg = session.open(cegPath, store::openOptions("zar_ceg"));
        store::TransactionGuard tx(session);
        ceg.goTop();
        // An empty table gets its record in the same transaction as the date.
        if (!ceg.hasRecord()) ceg.appendBlank();
        ceg.replace("tbzar", store::Value(period.datum2));
        tx.commit();
        session.close("zar_ceg");
    }
    messages.information("A kért időszak elszámolás-zárása megtörtént!", "");
    removeSettlementCopies(tbfeladDir);
    return PeriodClose::Closed;
}

namespace {

// Ignores case. Fej.txt, frg12345.txt and fej12345.tx match; frg.txt and fej1234.txt do not.
bool isSettlementCopyName(std::string_view name) {
    std::string n(name);
    for (char& c : n) c = char(std::tolower(static_cast<unsigned char>(c)));
    std::string_view v(n);
    if (v.size() < 7 || !(v.starts_with("fej") || v.starts_with("frg"))) return false;
    v.remove_prefix(3);
    if (v.ends_with(".txt"))
        v.remove_suffix(4);
    else if (v.ends_with(".tx"))
        v.remove_suffix(3);
    else
        return false;
    // "Fej.txt" bare, or the period's five digits.
    if (v.empty()) return name.size() <= 7 && n.starts_with("fej");
    return v.size() == 5 &&
           std::all_of(v.begin(), v.end(), [](char c) { return c >= '0' && c <= '9'; });
}

} // namespace

bool removeSettlementCopies(const std::string& dir) {
    namespace fs = std::filesystem;
    std::error_code ec;
    fs::path folder = fs::path(dir).lexically_normal();
    if (folder.filename().empty()) folder = folder.parent_path(); // "…/tbfelad/"
    // symlink_status does not follow links, so a linked folder is refused; a missing folder counts
    // as success.
    if (!fs::is_directory(fs::symlink_status(folder, ec))) return !fs::exists(folder, ec);
    // The folder itself must be where it stands, not a way out of the installation.
    const fs::path real = fs::canonical(folder, ec);
    const fs::path parent = fs::canonical(folder.parent_path(), ec);
    // If the first canonical call fails, `real` is empty and the comparison fails, even though the
    // second call may have cleared ec.
    if (ec || real.parent_path() != parent) return false;
    for (const fs::directory_entry& e : fs::directory_iterator(folder, ec)) {
        // is_regular_file follows links, so links need their own test.
        if (!e.is_regular_file(ec) || e.is_symlink(ec)) continue;
        if (isSettlementCopyName(e.path().filename().string())) core::removeFile(e.path());
    }
    return true;
}

} // namespace wz::settlement
