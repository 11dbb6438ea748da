#pragma once
// Delivery of a run's settlement files: the copy kept in tbfelad, the e-report directory, and
// a removable or fixed drive (drive A split into diskettes of 3600 records). Questions and
// results go through the message interface, the wait windows through Progress, so the
// settlement screen only has to drive it.
#include "core/rules/date.h"
#include "core/rules/messages.h"
#include "core/rules/progress.h"
#include "core/store/session.h"
#include "settlement/item_lines.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace wz::settlement {

// What a run leaves for delivery: the header record and the item records, as file lines.
struct SettlementOutput {
    std::string header;
    ItemLines items;
};
// From the run's tables (aliases tbfej and tbforg), the items read through once.
SettlementOutput readSettlementOutput(store::Session& session);

struct DeliveryContext {
    std::string tbdb;          // settlements per month, for the decade digit
    core::Date datum1, datum2; // the period
    bool evan = false;         // the external e-report program is installed
    core::Messages* messages = nullptr;
    core::Progress* progress = nullptr;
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

// Into the e-report directory, with the ".tx" copy of the item file, written as one
// (writeFileSet); the serial number is stored only when all of them are there whole.
bool e_lemez(const std::string& tbutv, const SettlementOutput& out, const DeliveryContext& ctx);

// The checks of a removable medium before a diskette is written (each shows its own message).
class DriveAccess {
public:
    virtual ~DriveAccess() = default;
    virtual bool ready() = 0; // diskready
    virtual bool empty() = 0; // diskfree
};

// Where a delivery goes, its kind chosen by the user's choice, never guessed from a name.
struct Medium {
    enum class Kind {
        Ereport,   // the e-report directory
        Diskette,  // a diskette drive (A or B): asked for and checked; A splits by 3600 records
        Removable, // a pen drive or any other removable volume
        Fixed,     // a fixed disk
        Folder,    // a folder the user chose
        Disc,      // a disc in a writer (a device, or a drive's folder standing for it)
        Image,     // an ISO image written into a folder the user chose
    };
    Kind kind = Kind::Folder;
    std::string root;   // the folder the files go into (for Disc: what the writer is given)
    char letter = '\0'; // a diskette's drive letter
};

// Writes the settlement files to a diskette, a removable or fixed drive or a folder; drive A
// gets 3600 records a diskette, each with a header naming the number of diskettes. Each
// diskette's files are written as one (writeFileSet): a failure says why and leaves what was
// there before. `access` checks a diskette; other media need none.
bool deliverToDrive(const Medium& medium, DriveAccess* access, const SettlementOutput& out,
                    const DeliveryContext& ctx);

struct CdWriter;
struct CdTarget;

// What the media need beyond the context: the diskette checks, the disc writer and what the
// screen shows once the writer starts.
struct DeliveryServices {
    DriveAccess* diskette = nullptr;
    const CdWriter* writer = nullptr;
    std::function<bool()> discEmpty; // a drive's folder standing for the disc holds nothing
    std::function<void()> writerStarted;
};

// The delivery job: the files onto the medium, the serial number stored (ctx.storeSerial) only
// when the whole delivery is there, the result said through ctx.messages. True on success.
bool deliver(const Medium& medium, const SettlementOutput& out, const DeliveryContext& ctx,
             const DeliveryServices& services = {});

// Runs ctx.storeSerial once the delivery is whole. A serial number that cannot be stored (the
// organisation record held by another workstation, a failing disk) is said, and false.
bool storeDeliveredSerial(const DeliveryContext& ctx);

// Stores `tbsorsz` in the organisation record.
void storeSerialNumber(store::Table& ceg, int64_t tbsorsz);

} // namespace wz::settlement
