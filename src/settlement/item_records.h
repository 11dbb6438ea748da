#pragma once
// Turns a checked prescription into settlement item records: the per-item values, the record
// fields, the traffic and legal-title codes, withdrawals, the prescription fee, and each
// record's support added to the summary.
#include "settlement/prescription.h"
#include "settlement/record.h"
#include "settlement/summary.h"

#include <functional>
#include <string>
#include <vector>

namespace wz::settlement {

struct RunSettings {
    core::Date datum1, datum2;
    std::string tbkod;          // decrypted six-digit settling code
    std::string afakor = "00";  // VAT status
    std::string tbdb = "1";     // settlements per month
    int64_t tbsorsz = 0;        // serial number of this settlement
    bool nineCharStamp = false; // the 400-character record (`pecset6`)
};

// The traffic code of an item; counts a correction prescription's item in `korrdb`.
std::string forgkod(const Prescription& p, const Item& it, bool repairItem, int64_t& korrdb);
// The legal-title code of an item.
std::string jogcim(const Prescription& p, const Item& it);
// The 18-digit prescription code of the fee record.
std::string venydijkod(std::string_view tbkod, int64_t tbsorsz);
// The general VAT rate of the period: 27, 25 or 20.
int generalVatRate(core::Date datum1);

struct PrescriptionRecords {
    std::vector<Record> records;
    int code = 0;          // 5 when an item fits no summary bucket
    std::string errorText; // for the error list when code is 5, cut to 20 characters
};

class ItemRecordBuilder {
public:
    using MasterLookup = std::function<ItemMaster(std::string_view cikk)>;
    ItemRecordBuilder(const RunSettings& settings, Summary& summary, MasterLookup master);

    PrescriptionRecords build(const Prescription& p);
    // The fee record "61", when fees were collected (also sets the summary's fee values).
    bool hasFee() const { return feeTotal_ != 0; }
    Record feeRecord();

    Filler feeTotal() const { return feeTotal_; }
    Filler sumterit() const { return sumterit_; }
    int64_t korrdb() const { return korrdb_; }

private:
    void fillItem(Record& r, const Prescription& p, const Item& it, bool withdrawal, int itemCount,
                  int position);
    void zeroWithdrawal(Record& r) const;
    void zeroPeriodFields(Record& r) const;

    RunSettings s_;
    Summary& summary_;
    MasterLookup master_;
    RuleSet rules_;
    const Layout& layout_;
    Filler feeTotal_ = 0;
    Filler sumterit_ = 0;
    int64_t korrdb_ = 0;
};

} // namespace wz::settlement
