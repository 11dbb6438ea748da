#pragma once
// A prescription as the settlement reads it: the header fields of `forg` and its lines of
// `forgtet`, texts as stored (padding kept), numbers exact. Loading never throws on a damaged
// value: the field is named in `badField` and the prescription goes to the error list.
#include "core/domain/correction_codes.h"
#include "core/rules/date.h"
#include "core/store/dbf/value.h"
#include "core/store/table.h"

#include <string>
#include <vector>

namespace wz::settlement {

struct Item {
    std::string cikk, tbsz, afa, tip, gyartszam, korr, fcikk;
    store::Decimal menny, far, tbar, tbft, kvaft, fmenny;
};

struct Prescription {
    std::string sorszam, forghely, antsz, orvos, taj, pecset, szpecs, kgyszam, munkalap, orszag,
        nyomtip, egyengszam, egyengtip, bno, javitas, hely, szjdat, swazon, vcikdat;
    core::Date datum, fdat, bdat, kdat, szuldat;
    int jog = 0;
    bool korr = false;
    bool hr100 = false;
    int kolcsho = 0;
    int kolcsaktho = 0;
    std::vector<Item> items;
    // The first field whose stored value could not be read, empty when all could.
    std::string badField;
};

// What the item master says about an item code; an item missing there has every flag false.
struct ItemMaster {
    bool found = false;
    bool egyedi = false;
    bool cikkjavit = false;
};

using domain::isWithdrawalCode;

// Reads the current record of `forg`, and of `forgtet` the lines with its `sorszam` (the table
// ordered by `sorszam`).
Prescription readPrescription(store::Table& forg);
void readItems(store::Table& forgtet, Prescription& p);

} // namespace wz::settlement
