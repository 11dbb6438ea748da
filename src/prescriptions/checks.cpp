/*
 * Collects whatever is wrong with a prescription as lines of text and shows them together in one
 * warning box. mezo_ell calls prescriptionProblems, which tests the header fields first and then
 * steps through the lines, handing each to gysz_ell and vatAccepted. gysz_ell reads the line the
 * edit object stands on, so the position has to be set before the call. orvell and orvvan test a
 * prescription identifier on their own and take no part in that pass.
 */
#include "prescriptions/checks.h"
#include "core/startup/table_routines.h"

#include "core/domain/country.h"
#include "core/domain/item.h"
#include "core/domain/item_codes.h"
#include "core/domain/legal_dates.h"
#include "core/domain/money.h"
#include "core/domain/text.h"
#include "core/rules/code_lists.h"
#include "core/rules/format.h"
#include "core/rules/text.h"

#include <array>

namespace wz::prescriptions {
namespace {

// `i` must be below the length; orvell makes sure of 13 or 18 characters before it calls this.
int digitAt(std::string_view s, size_t i) {
    const char c = s[i];
    return c >= '0' && c <= '9' ? c - '0' : 0; // a non-digit counts as 0 in the sum
}

// A text shorter than the prefix is compared whole, so it gives false and not an out-of-range
// error.
bool startsWith(std::string_view s, std::string_view prefix) {
    return s.substr(0, prefix.size()) == prefix;
}

// ISO classes whose expensive aids carry a manufacturing number.
constexpr std::array<std::string_view, 11> kSerialIsoPrefixes = {
    "04", "18", "0618", "0624", "0633", "1221", "1224", "12115", "2145", "091203", "093303"};

// "5" and " 05" are the same code; TAM stays TAM.
std::string vatKey(std::string_view code) {
    std::string s;
    for (char c : code)
        if (c != ' ') s += c;
    if (!s.empty() && s.find_first_not_of("0123456789") == std::string::npos) {
        // A code of zeros only keeps one of them: "00" becomes "0" and stays distinct from a blank
        // code, which becomes empty.
        const auto nz = s.find_first_not_of('0');
        s = nz == std::string::npos ? "0" : s.substr(nz);
    }
    return s;
}

bool oneOf(const std::string& key, std::initializer_list<std::string_view> codes) {
    for (auto c : codes)
        if (key == c) return true;
    return false;
}

// Days from `a` to `b`; an empty date is earlier than any date, so it is infinitely far back.
int64_t daysAfter(core::Date b, core::Date a) {
    // `b` is tested first, so two empty dates give the very negative value, which can't exceed a
    // day limit.
    if (b.empty()) return INT64_MIN / 2;
    if (a.empty()) return INT64_MAX / 2;
    return core::toDayNumber(b) - core::toDayNumber(a);
}

std::string suffix(size_t lineNo) {
    return domain::code3(static_cast<long long>(lineNo)) + ". tétel";
}

} // namespace

// Leaves `ceg` on its first record; a table without records gives an empty date.
core::Date committedTbzar(store::Table& ceg) {
    ceg.goTop(); // a fresh read of the record, not the one the table last stood on
    return ceg.hasRecord() ? ceg.date("tbzar") : core::Date();
}

bool orvell(std::string_view orvos) {
    const auto id = core::trim(orvos);
    if (id.empty()) return true;
    const size_t n = id.size();
    const char last = id[n - 1];
    if (last < '0' || last > '9') return false;
    int check = -1;
    if (n == 13 && id[0] == '2') {
        int sum = 0;
        // Weights run 1, 3, 1, 3 from the left and the check digit fills the sum up to a multiple
        // of ten: 2000000000008 sums to 2, so 8 is expected. The outer % 10 turns a 10 into 0.
        for (size_t i = 0; i < 12; ++i) sum += digitAt(id, i) * (i % 2 == 0 ? 1 : 3);
        check = (10 - sum % 10) % 10;
    } else if (n == 18 && (startsWith(id, "21") || startsWith(id, "22") || startsWith(id, "27") ||
                           id[0] == '9')) {
        int sum = 0;
        // The weights start with 3 here, and the check digit is the sum's own last digit, not its
        // complement: 21, fifteen zeros and 7 gives 2*3 + 1*1 = 7.
        for (size_t i = 0; i < 17; ++i) sum += digitAt(id, i) * (i % 2 == 0 ? 3 : 1);
        check = sum % 10;
    } else {
        return false;
    }
    return check == last - '0';
}

bool orvvan(store::Table& forg, std::string_view orvos) {
    if (core::isBlank(orvos)) return false;
    const uint32_t current = forg.recno();
    const std::string order = forg.order();
    // seek works on the active order, so the former order and record number are saved above and
    // put back whether or not the identifier is found.
    forg.setOrder("orvos");
    bool other = false;
    if (forg.seek(std::string(core::trimRight(orvos)))) other = forg.recno() != current;
    forg.setOrder(order);
    if (current != 0) forg.goTo(current);
    return other;
}

bool gysz_ell(PrescriptionEdit& edit, std::optional<std::string_view> typedNumber) {
    const std::string cikk = edit.lineText("cikk");
    if (domain::isCapCorrectionItem(cikk)) return false;
    // An unknown item code falls back to a default Item, so a repair or rental line still asks for
    // the number.
    const auto item = domain::lookupItem(edit.items(), cikk).value_or(domain::Item{});
    bool needed = edit.repair() || item.egyedi || edit.rental();
    // Both conditions must hold: `tbft` strictly above 50000 forint, so exactly 50000 does not
    // count, and a listed ISO prefix.
    if (!needed && item.tbft > domain::Money::fromForint(50000)) {
        for (auto p : kSerialIsoPrefixes)
            if (startsWith(item.isokod, p)) needed = true;
    }
    if (!needed) return false;
    // A typed number replaces the stored one even when it is blank, so emptying the field counts
    // as a missing number.
    const std::string number =
        typedNumber ? std::string(*typedNumber) : edit.lines().text("gyartszam");
    return core::isBlank(number);
}

bool vatAccepted(std::string_view afa, std::string_view cikk, core::Date datum, bool correction) {
    const std::string key = vatKey(afa);
    if (correction) {
        // Both sides go through vatKey, so padding and leading zeros don't matter; the item code
        // and the date play no part for a correction.
        for (auto c : core::kXafa)
            if (key == vatKey(c)) return true;
        return false;
    }
    const auto code = core::trimLeft(cikk);
    const bool aid = startsWith(code, "3");
    const bool dressing = startsWith(code, "4");
    // Item codes beginning with neither 3 nor 4 pass with whatever VAT code they carry.
    if (!aid && !dressing) return true;
    // The newest period is tested first, because a later date satisfies the older limit too. " 05"
    // passes for a 3 item in all three periods, while a 4 item has a single rate in each: 27, 25
    // or 20.
    if (datum >= domain::kRules2012From)
        return aid ? oneOf(key, {"TAM", "5", "18", "27"}) : key == "27";
    if (datum >= domain::kRules2009From)
        return aid ? oneOf(key, {"TAM", "5", "18", "25"}) : key == "25";
    return aid ? oneOf(key, {"TAM", "5", "20"}) : key == "20";
}

std::vector<std::string> prescriptionProblems(PrescriptionEdit& edit, const CheckContext& ctx) {
    std::vector<std::string> out;
    const auto add = [&out](std::string line) { out.push_back(std::move(line)); };
    const core::Date datum = edit.date("datum");
    const core::Date fdat = edit.date("fdat");
    const core::Date bdat = edit.date("bdat");
    const core::Date kdat = edit.date("kdat");
    // `tbzar` itself is still closed: with 31 January there, 1 February is the first date
    // accepted.
    const core::Date periodStart = core::addDays(ctx.tbzar, 1);
    const std::string orszag = edit.text("orszag");
    const bool hungarian = domain::isHungarianPatient(orszag);
    const int jog = edit.jog();

    if (datum < periodStart) add("Hibás elsz.dátum, kezdete: " + core::formatDate(periodStart));
    if (fdat.empty()) add("Felírás dátuma");
    if (bdat.empty()) add("Beváltás dátuma");
    if (kdat.empty()) add("Kiadás dátuma");
    if (edit.text("forghely").empty()) add("Forg. hely");
    const std::string orvos(core::trim(edit.text("orvos")));
    if (orvos.empty() || orvos.size() != 18 || core::nemszam(orvos)) add("Orvos");
    if (core::trim(edit.text("pecset")).size() < 5) add("Pecsétszám");
    if (!hungarian && edit.text("nyomtip").empty()) add("Nyomt. típ");
    const std::string taj(core::trim(edit.text("taj")));
    // Nine characters are required only of Hungarian patients; for others a different length
    // passes, and the nemszam test applies just at nine.
    if (taj.empty() || (taj.size() == 9 && core::nemszam(taj)) || (hungarian && taj.size() != 9))
        add("TAJ szám");
    if (edit.date("szuldat").empty()) add("Születési dátum");
    if ((jog == 3 || jog == 7 || jog == 8) && edit.text("kgyszam").empty()) add("Közgyógyig. szám");
    const std::string bno = edit.text("bno");
    if (bno.empty()) add("BNO");
    // Corrections skip this test, as does a setup without the diagnosis master, so the pointer is
    // dereferenced only when it is set.
    if (!edit.correction() && ctx.vanbno && ctx.bnotorzs &&
        !core::bnoparos(*ctx.bnotorzs, bno, bdat))
        add("Érvénytelen BNO");
    if (fdat > bdat) add("Beváltás dátuma");
    // The prescription date picks the limit, not the redemption date. Day 90 still passes and day
    // 91 does not; older prescriptions get 30 days in the same way.
    if (fdat >= domain::kRedemption90DaysFrom && daysAfter(bdat, fdat) > 90)
        add("Beváltás dátuma > 90 nap");
    if (fdat < domain::kRedemption90DaysFrom && daysAfter(bdat, fdat) > 30)
        add("Beváltás dátuma > 30 nap");
    if (bdat > kdat) add("Kiadás dátuma");
    if (edit.permit() && edit.text("egyengtip").empty()) add("Egy.eng.tip");

    const bool munkalapEmpty = edit.text("munkalap").empty();
    size_t n = 0;
    for (uint32_t r : edit.lineRecnos()) {
        // Must come first in the loop, since lineText, lines() and gysz_ell all read the current
        // line.
        edit.goLine(r);
        const std::string s = suffix(++n);
        const std::string cikk = edit.lineText("cikk");
        const auto item = domain::lookupItem(edit.items(), cikk);
        if (item && item->egyedi && munkalapEmpty) add("Munkalap" + s);
        if (core::trim(cikk).size() != 9) add("TTT hiba" + s);
        if (gysz_ell(edit)) add("Gyártási szám hiba" + s);
        const std::string afa = edit.lines().text("afa");
        if (!vatAccepted(afa, cikk, datum, edit.correction())) add("ÁFA hiba:" + afa + "%" + s);
        if (edit.correction() && edit.lineText("korr").empty()) add("Hibás korr.típus" + s);
    }
    // The line the caller stood on is not restored; the edit object is on its first line
    // afterwards.
    edit.goFirstLine();
    return out;
}

bool mezo_ell(PrescriptionEdit& edit, const CheckContext& ctx) {
    const auto problems = prescriptionProblems(edit, ctx);
    if (problems.empty()) return false;
    std::string text;
    for (const auto& p : problems) text += p + "\n";
    text += "\nKérem javítsa a hibát!";
    edit.messages().warning(text, "Hiba");
    return true;
}

} // namespace wz::prescriptions
