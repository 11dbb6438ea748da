/*
 * Turns one period's prescriptions into settlement records. The walk reads each prescription with
 * its items, passes it through the pre-check, and then writes either an error row or the built
 * item records, which go to tbforg and, on request, to the caller's line list. The fee record
 * follows the walk and the header record comes last, because it carries the final record count.
 * runSettlement finds its tables by alias, so they must be open before it starts.
 */
#include "settlement/settlement_run.h"

#include "core/domain/item.h"
#include "core/rules/text.h"
#include "core/schema/schema.h"
#include "core/store/io/utf8.h"
#include "core/store/opened_tables.h"
#include "core/store/transaction_guard.h"
#include "settlement/header_record.h"
#include "settlement/precheck.h"

#include <filesystem>
#include <unordered_map>

namespace wz::settlement {

void recreateSettlementTables(const std::string& orgDir) {
    for (const char* name : {"tbhiba", "tbfej", "tbforg", "tbforg6"}) {
        const std::string path = core::tablePath(orgDir, name);
        std::error_code ec;
        // A missing file is no error here, so the call also works in a directory that has none of
        // these tables yet.
        std::filesystem::remove(path, ec);
        core::createTable(core::tableDefn(name), core::tablePath(orgDir, name));
    }
}

std::string openSettlementTables(store::Session& s, const std::string& orgDir,
                                 const std::string& dataDir, bool nineCharStamp, bool withBno) {
    auto path = [&](const std::string& dir, const char* name) {
        return core::tablePath(dir, name);
    };
    // A table that cannot be opened closes again those opened before it.
    store::OpenedTables tables(s);
    tables.kinyit(path(orgDir, "tbfej"), "tbfej", "", true);
    tables.kinyit(path(orgDir, "tbhiba"), "tbhiba", "", true);
    // Both layouts go by the alias tbforg, so the run need not know which file it fills. The flag
    // must agree with nineCharStamp in the run's settings, by which runSettlement picks the record
    // layout.
    tables.kinyit(path(orgDir, nineCharStamp ? "tbforg6" : "tbforg"), "tbforg", "", true);
    tables.kinyit(path(orgDir, "forg"), "forg", "datum");
    tables.kinyit(path(orgDir, "forgtet"), "forgtet", "sorszam");
    tables.kinyit(path(orgDir, "cikkek"), "cikkek", "cikk");
    tables.kinyit(path(orgDir, "ceg"), "ceg");
    tables.kinyit(path(orgDir, "forghely"), "forghely");
    if (withBno) tables.kinyit(path(dataDir, "bnotorzs"), "bnotorzs", "bno");
    // Hands the list over to the caller, who closes the tables from here on.
    return tables.release();
}

namespace {

// Writes a record into a table whose fields carry the layout's names.
class RecordWriter {
public:
    // Resolves each layout field to its table position once, so that append can work by index. A
    // table lacking a field fails here, before a record is appended.
    RecordWriter(store::Table& table, const Layout& layout) : table_(table) {
        for (int i = 0; i < layout.count(); ++i) {
            const int f = table.fieldIndex(layout.name(i));
            if (f < 0)
                throw store::StoreError(store::ErrorCode::NotFound, table.path(),
                                        "no field " + layout.name(i));
            map_.push_back(f);
        }
    }
    // Also into `lines`, when given, as the record is stored (past its deleted mark).
    void append(const Record& r, ItemLines* lines = nullptr) {
        table_.appendBlank();
        for (size_t i = 0; i < map_.size(); ++i)
            table_.replace(map_[i], store::Value(r.get(static_cast<int>(i))));
        // Taken from the table after the fields are replaced, so the line matches the stored
        // record. The first byte is the deleted mark, which leaves recordLength - 1 bytes.
        if (lines)
            lines->push_back(std::string_view(reinterpret_cast<const char*>(table_.recordBytes()),
                                              table_.header().recordLength)
                                 .substr(1));
    }

private:
    store::Table& table_;
    // Indexed by the layout's field number; the value is the field number in the table.
    std::vector<int> map_;
};

// Remembers the answer for each item code, misses included, so a code that recurs in many
// prescriptions costs one seek.
class MasterCache {
public:
    explicit MasterCache(store::Table& cikkek) : t_(cikkek) {}
    ItemMaster operator()(std::string_view cikk) {
        std::string key(cikk);
        auto it = cache_.find(key);
        if (it != cache_.end()) return it->second;
        ItemMaster m;
        if (!key.empty() && t_.seek(key)) {
            // Set before the flags are read, so an item with a damaged flag still counts as found.
            m.found = true;
            try {
                m.egyedi = domain::logicalOrFalse(t_, "egyedi");
                m.cikkjavit = domain::logicalOrFalse(t_, "cikkjavit");
            } catch (const store::StoreError&) {
                // A damaged flag reads as not set.
            }
        }
        cache_.emplace(std::move(key), m);
        return m;
    }

private:
    store::Table& t_;
    std::unordered_map<std::string, ItemMaster> cache_;
};

void appendError(store::Table& tbhiba, const Prescription& p, int code, const std::string& text) {
    tbhiba.appendBlank();
    tbhiba.replace("hiba", store::Value(store::Decimal(code, 0)));
    tbhiba.replace("sorszam", store::Value(p.sorszam));
    tbhiba.replace("datum", store::Value(p.datum));
    tbhiba.replace("forghely", store::Value(p.forghely));
    tbhiba.replace("orvos", store::Value(p.orvos));
    // A value outside 0 to 9 is stored as 0: 7 stays 7, 12 becomes 0.
    tbhiba.replace("jog", store::Value(store::Decimal(p.jog >= 0 && p.jog <= 9 ? p.jog : 0, 0)));
    tbhiba.replace("hibamezo", store::Value(store::utf8Prefix(text, 20)));
}

// Adds one entry for each overflowing field. A null `p` marks a record that belongs to no single
// prescription, and the table name then serves as its label.
void noteOverflows(RunResult& result, const Prescription* p, const Record& r) {
    for (const auto& f : r.overflows())
        result.overflows.push_back((p ? std::string(core::trim(p->sorszam)) : r.layout().table()) +
                                   ": " + f);
}

} // namespace

RunResult runSettlement(store::Session& session, const RunInput& input, ItemLines* items) {
    const RunSettings& s = input.settings;
    RunResult result;
    result.settings = s;
    result.summary = Summary(s.afakor);

    // Counted without packing the table, which entry keeps open on other workstations.
    const uint32_t places = session.table("forghely").visibleCount();
    // Five visible places give 4; an empty table gives 0 rather than -1.
    result.telepsz = places > 0 ? static_cast<int>(places) - 1 : 0;

    store::Table& tbforg = session.table("tbforg");
    store::Table& tbfej = session.table("tbfej");
    store::Table& tbhiba = session.table("tbhiba");
    // The emptying comes before the guard opens its level, so a rollback of that level removes the
    // new records but does not bring back those of the previous run.
    tbforg.zap();
    tbfej.zap();
    tbhiba.zap();

    store::Table& forg = session.table("forg");
    store::Table& forgtet = session.table("forgtet");
    forg.setOrder("datum");
    forgtet.setOrder("sorszam");
    MasterCache master(session.table("cikkek"));
    store::Table* bno = session.find("bnotorzs");

    CheckContext ctx;
    ctx.datum1 = s.datum1;
    ctx.datum2 = s.datum2;
    // Without an open bnotorzs the diagnosis check stays off, even when it was asked for.
    ctx.checkBno = input.checkBno && bno != nullptr;
    // The pre-check and the record builder get the same callback and so share one cache. It refers
    // to a local object and must not be used after the run returns.
    ctx.master = [&](std::string_view c) { return master(c); };
    if (ctx.checkBno) {
        bno->setOrder("bno");
        ctx.bnoValid = [bno](std::string_view code, core::Date date) {
            if (code.empty() || !bno->seek(std::string(code))) return false;
            const std::string day = core::dtos(date);
            // The dates are compared as year-month-day text, where text order is date order. Both
            // end days count as valid: "20240131" passes for a code that ends on "20240131".
            return std::string(core::trim(bno->text("erv_kezd"))) <= day &&
                   day <= std::string(core::trim(bno->text("erv_vege")));
        };
    }

    // Lives outside the loop because the pre-check of one prescription must see what earlier ones
    // left in it.
    DuplicateCodes forvos;
    ItemRecordBuilder builder(s, result.summary, ctx.master);
    RecordWriter writer(tbforg, Layout::item(s.nineCharStamp));
    const std::string place(core::trim(input.forghely));

    // Rolls back only this run's level on a failure, never one its caller opened.
    store::TransactionGuard tx(session);
    forg.seekNear(store::Value(s.datum1));
    for (; !forg.eof(); forg.skip()) {
        Prescription p = readPrescription(forg);
        if (p.datum.empty()) continue; // a damaged date belongs to no period
        // Stopping at the first later date is right only because forg is walked in datum order.
        if (p.datum > s.datum2) break;
        // Prescriptions of other places are dropped before ellen1, so they leave nothing in
        // `forvos` and get no error row.
        if (!place.empty() && core::trim(p.forghely) != place) continue;
        readItems(forgtet, p);
        const CheckResult check = ellen1(p, ctx, forvos);
        if (check.code != 0) {
            appendError(tbhiba, p, check.code, check.text);
            ++result.rejected;
            continue;
        }
        PrescriptionRecords built = builder.build(p);
        for (const Record& r : built.records) {
            writer.append(r, items);
            noteOverflows(result, &p, r);
            ++result.records;
        }
        // The builder can return records together with an error code. Those records are kept and
        // counted, and the prescription gets an error row as well.
        if (built.code != 0) {
            appendError(tbhiba, p, built.code, built.errorText);
            ++result.rejected;
        }
    }
    if (builder.hasFee()) {
        const Record fee = builder.feeRecord();
        writer.append(fee, items);
        noteOverflows(result, nullptr, fee);
        ++result.records;
    }
    // Must follow the fee record, since the VAT parts and side totals are worked out from what has
    // been gathered by then.
    result.summary.close();
    result.korrdb = builder.korrdb();
    result.sumterit = builder.sumterit();
    // Forty item records and a fee record give a count of 41; the header itself is not counted.
    const Record header = headerRecord(s, result.records, 1);
    noteOverflows(result, nullptr, header);
    RecordWriter(tbfej, Layout::header()).append(header);
    // An exception before this point undoes the table writes, but lines already added to `items`
    // stay there, so the caller has to discard them.
    tx.commit();
    return result;
}

} // namespace wz::settlement
