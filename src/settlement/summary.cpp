/*
 * Sorts signed support amounts into a grid of buckets by VAT rates. Summary::add finds the row
 * with bucketOf and the column from the VAT code, and accepts() decides whether the rule set
 * allows the pair. Until close() runs, the cells hold only gross and net; close() derives the VAT
 * parts and the side totals, so it comes after the last add() and setFee(). value() then finds an
 * amount by its composed name, and names() lists those names.
 */
#include "settlement/summary.h"

#include "core/domain/legal_dates.h"
#include "core/error/error.h"

#include "core/rules/text.h"

#include <initializer_list>

namespace wz::settlement {

// The later limit is tested first, since a date that reaches it passes the earlier one too.
RuleSet ruleSetFor(core::Date datum1) {
    if (datum1 >= domain::kRules2012From) return RuleSet::From2012;
    if (datum1 >= domain::kRules2009From) return RuleSet::From2009;
    return RuleSet::Before2009;
}

std::optional<int> vatRate(std::string_view afa) {
    const std::string_view a = core::trim(afa);
    if (a == "TAM") return 0;
    // At most three digits are taken, which keeps the result at 999 or below.
    if (a.empty() || a.size() > 3) return std::nullopt;
    int v = 0;
    for (char c : a) {
        if (c < '0' || c > '9') return std::nullopt;
        v = v * 10 + (c - '0');
    }
    return v;
}

namespace {

constexpr int kTam = 8; // index of "tam" in kRateNames

// Codes are matched as text, not as numbers: "27" gives 7 and "TAM" gives 8, but "05" gives -1
// although vatRate reads it as 5. The loop stops before "tam", so the lower-case form is not taken
// as a code.
int rateIndexOf(std::string_view afa) {
    const std::string_view a = core::trim(afa);
    if (a == "TAM") return kTam;
    for (int i = 0; i < kTam; ++i)
        if (kRateNames[static_cast<size_t>(i)] == a) return i;
    return -1;
}

bool between(std::string_view code, char letter, char lo, char hi) {
    return code.size() == 2 && code[0] == letter && code[1] >= lo && code[1] <= hi;
}

// Rates each rule set accepts per bucket, by their names in kRateNames.
using Rates = std::initializer_list<std::string_view>;

// The same pair can pass under one rule set and fail under another: Skot at "20" is accepted
// before 2009 and refused from 2009 on. "tam" and "0" are separate columns although both count as
// 0 percent; "0" is accepted for Sktam only, and not from 2012.
bool accepts(RuleSet rules, int bucket, std::string_view rate) {
    auto in = [&](Rates list) {
        for (auto r : list)
            if (r == rate) return true;
        return false;
    };
    switch (rules) {
    case RuleSet::Before2009:
        switch (bucket) {
        case Stam:
        case Seng:
        case Sjav:
            return in({"tam", "5", "15", "20"});
        case Skot:
            return in({"15", "20"});
        case Skolcs:
            return in({"20", "25", "27"});
        case Sktam:
            return in({"tam", "0", "5", "12", "15", "20", "25"});
        case Skkot:
            return in({"12", "15", "20", "25"});
        case Skjav:
            return in({"tam", "5", "12", "15", "20", "25"});
        }
        break;
    case RuleSet::From2009:
        switch (bucket) {
        case Stam:
        case Seng:
        case Sjav:
            return in({"tam", "5", "18", "20", "25"});
        case Skot:
            return in({"18", "25"});
        case Skolcs:
            return in({"25"});
        case Sktam:
            return in({"tam", "0", "5", "12", "15", "18", "20", "25"});
        case Skkot:
            return in({"12", "15", "18", "20", "25"});
        case Skjav:
            return in({"5", "12", "15", "18", "20", "25"});
        }
        break;
    case RuleSet::From2012:
        switch (bucket) {
        case Stam:
        case Seng:
        case Sjav:
            return in({"tam", "5", "25", "27"});
        case Skot:
            return in({"25", "27"});
        case Skolcs:
            return in({"20", "25", "27"});
        case Sktam:
        case Skjav:
            return in({"tam", "5", "20", "25", "27"});
        case Skkot:
            return in({"20", "25", "27"});
        }
        break;
    }
    return false;
}

// Indexed by Bucket, so the order must follow that enum.
constexpr std::array<std::string_view, kBucketCount> kBucketTexts = {
    "ÁFA",     "ÁFA egy.eng.", "ÁFA kötszer",   "ÁFA kölcs.",
    "ÁFA jav", "ÁFA korr",     "ÁFA köt.korr.", "ÁFA jav.korr.?"};

} // namespace

// The traffic code is compared untrimmed and must be exactly two characters. "00" with kind '3'
// gives Stam, or Seng with a permit; "43" with kind '4' gives Skkot. "J1" gives Sjav without a
// permit and -1 with one, while "J3" gives Skjav whatever the permit and kind.
int bucketOf(const SummaryItem& item) {
    const std::string_view f = item.forgkod;
    if (f == "00" && !item.permit && item.kind == '3') return Stam;
    if (f == "00" && item.permit && item.kind == '3') return Seng;
    if (f == "00" && item.kind == '4') return Skot;
    if (f == "84" || f == "K5" || f == "K6") return Skolcs;
    if ((f == "J0" || f == "J1" || f == "R0" || f == "R1") && !item.permit) return Sjav;
    if (between(f, '4', '1', '6') && item.kind == '3') return Sktam;
    if (between(f, '4', '1', '6') && item.kind == '4') return Skkot;
    if (between(f, 'J', '2', '6') || between(f, 'L', '2', '6') || between(f, 'M', '2', '6') ||
        between(f, 'R', '2', '6'))
        return Skjav;
    return -1;
}

// When exempt_ is set, netPart returns the gross unchanged and every VAT part comes out as 0.
Summary::Summary(std::string_view afakor) : exempt_(core::trim(afakor) != "00") {}

int Summary::add(RuleSet rules, const SummaryItem& item, std::string& sumhiba) {
    sumhiba.clear();
    const int b = bucketOf(item);
    const int ri = rateIndexOf(item.afa);
    if (b >= 0 && ri >= 0 && accepts(rules, b, kRateNames[static_cast<size_t>(ri)])) {
        Totals& t = t_[static_cast<size_t>(b)][static_cast<size_t>(ri)];
        t.br += item.support;
        // The dereference relies on ri: a match other than kTam means the code is one of the
        // numeric rate names. The net part is taken item by item, so it is the items' net values
        // that are summed, not the net of the gross sum.
        t.net += netPart(item.support, ri == kTam ? 0 : *vatRate(item.afa));
        return 0;
    }
    if (rules == RuleSet::From2012) {
        const std::string_view text = b >= 0 ? kBucketTexts[static_cast<size_t>(b)] : "";
        // The row number is right-aligned to ten characters: Skot is index 2 and gives nine spaces
        // and "3"; an item without a bucket gives eight spaces and "99" under an empty text.
        const std::string number = std::to_string(b >= 0 ? b + 1 : 99);
        sumhiba = std::string(text) + "\r\n" + std::string(core::trim(item.orvos)) + " " +
                  std::string(10 - number.size(), ' ') + number;
    }
    // A refused item leaves the totals untouched.
    return 5;
}

void Summary::setFee(Filler gross, int ratePercent) {
    fee.br = gross;
    fee.net = netPart(gross, ratePercent);
    fee.afa = fee.br - fee.net;
    // With 27 percent this is 200 * 127 / 100 = 254. It stays positive although the gross fee is
    // negative.
    gvenyar = domain::divideHalfAway(200 * (100 + ratePercent), 100);
}

void Summary::close() {
    // Both sides are set afresh and each cell's VAT part is assigned, not added, so calling
    // close() again gives the same totals.
    sale = fee;
    correction = {};
    for (int b = 0; b < kBucketCount; ++b) {
        // Relies on the enum order: the buckets before Sktam are sales, those from Sktam on are
        // corrections.
        Totals& side = b >= Sktam ? correction : sale;
        for (auto& t : t_[static_cast<size_t>(b)]) {
            t.afa = t.br - t.net;
            side.br += t.br;
            side.net += t.net;
            side.afa += t.afa;
        }
    }
}

Filler Summary::value(std::string_view name) const {
    auto part = [&](const Totals& t, std::string_view p) -> std::optional<Filler> {
        if (p == "br") return t.br;
        if (p == "net") return t.net;
        if (p == "afa") return t.afa;
        return std::nullopt;
    };
    if (name == "gvenyar") return gvenyar;
    if (name == "venykezbrutto") return fee.br;
    if (name == "venykeznetto") return fee.net;
    if (name == "venykezafa") return fee.afa;
    // A side total has at most seven characters, as in "stamnet". "stam5br" is just as long, but
    // "5br" is no part name, so the search goes on to the cells.
    if (name.starts_with("stam") && name.size() <= 7)
        if (auto v = part(sale, name.substr(4))) return *v;
    if (name.starts_with("skorr"))
        if (auto v = part(correction, name.substr(5))) return *v;
    // No bucket name begins another, nor a rate another rate, so the first match is the one.
    for (int b = 0; b < kBucketCount; ++b) {
        const std::string_view prefix = kBucketNames[static_cast<size_t>(b)];
        if (!name.starts_with(prefix)) continue;
        const std::string_view rest = name.substr(prefix.size());
        // "skot27net" leaves "27net" after the bucket and "net" after the rate.
        for (int r = 0; r < 9; ++r) {
            const std::string_view rate = kRateNames[static_cast<size_t>(r)];
            if (!rest.starts_with(rate)) continue;
            if (auto v = part(t_[static_cast<size_t>(b)][static_cast<size_t>(r)],
                              rest.substr(rate.size())))
                return *v;
        }
    }
    throw core::UnknownName("", "no summary value " + std::string(name));
}

// Gives 8 * 9 * 3 = 216 cell names and 10 others. A name added here must also be known to value().
std::vector<std::string> Summary::names() const {
    std::vector<std::string> out;
    for (auto b : kBucketNames)
        for (auto r : kRateNames)
            for (auto p : {"br", "net", "afa"}) out.push_back(std::string(b) + std::string(r) + p);
    for (auto n : {"stambr", "stamnet", "stamafa", "skorrbr", "skorrnet", "skorrafa",
                   "venykezbrutto", "venykeznetto", "venykezafa", "gvenyar"})
        out.emplace_back(n);
    return out;
}

} // namespace wz::settlement
