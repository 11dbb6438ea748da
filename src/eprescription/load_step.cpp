#include "eprescription/load_step.h"

#include "core/domain/prescription_number.h"
#include "core/domain/text.h"
#include "core/rules/text.h"
#include "core/schema/schema.h"
#include "core/store/numbering_lock.h"
#include "core/store/opened_tables.h"
#include "core/store/store_error.h"
#include "core/store/transaction_guard.h"
#include "eprescription/eveny_columns.h"
#include "eprescription/line_computation.h"
#include "eprescription/read_step.h"
#include "eprescription/selection.h"

#include <filesystem>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

namespace wz::eprescription {
namespace {

using store::Value;

// The work row fields the load reads, taken out of evx once.
struct WorkRow {
    std::string eVeny, pVeny, jel, hiba, taj, irpecs, irpecssz, jogcim, irneak, kiadmlap, kgyig,
        allamp, orszagkod, nev, eucard, bno, szakpecs, helyett, felmeny, felttt, surg, kiadttt,
        kiadmeny, kiadgysz;
    store::Date kivd, kiadd, felird, szakd, szuld;
    std::string numberFault; // "kiadmeny: 100000" for a number that keeps it from loading
    bool marked() const { return markedLeftOut(jel); }
    // p_veny when there is one, else e_veny
    const std::string& id() const { return pVeny.empty() ? eVeny : pVeny; }
};

std::vector<WorkRow> readWorkRows(store::Table& evx) {
    std::vector<WorkRow> rows;
    auto txt = [&evx](const char* name) { return std::string(core::trim(evx.text(name))); };
    for (evx.goTop(); !evx.eof(); evx.skip()) {
        WorkRow r;
        r.eVeny = txt("e_veny");
        r.pVeny = txt("p_veny");
        r.jel = evx.text("jel");
        r.hiba = txt("hiba");
        r.taj = txt("taj");
        r.irpecs = txt("irpecs");
        r.irpecssz = txt("irpecssz");
        r.jogcim = txt("jogcim");
        r.irneak = txt("irneak");
        r.kiadmlap = txt("kiadmlap");
        r.kgyig = txt("kgyig");
        r.allamp = txt("allamp");
        r.orszagkod = txt("orszagkod");
        r.nev = txt("nev");
        r.eucard = txt("eucard");
        r.bno = txt("bno");
        r.szakpecs = txt("szakpecs");
        r.helyett = evx.text("helyett");
        r.felmeny = txt("felmeny");
        r.felttt = txt("felttt");
        r.surg = evx.text("surg");
        r.kiadttt = txt("kiadttt");
        r.kiadmeny = txt("kiadmeny");
        r.kiadgysz = txt("kiadgysz");
        r.kivd = evx.date("kivd");
        r.kiadd = evx.date("kiadd");
        r.felird = evx.date("felird");
        r.szakd = evx.date("szakd");
        r.szuld = evx.date("szuld");
        for (const NumberColumn& n : numberColumns()) {
            if (!n.loaded || !r.numberFault.empty()) continue;
            const std::string text = txt(n.name);
            if (checkNumber(text, n.field, n.negativeAllowed) != NumberFault::None)
                r.numberFault = std::string(n.name) + ": " + text;
        }
        rows.push_back(std::move(r));
    }
    return rows;
}

// The first character in capitals; the accented letters of Hungarian included.
std::string upperFirst(std::string_view utf8) {
    if (utf8.empty()) return {};
    const auto b = static_cast<unsigned char>(utf8[0]);
    const size_t len = b < 0x80 ? 1 : (b & 0xE0) == 0xC0 ? 2 : (b & 0xF0) == 0xE0 ? 3 : 4;
    return domain::hungarianUpper(utf8.substr(0, len));
}

// One record to append, field by name: received tables may order their fields differently.
using OutRecord = std::vector<std::pair<const char*, Value>>;

class RecordWriter {
public:
    explicit RecordWriter(store::Table& table) : table_(table) {}
    void append(const OutRecord& record) {
        table_.appendBlank();
        for (const auto& [name, value] : record) {
            // Every replace re-keys the record in each tag: a value the blank record already
            // holds is not written.
            if (isBlankValue(value)) continue;
            const int idx = index(name);
            if (idx < 0) continue; // an older received table without the field
            const auto* text = std::get_if<std::string>(&value);
            if (text && keepsLastCharacters(name)) {
                const auto width = size_t(table_.field(idx).length);
                table_.replace(idx, Value(std::string(core::rightChars(*text, width))));
            } else {
                table_.replace(idx, value);
            }
        }
    }

private:
    static bool isBlankValue(const Value& v) {
        if (const auto* t = std::get_if<std::string>(&v)) return core::isBlank(*t);
        if (const auto* d = std::get_if<store::Decimal>(&v)) return d->isZero();
        if (const auto* d = std::get_if<store::Date>(&v)) return d->empty();
        return false;
    }
    // The specialist's stamp is stored by its last digits where the field is narrower.
    static bool keepsLastCharacters(const char* name) { return std::string_view(name) == "szpecs"; }
    int index(const char* name) {
        auto it = indexes_.find(name);
        if (it != indexes_.end()) return it->second;
        const int idx = table_.fieldIndex(name);
        indexes_.emplace(name, idx);
        return idx;
    }
    store::Table& table_;
    std::unordered_map<std::string, int> indexes_;
};

// The first value of the record that its field in `table` cannot hold, as "name: value"; empty
// when every one fits. A received table may be narrower than ours.
std::string valueTooWide(const OutRecord& record, store::Table& table) {
    for (const auto& [name, value] : record) {
        const auto* d = std::get_if<store::Decimal>(&value);
        if (!d) continue;
        const int idx = table.fieldIndex(name);
        if (idx < 0) continue;
        const auto& f = table.field(idx);
        const std::optional<store::Decimal> stored = d->rescaled(f.decimals);
        if (!stored || stored->toString().size() > size_t(f.length))
            return std::string(name) + ": " + d->toString();
    }
    return {};
}

// The item master record of a line's item, read once per item of the load; nullopt when the
// item is not in the item master.
const std::optional<domain::Item>&
masterItem(store::Table& cikkek, const std::string& code,
           std::unordered_map<std::string, std::optional<domain::Item>>& cache) {
    auto it = cache.find(code);
    if (it != cache.end()) return it->second;
    std::optional<domain::Item> m;
    if (!code.empty() && cikkek.seek(code)) m = domain::readItem(cikkek);
    return cache.emplace(code, std::move(m)).first->second;
}

std::string indexPathOf(const std::string& tablePath) {
    std::filesystem::path p(tablePath);
    p.replace_extension(".cdx");
    return p.string();
}

} // namespace

std::string headerStamp(std::string_view irpecs, std::string_view irpecssz) {
    const std::string_view stamp = core::trim(irpecs);
    if (stamp.size() == 5) return "0" + std::string(stamp) + std::string(irpecssz);
    if (stamp.size() == 6) return std::string(stamp) + std::string(irpecssz);
    return {};
}

std::string monthsBetween(store::Date felird, store::Date szakd) {
    const int a = 12 * felird.year() + felird.month();
    const int b = 12 * szakd.year() + szakd.month();
    const int diff = a > b ? a - b : b - a;
    if (diff > 96) return "99";
    return std::string(1, char('0' + diff / 10)) + char('0' + diff % 10);
}

bool hungarianPatient(std::string_view allamp, std::string_view orszagkod) {
    return core::isBlank(allamp) || core::asciiUpper(core::trim(orszagkod)) == "HU" ||
           core::asciiUpper(core::trim(allamp)) == "MAGYAR";
}

LoadResult loadWorkRows(store::Session& session, const ImportPaths& paths,
                        std::string_view forghely, core::Messages& messages,
                        CountryChooser& countries, Progress* progress) {
    LoadResult result;
    store::OpenedTables tables(session);
    std::vector<WorkRow> rows;
    {
        store::Table& evx = tables.open(core::tablePath(paths.workDir, "evx"), "ev_evx");
        rows = readWorkRows(evx);
        tables.closeAll();
    }
    bool anyUnmarked = false;
    bool unmarkedWithProblem = false;
    for (const WorkRow& r : rows) {
        if (r.marked()) continue;
        anyUnmarked = true;
        if (!r.hiba.empty()) unmarkedWithProblem = true;
    }
    if (!anyUnmarked) {
        messages.warning("Nincs feldolgozható tétel!", "");
        return result;
    }
    if (unmarkedWithProblem &&
        !messages.yesNoWarning("Van(nak) tétel(ek), melyek a betöltés után vizsgálatra / "
                               "kiegészítésre szorul(nak)!\nFolytatja ?",
                               "FIGYELEM !")) {
        result.status = LoadStatus::Declined;
        return result;
    }

    store::Table& forg = tables.open(core::tablePath(paths.orgDir, "forg"), "ev_forg");
    store::Table& forgtet = tables.open(core::tablePath(paths.orgDir, "forgtet"), "ev_forgtet");
    store::Table& cikkek =
        tables.open(core::tablePath(paths.orgDir, "cikkek"), "ev_cikkek", "cikk");
    const std::string tmpforgPath = core::tablePath(paths.workDir, "tmpforg");
    const std::string tmpforgtetPath = core::tablePath(paths.workDir, "tmpforgtet");
    // The work tables start without their index: it is built in one go once they are filled,
    // which costs far less than keeping every tag up to date through each write.
    for (const auto& [name, path] :
         {std::pair{"tmpforg", tmpforgPath}, {"tmpforgtet", tmpforgtetPath}}) {
        std::filesystem::remove(indexPathOf(path));
        store::Session::createTable(path, core::fieldSpecs(core::tableDefn(name)));
    }

    forg.setOrder("orvos");
    // Ids loaded by this load: a prescription that appears again further down the file, after
    // other ones, is already recorded as far as the user is concerned.
    std::unordered_set<std::string> loadedIds;
    auto recorded = [&](const std::string& id) {
        return loadedIds.count(id) != 0 || forg.seek(id);
    };

    std::vector<OutRecord> headers;
    std::vector<OutRecord> lines;
    std::vector<size_t> lineOwners; // the header of each line, by its place in `headers`
    std::vector<bool> lineHasProblem;
    std::vector<std::pair<std::string, std::string>> headerIds; // e_veny, p_veny of each header
    std::unordered_map<std::string, std::optional<domain::Item>> items;
    const std::string place(forghely);
    LoadCounters& n = result.counters;
    size_t i = 0;
    while (i < rows.size()) {
        if (progress && i % 256 == 0) progress->progress(i, rows.size());
        const WorkRow& first = rows[i];
        ++n.olvasott;
        bool refused = false;
        if (first.eVeny.empty() && first.pVeny.empty()) {
            messages.warning("E-vény / Papír-vény hiány!", "");
            refused = true;
        }
        auto testId = [&](const std::string& id, const char* recordedText, const char* lengthText) {
            if (id.empty()) return;
            if (id.size() != 18) {
                messages.warning(lengthText + id, "");
                refused = true;
            } else if (recorded(id)) {
                messages.warning(recordedText + id, "");
                refused = true;
            }
        };
        testId(first.eVeny, "Már betöltött E-vény: ", "E-vény hosszhiba: ");
        testId(first.pVeny, "Már betöltött Papír-vény: ", "Papír-vény hosszhiba: ");
        if (refused) {
            ++n.marLetezo;
            ++i;
            continue;
        }
        if (first.marked()) {
            ++n.torolt;
            ++i;
            continue;
        }

        // Numbered only at the append, under the numbering lock: the walk may wait on the
        // country dialog, and no other workstation should wait with it.
        const size_t prescription = headers.size();
        const std::string id = first.id();
        size_t end = i;
        while (end < rows.size() && rows[end].id() == id) ++end;
        // A number that no field takes keeps the whole prescription out: loading it without
        // that line would be a wrong prescription.
        std::string fault;
        for (size_t k = i; k < end && fault.empty(); ++k)
            if (k == i || !rows[k].marked()) fault = rows[k].numberFault;
        auto refuse = [&](const std::string& text) {
            messages.warning(text + "), nem töltődött be: " + id, "");
            for (size_t k = i; k < end; ++k) {
                if (k > i && rows[k].marked())
                    ++n.torolt;
                else
                    ++n.hibas;
            }
            i = end;
        };
        if (!fault.empty()) {
            refuse("Hibás szám (" + fault);
            continue;
        }
        const int jog = jognum(core::asciiUpper(first.jogcim));
        const int64_t fmenny = hundredthsOf(first.felmeny);

        domain::Money sertek, stbtam, sterit;
        std::vector<OutRecord> groupLines;
        std::vector<bool> groupProblems;
        size_t struck = 0;
        for (size_t j = i; j < end; ++j) {
            const WorkRow& r = rows[j];
            if (j > i && r.marked()) {
                ++struck;
                continue;
            }
            const std::optional<domain::Item>& m = masterItem(cikkek, r.kiadttt, items);
            const store::Decimal rowFmenny(hundredthsOf(r.felmeny), 2);
            store::Decimal menny(hundredthsOf(r.kiadmeny), 2);
            if (menny.isZero()) menny = rowFmenny;
            const LoadedLine loaded =
                computeLine(m ? &*m : nullptr, jog, first.kivd, r.kiadttt, menny);
            const domain::LineValues& v = loaded.values;
            sertek += v.ertek;
            stbtam += v.tbtam;
            sterit += v.terit;
            groupProblems.push_back(!r.hiba.empty());
            groupLines.push_back({{"sorszam", Value(std::string())},
                                  {"cikk", Value(r.kiadttt)},
                                  {"cikknev", Value(m ? m->cikknev : std::string())},
                                  {"kisz", Value(m ? m->kisz : std::string())},
                                  {"menny", Value(menny)},
                                  {"far", Value(v.far.toDecimal())},
                                  {"tbar", Value(v.tbar.toDecimal())},
                                  {"tbft", Value(v.tbft.toDecimal())},
                                  {"tbsz", Value(m ? m->tbsz : std::string())},
                                  {"kvaft", Value(v.kvaft.toDecimal())},
                                  {"etbft", Value(v.etbft.toDecimal())},
                                  {"etbar", Value(loaded.etbar.toDecimal())},
                                  {"afa", Value(m ? m->afa : std::string())},
                                  {"ertek", Value(v.ertek.toDecimal())},
                                  {"tbtam", Value(v.tbtam.toDecimal())},
                                  {"terit", Value(v.terit.toDecimal())},
                                  {"tip", Value(std::string("A"))},
                                  {"gyartszam", Value(r.kiadgysz)},
                                  {"fcikk", Value(r.felttt)},
                                  {"fmenny", Value(rowFmenny)},
                                  {"orvos", Value(id)}});
        }
        OutRecord header{{"sorszam", Value(std::string())},
                         {"datum", Value(first.kivd)},
                         {"forghely", Value(place)},
                         {"jog", Value(store::Decimal(jog, 0))},
                         {"antsz", Value(first.irneak)},
                         {"orvos", Value(id)},
                         {"taj", Value(first.taj)},
                         {"pecset", Value(headerStamp(first.irpecs, first.irpecssz))},
                         {"szpecs", Value(first.szakpecs)},
                         {"fdat", Value(first.felird)},
                         {"bdat", Value(first.kivd)},
                         {"kdat", Value(first.kiadd)},
                         {"szuldat", Value(first.szuld)},
                         {"kgyszam", Value(first.kgyig)},
                         {"munkalap", Value(first.kiadmlap)},
                         {"orszag", Value(std::string("348"))},
                         {"nyomtip", Value(std::string("  "))},
                         {"sertek", Value(sertek.toDecimal())},
                         {"stbtam", Value(stbtam.toDecimal())},
                         {"sterit", Value(sterit.toDecimal())},
                         {"bno", Value(first.bno)},
                         {"szjdat", Value(monthsBetween(first.felird, first.szakd))},
                         {"hely", Value(upperFirst(first.helyett))},
                         {"fmenny", Value(store::Decimal(fmenny, 2))},
                         {"fttt", Value(first.felttt)},
                         {"cito", Value(upperFirst(first.surg))}};
        std::string tooWide = valueTooWide(header, forg);
        for (size_t k = 0; k < groupLines.size() && tooWide.empty(); ++k)
            tooWide = valueTooWide(groupLines[k], forgtet);
        if (!tooWide.empty()) {
            refuse("Túl nagy érték (" + tooWide);
            continue;
        }
        // Asked only for a prescription that loads.
        if (!hungarianPatient(first.allamp, first.orszagkod)) {
            // The work table never holds the form type column, so the dialog gets none.
            std::string answer = countries.choose(first.nev, first.allamp, "", first.eucard);
            answer.resize(5, ' ');
            for (auto& [name, value] : header) {
                if (std::string_view(name) == "orszag") value = Value(answer.substr(0, 3));
                if (std::string_view(name) == "nyomtip") value = Value(answer.substr(3, 2));
            }
        }
        n.torolt += struck;
        for (size_t k = 0; k < groupLines.size(); ++k) {
            if (groupProblems[k]) ++n.hibas;
            lineOwners.push_back(prescription);
            lineHasProblem.push_back(groupProblems[k]);
            lines.push_back(std::move(groupLines[k]));
        }
        headers.push_back(std::move(header));
        headerIds.emplace_back(first.eVeny, first.pVeny);
        loadedIds.insert(first.eVeny);
        loadedIds.insert(first.pVeny);
        ++n.betoltott;
        i = end;
    }

    auto appendAll = [&](store::Table& h, store::Table& l) {
        RecordWriter hw(h), lw(l);
        size_t done = 0;
        const size_t total = headers.size() + lines.size();
        for (const OutRecord& r : headers) {
            hw.append(r);
            if (progress && ++done % 256 == 0) progress->progress(done, total);
        }
        for (const OutRecord& r : lines) {
            lw.append(r);
            if (progress && ++done % 256 == 0) progress->progress(done, total);
        }
    };
    std::vector<std::string> lateRefusals;
    // From reading the next number to the commit no other writer may number: a second
    // workstation saving meanwhile would otherwise take the same numbers.
    try {
        store::commitNumbered(session, forg, [&] {
            // Another workstation may have recorded one of these prescriptions since the walk
            // looked: what is stored now decides. The boxes wait until the lock is released.
            std::vector<bool> recordedMeanwhile(headers.size(), false);
            for (size_t k = 0; k < headers.size(); ++k) {
                const auto& [eVeny, pVeny] = headerIds[k];
                if (!eVeny.empty() && forg.seek(eVeny)) {
                    lateRefusals.push_back("Már betöltött E-vény: " + eVeny);
                    recordedMeanwhile[k] = true;
                }
                if (!pVeny.empty() && forg.seek(pVeny)) {
                    lateRefusals.push_back("Már betöltött Papír-vény: " + pVeny);
                    recordedMeanwhile[k] = true;
                }
            }
            if (!lateRefusals.empty()) {
                std::vector<OutRecord> keptHeaders, keptLines;
                std::vector<size_t> keptOwners;
                std::vector<size_t> newPlace(headers.size());
                for (size_t k = 0; k < headers.size(); ++k) {
                    if (recordedMeanwhile[k]) {
                        --n.betoltott;
                        ++n.marLetezo;
                        continue;
                    }
                    newPlace[k] = keptHeaders.size();
                    keptHeaders.push_back(std::move(headers[k]));
                }
                for (size_t j = 0; j < lines.size(); ++j) {
                    if (recordedMeanwhile[lineOwners[j]]) {
                        if (lineHasProblem[j]) --n.hibas;
                        continue;
                    }
                    keptOwners.push_back(newPlace[lineOwners[j]]);
                    keptLines.push_back(std::move(lines[j]));
                }
                headers = std::move(keptHeaders);
                lines = std::move(keptLines);
                lineOwners = std::move(keptOwners);
            }
            if (!headers.empty()) {
                const int firstNumber = domain::sorszamValue(domain::nextSorszam(forg)).value();
                // sorszamText refuses a number past the last before anything is written.
                for (size_t k = 0; k < headers.size(); ++k)
                    headers[k][0].second = Value(domain::sorszamText(firstNumber + int(k)));
                for (size_t j = 0; j < lines.size(); ++j)
                    lines[j][0].second = headers[lineOwners[j]][0].second;
                result.firstNumber = firstNumber;
                result.lastNumber = firstNumber + int(headers.size()) - 1;
            }
            appendAll(forg, forgtet);
        });
    } catch (const store::StoreError& e) {
        // Past its commit point the load holds: the next opening finishes writing it.
        if (e.code() != store::ErrorCode::Committed) throw;
        result.afterCommitFailure = e.what();
    }
    // From here on the prescriptions are in forg and forgtet: whatever fails now must say so
    // rather than pass for a load that changed nothing.
    result.status = LoadStatus::Loaded;
    if (result.afterCommitFailure.empty()) {
        try {
            store::OpenedTables work(session);
            store::OpenOptions unindexed = store::openOptions("ev_tmpforg", {}, true);
            unindexed.repairIndex = false;
            store::Table& th = work.open(tmpforgPath, unindexed);
            unindexed.alias = "ev_tmpforgtet";
            store::Table& tl = work.open(tmpforgtetPath, unindexed);
            store::TransactionGuard tx(session);
            appendAll(th, tl);
            tx.commit();
            th.rebuildIndex(core::tableDefn("tmpforg").tags);
            tl.rebuildIndex(core::tableDefn("tmpforgtet").tags);
        } catch (const std::exception& e) {
            result.afterCommitFailure = e.what();
        }
    }
    try {
        tables.closeAll();
    } catch (const std::exception& e) {
        if (result.afterCommitFailure.empty()) result.afterCommitFailure = e.what();
    }
    if (progress) progress->progress(rows.size(), rows.size());
    for (const std::string& text : lateRefusals) messages.warning(text, "");
    if (!result.afterCommitFailure.empty()) {
        messages.warning(committedText(result) + "\n" + result.afterCommitFailure, "");
        return result;
    }
    messages.information("A beolvasás megtörtént.", "");
    return result;
}

std::string committedText(const LoadResult& r) {
    std::string text =
        "A betöltés a forgalomba megtörtént: " + std::to_string(r.counters.betoltott) + " vény";
    if (r.counters.betoltott > 0)
        text += " (sorszám " + std::to_string(r.firstNumber) + " - " +
                std::to_string(r.lastNumber) + ")";
    return text + ", de utána hiba történt:";
}

} // namespace wz::eprescription
