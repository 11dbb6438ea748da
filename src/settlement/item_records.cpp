/*
 * Builds the fixed-width item records of a settlement run from prescriptions, one record per item,
 * and feeds each record's support to the summary. For an item, build() has fillItem write the
 * fields, adds the traffic code, notes the signed support, and only then blanks the record if it
 * is a withdrawal. Prescription fee lines give no record of their own: their prices gather in
 * feeTotal_, which feeRecord() turns into one closing record. The fee, patient share and
 * correction totals live in the builder and grow across build() calls, so they are complete only
 * after the last prescription.
 */
#include "settlement/item_records.h"

#include "core/domain/country.h"
#include "core/domain/item_codes.h"
#include "core/domain/legal_dates.h"
#include "core/domain/money.h"
#include "core/domain/text.h"
#include "core/rules/identifiers.h"
#include "core/rules/text.h"
#include "core/store/io/utf8.h"

namespace wz::settlement {

using core::Date;

namespace {

using domain::kRules2009From;

// A quantity in millionths, as the item record carries it.
int64_t millionths(const store::Decimal& d) {
    // 1.5 becomes 1500000; a quantity that cannot be brought to six decimals throws instead of
    // giving a wrong figure.
    const auto r = d.rescaled(6);
    if (!r) throw domain::AmountOutOfRange();
    return r->units();
}

// A quantity times a unit amount, to the fillér.
Filler times(const store::Decimal& quantity, const store::Decimal& unit) {
    return domain::Money::fromDecimal(unit).times(quantity).filler();
}

std::string t(std::string_view s) {
    return std::string(core::trim(s));
}

// All four conditions must hold. A fee item that carries a correction code, or is dated before the
// fee began, is not collected as a fee and goes through build() as an ordinary record.
bool feeLine(const Prescription& p, const Item& it) {
    return p.jog == 5 && domain::isPrescriptionFeeItem(core::trim(it.cikk)) &&
           core::isBlank(it.korr) && p.kdat >= domain::kPrescriptionFeeFrom;
}

char firstChar(std::string_view s) {
    s = core::trim(s);
    return s.empty() ? ' ' : s.front();
}

} // namespace

int generalVatRate(Date datum1) {
    if (datum1 >= domain::kRules2012From) return 27;
    if (datum1 >= kRules2009From) return 25;
    return 20;
}

// A correction prescription takes the item's own korr code and raises korrdb, so call this once
// per record. The repair codes apply only while korr is blank, so they never replace a filled-in
// correction code. repairItem counts as "J" even when javitas is "K": a labour line then gets J1,
// not R1.
std::string forgkod(const Prescription& p, const Item& it, bool repairItem, int64_t& korrdb) {
    std::string code = "00";
    if (p.korr) {
        ++korrdb;
        code = t(it.korr);
    }
    const std::string_view jav = core::trim(p.javitas);
    if ((jav == "J" || jav == "K" || repairItem) && core::isBlank(it.korr)) {
        const bool labour = core::trim(it.tip) == "D";
        if (jav == "J" || repairItem)
            code = labour ? "J1" : "J0";
        else
            code = labour ? "R1" : "R0";
    }
    return code;
}

// Maps jog to a code, with "000" for an unknown jog. A filled egyengtip is applied last and
// replaces whatever the switch chose.
std::string jogcim(const Prescription& p, const Item& it) {
    const std::string tbsz = domain::code3(it.tbsz, '0');
    std::string code = "000";
    switch (p.jog) {
    case 3:
        code = "001";
        break;
    case 7:
        code = "011";
        break;
    case 8:
        code = "E01";
        break;
    case 5:
        code = "002";
        break;
    case 6:
        code = "E85";
        break;
    case 2:
        code = "004";
        break;
    case 4:
        code = "005";
        break;
    case 9:
        code = p.hr100 ? "008" : "007";
        break;
    // Here the support percentage decides: "000" gives "006", a listed value such as "070" is
    // itself the code, and one not listed leaves "000".
    case 1:
        if (tbsz == "000") {
            code = "006";
        } else {
            for (auto s :
                 {"050", "070", "080", "085", "090", "095", "098", "100", "FIX", "TFX", "MFX"})
                if (tbsz == s) code = tbsz;
        }
        break;
    default:
        break;
    }
    if (!core::isBlank(p.egyengtip)) code = t(p.egyengtip);
    return code;
}

// Joins 3 + 4 + 7 + 2 + 1 characters and appends a check digit computed over those 17. For tbkod
// 123456 and serial number 42 they are 950 3456 0000042 12 9. A code shorter than four characters
// would shorten the result.
std::string venydijkod(std::string_view tbkod, int64_t tbsorsz) {
    const std::string code(core::trim(tbkod));
    std::string s = "950" + std::string(core::rightChars(code, 4)) + core::strzero(tbsorsz, 7) +
                    code.substr(0, 2) + "9";
    s += static_cast<char>('0' + core::kvazivCheckDigit(s));
    return s;
}

// The settings are copied, but the summary is held by reference and must outlive the builder.
ItemRecordBuilder::ItemRecordBuilder(const RunSettings& settings, Summary& summary,
                                     MasterLookup master)
    : s_(settings), summary_(summary), master_(std::move(master)),
      rules_(ruleSetFor(settings.datum1)), layout_(Layout::item(settings.nineCharStamp)) {}

void ItemRecordBuilder::fillItem(Record& r, const Prescription& p, const Item& it, bool withdrawal,
                                 int itemCount, int position) {
    const std::string cikk = t(it.cikk);
    const std::string_view jav = core::trim(p.javitas);
    const bool labour = core::trim(it.tip) == "D";
    const bool capLine = domain::isCapCorrectionItem(cikk);

    r.setText("fdat", core::dtos(p.fdat));
    r.setText("bdat", core::dtos(p.bdat));
    r.setText("kdat", core::dtos(p.kdat));
    r.setText("elszdat", core::dtos(s_.datum2));
    r.setDigits("kho", p.kolcsho);
    r.setDigits("kaktho", p.kolcsaktho);
    // Set only when a closing stock is given and equals the opening one, so two zeros do not count
    // as a match.
    r.setText("kzaro", p.kolcsaktho != 0 && p.kolcsaktho == p.kolcsho ? "1" : "0");
    r.setText("elszkod", t(s_.tbkod));
    r.setText("forghely", core::trimRight(p.forghely));
    r.setLeft("orvos", t(p.orvos), '0');
    r.setRight("antsz", t(p.antsz), '0');

    const std::string stamp = "00" + t(p.pecset);
    if (s_.nineCharStamp) {
        const std::string_view orvos = core::trim(p.orvos);
        // The fifth character of orvos leads the nine-character stamp; a missing one or '0'
        // becomes '1'. With orvos 12345 and pecset 123456 the field is 500123456, while the
        // seven-character form would be 0123456.
        char type = orvos.size() >= 5 ? orvos[4] : '1';
        if (type == '0') type = '1';
        r.setText("pecset", std::string(1, type) + std::string(core::rightChars(stamp, 8)));
    } else {
        r.setText("pecset", core::rightChars(stamp, 7));
    }
    r.zeros("naplo");
    r.setText("ttt", core::trimRight(it.cikk));
    r.setText("fttt",
              core::isBlank(it.fcikk) ? core::trimRight(it.cikk) : core::trimRight(it.fcikk));
    r.zeros("ean");
    r.setRight("munkalap", t(p.munkalap), '0');
    if (core::isBlank(it.gyartszam))
        r.zeros("gyartas");
    else
        r.setRight("gyartas", t(it.gyartszam), ' ');

    const char kind = firstChar(it.cikk);
    r.setText("termekkod", labour || kind == '3' ? "8" : (kind == '4' ? "9" : " "));
    r.setText("jogcimkod", jogcim(p, it));
    if (core::isBlank(p.egyengszam))
        r.zeros("engszam");
    else
        r.setRight("engszam", t(p.egyengszam), ' ');

    // itemCount leaves out fee items, so a single product with a fee line still gets "00".
    // Otherwise labour and cap correction lines of a repair have fixed codes, and the rest take
    // the running position, which build() starts at 30.
    std::string split;
    if (itemCount <= 1)
        split = "00";
    else if (labour && jav == "J")
        split = "20";
    else if (labour && jav == "K")
        split = "21";
    else if (capLine && (jav == "J" || jav == "K"))
        split = "30";
    else
        split = core::strzero(position, 2);
    r.setText("magioszt", split);

    const auto rate = vatRate(it.afa);
    r.setText("afa", core::strzero(rate.value_or(0), 2));

    // The six values, signed for a withdrawal.
    const int sign = withdrawal ? -1 : 1;
    const int64_t qty = sign * millionths(it.menny);
    const Filler gross = sign * times(it.menny, it.far);
    const Filler basis = sign * times(it.menny, it.tbar);
    const Filler support = sign * times(it.menny, it.tbft);
    // The patient pays price less support: 2 pieces at 1500 with 1000 support each give 100000
    // fillér, or -100000 on a withdrawal. A cap correction line has no share.
    const Filler share = capLine ? 0 : sign * times(it.menny, it.far - it.tbft);
    const bool extra =
        (p.jog == 2 || p.jog == 3 || p.jog == 7 || p.jog == 8 || p.jog == 9) && !capLine;
    const Filler kvaft = extra ? sign * times(it.menny, it.kvaft) : 0;
    r.setNumber("menny", qty, 6, 6);
    r.setNumber("far", gross, 2, 2);
    r.setNumber("tbar", basis, 2, 2);
    r.setNumber("tbft", support, 2, 2);
    r.setNumber("terit", share, 2, 2);
    r.setNumber("kvaft", kvaft, 2, 2);

    // Claimant, birth date, exemption, diagnosis.
    std::string country = t(p.orszag), form = t(p.nyomtip);
    if (domain::isHungarianPatient(country)) {
        country = std::string(domain::kHungary);
        form = "01";
    } else if (country == "999") {
        form = "01";
    }
    std::string taj = t(p.taj);
    // igenybe is read by position, so a shorter taj is filled with zeros to 20 characters between
    // country and form.
    if (taj.size() < 20) taj.insert(0, 20 - taj.size(), '0');
    r.setText("igenybe", country + taj + form);
    if (country == "999")
        r.zeros("szuldat");
    else
        r.setText("szuldat", core::dtos(p.szuldat));
    if (p.jog == 3 || p.jog == 7 || p.jog == 8)
        r.setRight("kgyszam", t(p.kgyszam), '0');
    else
        r.zeros("kgyszam");
    const std::string bno = t(p.bno);
    r.setLeft("bno", bno, '0');
    r.zeros("kortorzs");
    r.zeros("kordolg");
    r.setText("trazonv", "");
    r.setRightKeepTail("szpecs", t(p.szpecs));
    r.setRightKeepTail("szjdat", t(p.szjdat));
    r.setRightKeepTail("swazon", t(p.swazon));
    r.setRightKeepTail("vcikdat", t(p.vcikdat));
    r.setText("hely", core::trim(p.hely) == "I" ? "1" : "2");
    r.setText("cito", !bno.empty() && (bno[0] == 'X' || bno[0] == 'x') ? "I" : "N");
    // An empty fmenny falls back to the item's quantity; unlike menny, it gets no minus sign on a
    // withdrawal.
    const store::Decimal fm = it.fmenny.isZero() ? it.menny : it.fmenny;
    r.setNumber("fmenny", millionths(fm), 6, 6);

    // Added here, before zeroWithdrawal can clear terit, so a withdrawal still lowers the total
    // although its record shows zero.
    sumterit_ += share;
}

void ItemRecordBuilder::zeroPeriodFields(Record& r) const {
    r.zeros("szpecs");
    r.setText("szjdat", "00");
    r.setText("swazon", "000");
    r.setText("vcikdat", "0");
    r.setText("hely", "0");
    r.setText("cito", "0");
    r.setNumber("fmenny", 0, 6, 6);
}

// Overwrites what fillItem wrote, so it must run after it. The dates, elszkod, orvos and forgkod
// are left standing. The later fields are cleared only for periods under the 2009 rules.
void ItemRecordBuilder::zeroWithdrawal(Record& r) const {
    r.setNumber("menny", 0, 6, 6);
    for (auto f : {"far", "tbar", "tbft", "terit", "kvaft"}) r.setNumber(f, 0, 2, 2);
    r.setText("kho", "000");
    r.setText("kaktho", "000");
    r.setText("kzaro", "0");
    r.setText("termekkod", "0");
    r.setText("forghely", "0000");
    r.setText("jogcimkod", "000");
    r.setText("magioszt", "00");
    r.setText("afa", "00");
    for (auto f : {"antsz", "pecset", "naplo", "ttt", "fttt", "ean", "munkalap", "gyartas",
                   "engszam", "igenybe", "szuldat", "kgyszam", "bno", "kortorzs", "kordolg"})
        r.zeros(f);
    if (s_.datum1 >= kRules2009From) zeroPeriodFields(r);
}

PrescriptionRecords ItemRecordBuilder::build(const Prescription& p) {
    PrescriptionRecords out;
    if (p.items.empty()) return out;
    // The first item's korr decides for the whole prescription, and a withdrawal yields at most
    // one record, from that item.
    const bool withdrawal = isWithdrawalCode(p.items.front().korr);
    int itemCount = 0;
    for (const Item& it : p.items)
        if (!domain::isPrescriptionFeeItem(core::trim(it.cikk))) ++itemCount;
    const bool permit = !core::isBlank(p.egyengszam);

    int position = 30;
    for (size_t i = 0; i < p.items.size(); ++i) {
        if (withdrawal && i > 0) break;
        const Item& it = p.items[i];
        // The fee line is skipped before the position moves on, so it leaves no gap in the
        // numbering of the other items.
        if (feeLine(p, it)) {
            feeTotal_ +=
                domain::Money::fromDecimal(it.far).filler(); // the unit price, once per fee line
            continue;
        }
        const ItemMaster m = master_ ? master_(core::trim(it.cikk)) : ItemMaster{};
        Record r(layout_);
        fillItem(r, p, it, withdrawal, itemCount, position);
        const std::string code = forgkod(p, it, m.cikkjavit, korrdb_);
        r.setText("forgkod", code);
        // The signed support, before a withdrawal's amounts are overwritten.
        SummaryItem si;
        const Filler support = times(it.menny, it.tbft);
        si.support = withdrawal ? -support : support;
        si.afa = it.afa;
        si.forgkod = code;
        si.permit = permit;
        si.kind = firstChar(it.cikk);
        si.orvos = p.orvos;
        if (withdrawal) zeroWithdrawal(r);
        out.records.push_back(std::move(r));
        std::string sumhiba;
        // Code 5 stops the prescription at once. The failing item's record is already in
        // out.records, and the share and correction counts raised so far stay raised, so a caller
        // must look at the code before using the records.
        if (summary_.add(rules_, si, sumhiba) == 5) {
            out.code = 5;
            out.errorText = store::utf8Prefix(
                sumhiba.empty() ? std::string("Elszámolás") : "Elszámolás - " + sumhiba, 20);
            return out;
        }
        ++position;
    }
    return out;
}

// Call after the last build(), as it takes the total as it stands. The collected fees are booked
// as a negative support with quantity -1: 30000 fillér collected becomes -300.00 in tbft, and the
// summary gets the same negative amount.
Record ItemRecordBuilder::feeRecord() {
    const int rate = generalVatRate(s_.datum1);
    const Filler gross = -feeTotal_;
    summary_.setFee(gross, rate);

    Record r(layout_);
    const std::string end = core::dtos(s_.datum2);
    for (auto f : {"fdat", "bdat", "kdat", "elszdat"}) r.setText(f, end);
    r.setText("kho", "000");
    r.setText("kaktho", "000");
    r.setText("kzaro", "0");
    r.setText("elszkod", t(s_.tbkod));
    r.setText("forghely", "2000");
    if (s_.tbsorsz >= 0 && s_.tbsorsz <= 9999999)
        r.setText("orvos", venydijkod(s_.tbkod, s_.tbsorsz));
    else
        r.markOverflow("orvos"); // the code holds the serial number in seven digits
    r.setText("termekkod", "0");
    r.setText("jogcimkod", "000");
    r.setText("magioszt", "00");
    r.setText("forgkod", "61");
    r.setNumber("menny", -1000000, 6, 6);
    for (auto f : {"far", "tbar", "terit", "kvaft"}) r.setNumber(f, 0, 2, 2);
    r.setNumber("tbft", gross, 2, 2);
    r.setText("afa", std::to_string(rate));
    for (auto f : {"antsz", "pecset", "naplo", "ttt", "fttt", "ean", "munkalap", "gyartas",
                   "engszam", "igenybe", "szuldat", "kgyszam", "bno", "kortorzs", "kordolg"})
        r.zeros(f);
    if (s_.datum1 >= kRules2009From) zeroPeriodFields(r);
    return r;
}

} // namespace wz::settlement
