#include "eprescription/load_step.h"

#include "core/domain/prescription_number.h"
#include "core/rules/text.h"
#include "core/schema/schema.h"
#include "core/store/numbering_lock.h"
#include "core/store/opened_tables.h"
#include "core/store/store_error.h"
#include "core/store/transaction_guard.h"
#include "eprescription/load_records.h"
#include "eprescription/work_rows.h"

#include <array>
#include <exception>
#include <filesystem>
#include <unordered_set>
#include <utility>
#include <vector>

namespace wz::eprescription {
namespace {

std::string indexPathOf(const std::string& tablePath) {
    std::filesystem::path p(tablePath);
    p.replace_extension(".cdx");
    return p.string();
}

// A prescription the walk decided to load, by its rows in evx: the load keeps this much of
// each and reads the rows again where it writes them.
struct Planned {
    uint32_t first = 0; // the record of its first row
    uint32_t end = 0;   // the record after its last row, 0 for the end of the table
    uint32_t problems = 0;
    std::array<char, 5> country{}; // country and form type codes
    bool recordedMeanwhile = false;
};

// The ids given to this load's prescriptions, every one 18 characters long.
struct IdHash {
    size_t operator()(const std::array<char, 18>& id) const {
        return std::hash<std::string_view>()(std::string_view(id.data(), id.size()));
    }
};
using IdSet = std::unordered_set<std::array<char, 18>, IdHash>;
std::array<char, 18> idKey(const std::string& id) {
    std::array<char, 18> key{};
    std::copy_n(id.begin(), std::min(id.size(), key.size()), key.begin());
    return key;
}

} // namespace

// A blank citizenship decides by itself, whatever the country code says. The other two tests
// ignore case and surrounding blanks.
bool hungarianPatient(std::string_view allamp, std::string_view orszagkod) {
    return core::isBlank(allamp) || core::asciiUpper(core::trim(orszagkod)) == "HU" ||
           core::asciiUpper(core::trim(allamp)) == "MAGYAR";
}

LoadResult loadWorkRows(store::Session& session, const ImportPaths& paths,
                        std::string_view forghely, core::Messages& messages,
                        CountryChooser& countries, core::Progress* progress) {
    LoadResult result;
    store::OpenedTables tables(session);
    store::Table& evx = tables.open(core::tablePath(paths.workDir, "evx"), "ev_evx");
    const WorkRowReader reader(evx);
    WorkRow row;
    bool anyUnmarked = false;
    bool unmarkedWithProblem = false;
    for (evx.goTop(); !evx.eof() && !unmarkedWithProblem; evx.skip()) {
        reader.read(row, RowPart::Marks);
        if (row.marked()) continue;
        anyUnmarked = true;
        if (!row.hiba.empty()) unmarkedWithProblem = true;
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
    IdSet loadedIds;
    auto recorded = [&](const std::string& id) {
        return loadedIds.count(idKey(id)) != 0 || forg.seek(id);
    };

    PrescriptionBuilder builder(cikkek, std::string(forghely));
    WidthCheck headerWidths(forg), lineWidths(forgtet);
    std::vector<Planned> planned;
    size_t lineCount = 0;
    const std::string noNumber;
    const std::string hungarian = "348  ";
    const size_t rowCount = evx.recordCount();
    LoadCounters& n = result.counters;
    // The walk reads evx once, a row ahead: `row` is the next row not yet taken.
    evx.goTop();
    auto fetch = [&] {
        if (evx.eof()) return false;
        reader.read(row);
        evx.skip();
        return true;
    };
    bool more = fetch();
    size_t walked = 0;
    WorkRow first;
    while (more) {
        if (progress && walked % 256 == 0) progress->progress(walked, rowCount);
        ++n.olvasott;
        bool refused = false;
        if (row.eVeny.empty() && row.pVeny.empty()) {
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
        testId(row.eVeny, "Már betöltött E-vény: ", "E-vény hosszhiba: ");
        testId(row.pVeny, "Már betöltött Papír-vény: ", "Papír-vény hosszhiba: ");
        if (refused || row.marked()) {
            ++(refused ? n.marLetezo : n.torolt);
            ++walked;
            more = fetch();
            continue;
        }

        // Numbered only at the append, under the numbering lock: the walk may wait on the
        // country dialog, and no other workstation should wait with it.
        std::swap(first, row);
        const std::string& id = first.id();
        Planned p;
        p.first = first.recno;
        builder.start(first);
        // A number that no field takes keeps the whole prescription out: loading it without
        // that line would be a wrong prescription. It is judged on the whole group, so a line
        // that cannot be priced counts only when nothing else keeps the prescription out.
        std::string fault = first.numberFault;
        std::string lineTooWide;
        std::exception_ptr priceFailure;
        size_t struck = 0, lines = 0, group = 0;
        auto takeLine = [&](const WorkRow& r) {
            if (!r.hiba.empty()) ++p.problems;
            ++lines;
            if (!fault.empty() || priceFailure) return;
            try {
                const OutRecord& line = builder.line(r, noNumber);
                if (lineTooWide.empty()) lineTooWide = lineWidths.tooWide(line);
            } catch (...) {
                priceFailure = std::current_exception();
            }
        };
        takeLine(first);
        ++group;
        while ((more = fetch()) && row.id() == id) {
            ++group;
            if (row.marked()) {
                ++struck;
                continue;
            }
            if (fault.empty()) fault = row.numberFault;
            takeLine(row);
        }
        p.end = more ? row.recno : 0;
        walked += group;
        auto refuse = [&](const std::string& text) {
            messages.warning(text + "), nem töltődött be: " + id, "");
            n.torolt += struck;
            n.hibas += group - struck;
        };
        if (!fault.empty()) {
            refuse("Hibás szám (" + fault);
            continue;
        }
        if (priceFailure) std::rethrow_exception(priceFailure);
        std::string tooWide = headerWidths.tooWide(builder.header(noNumber, hungarian));
        if (tooWide.empty()) tooWide = lineTooWide;
        if (!tooWide.empty()) {
            refuse("Túl nagy érték (" + tooWide);
            continue;
        }
        // Asked only for a prescription that loads.
        std::string country = hungarian;
        if (!hungarianPatient(first.allamp, first.orszagkod)) {
            // The work table never holds the form type column, so the dialog gets none.
            country = countries.choose(first.nev, first.allamp, "", first.eucard);
            country.resize(5, ' ');
        }
        std::copy_n(country.begin(), p.country.size(), p.country.begin());
        n.torolt += struck;
        n.hibas += p.problems;
        lineCount += lines;
        if (!first.eVeny.empty()) loadedIds.insert(idKey(first.eVeny));
        if (!first.pVeny.empty()) loadedIds.insert(idKey(first.pVeny));
        planned.push_back(p);
        ++n.betoltott;
    }
    loadedIds = IdSet();

    // Writes every planned prescription still to be loaded, its rows read again from evx.
    // `keep` decides on its first row whether it is written.
    auto writePlanned = [&](store::Table& headers, store::Table& lines, int firstNumber,
                            const auto& keep) {
        RecordWriter hw(headers), lw(lines);
        size_t done = 0;
        const size_t total = planned.size() + lineCount;
        int number = firstNumber;
        // Forward through evx in its order: the records are read ahead in large blocks.
        evx.goTop();
        for (Planned& p : planned) {
            while (!evx.eof() && evx.recno() != p.first) evx.skip();
            if (evx.eof())
                throw store::StoreError(store::ErrorCode::NotFound, evx.path(),
                                        "work row " + std::to_string(p.first) + " gone");
            reader.read(first, RowPart::Header);
            if (!keep(p, first)) continue;
            const std::string sorszam = domain::sorszamText(number++);
            builder.start(first);
            lw.append(builder.line(first, sorszam));
            for (evx.skip(); !evx.eof() && evx.recno() != p.end; evx.skip()) {
                reader.read(row, RowPart::Line);
                if (row.marked()) continue;
                lw.append(builder.line(row, sorszam));
                if (progress && ++done % 256 == 0) progress->progress(done, total);
            }
            hw.append(builder.header(sorszam, std::string(p.country.data(), p.country.size())));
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
            // None of this load's own records can be found here, since no two of its
            // prescriptions share an id.
            auto notRecordedMeanwhile = [&](Planned& p, const WorkRow& r) {
                if (!r.eVeny.empty() && forg.seek(r.eVeny)) {
                    lateRefusals.push_back("Már betöltött E-vény: " + r.eVeny);
                    p.recordedMeanwhile = true;
                }
                if (!r.pVeny.empty() && forg.seek(r.pVeny)) {
                    lateRefusals.push_back("Már betöltött Papír-vény: " + r.pVeny);
                    p.recordedMeanwhile = true;
                }
                if (!p.recordedMeanwhile) return true;
                --n.betoltott;
                ++n.marLetezo;
                n.hibas -= p.problems;
                return false;
            };
            if (planned.empty()) return;
            const int firstNumber = domain::sorszamValue(domain::nextSorszam(forg)).value();
            writePlanned(forg, forgtet, firstNumber, notRecordedMeanwhile);
            if (n.betoltott > 0) {
                result.firstNumber = firstNumber;
                result.lastNumber = firstNumber + int(n.betoltott) - 1;
            }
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
            writePlanned(th, tl, result.firstNumber,
                         [](const Planned& p, const WorkRow&) { return !p.recordedMeanwhile; });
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
    if (progress) progress->progress(rowCount, rowCount);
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
