#include "service/restore_run.h"

#include "core/platform/files.h"
#include "core/rules/fs_routines.h"
#include "core/rules/text.h"
#include "core/schema/new_installation.h"
#include "core/schema/schema.h"
#include "core/schema/table_lists.h"
#include "core/startup/error_texts.h"
#include "core/startup/kilep.h"
#include "core/startup/restore_finish.h"
#include "core/store/io/journal.h"
#include "core/store/io/whole_file.h"
#include "core/store/session.h"
#include "core/store/store_error.h"
#include "service/backup_list.h"
#include "service/backup_naming.h"
#include "service/backup_run.h"
#include "service/deferred_messages.h"

#include <algorithm>
#include <set>
#include <system_error>

namespace wz::service {

namespace fs = std::filesystem;

namespace {

void step(const std::function<void()>& s) {
    if (s) s();
}

std::vector<fs::path> tablesIn(const fs::path& dir) {
    std::vector<fs::path> out;
    for (const core::DirEntry& e : core::listDirectory(dir))
        if (!e.directory && core::wildMatch("*.dbf", e.name)) out.push_back(dir / e.name);
    return out;
}

std::string stem(const fs::path& table) {
    return core::asciiUpper(table.stem().string());
}

bool organisationDirectory(std::string_view name) {
    return savedDirectory(name) && core::asciiUpper(name) != "DATA";
}

// The tables an installation keeps for good, by the place they live: the work tables and the
// settlement's result tables are made again when needed and may be missing from any backup.
const core::TableDefn* lastingTable(std::string_view name, core::TablePlace place) {
    static const std::set<std::string> madeAgain = [] {
        std::vector<core::TableDefn> defs;
        core::tables::addWorkTables(defs);
        core::tables::addSettlementTables(defs);
        std::set<std::string> names;
        for (const auto& d : defs) names.insert(d.name);
        return names;
    }();
    const core::TableDefn* d = core::findTableDefn(name);
    if (!d || d->place != place || madeAgain.count(d->name)) return nullptr;
    return d;
}

// A table of a known name that is not the program's: it shares no field with the layout the
// program knows, or gives one of those fields another type.
std::string foreignField(const store::Table& t, const core::TableDefn& d) {
    bool shared = false;
    for (const auto& f : d.fields) {
        const int i = t.fieldIndex(f.name);
        if (i < 0) continue;
        shared = true;
        const char type = t.field(i).type;
        const bool numeric = (type == 'N' || type == 'F') && (f.type == 'N' || f.type == 'F');
        if (type != f.type && !numeric) return f.name;
    }
    return shared ? std::string() : std::string("-");
}

// What is wrong with the tables of one saved directory, compared with the installation's.
std::string tablesProblem(const fs::path& saved, const fs::path& installed, core::TablePlace place,
                          const std::string& shownAs) {
    std::set<std::string> inBackup;
    for (const auto& t : tablesIn(saved)) {
        inBackup.insert(stem(t));
        const std::string shown = shownAs + t.filename().string();
        try {
            store::Session s;
            store::OpenOptions o;
            o.repairIndex = false;
            o.exclusive = true;
            store::Table& table = s.open(t.string(), o);
            if (const core::TableDefn* d = lastingTable(stem(t), place)) {
                const std::string field = foreignField(table, *d);
                if (field == "-") return "idegen tábla: " + shown;
                if (!field.empty()) return "idegen tábla: " + shown + " (" + field + " mező)";
            }
            std::vector<std::string> problems = table.check();
            if (!problems.empty()) return problems.front();
        } catch (const std::exception& e) {
            return core::failureText(e);
        }
    }
    if (!core::directoryExists(installed)) return {};
    for (const auto& t : tablesIn(installed)) {
        // Only a table every installation keeps from its start: one made on first use (the
        // console's history, an import's template) may be newer than any backup.
        if (lastingTable(stem(t), place) && core::keptByEveryInstallation(stem(t)) &&
            !inBackup.count(stem(t)))
            return "hiányzik a mentésből: " + shownAs + t.filename().string();
    }
    return {};
}

// The installation's tables held exclusively until the swap is done: a workstation still
// using one would go on writing into the file the restore puts aside. Empty text when all are
// held, else the table another workstation uses.
std::string holdTables(store::Session& held, const std::vector<fs::path>& dirs) {
    int alias = 0;
    for (const auto& dir : dirs) {
        for (const auto& table : tablesIn(dir)) {
            store::OpenOptions o;
            o.alias = "R" + std::to_string(alias++);
            o.exclusive = true;
            o.repairIndex = false;
            try {
                held.open(table.string(), o);
            } catch (const store::StoreError& e) {
                if (e.code() != store::ErrorCode::InUse) continue; // damaged: replaced anyway
                return table.string();
            }
        }
    }
    return {};
}

} // namespace

std::string backupProblem(const fs::path& mainDir, const fs::path& folder) {
    if (const fs::path link = linkIn(folder); !link.empty())
        return "szimbolikus hivatkozás a mentésben: " + link.string();
    const auto info = core::findEntry(folder, kMentinfo);
    if (!info || !core::fileExists(*info)) return "nincs " + std::string(kMentinfo);
    const std::string text = core::readFileBytes(*info, 200);
    if (text.empty() || text[0] != '+') return "a mentés hiányos";

    const std::vector<std::string> saved = dEntries(folder);
    if (std::none_of(saved.begin(), saved.end(), organisationDirectory))
        return "a mentésben nincs szervezeti (D) könyvtár";
    // Another installation's backup would put its organisations beside or over ours.
    const std::string ours = installationIdentity(mainDir);
    if (const auto id = core::findEntry(folder, kInstallationFile); id && !ours.empty()) {
        const std::string theirs(core::trim(core::readFileBytes(*id, 200)));
        if (!theirs.empty() && theirs != ours) return "a mentés egy másik telepítésről való";
    }
    std::vector<std::string> ownOrganisations;
    for (const auto& name : dEntries(mainDir))
        if (organisationDirectory(name)) ownOrganisations.push_back(name);
    const bool sharesOne = std::any_of(saved.begin(), saved.end(), [&](const std::string& s) {
        return organisationDirectory(s) &&
               std::any_of(ownOrganisations.begin(), ownOrganisations.end(),
                           [&](const std::string& o) { return core::sameText(o, s); });
    });
    if (!ownOrganisations.empty() && !sharesOne)
        return "a mentés egy másik telepítésről való (más szervezetek)";

    if (std::string why = tablesProblem(folder, mainDir, core::TablePlace::Main, ""); !why.empty())
        return why;
    for (const auto& name : saved) {
        const fs::path installed = core::entryPath(mainDir, name);
        const auto place =
            organisationDirectory(name) ? core::TablePlace::Organisation : core::TablePlace::Data;
        if (std::string why = tablesProblem(folder / name, installed, place, name + "/");
            !why.empty())
            return why;
    }
    return {};
}

RestoreOutcome restore(const fs::path& mainDir, const fs::path& folder, core::Messages& messages,
                       const RestoreOptions& options) {
    core::finishInterruptedRestore(mainDir, options.step);
    std::vector<std::string> listed = dEntries(folder);
    if (listed.empty()) {
        messages.warning(kNoSavedDirectories, "");
        return RestoreOutcome::Refused;
    }
    if (std::string why = backupProblem(mainDir, folder); !why.empty()) {
        messages.error(std::string(kIncompleteBackup) + why, "Hiba");
        return RestoreOutcome::Refused;
    }
    if (!messages.question(kConfirmRestore, kConfirmTitle, core::Messages::Answer::No))
        return RestoreOutcome::Cancelled;

    // A commit that died past its commit point is finished on the tables it was made for:
    // left for later, its journal would be replayed over the restored tables.
    store::recoverDirectory(mainDir.string());
    std::vector<fs::path> targetDirs{mainDir};
    for (const auto& name : listed)
        if (auto dir = core::findEntry(mainDir, name); dir && core::directoryExists(*dir)) {
            store::recoverDirectory(dir->string());
            targetDirs.push_back(*dir);
        }

    // The copy errors and the result wait until the tables are let go: a box waits for the
    // user, the other workstations must not wait with it.
    DeferredMessages deferred(messages);
    RestoreOutcome outcome = RestoreOutcome::Restored;
    {
        store::Session held;
        if (const std::string inUse = holdTables(held, targetDirs); !inUse.empty()) {
            held.closeAll();
            messages.error(std::string(kInUseElsewhere) + inUse, "Hiba");
            return RestoreOutcome::Refused;
        }
        const fs::path staging = mainDir / std::string(core::kRestoreStagingName);
        core::FimasOptions copy = options.copy;
        copy.copier = [&](const fs::path& from, const fs::path& to) {
            step(options.step);
            if (options.copy.copier)
                options.copy.copier(from, to);
            else
                store::copyWholeFile(from.string(), to.string()); // synced before the marker
        };
        int failures = 0;
        // The main directory's index files come back with its tables: an index left from the
        // state being replaced would not describe them.
        failures += core::fimas(folder, staging, "*.dbf", deferred, copy);
        failures += core::fimas(folder, staging, "*.cdx", deferred, copy);
        for (const auto& name : listed)
            for (const char* pattern : kDirectoryPatterns)
                failures += core::fimas(folder / name, staging / name, pattern, deferred, copy);
        if (failures > 0) {
            std::error_code ec;
            fs::remove_all(staging, ec);
            deferred.warning("A visszatöltés során " + std::to_string(failures) + " hiba történt!",
                             "");
            outcome = RestoreOutcome::Failed;
        } else {
            step(options.step);
            store::writeWholeFile((staging / std::string(core::kRestoreStagingReady)).string(),
                                  "+");
            core::applyStagedRestore(mainDir, staging, options.step);
            deferred.information(kRestoreDone, "");
        }
    }
    deferred.flush();
    return outcome;
}

void endRunAfterRestore(core::RunState& state, store::Session& session, core::MainWindowUi& window,
                        core::Messages& messages) {
    messages.warning(kRestartNeeded, "");
    core::kilep(state, session, window);
}

} // namespace wz::service
