/*
 * Prepares two things for prescription entry: missing rows in the correction type table, and two
 * fresh tables that split the item master by ISO code. The type table is completed in place under
 * a numbering lock, while the split tables are rebuilt from nothing each time through a session of
 * their own. Both jobs scan a caller's table and then return it to the record it stood on.
 */
#include "prescriptions/entry_tables.h"

#include "core/rules/text.h"
#include "core/store/numbering_lock.h"
#include "core/store/session.h"

#include <array>
#include <filesystem>

namespace wz::prescriptions {

namespace {

struct CorrectionType {
    std::string_view kod;
    std::string_view szoveg;
};
constexpr std::array<CorrectionType, 3> kNeededTypes = {{
    {"K5", "Kölcsönzés korr., önkorrekció (elmaradás)"},
    {"K6", "Kölcsönzés korr., kizárt tétel: BÉVER"},
    {"84", "Havi kölcsönzési díj"},
}};

// Scans from the top and moves the record position, so the caller has to put it back.
bool hasCode(store::Table& korrtip, std::string_view kod) {
    for (korrtip.goTop(); !korrtip.eof(); korrtip.skip(1))
        if (core::sameText(korrtip.text("kod"), kod)) return true;
    return false;
}

void createCopy(store::Table& items, const std::string& path, bool fees) {
    std::error_code ignored;
    // The error code overload keeps a file that isn't there from throwing; the index goes too, so
    // it can't outlive its table.
    std::filesystem::remove(path, ignored);
    std::filesystem::remove(std::filesystem::path(path).replace_extension(".cdx"), ignored);
    store::Session::createTable(path, store::fieldSpecs(items.header()),
                                {{"cikk", "cikk"}, {"cikknev", "cikknev"}, {"cikkiso", "isokod"}});
    store::Session own;
    store::Table& copy = own.open(path, store::openOptions("", "", true));
    const std::string order = items.order();
    const uint32_t here = items.recno();
    // Without an order the records are read as stored, independent of the caller's index.
    items.setOrder("");
    own.begin(); // one commit for the whole copy, not one per record
    for (items.goTop(); !items.eof(); items.skip(1)) {
        // With `fees` false and then true, each item lands in exactly one of the two copies; a
        // blank ISO code goes to the products.
        if (isFeeIso(items.trimmed("isokod")) != fees) continue;
        copy.appendBlank();
        for (int i = 0; i < items.fieldCount(); ++i) copy.replace(i, items.get(i));
    }
    own.commit();
    items.setOrder(order);
    if (here) items.goTo(here);
}

} // namespace

// Compared as text, not as numbers: 9999999912003 is inside the range, and 9999999912009 is
// outside.
bool isFeeIso(std::string_view isokod) {
    const auto iso = core::trim(isokod);
    return iso >= kFirstFeeIso && iso <= kLastFeeIso;
}

void completeKorrtip(store::Session& session, store::Table& korrtip) {
    const uint32_t here = korrtip.recno();
    const auto missing = [&] {
        for (const auto& t : kNeededTypes)
            if (!hasCode(korrtip, t.kod)) return true;
        return false;
    };
    // Looked at once without the lock: it is nearly always complete already.
    if (missing()) {
        store::commitNumbered(session, korrtip, [&] {
            for (const auto& t : kNeededTypes) {
                // Looked up again under the lock, because another workstation may have added the
                // code since the first look.
                if (hasCode(korrtip, t.kod)) continue;
                korrtip.appendBlank();
                korrtip.replace("kod", std::string(t.kod));
                korrtip.replace("szoveg", std::string(t.szoveg));
            }
        });
    }
    if (here) korrtip.goTo(here);
}

void writeItemWorkCopies(store::Table& items, const std::string& dir) {
    createCopy(items, dir + "/cik_termek.dbf", false);
    createCopy(items, dir + "/cik_dij.dbf", true);
}

} // namespace wz::prescriptions
