#include "masterdata/repricing.h"

#include "core/rules/run_state.h"
#include "core/rules/text.h"
#include "core/store/store_error.h"
#include "core/store/transaction_guard.h"
#include "masterdata/dir_entries.h"
#include "masterdata/fields.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <system_error>
#include <vector>

namespace wz::masterdata {
namespace {

namespace fs = std::filesystem;
using store::Decimal;
using store::Table;
using store::Value;

// Records between two progress calls. Each pass also reports once at its end, so a table shorter
// than this still gets a call.
constexpr uint64_t kProgressEvery = 1000;

void report(RepricingProgress* p, RepricingProgress::Stage stage, uint64_t done, uint64_t total) {
    if (p) p->progress(stage, done, total);
}

// A number of the received table, whatever type it was delivered in.
Decimal numberOf(const Table& t, std::string_view field) {
    // Tried in turn as decimal, integer and trimmed text; a value of another type, or text that
    // does not parse, counts as zero.
    const Value v = t.get(field);
    if (auto d = std::get_if<Decimal>(&v)) return *d;
    if (auto i = std::get_if<int64_t>(&v)) return Decimal::fromInt(*i);
    if (auto s = std::get_if<std::string>(&v)) {
        if (auto d = Decimal::parse(core::trim(*s))) return *d;
    }
    return Decimal();
}

bool isI(const Table& t, std::string_view field) {
    // The source keeps its flags as text, so a blank, a lower-case letter or any other text means
    // false.
    return core::trim(t.text(field)) == "I";
}

std::string rightAligned3(const Decimal& d) {
    const auto whole = d.rescaled(0);
    char buf[32];
    // The width is a minimum: 5 becomes two blanks and "5", 70 becomes one blank and "70", and 100
    // fills the three places. A value that cannot be rescaled is written as 0.
    std::snprintf(buf, sizeof buf, "%3lld", static_cast<long long>(whole ? whole->units() : 0));
    return buf;
}

// Opens a table exclusively under its alias; one the caller has open shared is reopened.
Table& openExclusive(store::Session& session, const fs::path& file, std::string_view alias,
                     std::string_view order) {
    if (Table* t = session.find(alias)) {
        if (t->exclusive()) {
            t->setOrder(order);
            return *t;
        }
        session.close(alias);
    }
    return session.open(file.string(),
                        store::openOptions(std::string(alias), std::string(order), true));
}

// Fields the source must have. The field egyedi is left out because the run works without it and
// tests for it separately.
constexpr std::array<std::string_view, 19> kSourceFields = {
    "cikk", "cikknev", "teljnev", "kisz",   "far",   "tbar", "tbsz",   "tbft", "rkgy", "rhon",
    "ruba", "r100",    "r95",     "r100ft", "r95ft", "afa",  "isokod", "ccs",  "erv"};

// Called before the archive copy and before any table changes, so a source of the wrong layout
// stops the run with nothing altered. The first missing field is the one named in the exception.
void requireSourceFields(const Table& source) {
    for (std::string_view f : kSourceFields) {
        if (source.fieldIndex(f) < 0)
            throw store::StoreError(store::ErrorCode::NotFound, source.path(),
                                    "the fund's source table has no field " + std::string(f));
    }
}

void copyArchive(const fs::path& orgDir, const fs::path& itemTable, store::Date date) {
    const fs::path dir = entryOrNew(orgDir, "ARHCIK");
    std::error_code ec;
    // An error here is not reported at once: if the directory is still missing, the copy_file call
    // below throws.
    fs::create_directories(dir, ec);
    const std::string base = archiveName(date);
    for (const char* ext : {".dbf", ".cdx"}) {
        // The archive name holds only year and month, so a second run for the same month replaces
        // the earlier pair of files. Removing both first also keeps an old index from staying
        // beside a new table that has none.
        if (auto old = findEntry(dir, base + ext)) fs::remove(*old);
    }
    fs::copy_file(itemTable, dir / (base + ".dbf"), fs::copy_options::overwrite_existing);
    fs::path index = itemTable;
    index.replace_extension(".cdx");
    if (auto cdx = findEntry(itemTable.parent_path(), index.filename().string()))
        fs::copy_file(*cdx, dir / (base + ".cdx"), fs::copy_options::overwrite_existing);
}

// The fields a fund record gets from its source record; every other field is blank, as in a
// freshly appended record.
constexpr std::array<std::string_view, 21> kFundFields = {
    "cikk", "cikknev", "teljnev", "kisz",      "isokod", "far",  "tbar",
    "tbft", "r100ft",  "tbsz",    "rkgy",      "rhon",   "ruba", "r100",
    "r90",  "r90ft",   "afa",     "cikkjavit", "datum",  "ufd",  "egyedi"};

// The blank must have the field's own type, and for numbers its decimals too: an N field with two
// decimals gets 0.00. Types not listed are blanked as empty text.
Value blankOf(const store::FieldDef& f) {
    switch (f.type) {
    case 'N':
    case 'F':
        return Value(Decimal(0, f.decimals));
    case 'D':
        return Value(store::Date());
    case 'L':
        return Value(false);
    default:
        return Value(std::string());
    }
}

// Fields of the fund master the source does not fill, with their blank values.
std::vector<std::pair<int, Value>> unfilledFields(const Table& oep, bool sourceHasEgyedi) {
    // Needed because a reused fund record still holds the values of the product that stood there
    // before. The field egyedi counts as filled only when the source supplies it; otherwise it is
    // blanked along with the rest, and an old flag cannot pass to a new product.
    std::vector<std::pair<int, Value>> out;
    for (int i = 0; i < oep.fieldCount(); ++i) {
        const std::string name = core::asciiUpper(oep.field(i).name);
        bool filled = false;
        for (std::string_view f : kFundFields)
            if (core::asciiUpper(f) == name && (f != "egyedi" || sourceHasEgyedi)) filled = true;
        if (!filled) out.emplace_back(i, blankOf(oep.field(i)));
    }
    return out;
}

// Writes the source record over the fund record the table stands on.
void writeFundRecord(Table& oep, const Table& src, bool sourceHasEgyedi, store::Date startDate) {
    for (std::string_view f : {"cikk", "cikknev", "teljnev", "kisz", "isokod"})
        oep.replace(f, Value(fitText(oep, f, core::trimRight(src.text(f)))));
    for (std::string_view f : {"far", "tbar", "tbft", "r100ft"})
        oep.replace(f, Value(numberOf(src, f)));
    const Decimal tbsz = numberOf(src, "tbsz");
    const Decimal tbft = numberOf(src, "tbft");
    // A zero percentage with a positive support amount is stored as "FIX". So tbsz 0 with tbft 500
    // gives "FIX", tbsz 0 with tbft 0 gives a right-aligned 0, and tbsz 70 gives a right-aligned
    // 70.
    oep.replace("tbsz", Value(tbsz.isZero() && tbft > Decimal() ? std::string("FIX")
                                                                : rightAligned3(tbsz)));
    for (std::string_view f : {"rkgy", "rhon", "ruba", "r100"}) oep.replace(f, Value(isI(src, f)));
    // The names differ between the two tables: r95 and r95ft of the source become r90 and r90ft
    // here.
    oep.replace("r90", Value(isI(src, "r95")));
    oep.replace("r90ft", Value(numberOf(src, "r95ft")));
    const Decimal afa = numberOf(src, "afa");
    // A zero rate is stored as the text "TAM", any other as a right-aligned number.
    oep.replace("afa", Value(afa.isZero() ? std::string("TAM") : rightAligned3(afa)));
    // Compared as text, so the leading zeros count: "83" does not set the flag.
    oep.replace("cikkjavit", Value(core::trim(src.text("ccs")) == "0083"));
    oep.replace("datum", Value(src.date("erv")));
    oep.replace("ufd", Value(startDate));
    if (sourceHasEgyedi) oep.replace("egyedi", Value(isI(src, "egyedi")));
}

// The fields an item takes from its fund record, in this order; `far` last, as it is optional.
constexpr std::array<std::string_view, 16> kItemFields = {
    "tbar",  "tbsz", "tbft",   "rkgy",      "rhon",   "ruba",    "r100",   "r90",
    "r90ft", "afa",  "r100ft", "cikkjavit", "isokod", "teljnev", "egyedi", "far"};

// Where the rebuilt fund master has each code: the hash of the code and the record, sorted.
// The fund master is in the middle of being replaced, so its index cannot be asked; the
// records themselves are read back from the transaction, so the job keeps sixteen bytes a
// code in memory instead of the values of every field.
class FundByCode {
public:
    void reserve(size_t n) { entries_.reserve(n); }
    void remember(const Table& oep) {
        entries_.emplace_back(hashOf(oep.trimmed("cikk")), oep.recno());
    }
    void sealed() { std::sort(entries_.begin(), entries_.end()); }
    // Positions the fund master on the first record of the code, as a seek would find it.
    bool find(Table& oep, const std::string& code) const {
        const uint64_t h = hashOf(code);
        auto it = std::lower_bound(entries_.begin(), entries_.end(), std::make_pair(h, 0u));
        for (; it != entries_.end() && it->first == h; ++it) {
            oep.goTo(it->second);
            if (oep.trimmed("cikk") == code) return true;
        }
        return false;
    }

private:
    static uint64_t hashOf(const std::string& code) { return std::hash<std::string>{}(code); }
    std::vector<std::pair<uint64_t, uint32_t>> entries_;
};

// An item the fund master does not list: one leading blank before its name, never more.
std::string unlistedName(std::string_view name) {
    return " " + std::string(core::trim(name));
}

void updateItem(Table& item, Table& oep, const FundByCode& fund, store::Date priceChangeDate,
                bool overwriteFar, bool copyEgyedi, store::Date startDate) {
    const std::string code(core::trim(item.text("cikk")));
    if (!code.empty() && fund.find(oep, code)) {
        if (oep.date("datum") == priceChangeDate) {
            for (std::string_view f : kItemFields) {
                if (f == "egyedi" && !copyEgyedi) continue;
                if (f == "far" && !overwriteFar) continue;
                const Value v = oep.fieldIndex(f) >= 0 ? oep.get(f) : Value();
                if (f == "teljnev")
                    item.replace(
                        f, Value(fitText(item, f, core::trimRight(std::get<std::string>(v)))));
                else
                    item.replace(f, v);
            }
        }
    } else {
        const std::string name = fitText(item, "cikknev", unlistedName(item.text("cikknev")));
        if (name != item.trimmed("cikknev")) item.replace("cikknev", Value(name));
    }
    item.replace("ufd", Value(startDate));
}

} // namespace

std::string repricingSourcePath(std::string_view mainDir) {
    // Trailing separators are dropped so that exactly one stands before DATA: with a slash as
    // separator, "/main//" gives "/main/DATA/MICIKKEK".
    std::string out(core::trimRight(mainDir));
    while (!out.empty() && (out.back() == '/' || out.back() == '\\')) out.pop_back();
    out += core::kDirSep;
    out += "DATA";
    out += core::kDirSep;
    out += "MICIKKEK";
    return out;
}

std::string archiveName(store::Date d) {
    char buf[32];
    // The remainder keeps the year within four digits, and the month is padded: March 2024 gives
    // "CIKK_2024_03".
    std::snprintf(buf, sizeof buf, "CIKK_%04d_%02d", d.year() % 10000, d.month());
    return buf;
}

RepricingResult atarazas(store::Session& session, core::Messages& messages,
                         const RepricingInput& in, RepricingProgress* progress) {
    const fs::path mainDir(in.mainDir);
    const auto dataDir = findEntry(mainDir, "DATA");
    const auto sourceFile = dataDir ? findEntry(*dataDir, "MICIKKEK.DBF") : std::nullopt;
    if (!sourceFile) {
        messages.error("Hiányzik a " + repricingSourcePath(in.mainDir) +
                           ".DBF, átárazás nem végezhető!",
                       "Hiba");
        return RepricingResult::MissingSource;
    }
    const bool overwriteFar = in.overwriteFar ? *in.overwriteFar
                                              : messages.question("A fogyasztói ár is átírható?",
                                                                  "", core::Messages::Answer::Yes);

    // Everything is opened before anything is emptied or changed.
    Table& oep = openExclusive(session, entryOrNew(*dataDir, "oep.dbf"), "oep", "cikk");
    store::OpenOptions srcOptions = store::openOptions("micikkek");
    srcOptions.repairIndex = false; // read in stored order; its index is the reindex's business
    if (session.isOpen("micikkek")) session.close("micikkek");
    Table& src = session.open(sourceFile->string(), srcOptions);
    requireSourceFields(src);
    const fs::path itemFile = entryOrNew(in.orgDir, "cikkek.dbf");
    Table& items = openExclusive(session, itemFile, "cikkek", "cikk");
    const uint64_t sourceCount = src.recordCount();
    const uint64_t itemCount = items.recordCount();
    report(progress, RepricingProgress::Stage::Opened, 0, sourceCount + itemCount);

    copyArchive(in.orgDir, items.path(), in.priceChangeDate);

    if (!hasField(oep, "r100ft")) oep.addField({"r100ft", 'N', 12, 2});
    const bool fillItemR100ft = !hasField(items, "r100ft");
    if (fillItemR100ft) items.addField({"r100ft", 'N', 12, 2});
    const bool sourceHasEgyedi = hasField(src, "egyedi", 'C') && hasField(oep, "egyedi");
    const bool copyEgyedi = hasField(items, "egyedi") && hasField(oep, "egyedi");

    {
        store::TransactionGuard tx(session);
        items.setOrder("");
        if (fillItemR100ft) {
            for (items.goTop(); !items.eof(); items.skip())
                items.replace("r100ft",
                              items.logical("r100") ? items.get("tbar") : Value(Decimal(0, 2)));
        }

        // The new fund master is written over the old records in place, appended beyond them,
        // and the old records left over are deleted: the same table as emptying and appending
        // gives, but the old one stays whole until the commit, and the commit carries one image
        // per record instead of a deletion and an append.
        oep.setOrder("");
        const uint32_t oldCount = oep.recordCount();
        const auto unfilled = unfilledFields(oep, sourceHasEgyedi);
        uint64_t done = 0;
        FundByCode byCode;
        byCode.reserve(sourceCount);
        uint32_t recno = 0;
        for (src.goTop(); !src.eof(); src.skip()) {
            if (++recno <= oldCount) {
                oep.goTo(recno);
                if (oep.deleted()) oep.recall();
                for (const auto& [field, blank] : unfilled) oep.replace(field, blank);
            } else {
                oep.appendBlank();
            }
            writeFundRecord(oep, src, sourceHasEgyedi, in.startDate);
            byCode.remember(oep);
            if (++done % kProgressEvery == 0)
                report(progress, RepricingProgress::Stage::FundMaster, done, sourceCount);
        }
        for (uint32_t old = recno + 1; old <= oldCount; ++old) {
            oep.goTo(old);
            if (!oep.deleted()) oep.deleteRecord();
        }
        report(progress, RepricingProgress::Stage::FundMaster, done, sourceCount);
        byCode.sealed();

        done = 0;
        for (items.goTop(); !items.eof(); items.skip()) {
            updateItem(items, oep, byCode, in.priceChangeDate, overwriteFar, copyEgyedi,
                       in.startDate);
            if (++done % kProgressEvery == 0)
                report(progress, RepricingProgress::Stage::Items, done, itemCount);
        }
        report(progress, RepricingProgress::Stage::Items, done, itemCount);
        tx.commit();
    }
    if (oep.visibleCount() != oep.recordCount()) oep.pack();
    oep.setOrder("cikk");

    report(progress, RepricingProgress::Stage::Done, sourceCount + itemCount,
           sourceCount + itemCount);
    messages.information("Az átárazás megtörtént!", "");
    session.closeAll();
    return RepricingResult::Done;
}

} // namespace wz::masterdata
