#include "settlement/year_end_close.h"

#include "core/platform/files.h"
#include "core/platform/shortcut.h"
#include "core/rules/fs_routines.h"
#include "core/schema/schema.h"
#include "core/startup/error_texts.h"
#include "core/startup/fimas_copy.h"
#include "core/startup/reindex_run.h"
#include "core/store/transaction_guard.h"
#include "settlement/period_close.h"

#include <filesystem>

namespace wz::settlement {
namespace fs = std::filesystem;

namespace {

void step(store::CommitHooks* hooks, const char* where) {
    if (hooks) hooks->step(where);
}

// The table's file as it lies in the directory, found whatever its letter case.
std::optional<fs::path> tableFile(const std::string& dir, const std::string& name,
                                  const char* extension) {
    return core::findEntry(dir, name + extension);
}

void copyPerYear(const std::string& orgDir, int year) {
    const std::string y = std::to_string(year);
    for (const char* name : {"ceg", "forg", "forgtet", "cikkek"}) {
        for (const char* ext : {".dbf", ".cdx"}) {
            const auto from = tableFile(orgDir, name, ext);
            if (!from) continue;
            core::copyFile(*from, fs::path(orgDir) / (std::string(name) + y + ext));
        }
    }
}

// The purge and the new settlement state, committed together.
// The close holds the prescriptions exclusively from before the archive is taken until the
// purge is committed: a workstation still recording is found before anything is written, and
// the archive is the state the purge starts from.
void holdForClose(store::Session& session, const YearEndInput& in) {
    session.open(core::tablePath(in.orgDir, "forg"), store::openOptions("forg", "sorszam", true));
    session.open(core::tablePath(in.orgDir, "forgtet"),
                 store::openOptions("forgtet", "sorszam", true));
    session.open(core::tablePath(in.orgDir, "ceg"), store::openOptions("ceg"));
}

void purgeAndReset(store::Session& session, const YearEndInput& in, store::CommitHooks* hooks) {
    store::Table& forg = session.table("forg");
    store::Table& forgtet = session.table("forgtet");
    store::Table& ceg = session.table("ceg");
    const core::Date cutoff(in.year, 1, 1);
    {
        store::TransactionGuard tx(session);
        std::vector<std::string> removed;
        std::vector<uint32_t> records;
        for (forg.goTop(); !forg.eof(); forg.skip()) {
            if (in.keepYear && !(forg.date("datum") < cutoff)) continue;
            removed.push_back(forg.text("sorszam"));
            records.push_back(forg.recno());
        }
        for (uint32_t r : records) {
            forg.goTo(r);
            forg.deleteRecord();
        }
        for (const std::string& sorszam : removed) {
            // Items whose prescription is gone go with it.
            while (forgtet.seek(sorszam)) forgtet.deleteRecord();
        }
        if (!in.keepYear) {
            // Items left without a prescription belong to no year either. Collected first, so
            // the walk never steps over the records it has just deleted.
            std::vector<uint32_t> items;
            for (forgtet.goTop(); !forgtet.eof(); forgtet.skip()) items.push_back(forgtet.recno());
            for (uint32_t r : items) {
                forgtet.goTo(r);
                forgtet.deleteRecord();
            }
        }
        if (forg.visibleCount() == 0) forg.appendBlank();
        ceg.goTop();
        if (!ceg.hasRecord()) ceg.appendBlank();
        ceg.replace("tbzar", store::Value(in.closingDate));
        ceg.replace("tbsorsz", store::Value(store::Decimal(0, 0)));
        step(hooks, "purge written");
        session.setCommitHooks(hooks);
        try {
            tx.commit();
        } catch (...) {
            session.setCommitHooks(nullptr);
            throw;
        }
        session.setCommitHooks(nullptr);
    }
    step(hooks, "purge committed");
    // The deleted records are already invisible; packing only gives their room back.
    forg.pack();
    step(hooks, "forg packed");
    forgtet.pack();
    step(hooks, "forgtet packed");
    session.closeAll();
}

void removeFundSourceCopies(const std::string& dataDir) {
    if (!core::directoryExists(dataDir)) return;
    for (const core::DirEntry& e : core::listDirectory(dataDir)) {
        if (e.directory) continue;
        if (core::wildMatch("micikkek_*.dbf", e.name) || core::wildMatch("micikkek_*.cdx", e.name))
            core::removeFile(fs::path(dataDir) / e.name);
    }
}

// False when the queue is held elsewhere.
bool trimEreportQueue(store::Session& session, const std::string& queue, int year) {
    const auto path = core::resolvePath(queue);
    if (!path || !core::fileExists(*path)) return true;
    store::Table* t = nullptr;
    try {
        t = &session.open(path->string(), store::openOptions("ejelent", {}, true));
    } catch (const store::StoreError&) {
        return false;
    }
    {
        store::TransactionGuard tx(session);
        std::vector<uint32_t> old;
        for (t->goTop(); !t->eof(); t->skip()) {
            const core::Date dat = t->date("dat");
            if (!dat.empty() && dat.year() < year) old.push_back(t->recno());
        }
        for (uint32_t r : old) {
            t->goTo(r);
            t->deleteRecord();
        }
        tx.commit();
    }
    t->pack();
    session.close("ejelent");
    return true;
}

} // namespace

YearEndProposal proposeYearEnd(store::Session& session, const std::string& orgDir) {
    YearEndProposal p;
    {
        store::Table& ceg =
            session.open(core::tablePath(orgDir, "ceg"), store::openOptions("ye_ceg"));
        ceg.goTop();
        if (ceg.hasRecord() && !ceg.date("tbzar").empty()) p.year = ceg.date("tbzar").year();
        session.close("ye_ceg");
    }
    store::Table& forg =
        session.open(core::tablePath(orgDir, "forg"), store::openOptions("ye_forg", {}, true));
    forg.goBottom();
    if (forg.hasRecord() && !forg.date("datum").empty()) p.year = forg.date("datum").year();
    session.close("ye_forg");
    if (p.year > 0) p.closingDate = core::Date(p.year, 12, 31);
    return p;
}

std::string archiveDirectory(const std::string& mainDir, int year) {
    return mainDir + "_" + std::to_string(year);
}

YearEnd runYearEnd(store::Session& session, const YearEndInput& in, core::Messages& messages,
                   store::CommitHooks* hooks) {
    if (in.closingDate.empty() || in.closingDate.month() != 12 || in.closingDate.day() != 31) {
        if (!messages.yesNoWarning("Az utolsó TB zárás dátuma nem az év végére mutat.\n\n"
                                   "Mégis lezárja az évet?",
                                   "FIGYELEM!"))
            return YearEnd::Stopped;
    }
    session.closeAll();
    holdForClose(session, in);

    const std::string archive = archiveDirectory(in.mainDir, in.year);
    int failures = 0;
    const auto report = [&](const std::string& file, const std::string& reason) {
        messages.error(file + "\n" + reason, "Másolási hiba");
    };
    failures += core::fimas(in.mainDir, archive, "*.*", messages);
    failures += core::fimas(in.dataDir, fs::path(archive) / "DATA", "*.*", messages);
    failures += core::fimas(in.orgDir, fs::path(archive) / in.orgDirName, "*.*", messages);
    step(hooks, "archive copied");
    const std::string year = std::to_string(in.year);
    try {
        core::writeFileBytes(fs::path(archive) / "arhivev.txt", year);
    } catch (const std::exception& e) {
        ++failures;
        report((fs::path(archive) / "arhivev.txt").string(), core::failureText(e));
    }
    try {
        core::Shortcut sc;
        sc.name = fs::path(archive).filename().string() + "  ARCHIV";
        sc.program = fs::path(archive) / in.programFile;
        sc.workDir = archive;
        if (auto icon = core::findEntry(in.mainDir, "logo.ico")) sc.icon = *icon;
        core::createDesktopShortcut(sc, in.desktopDir);
    } catch (const std::exception& e) {
        ++failures;
        report(in.desktopDir, core::failureText(e));
    }
    step(hooks, "archive marked");

    const bool goOn =
        failures > 0 ? messages.question("Folytatja a zárást ?",
                                         "Az archiválás során " + std::to_string(failures) +
                                             " hiba történt!",
                                         core::Messages::Answer::No)
                     : messages.question("Indulhat az új év nyitása?", "Az archiválás megtörtént.",
                                         core::Messages::Answer::Yes);
    if (!goOn) {
        session.closeAll();
        return YearEnd::Stopped;
    }

    copyPerYear(in.orgDir, in.year);
    step(hooks, "year copied");
    purgeAndReset(session, in, hooks);

    removeFundSourceCopies(in.dataDir);
    step(hooks, "fund copies removed");
    messages.information("Az éves zárás megtörtént!", "");
    core::runReindex({in.orgDir, in.dataDir, in.vanbno}, "");
    step(hooks, "reindexed");
    removeSettlementCopies(in.tbfeladDir);
    step(hooks, "tbfelad emptied");
    const bool queue = trimEreportQueue(session, in.ereportQueue, in.year);
    step(hooks, "queue trimmed");
    return queue ? YearEnd::Closed : YearEnd::QueueLocked;
}

} // namespace wz::settlement
