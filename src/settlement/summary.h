#pragma once
// The period's summary: every item's fund support added to a bucket (sale, permit sale,
// dressing, rental, repair, and the three correction kinds) and a VAT rate, as gross, net and
// VAT part; the prescription fee; and the side totals the summary report prints.
#include "core/domain/money.h"
#include "core/rules/date.h"

#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace wz::settlement {

using domain::Filler;

// The rule set in force, chosen by the period's first day.
enum class RuleSet { Before2009, From2009, From2012 };
RuleSet ruleSetFor(core::Date datum1);

enum Bucket { Stam, Seng, Skot, Skolcs, Sjav, Sktam, Skkot, Skjav, kBucketCount };
inline constexpr std::array<std::string_view, kBucketCount> kBucketNames = {
    "stam", "seng", "skot", "skolcs", "sjav", "sktam", "skkot", "skjav"};
inline constexpr std::array<std::string_view, 9> kRateNames = {"0",  "5",  "12", "15", "18",
                                                               "20", "25", "27", "tam"};

struct SummaryItem {
    Filler support = 0;  // signed
    std::string afa;     // the item's VAT code as stored
    std::string forgkod; // traffic code
    bool permit = false; // the prescription has an individual permit
    char kind = ' ';     // first digit of the item code
    std::string orvos;   // the prescription code, for the detail text
};

struct Totals {
    Filler br = 0, net = 0, afa = 0;
};

class Summary {
public:
    // Net parts are derived only for a VAT-registered organisation (`afakor` "00").
    explicit Summary(std::string_view afakor = "00");

    // Adds the item to its bucket and rate: 0, or 5 when it fits none of the rule set; then
    // `sumhiba` is the detail text (left empty by the older rule sets).
    int add(RuleSet rules, const SummaryItem& item, std::string& sumhiba);
    // The prescription fee record: gross (negative) and the period's general VAT rate.
    void setFee(Filler gross, int ratePercent);
    // VAT parts and side totals, after the walk and the fee record.
    void close();

    const Totals& bucket(Bucket b, int rateIndex) const {
        return t_[b][static_cast<size_t>(rateIndex)];
    }
    // A value by the name the report uses: "skot27net", "stamtambr", "stambr", "venykezafa" ...
    // core::UnknownName for a name that is not a summary value.
    Filler value(std::string_view name) const;
    // Every name value() knows.
    std::vector<std::string> names() const;

    Totals sale, correction, fee; // stam*, skorr*, venykez*
    Filler gvenyar = 0;           // fee unit with VAT; set with the fee record only
    bool vatExempt() const { return exempt_; }

private:
    Filler netPart(Filler gross, int rate) const {
        return exempt_ ? gross : domain::Money::fromFiller(gross).netOfVat(rate).filler();
    }
    bool exempt_;
    std::array<std::array<Totals, 9>, kBucketCount> t_{};
};

// The bucket of an item, or -1 (row 99) when none takes it.
int bucketOf(const SummaryItem& item);
// The numeric rate of a VAT code ("TAM" 0); nullopt when the code is not a number.
std::optional<int> vatRate(std::string_view afa);

} // namespace wz::settlement
