/*
 * Fills an organisation's forg and forgtet tables with generated prescriptions by driving the
 * program's own line editing, subsidy and save rules. writePrescriptions opens the tables in one
 * session, numbers the prescriptions through the working days and has Writer::write build them
 * inside a single transaction. Writer draws its choices from one random generator, so a draw
 * added, dropped or moved changes the data generated after it. Item pools are read once at the
 * start. Every prescription must pass the save rules before most of the planned faults are put in,
 * because the faults are meant for the settlement check and not for the editor.
 */
#include "demo/demo_prescriptions.h"

#include "core/domain/calendar.h"
#include "core/domain/item.h"
#include "core/domain/legal_title.h"
#include "core/domain/prescription_number.h"
#include "core/rules/identifiers.h"
#include "core/rules/messages.h"
#include "core/rules/text.h"
#include "core/schema/schema.h"
#include "core/store/session.h"
#include "demo/demo_codes.h"
#include "demo/demo_countries.h"
#include "demo/demo_random.h"
#include "prescriptions/prescription_edit.h"
#include "prescriptions/special_lines.h"
#include "prescriptions/subsidy.h"

#include <array>
#include <stdexcept>
#include <vector>

namespace wz::core::demo {
namespace {

using store::Date;
using store::Decimal;

// The rules speak through boxes; the builder has nobody to show them to.
class Unshown : public Messages {
public:
    // Keeps just the latest text; write() puts it into its exception when the save rules refuse a
    // prescription.
    void error(std::string_view text, std::string_view) override { last = text; }
    void warning(std::string_view text, std::string_view) override { last = text; }
    void information(std::string_view, std::string_view) override {}
    // Answers yes only when the caller passes Answer::Yes; yesNoWarning below declines whatever it
    // is asked.
    bool question(std::string_view, std::string_view, Answer a) override {
        return a == Answer::Yes;
    }
    bool yesNoWarning(std::string_view, std::string_view) override { return false; }
    std::string last;
};

// Exactly n characters, leading zeros included, at the cost of n draws.
std::string digits(Random& rnd, int n) {
    std::string s;
    for (int i = 0; i < n; ++i) s += char('0' + rnd.between(0, 9));
    return s;
}

// Eight drawn digits, the first never 0, and a check digit: weights 3 and 7 alternate from the
// left and the sum modulo 10 is appended. For 11122233 the sum is 3+7+3+14+6+14+9+21 = 77, so the
// number becomes 111222337.
std::string validTaj(Random& rnd) {
    std::string s = digits(rnd, 1);
    if (s[0] == '0') s[0] = '1';
    s += digits(rnd, 7);
    int sum = 0;
    for (int i = 0; i < 8; ++i) sum += (s[size_t(i)] - '0') * (i % 2 == 0 ? 3 : 7);
    return s + char('0' + sum % 10);
}

// An 18-digit prescription identifier with its check digit, unique by its running number.
std::string identifier(Random& rnd, int n) {
    std::string id = (rnd.chance(70) ? "21" : "22") + digits(rnd, 8);
    // Seven digits of running number: n = 42 gives 1000042. With the two-digit prefix and eight
    // drawn digits that makes 17, and the check digit is computed over those.
    std::string run = std::to_string(1000000 + n);
    id += run.substr(run.size() - 7);
    return id + char('0' + kvazivCheckDigit(id));
}

struct Pools {
    std::vector<domain::Item> products;   // what a prescription dispenses
    std::vector<domain::Item> labour;     // the labour line of a repair
    std::vector<domain::Item> fullShare;  // support code 98: the co-payment the cap counts
    std::vector<domain::Item> repairable; // repaired without reaching the cap: two lines only
};

// Whether the settlement takes the item's VAT code as the fund lists it: an item master may
// hold codes the settlement refuses, and the demo's good prescriptions must pass.
bool vatSettles(const domain::Item& it) {
    // Drops the leading blanks of the field, so " 5" compares equal to "5". Item codes that start
    // with neither 3 nor 4 pass with whatever VAT code they have.
    std::string_view afa = it.afa;
    while (!afa.empty() && afa.front() == ' ') afa.remove_prefix(1);
    if (it.cikk.starts_with('3')) return afa == "TAM" || afa == "5" || afa == "27";
    if (it.cikk.starts_with('4')) return afa == "27";
    return true;
}

// Copies the usable items into memory in table order. That order decides which item a given draw
// picks, so another index would change the generated data.
Pools readPools(store::Table& items) {
    Pools p;
    for (items.goTop(); !items.eof(); items.skip(1)) {
        domain::Item it = domain::readItem(items);
        if (it.cikknev.starts_with(' ')) continue; // the organisation's own items
        if (!vatSettles(it)) continue;
        if (it.cikkjavit)
            p.labour.push_back(it);
        else
            p.products.push_back(it);
        // Independent of the split above: an item with support code 98 goes into fullShare as well
        // as its first pool, and a product without that code is in both products and repairable.
        if (it.tbsz == " 98" || it.tbsz == "98")
            p.fullShare.push_back(it);
        else if (!it.cikkjavit)
            p.repairable.push_back(it);
    }
    // fullShare may stay empty, since productLine then falls back to products; the other three
    // pools have no substitute.
    if (p.products.empty() || p.labour.empty() || p.repairable.empty())
        throw std::runtime_error("demo item master without products or repair fees");
    return p;
}

enum class Kind { Plain, Repair, Rental, Permit, Correction, Foreign, Cap };

// The kind depends on the number alone, without a draw. Twenty consecutive numbers hold one of
// each special kind and 14 plain ones; 43 % 20 = 3, for instance, makes prescription 43 a repair.
Kind kindOf(int n) {
    switch (n % 20) {
    case 3:
        return Kind::Repair;
    case 7:
        return Kind::Rental;
    case 11:
        return Kind::Permit;
    case 13:
        return Kind::Correction;
    case 16:
        return Kind::Foreign;
    case 18:
        return Kind::Cap;
    default:
        return Kind::Plain;
    }
}

// The faults the settlement pre-check rejects, one prescription each.
enum class Fault {
    None,
    NoFdat,
    ShortTaj,
    NoBno,
    RepeatedCode,
    DeliveredBeforeRedeemed,
    ShortItemCode,
    CorrectionWithoutCode,
    PublicCareWithoutCard
};

// Holds references to the four tables, so the session that opened them must outlive it. The forg
// record appended by write() stays the current one while the lines are built.
class Writer {
public:
    Writer(store::Table& forg, store::Table& tet, store::Table& items, store::Table& fund,
           std::string antsz, uint64_t seed)
        : forg_(forg), tet_(tet), items_(items), fund_(fund), antsz_(std::move(antsz)),
          rnd_(seed * 977 + 13), pools_(readPools(items)), korr_(correctionTypes()),
          permits_(permitTypes()), forms_(formTypes()), diagnoses_(diagnoses()) {}

    // Header first, then the lines with their subsidy, then the totals and save rules, and last
    // the faults that spoil a finished field. RepeatedCode, CorrectionWithoutCode and the title
    // for PublicCareWithoutCard have to be settled earlier, as they shape what is generated.
    void write(int n, Date day, Fault fault) {
        const Kind kind = kindOf(n);
        const std::string sorszam = domain::sorszamText(n);
        // The title changes after every twenty numbers and the cycle repeats after 200: n = 45
        // gives index 2, title 2. Special kinds other than corrections are put back to title 1.
        int jog = kTitles[size_t(n / 20) % kTitles.size()];
        if (kind != Kind::Plain && kind != Kind::Correction) jog = 1;
        if (fault == Fault::PublicCareWithoutCard) jog = 3;
        forg_.appendBlank();
        forg_.replace("sorszam", sorszam);
        forg_.replace("datum", day);
        forg_.replace("forghely", std::string("2000"));
        forg_.replace("antsz", antsz_);
        std::string orvos = identifier(rnd_, n);
        // The identifier above is drawn even when it is replaced here. firstCode_ is filled by
        // prescription 1, which must therefore be written before this fault comes up.
        if (fault == Fault::RepeatedCode) orvos = firstCode_;
        if (n == 1) firstCode_ = orvos;
        forg_.replace("orvos", orvos);
        // The stamp as the entry form stores it: the doctor's number and the two-digit suffix.
        forg_.replace("pecset", digits(rnd_, pecslen(orvos)) + "00");
        forg_.replace("jog", Decimal(jog, 0));
        const Date fdat = domain::addDays(day, -rnd_.between(0, 25));
        forg_.replace("fdat", fdat);
        forg_.replace("bdat", day);
        forg_.replace("kdat", day);
        // Days stop at 28, so any drawn month gives a valid date.
        forg_.replace("szuldat", Date(int(rnd_.between(1930, 2015)), int(rnd_.between(1, 12)),
                                      int(rnd_.between(1, 28))));
        // Must be valid on both the prescribing date and the dispensing day, which can lie up to
        // 25 days apart.
        forg_.replace("bno", diagnosisValidOn(fdat, day).kod10);
        forg_.replace("hely", std::string(rnd_.chance(80) ? "I" : "N"));
        forg_.replace("szpecs", digits(rnd_, 5));
        forg_.replace("szjdat", digits(rnd_, 1) + digits(rnd_, 1));
        if (jog == 3 || jog == 7 || jog == 8) forg_.replace("kgyszam", digits(rnd_, 13));
        if (kind == Kind::Foreign) {
            const Country& c =
                countries()[size_t(rnd_.between(0, int64_t(countries().size()) - 1))];
            // The draw can hit Hungary (348), which is no foreign country here; Austria (040)
            // takes its place without a second draw.
            forg_.replace("orszag", std::string(c.code == "348" ? "040" : c.code));
            forg_.replace("nyomtip", rnd_.pick(forms_).kod);
            forg_.replace("taj", "P" + digits(rnd_, 8)); // a passport or card number
        } else {
            forg_.replace("taj", validTaj(rnd_));
        }
        if (kind == Kind::Rental) {
            forg_.replace("kolcsho", Decimal(6, 0));
            forg_.replace("kolcsaktho", Decimal(rnd_.between(1, 6), 0));
        }
        if (kind == Kind::Permit) {
            forg_.replace("egyengszam", "E" + digits(rnd_, 9));
            forg_.replace("egyengtip", rnd_.pick(permits_).kod);
        }
        // The fault makes a correction of a prescription of any kind, so that the missing code
        // matters.
        const bool correction = kind == Kind::Correction || fault == Fault::CorrectionWithoutCode;
        if (correction) forg_.replace("korr", true);

        prescriptions::PrescriptionEdit edit(forg_, tet_, items_, messages_);
        edit.setFundSource(&fund_);
        if (kind == Kind::Repair) {
            repairLines(edit, n);
        } else {
            const int lines = kind == Kind::Cap ? 2 : int(rnd_.between(1, 3));
            for (int k = 0; k < lines; ++k) productLine(edit, kind, jog);
        }
        if (correction) {
            bool first = true;
            // setLineText works on the current line, hence goLine first. For the fault only the
            // first line stays without a code.
            for (uint32_t r : edit.lineRecnos()) {
                edit.goLine(r);
                if (!(fault == Fault::CorrectionWithoutCode && first))
                    edit.setLineText("korr", productCorrection());
                first = false;
            }
        }
        // The prescribed item and quantity, as the specialist's barcode gives them.
        if (edit.goFirstLine()) {
            // Copied before the faults go in: ShortItemCode later changes only the line, and fttt
            // keeps the full code.
            forg_.replace("fttt", edit.lineText("cikk"));
            forg_.replace("fmenny", edit.lineNumber("menny"));
        }
        prescriptions::summaft(edit);
        // A refusal ends the whole build: the exception leaves writePrescriptions before its
        // commit.
        if (!prescriptions::specialLinesAtSave(edit))
            throw std::runtime_error("demo prescription " + sorszam + ": " + messages_.last);

        switch (fault) {
        case Fault::NoFdat:
            forg_.replace("fdat", Date());
            break;
        case Fault::ShortTaj:
            forg_.replace("taj", std::string("1234567"));
            break;
        case Fault::NoBno:
            forg_.replace("bno", std::string());
            break;
        case Fault::PublicCareWithoutCard:
            forg_.replace("kgyszam", std::string());
            break;
        case Fault::DeliveredBeforeRedeemed:
            // Only bdat moves, to the day after; kdat stays on the day itself, so delivery comes
            // before redemption.
            forg_.replace("bdat", domain::addDays(day, 1));
            break;
        case Fault::ShortItemCode:
            if (edit.goFirstLine()) edit.setLineText("cikk", "12345678");
            break;
        // The faults not listed were already worked in above.
        default:
            break;
        }
        // Counted after the save rules, so lines they add or remove are reflected.
        counts.lines += int(edit.lineRecnos().size());
        ++counts.prescriptions;
        // writePrescriptions uses this count as the index of the next fault.
        if (fault != Fault::None) ++counts.faulty;
    }

    PrescriptionCounts counts;

private:
    static constexpr std::array<int, 10> kTitles{1, 1, 2, 3, 4, 5, 6, 7, 8, 9};

    // A diagnosis the diagnosis master holds valid from the prescribing to the dispensing day,
    // so a settlement that checks diagnoses takes it.
    // One draw whatever it finds (the next valid one in the list stands in for a closed code),
    // so the rest of the demo stays as the seed makes it.
    const Diagnosis& diagnosisValidOn(Date from, Date to) {
        // Dates are compared as yyyymmdd text, where alphabetical order is date order; the
        // validity fields must have the same form.
        const std::string first = std::to_string(from.ymd), last = std::to_string(to.ymd);
        const Diagnosis* d = &rnd_.pick(diagnoses_);
        // Starts at the drawn entry and wraps round, looking at each entry once: drawn index 3 of
        // 5 is tried as 3, 4, 0, 1, 2.
        for (size_t i = size_t(d - diagnoses_.data()), tries = 0; tries < diagnoses_.size();
             ++tries, i = (i + 1) % diagnoses_.size()) {
            d = &diagnoses_[i];
            if (d->ervKezd <= first && last <= d->ervVege) return *d;
        }
        throw std::runtime_error("demo diagnosis master without a code valid on " + first);
    }

    // County, place, the product's ISO code and the product's running number.
    std::string worksheet() {
        return "06" + std::string("2000") + digits(rnd_, 6) + digits(rnd_, 6);
    }

    // A product line's correction code ("41" .. "46").
    std::string productCorrection() {
        // Redraws until a code starts with 4, so the correction table must contain at least one.
        for (;;) {
            const CorrectionType& k = rnd_.pick(korr_);
            if (k.kod.starts_with('4')) return k.kod;
        }
    }

    // Appends a line and leaves it current, so the caller's further settings and tbszamol apply to
    // it. Finish one line before filling the next.
    void fill(prescriptions::PrescriptionEdit& edit, const domain::Item& it, Decimal menny,
              const char* tip) {
        edit.appendLine();
        edit.setLineText("cikk", it.cikk);
        edit.setLineText("cikknev", it.cikknev);
        edit.setLineText("kisz", it.kisz);
        edit.setLineText("tip", tip);
        edit.setLineText("tbsz", it.tbsz);
        edit.setLineText("afa", it.afa);
        edit.setLineAmount("menny", menny);
        edit.setLineAmount("fmenny", menny); // as prescribed
    }

    void productLine(prescriptions::PrescriptionEdit& edit, Kind kind, int jog) {
        const std::vector<domain::Item>& pool =
            kind == Kind::Cap && !pools_.fullShare.empty() ? pools_.fullShare : pools_.products;
        const domain::Item* it = &rnd_.pick(pool);
        // Looks for an item allowed under the title, with at most thirty redraws to keep the loop
        // finite.
        for (int tries = 0; tries < 30 && !domain::allowedUnderTitle(it, it->cikk, jog, nullptr);
             ++tries)
            it = &rnd_.pick(pool);
        const Decimal menny(kind == Kind::Cap ? rnd_.between(20, 40) : rnd_.between(1, 3), 0);
        fill(edit, *it, menny, "A");
        // Has to come after fill, which starts the new line, and before tbszamol, which calculates
        // it.
        if (kind == Kind::Permit) edit.working().amount = it->tbft.toDecimal();
        if (it->egyedi) { // made to measure: its worksheet and serial number
            edit.setLineText("gyartszam", "GY" + digits(rnd_, 8));
            // One worksheet number per prescription: a second made-to-measure line finds the field
            // filled and keeps it.
            if (core::isBlank(forg_.text("munkalap"))) forg_.replace("munkalap", worksheet());
        }
        prescriptions::tbszamol(edit);
    }

    // Material at the repair's own price, then the labour hours.
    void repairLines(prescriptions::PrescriptionEdit& edit, int n) {
        const domain::Item& product = rnd_.pick(pools_.repairable);
        const domain::Item& labour = rnd_.pick(pools_.labour);
        // Repairs are the numbers with n % 20 == 3, so this alternates: 3 gives K, 23 gives J, 43
        // gives K.
        forg_.replace("javitas", std::string(n % 40 == 3 ? "K" : "J"));
        forg_.replace("munkalap", worksheet());
        fill(edit, product, Decimal(1, 0), "A");
        const Decimal price(rnd_.between(50, 250) * 10000, 2);
        // The repair's drawn price goes into far and tbar, while the item's listed amounts are
        // kept apart in etbar, etbft and repairRefPrice. All are set before tbszamol runs.
        edit.setLineAmount("far", price);
        edit.setLineAmount("tbar", price);
        edit.setLineAmount("etbar", product.tbar.toDecimal());
        edit.setLineAmount("etbft", product.tbft.toDecimal());
        edit.setLineText("gyartszam", "GY" + digits(rnd_, 8));
        edit.working().repairRefPrice = product.tbar.toDecimal();
        prescriptions::tbszamol(edit);
        fill(edit, labour, Decimal(rnd_.between(1, 3), 0), "D");
        edit.setLineText("gyartszam", "GY" + digits(rnd_, 8));
        prescriptions::tbszamol(edit);
    }

    store::Table& forg_;
    store::Table& tet_;
    store::Table& items_;
    store::Table& fund_;
    std::string antsz_;
    Random rnd_;
    Pools pools_;
    std::vector<CorrectionType> korr_;
    std::vector<CodeText> permits_, forms_;
    std::vector<Diagnosis> diagnoses_;
    Unshown messages_;
    std::string firstCode_;
};

} // namespace

// With perDay 0 nothing is appended and the counts stay zero, but the item pools are still read
// and must not be empty.
PrescriptionCounts writePrescriptions(const std::string& orgDir, const std::string& micikkek,
                                      const std::string& antsz, uint64_t seed, int perDay) {
    store::Session s;
    store::Table& forg = s.open(tablePath(orgDir, "forg"), store::openOptions("forg", "sorszam"));
    store::Table& tet =
        s.open(tablePath(orgDir, "forgtet"), store::openOptions("forgtet", "sorszam"));
    store::Table& items = s.open(tablePath(orgDir, "cikkek"), store::openOptions("cikkek", "cikk"));
    store::Table& fund = s.open(micikkek, store::openOptions("micikkek", "cikk"));
    Writer w(forg, tet, items, fund, antsz, seed);
    // The faults sit on fixed days, so a settlement run over either month meets some.
    const Fault faults[] = {Fault::NoFdat,
                            Fault::ShortTaj,
                            Fault::NoBno,
                            Fault::RepeatedCode,
                            Fault::DeliveredBeforeRedeemed,
                            Fault::ShortItemCode,
                            Fault::CorrectionWithoutCode,
                            Fault::PublicCareWithoutCard};
    // One transaction spans all the prescriptions, so they are committed together at the end.
    s.begin();
    int n = 0;
    for (Date day(2025, 1, 2); day <= Date(2025, 2, 28); day = domain::addDays(day, 1)) {
        if (domain::isoWeekday(day) >= 6) continue; // shops are closed at the weekend
        for (int k = 0; k < perDay; ++k) {
            ++n;
            // At most one fault a day, in mid-day, on every fifth working day. With perDay 60 the
            // first is n = 151 (k = 30, 151 / 60 = 2) on 6 January; the 42 working days then fit
            // all eight faults, four in each month. The division is reached only when perDay is
            // above zero.
            const bool faulty = k == perDay / 2 && n / perDay % 5 == 2 &&
                                size_t(w.counts.faulty) < std::size(faults);
            w.write(n, day, faulty ? faults[w.counts.faulty] : Fault::None);
        }
    }
    s.commit();
    return w.counts;
}

} // namespace wz::core::demo
