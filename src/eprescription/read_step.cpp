/*
 * Takes a prescription export file into the evx work table, which loadWorkRows later turns into
 * prescriptions. readExport judges the request and the file before it touches a table, then opens
 * forg and cikkek, makes evx anew and passes them to readRows. That function keeps the lines whose
 * dispensing date and status were asked for, brings ids, codes and numbers to one form and stores
 * a problem text with each row that has one. Lookups tells it what is already recorded. A file
 * that turns out unreadable half way ends with evx made anew and the counts reset.
 */
#include "eprescription/read_step.h"
#include "core/startup/error_handler.h"

#include "core/rules/text.h"
#include "core/schema/schema.h"
#include "core/store/opened_tables.h"
#include "core/store/transaction_guard.h"
#include "eprescription/eveny_columns.h"
#include "eprescription/selection.h"

#include <filesystem>
#include <memory>
#include <unordered_map>

namespace wz::eprescription {
namespace {

namespace fs = std::filesystem;

// evx is a work table rebuilt at every read: it is written in slices, so a big export does not
// hold every row in one transaction's memory.
constexpr size_t kRowsPerCommit = 2000;

// Answers whether a prescription or an item is already stored. The seeks go by each table's
// current order, so forg must be opened on "orvos" and cikkek on "cikk", as readExport does; both
// tables must outlive this object.
class Lookups {
public:
    Lookups(store::Table& forgByOrvos, store::Table& cikkekByCikk)
        : forg_(forgByOrvos), cikkek_(cikkekByCikk) {}

    bool prescriptionRecorded(const std::string& idUtf8) { return forg_.seek(idUtf8); }
    // Both answers are remembered, found or not, so an item repeated through the file costs one
    // seek. An empty code counts as missing without a seek.
    bool itemInMaster(const std::string& codeUtf8) {
        if (codeUtf8.empty()) return false;
        auto it = items_.find(codeUtf8);
        if (it != items_.end()) return it->second;
        const bool found = cikkek_.seek(codeUtf8);
        items_.emplace(codeUtf8, found);
        return found;
    }

private:
    store::Table& forg_;
    store::Table& cikkek_;
    std::unordered_map<std::string, bool> items_;
};

// The rows of the file into evx, in slices of their own transactions.
void readRows(ExportReader& reader, ExportLine& line, ReadResult& result,
              const ReadRequest& request, store::Table& evx, Lookups& lookups,
              store::Session& session, core::Progress* progress) {
    // One column number serves line.text, line.dates and the field of evx alike, so the three must
    // keep the same column order.
    const EvenyColumns& c = evenyColumns();
    const std::string& forghely = request.forghely;
    // A failure half way rolls back the slice it is in.
    std::unique_ptr<store::TransactionGuard> tx;
    size_t inSlice = 0;
    // An empty value writes nothing, and the field keeps what it had.
    auto put = [&evx](int field, const std::string& cp1250) {
        if (!cp1250.empty()) evx.replace(field, store::Value(windows1250ToUtf8(cp1250)));
    };
    while (reader.next(line)) {
        ++result.lines;
        // The total is passed as 0 while reading; readExport reports the real one at the end.
        if (progress && result.lines % 256 == 0) progress->progress(result.lines, 0);
        const store::Date kiadd = line.dates[size_t(c.kiadd)];
        // Both ends of the period are included, and a line without a dispensing date is dropped.
        // Dropped lines still count in result.lines, but not in kept.
        if (kiadd.empty() || kiadd < request.from || kiadd > request.to) continue;
        if (!statusSelected(line.text[size_t(c.rpsta)])) continue;

        // Begun only by a row that is kept, so a stretch of filtered lines opens no transaction.
        if (!tx) tx = std::make_unique<store::TransactionGuard>(session);
        evx.appendBlank();
        if (!forghely.empty()) evx.replace(c.forghely, store::Value(forghely));
        for (int f : c.copied) {
            // The text wins; the parsed date is written only where the column's text is empty.
            if (line.text[size_t(f)].empty()) {
                if (!line.dates[size_t(f)].empty())
                    evx.replace(f, store::Value(line.dates[size_t(f)]));
            } else {
                put(f, line.text[size_t(f)]);
            }
        }
        auto& t = line.text;
        const std::string pVeny = normaliseId(t[size_t(c.p_veny)]);
        const std::string eVeny = normaliseId(t[size_t(c.e_veny)]);
        const std::string felttt = normaliseCode(t[size_t(c.felttt)]);
        std::string kiadttt = normaliseCode(t[size_t(c.kiadttt)]);
        // A dispensed code that is missing or of another length than nine: the prescribed one.
        if (core::trim(kiadttt).size() != 9) kiadttt = felttt;
        put(c.p_veny, pVeny);
        put(c.e_veny, eVeny);
        put(c.felttt, felttt);
        put(c.kiadttt, kiadttt);
        put(c.irpecs, std::string(core::trim(t[size_t(c.irpecs)])));
        put(c.irpecssz, normaliseStampSerial(t[size_t(c.irpecssz)]));
        put(c.irneak, zeroFilled(t[size_t(c.irneak)], 9));
        put(c.taj, zeroFilled(t[size_t(c.taj)], 9));
        put(c.szakpecs, zeroFilled(t[size_t(c.szakpecs)], 7));
        for (int f : c.numbers) put(f, pointsToCommas(t[size_t(f)]));

        const std::string eTrim(core::trim(eVeny));
        const std::string pTrim(core::trim(pVeny));
        RowFacts facts;
        facts.dateMissing = line.dates[size_t(c.kivd)].empty() || kiadd.empty() ||
                            line.dates[size_t(c.felird)].empty();
        facts.eVeny = eTrim;
        facts.pVeny = pTrim;
        // Only an id of the full 18 characters is sought; loadWorkRows refuses any other length.
        if (eTrim.size() == 18)
            facts.eVenyRecorded = lookups.prescriptionRecorded(windows1250ToUtf8(eTrim));
        if (pTrim.size() == 18)
            facts.pVenyRecorded = lookups.prescriptionRecorded(windows1250ToUtf8(pTrim));
        // Judged after the fallback above: a line with an eight-character dispensed code is looked
        // up by its prescribed code.
        facts.itemInMaster = lookups.itemInMaster(windows1250ToUtf8(core::trim(kiadttt)));
        // The check runs on the text of the line, not on the value written to evx, and gathers
        // what is wrong with every number column into one text.
        for (const NumberColumn& n : numberColumns())
            facts.numbers +=
                numberProblem(n.name, checkNumber(t[size_t(n.column)], n.field, n.negativeAllowed));
        const std::string hiba = problemText(facts);
        // The row is kept all the same; loadWorkRows asks the user before loading when an unmarked
        // row carries such a text.
        if (!hiba.empty()) {
            evx.replace(c.hiba, store::Value(hiba));
            ++result.withProblems;
        }
        ++result.kept;
        // The guard must go after its commit, so that the next kept row begins a new one. With
        // 4500 kept rows, two slices of 2000 are committed here and the last 500 after the loop;
        // with 4000 nothing is left over.
        if (++inSlice == kRowsPerCommit) {
            tx->commit();
            tx.reset();
            inSlice = 0;
        }
    }
    if (tx) tx->commit();
}

} // namespace

void createTemplate(const ImportPaths& paths) {
    core::createTable(core::tableDefn("eveny"), core::tablePath(paths.workDir, "eveny"));
}

// Only the first character decides, and only a capital T counts.
bool markedLeftOut(std::string_view jel) {
    return !jel.empty() && jel.front() == 'T';
}

// Works on the current record of evx and changes only the first character of the mark. An empty
// mark is widened to one space first, so that there is a character to set: "" becomes "T", and "T"
// becomes " ".
void toggleMark(store::Table& evx) {
    const std::string jel = evx.text("jel");
    std::string next = jel.empty() ? std::string(" ") : jel;
    next[0] = markedLeftOut(jel) ? ' ' : 'T';
    evx.replace("jel", store::Value(next));
}

int unreadableExportFile(core::Messages& messages, const std::string& path) {
    return core::offerToDeleteUnreadableExport(messages, path);
}

// errRet is set only when the file proves unreadable, at opening or half way; otherwise it keeps
// the caller's value.
ReadResult readExport(store::Session& session, const ImportPaths& paths, const ReadRequest& request,
                      core::Messages& messages, int& errRet, core::Progress* progress) {
    ReadResult result;
    // Without both dates and a file name it returns the default result, with no message.
    if (request.from.empty() || request.to.empty() || core::isBlank(request.file)) return result;
    std::error_code ec;
    // With the error code the check does not throw: a path that cannot be examined counts as
    // missing.
    if (!fs::exists(request.file, ec)) {
        messages.warning("Nincs beolvasható fájl!", "");
        result.status = ReadStatus::FileMissing;
        return result;
    }

    // The whole file is judged before any table is touched, so a file that cannot be taken in
    // leaves everything as it was.
    std::unique_ptr<ExportReader> reader;
    try {
        reader = ExportReader::open(request.file, exportColumns());
    } catch (const UnreadableExport&) {
        errRet = unreadableExportFile(messages, request.file);
        result.status = ReadStatus::Unreadable;
        return result;
    }
    result.encoding = reader->encoding();

    // The screen's own handles on the template and the work table go first: both are made anew.
    for (const char* alias : {"eveny", "evx"})
        if (session.isOpen(alias)) session.close(alias);
    store::OpenedTables tables(session);
    if (!fs::exists(core::tablePath(paths.workDir, "eveny"))) createTemplate(paths);
    store::Table& forg = tables.open(core::tablePath(paths.orgDir, "forg"), "ev_forg", "orvos");
    store::Table& cikkek =
        tables.open(core::tablePath(paths.orgDir, "cikkek"), "ev_cikkek", "cikk");
    // Only now, with every table it needs at hand, is the earlier read's work table replaced.
    const std::string evxPath = core::tablePath(paths.workDir, "evx");
    core::createTable(core::tableDefn("evx"), evxPath);
    store::Table& evx = tables.open(evxPath, "ev_evx");
    Lookups lookups(forg, cikkek);

    ExportLine line;
    try {
        readRows(*reader, line, result, request, evx, lookups, session, progress);
    } catch (const UnreadableExport&) {
        // The file failed half way: no half read is left to load.
        tables.closeAll();
        // Slices committed before the failure would otherwise stay: after 4500 kept rows the
        // rollback removes 500 and leaves 4000.
        core::createTable(core::tableDefn("evx"), evxPath);
        errRet = unreadableExportFile(messages, request.file);
        result = ReadResult{};
        result.status = ReadStatus::Unreadable;
        return result;
    }
    tables.closeAll();
    if (progress) progress->progress(result.lines, result.lines);

    // The earlier read's rows are gone by now, so evx is left empty.
    if (result.kept == 0) {
        messages.warning("Nincs feldolgozható tétel!", "");
        result.status = ReadStatus::NoRows;
        return result;
    }
    result.status = ReadStatus::Read;
    return result;
}

} // namespace wz::eprescription
