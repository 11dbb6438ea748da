#include "settlement/precheck.h"

#include "core/domain/country.h"
#include "core/domain/item_codes.h"
#include "core/domain/legal_dates.h"
#include "core/domain/text.h"
#include "core/rules/text.h"
#include "core/store/io/ascii.h"
#include "core/store/io/utf8.h"
#include "settlement/record.h"

#include <initializer_list>

namespace wz::settlement {

using core::Date;

std::string itemPosition(size_t n) {
    return n >= 10 ? std::string("*") : std::string(1, static_cast<char>('0' + n));
}

namespace {

using domain::kRedemption90DaysFrom;
using domain::kReferencePriceFrom;
using domain::kRules2009From;
using domain::kRules2012From;

bool hungarian(const Prescription& p) {
    return domain::isHungarianPatient(p.orszag);
}

bool oneOf(std::string_view v, std::initializer_list<std::string_view> list) {
    for (auto x : list)
        if (v == x) return true;
    return false;
}

// The VAT codes an item may carry, by period, correction and item kind; `checked` is false
// for the combinations the check leaves alone.
struct VatRule {
    bool checked = false;
    bool ok = true;
    const char* text = "ÁFA hiba-";
};

// The first character of `cikk` gives the kind, and only 3 and 4 are checked. The rates follow
// from the start of the settled period, not from the dates of the prescription. Unchecked are a
// non-correction from kRules2009From up to kRules2012From and a correction before kRules2009From.
VatRule vatRule(const Prescription& p, const Item& it, Date datum1) {
    const std::string_view afa = core::trim(it.afa);
    const std::string_view cikk = core::trimLeft(it.cikk);
    const char kind = cikk.empty() ? ' ' : cikk.front();
    VatRule r;
    if (kind != '3' && kind != '4') return r;
    const bool from2012 = datum1 >= kRules2012From;
    const bool before2009 = datum1 < kRules2009From;
    if (!p.korr) {
        if (from2012) {
            r.checked = true;
            if (kind == '3') {
                r.text = "Törzshiány / ÁFA hiba-";
                r.ok = oneOf(afa, {"TAM", "5", "27"});
            } else {
                r.ok = afa == "27";
            }
        } else if (before2009) {
            r.checked = true;
            r.ok = kind == '3' ? oneOf(afa, {"TAM", "5", "20"}) : afa == "20";
        }
        return r;
    }
    if (before2009) return r;
    r.checked = true;
    // A correction accepts more codes than a new prescription of the same period: for kind 4 that
    // is 20, 25 and 27 here, but only 27 above.
    if (from2012) {
        if (kind == '3') {
            r.text = "Törzshiány / ÁFA hiba-";
            r.ok = oneOf(afa, {"TAM", "5", "20", "25", "27"});
        } else {
            r.ok = oneOf(afa, {"20", "25", "27"});
        }
    } else if (kind == '3') {
        // "TAM" passes only while `javitas` is blank; the other three codes pass either way.
        r.ok = oneOf(afa, {"5", "20", "25"}) || (afa == "TAM" && core::isBlank(p.javitas));
    } else {
        r.ok = oneOf(afa, {"20", "25"});
    }
    return r;
}

CheckResult fail(int code, std::string text) {
    return {code, std::move(text)};
}

} // namespace

CheckResult ellen1(const Prescription& p, const CheckContext& ctx, DuplicateCodes& forvos) {
    const std::string_view orvos = core::trim(p.orvos);
    if (p.fdat.empty()) return fail(1, "Felírás dátuma");
    if (p.bdat.empty()) return fail(1, "Beváltás dátuma");
    if (p.kdat.empty()) return fail(1, "Kiadás dátuma");
    if (p.szuldat.empty()) return fail(1, "Születési dátum");
    if (core::isBlank(p.forghely)) return fail(1, "Forg. hely");
    if (orvos.empty() || !store::allDigits(orvos)) return fail(1, "Orvos");
    if (orvos.size() == 13 && p.fdat >= kReferencePriceFrom && !p.korr)
        return fail(1, "Rövid vonalkód");
    if (!hungarian(p) && core::isBlank(p.nyomtip)) return fail(1, "Nyomt. típ");
    const std::string_view taj = core::trim(p.taj);
    if (taj.empty() || (hungarian(p) && (taj.size() != 9 || !store::allDigits(taj))))
        return fail(1, "TAJ szám");
    if ((p.jog == 3 || p.jog == 7 || p.jog == 8) && core::isBlank(p.kgyszam))
        return fail(1, "Közgyógyig. szám");
    if (core::isBlank(p.hely) && ctx.datum1 >= kRules2009From) return fail(1, "Helyettesítés");
    if (core::isBlank(p.bno)) return fail(1, "BNO");
    if (!p.korr && ctx.checkBno && ctx.bnoValid && !ctx.bnoValid(core::trim(p.bno), p.bdat))
        return fail(1, "Érvénytelen BNO");
    if (!p.badField.empty()) return fail(1, p.badField); // a stored value that cannot be read

    if (p.fdat > ctx.datum2) return fail(2, "Felírás dátuma");
    if (p.fdat > p.bdat) return fail(2, "Beváltás dátuma");
    if (p.fdat >= kRedemption90DaysFrom && p.bdat > core::addDays(p.fdat, 90))
        return fail(2, "Bevált.dátum>90 nap");
    if (p.fdat < kRedemption90DaysFrom && p.bdat > core::addDays(p.fdat, 30))
        return fail(2, "Bevált.dátum>30 nap");
    if (p.bdat > ctx.datum2) return fail(2, "Beváltás dátuma");
    if (p.bdat > p.kdat) return fail(2, "Kiadás dátuma");
    if (p.kdat > ctx.datum2 || (!p.korr && p.kdat < ctx.datum1)) return fail(2, "Kiadás dátuma");
    if (!core::isBlank(p.egyengszam) && core::isBlank(p.egyengtip)) return fail(2, "Egy.eng.tip");
    const std::string_view antsz = core::trim(p.antsz);
    if (store::utf8Length(antsz) != 9 || !core::oep_alfanum(antsz))
        return fail(2, "9jegyü azon. hiba");

    for (size_t i = 0; i < p.items.size(); ++i) {
        const Item& it = p.items[i];
        const std::string pos = " /" + itemPosition(i + 1);
        const std::string_view cikk = core::trim(it.cikk);
        if (ctx.master && core::isBlank(p.munkalap)) {
            const ItemMaster m = ctx.master(cikk);
            if (m.found && m.egyedi) return fail(3, "Munkalap" + pos);
        }
        if (cikk.size() != 9) return fail(3, "TTT hiba" + pos);
        if (!core::isBlank(p.javitas) && core::isBlank(it.gyartszam) &&
            !isWithdrawalCode(it.korr) && !domain::isCapCorrectionItem(cikk))
            return fail(3, "Gyártási szám" + pos);
        if (it.fmenny.isZero() && ctx.datum1 >= kRules2009From && !it.menny.isZero())
            return fail(3, "Felírt mennyiség");
        const VatRule vat = vatRule(p, it, ctx.datum1);
        if (vat.checked && !vat.ok) {
            const std::string_view afa = core::trim(it.afa);
            return fail(3, std::string(vat.text) + domain::code3(afa));
        }
        if (p.korr && core::isBlank(it.korr)) return fail(3, "Korr.típus" + pos);
    }

    if (!p.korr) {
        if (const auto first = forvos.find(orvos))
            return fail(4, "Dupla orvoskód " + std::string(core::rightChars(*first, 5)));
        forvos.add(orvos, p.sorszam);
    }
    return {};
}

} // namespace wz::settlement
