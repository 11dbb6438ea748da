#pragma once
// Delivery of a run's settlement files: the copy kept in tbfelad, the e-report directory, and
// a removable or fixed drive (drive A split into diskettes of 3600 records). Questions and
// results go through the message interface, the wait windows through Progress, so the
// settlement screen only has to drive it.
#include "core/rules/date.h"
#include "core/rules/messages.h"
#include "core/store/session.h"
#include "settlement/progress.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace wz::settlement {

// What a run leaves for delivery: the header record and the item records, as file lines.
struct SettlementOutput {
    std::string header;
    std::vector<std::string> items;
};
// From the run's tables (aliases tbfej and tbforg).
SettlementOutput readSettlementOutput(store::Session& session);

struct DeliveryContext {
    std::string tbdb;          // settlements per month, for the decade digit
    core::Date datum1, datum2; // the period
    bool evan = false;         // the external e-report program is installed
    core::Messages* messages = nullptr;
    Progress* progress = nullptr;
    // Stores the run's serial number as the organisation's last one.
    std::function<void()> storeSerial;
};

struct WrittenFiles {
    std::string header;
    std::string items;
};

// The decade digit of the period's file names, or, for an unknown frequency, the error box and
// nothing.
std::optional<char> decadeOrError(const DeliveryContext& ctx);

// The copy every run leaves in `dir`; nullopt (nothing written) for an unknown frequency.
std::optional<WrittenFiles> writeTbfelad(const std::string& dir, const SettlementOutput& out,
                                         const DeliveryContext& ctx);

// Into the e-report directory, with the ".tx" copy of the item file; the serial number is
// stored only when both files are there afterwards.
bool e_lemez(const std::string& tbutv, const SettlementOutput& out, const DeliveryContext& ctx);

// The checks of a removable medium before a diskette is written (each shows its own message).
class DriveAccess {
public:
    virtual ~DriveAccess() = default;
    virtual bool ready() = 0; // diskready
    virtual bool empty() = 0; // diskfree
};

struct DriveTarget {
    char letter = 'A';
    bool removable = true; // removable or fixed disk
    std::string root;      // where the drive's files go
};

// Writes the settlement files to a removable or fixed drive; drive A gets 3600 records a
// diskette, each with a header naming the number of diskettes.
bool deliverToDrive(const DriveTarget& drive, DriveAccess& access, const SettlementOutput& out,
                    const DeliveryContext& ctx);

// Stores `tbsorsz` in the organisation record.
void storeSerialNumber(store::Table& ceg, int64_t tbsorsz);

} // namespace wz::settlement
