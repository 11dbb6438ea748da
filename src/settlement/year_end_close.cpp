#include "settlement/year_end_close.h"

#include "core/platform/files.h"
#include "core/platform/shortcut.h"
#include "core/rules/fs_routines.h"
#include "core/rules/run_state.h"
#include "core/schema/schema.h"
#include "core/startup/error_texts.h"
#include "core/startup/fimas_copy.h"
#include "core/startup/reindex_run.h"
#include "core/store/tag_keys.h"
#include "core/store/transaction_guard.h"
#include "settlement/period_close.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <future>
#include <unordered_set>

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

// What the close writes before it commits, each under a temporary name beside its own. Put in
// place just before the purge commits; taken back when the commit fails before its commit
// point, so a failed close leaves nothing; kept once the commit holds.
class Staged {
public:
    static fs::path temporary(const fs::path& final) { return fs::path(final) += ".tmp"; }
    static fs::path aside(const fs::path& final) { return fs::path(final) += ".old"; }

    // Registers `final` and clears what an earlier close that was stopped or killed may have
    // left under the temporary names; returns the temporary name to write.
    fs::path add(const fs::path& final) {
        for (const fs::path& p : {temporary(final), aside(final)}) removeAny(p);
        entries_.push_back({final, {}, false});
        return temporary(final);
    }

    // The earlier ones moved aside (a close run again overwrites them), the new ones in place.
    void publish() {
        for (Entry& e : entries_) {
            if (const auto old =
                    core::findEntry(e.final.parent_path(), e.final.filename().string())) {
                core::renameFile(*old, aside(e.final));
                e.movedAside = *old;
            }
            if (fs::exists(temporary(e.final))) {
                core::renameFile(temporary(e.final), e.final);
                e.placed = true;
            }
        }
    }

    // Nothing of this close stays; the earlier ones are back.
    void undo() noexcept {
        for (Entry& e : entries_) {
            if (e.placed) removeAny(e.final);
            removeAny(temporary(e.final));
            if (!e.movedAside.empty()) {
                std::error_code ec;
                fs::rename(aside(e.final), e.movedAside, ec);
            }
            e = Entry{e.final, {}, false};
        }
    }

    void settle() noexcept {
        for (Entry& e : entries_)
            if (!e.movedAside.empty()) removeAny(aside(e.final));
        entries_.clear();
    }

private:
    struct Entry {
        fs::path final;
        fs::path movedAside; // the earlier one's name as it was; empty when there was none
        bool placed = false;
    };
    static void removeAny(const fs::path& p) noexcept {
        std::error_code ec;
        fs::remove_all(p, ec);
    }
    std::vector<Entry> entries_;
};

// The per-year copies, each written under a temporary name; their own come at the commit.
struct YearCopy {
    fs::path from, to;
};
std::vector<YearCopy> stagePerYear(const std::string& orgDir, int year, Staged& staged) {
    const std::string y = std::to_string(year);
    std::vector<YearCopy> copies;
    for (const char* name : {"ceg", "forg", "forgtet", "cikkek"}) {
        for (const char* ext : {".dbf", ".cdx"}) {
            const auto from = tableFile(orgDir, name, ext);
            if (!from) continue;
            copies.push_back({*from, staged.add(fs::path(orgDir) / (std::string(name) + y + ext))});
        }
    }
    return copies;
}

// A directory and its subfolders, names and permissions kept; the failures.
int copyTree(const fs::path& from, const fs::path& to, core::Messages& messages) {
    core::FimasOptions keep;
    keep.keepNames = true;
    int failures = core::fimas(from, to, "*.*", messages, keep);
    if (!core::directoryExists(from)) return failures;
    for (const core::DirEntry& e : core::listDirectory(*core::resolvePath(from)))
        if (e.directory) failures += copyTree(from / e.name, to / e.name, messages);
    return failures;
}

// Names compare in any letter case, as on Windows, where an installation may come from.
bool sameName(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

// The installation as the archive keeps it: the main directory's own files, DATA, every
// organisation and the manual's pictures. Backups, settlement copies and the like stay out.
int copyInstallation(const YearEndInput& in, const fs::path& archive, core::Messages& messages) {
    core::FimasOptions keep;
    keep.keepNames = true;
    int failures = core::fimas(in.mainDir, archive, "*.*", messages, keep);
    failures += copyTree(in.dataDir, archive / fs::path(in.dataDir).filename(), messages);
    for (const core::DirEntry& e : core::listDirectory(*core::resolvePath(in.mainDir))) {
        if (!e.directory) continue;
        if (core::isOrganisationDir(e.name) || sameName(e.name, kManualPictures))
            failures += copyTree(fs::path(in.mainDir) / e.name, archive / e.name, messages);
    }
    return failures;
}

// The shortcut of the archive, started in it.
core::Shortcut archiveShortcut(const YearEndInput& in, const fs::path& archive) {
    core::Shortcut sc;
    sc.name = archive.filename().string() + "  ARCHIV";
    sc.description = "WZELBOR_" + std::to_string(in.year) + "  ARCHIV";
    const std::string programName = in.program.filename().string();
    // An installation that keeps the program beside its data has it in the archive too.
    if (!programName.empty() && core::fileExists(fs::path(in.mainDir) / programName))
        sc.program = archive / programName;
    else
        sc.program = in.program;
    sc.workDir = archive;
    if (auto icon = core::findEntry(in.mainDir, "logo.ico"); icon && core::fileExists(*icon))
        sc.icon = icon->string();
    else
        sc.icon = "wzelbor"; // the icon the package installs in the desktop's theme
    return sc;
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

// Whether the current prescription was recorded before the cut-off. A valid date's eight digits
// are compared as they stand, as nearly every record has them; anything else is decoded as the
// table reads it, a broken date failing as it always did.
bool recordedBefore(const store::Table& forg, int datum, const core::Date& cutoff) {
    const std::string_view raw = forg.dbf().codec().raw(forg.recordBytes(), datum);
    int32_t ymd = 0;
    bool digits = raw.size() == 8;
    for (char c : raw) {
        if (c < '0' || c > '9') digits = false;
        ymd = ymd * 10 + (c - '0');
    }
    if (digits && ymd != 0 && core::Date(ymd).valid()) return ymd < cutoff.ymd;
    return forg.date("datum") < cutoff;
}

// Marks the prescriptions recorded before the year deleted (all of them when the year is not
// kept) and their items with them. Both tables are walked once in stored order, reading ahead:
// the items are matched by their `sorszam` key as the tag holds it, so they are the ones a
// seek of each prescription's number finds.
void markPurged(store::Table& forg, store::Table& forgtet, const YearEndInput& in) {
    forg.setOrder("");
    forgtet.setOrder("");
    const int datum = forg.fieldIndex("datum");
    const std::vector<int> forgKey{forg.fieldIndex("sorszam")};
    const std::vector<int> itemKey{forgtet.fieldIndex("sorszam")};
    const core::Date cutoff(in.year, 1, 1);
    std::unordered_set<std::string> gone;
    for (forg.goTop(); !forg.eof(); forg.skip()) {
        if (in.keepYear && !recordedBefore(forg, datum, cutoff)) continue;
        if (in.keepYear)
            gone.insert(store::recordKey(forg.dbf().codec(), store::idx::KeyType::Text, forgKey,
                                         forg.recordBytes()));
        forg.deleteRecord();
    }
    // Items left without a prescription belong to no year either when none is kept.
    for (forgtet.goTop(); !forgtet.eof(); forgtet.skip()) {
        if (!in.keepYear ||
            gone.count(store::recordKey(forgtet.dbf().codec(), store::idx::KeyType::Text, itemKey,
                                        forgtet.recordBytes())))
            forgtet.deleteRecord();
    }
}

void purgeAndReset(store::Session& session, const YearEndInput& in, Staged& staged,
                   const std::vector<YearCopy>& copies, store::CommitHooks* hooks) {
    store::Table& forg = session.table("forg");
    store::Table& forgtet = session.table("forgtet");
    store::Table& ceg = session.table("ceg");
    {
        store::TransactionGuard tx(session);
        {
            // The copies read the files as they were committed, which the transaction leaves
            // alone until its commit: they run beside the walk. Files alone on that thread, no
            // table of the session. A failing walk waits for them before it unwinds.
            std::future<void> copying = std::async(std::launch::async, [&copies] {
                for (const YearCopy& c : copies) core::copyFile(c.from, c.to);
            });
            markPurged(forg, forgtet, in);
            copying.get();
        }
        step(hooks, "year copied");
        if (forg.visibleCount() == 0) forg.appendBlank();
        ceg.goTop();
        if (!ceg.hasRecord()) ceg.appendBlank();
        ceg.replace("tbzar", store::Value(in.closingDate));
        ceg.replace("tbsorsz", store::Value(store::Decimal(0, 0)));
        step(hooks, "purge written");
        // In place before the commit point: a close killed after it has its archive.
        staged.publish();
        step(hooks, "archive in place");
        session.setCommitHooks(hooks);
        try {
            tx.commit();
        } catch (const store::StoreError& e) {
            session.setCommitHooks(nullptr);
            // Past its commit point the purge holds (recovery finishes it): so does the archive.
            if (e.code() == store::ErrorCode::Committed)
                staged.settle();
            else
                staged.undo();
            throw;
        } catch (...) {
            session.setCommitHooks(nullptr);
            staged.undo();
            throw;
        }
        session.setCommitHooks(nullptr);
        staged.settle();
    }
    step(hooks, "purge committed");
    // The deleted records are already invisible; packing only gives their room back. Their
    // indexes come out as the reindex builds them, so it leaves these two alone.
    forg.pack(store::Table::PackTags::Reindexed);
    step(hooks, "forg packed");
    forgtet.pack(store::Table::PackTags::Reindexed);
    step(hooks, "forgtet packed");
    session.closeAll();
}

// The tables the close packs with their whole index.
constexpr std::string_view kPackedWithIndex = "forg,forgtet,";

void removeFundSourceCopies(const std::string& dataDir) {
    if (!core::directoryExists(dataDir)) return;
    for (const core::DirEntry& e : core::listDirectory(dataDir)) {
        if (e.directory) continue;
        // The underscore is part of the pattern: micikkek_1.dbf goes, micikkek.dbf stays.
        if (core::wildMatch("micikkek_*.dbf", e.name) || core::wildMatch("micikkek_*.cdx", e.name))
            core::removeFile(fs::path(dataDir) / e.name);
    }
}

// False when the queue is held elsewhere.
bool trimEreportQueue(store::Session& session, const std::string& queue, int year) {
    const auto path = core::resolvePath(queue);
    // A queue that does not exist needs no trimming and counts as success.
    if (!path || !core::fileExists(*path)) return true;
    store::Table* t = nullptr;
    try {
        t = &session.open(path->string(), store::openOptions("ejelent", {}, true));
    } catch (const store::StoreError&) {
        // Any store failure on opening is taken as a held queue. The year is already closed by
        // then, so it is reported and not thrown.
        return false;
    }
    {
        store::TransactionGuard tx(session);
        std::vector<uint32_t> old;
        for (t->goTop(); !t->eof(); t->skip()) {
            const core::Date dat = t->date("dat");
            // Undated records are kept. For year 2011 a record of 2010-12-31 is deleted and one of
            // 2011-01-01 stays.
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

// The date of the last forg record outweighs the one in ceg: with tbzar 2010-12-31 and a last
// prescription of 2011-11-30 the proposal is 2011 and 2011-12-31. If neither gives a date, no
// closing date is set. The ye_ aliases keep these openings apart from tables open as ceg or forg.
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

// "app" and 2011 give "app_2011", a directory beside the main one, so the copy does not run into
// its own source. This holds only if mainDir has no trailing separator.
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

    const fs::path archive = archiveDirectory(in.mainDir, in.year);
    const core::Shortcut shortcut = archiveShortcut(in, archive);
    Staged staged;
    try {
        const fs::path building = staged.add(archive);
        const fs::path shortcutFile =
            staged.add(core::desktopShortcutFile(shortcut, in.desktopDir));
        int failures = 0;
        const auto report = [&](const std::string& file, const std::string& reason) {
            messages.error(file + "\n" + reason, "Másolási hiba");
        };
        failures += copyInstallation(in, building, messages);
        step(hooks, "archive copied");
        const std::string year = std::to_string(in.year);
        try {
            core::writeFileBytes(building / "arhivev.txt", year);
        } catch (const std::exception& e) {
            ++failures;
            report((archive / "arhivev.txt").string(), core::failureText(e));
        }
        try {
            core::makeDirectory(in.desktopDir);
            core::writeDesktopShortcut(shortcut, shortcutFile);
        } catch (const std::exception& e) {
            ++failures;
            report(in.desktopDir, core::failureText(e));
        }
        step(hooks, "archive marked");

        const bool goOn =
            failures > 0
                ? messages.question("Folytatja a zárást ?",
                                    "Az archiválás során " + std::to_string(failures) +
                                        " hiba történt!",
                                    core::Messages::Answer::No)
                : messages.question("Indulhat az új év nyitása?", "Az archiválás megtörtént.",
                                    core::Messages::Answer::Yes);
        if (!goOn) {
            // The user keeps the archive and its shortcut; the data stay as they are.
            session.closeAll();
            staged.publish();
            staged.settle();
            return YearEnd::Stopped;
        }

        const std::vector<YearCopy> copies = stagePerYear(in.orgDir, in.year, staged);
        purgeAndReset(session, in, staged, copies, hooks);
    } catch (...) {
        staged.undo();
        throw;
    }

    removeFundSourceCopies(in.dataDir);
    step(hooks, "fund copies removed");
    messages.information("Az éves zárás megtörtént!", "");
    core::runReindex({in.orgDir, in.dataDir, in.vanbno}, "", {}, kPackedWithIndex);
    step(hooks, "reindexed");
    removeSettlementCopies(in.tbfeladDir);
    step(hooks, "tbfelad emptied");
    const bool queue = trimEreportQueue(session, in.ereportQueue, in.year);
    step(hooks, "queue trimmed");
    return queue ? YearEnd::Closed : YearEnd::QueueLocked;
}

} // namespace wz::settlement
