#include "service/restore_run.h"

#include "core/platform/files.h"
#include "core/rules/fs_routines.h"
#include "core/startup/error_texts.h"
#include "core/store/io/journal.h"
#include "core/store/io/whole_file.h"
#include "core/store/session.h"
#include "core/store/store_error.h"
#include "service/backup_naming.h"
#include "service/backup_run.h"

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

// Moves every staged file over its place in the installation, then removes the staging folder.
// Each move is a rename inside one file system, so a file is either the old or the restored
// one; what is left in the staging folder is what remains to be moved.
void applyStaged(const fs::path& mainDir, const fs::path& staging, const std::function<void()>& s) {
    for (const core::DirEntry& e : core::listDirectory(staging)) {
        if (e.directory) {
            const fs::path targetDir = core::entryPath(mainDir, e.name);
            step(s);
            core::dirmake(targetDir);
            for (const core::DirEntry& f : core::listDirectory(staging / e.name)) {
                if (f.directory) continue;
                step(s);
                core::renameFile(staging / e.name / f.name, core::entryPath(targetDir, f.name));
            }
        } else if (e.name != kStagingReady) {
            step(s);
            core::renameFile(staging / e.name, core::entryPath(mainDir, e.name));
        }
    }
    step(s);
    core::removeFile(staging / std::string(kStagingReady));
    step(s);
    core::removeDirectoryTree(staging);
}

} // namespace

std::string backupProblem(const fs::path& folder) {
    const auto info = core::findEntry(folder, kMentinfo);
    if (!info || !core::fileExists(*info)) return "nincs " + std::string(kMentinfo);
    std::string text = core::readFileBytes(*info, 200);
    if (text.empty() || text[0] != '+') return "a mentés hiányos";
    std::vector<fs::path> tables = tablesIn(folder);
    for (const auto& name : dEntries(folder))
        for (auto& t : tablesIn(folder / name)) tables.push_back(std::move(t));
    for (const auto& t : tables) {
        try {
            store::Session s;
            store::OpenOptions o;
            o.repairIndex = false;
            o.exclusive = true;
            std::vector<std::string> problems = s.open(t.string(), o).check();
            if (!problems.empty()) return problems.front();
        } catch (const std::exception& e) {
            return core::failureText(e);
        }
    }
    return {};
}

RestoreOutcome runRestore(const fs::path& mainDir, const fs::path& folder, core::Messages& messages,
                          const RestoreOptions& options) {
    finishInterruptedRestore(mainDir, options.step);
    std::vector<std::string> listed = dEntries(folder);
    if (listed.empty()) {
        messages.warning(kNoSavedDirectories, "");
        return RestoreOutcome::Refused;
    }
    if (std::string why = backupProblem(folder); !why.empty()) {
        messages.error(std::string(kIncompleteBackup) + why, "Hiba");
        return RestoreOutcome::Refused;
    }
    if (!messages.question(kConfirmRestore, kConfirmTitle, core::Messages::Answer::No))
        return RestoreOutcome::Cancelled;

    // A commit that died past its commit point is finished on the tables it was made for:
    // left for later, its journal would be replayed over the restored tables.
    store::recoverDirectory(mainDir.string());
    for (const auto& name : listed)
        if (auto dir = core::findEntry(mainDir, name); dir && core::directoryExists(*dir))
            store::recoverDirectory(dir->string());

    // Every table to be replaced is held exclusively until the swap is done: a workstation
    // still using one would go on writing into the file the restore puts aside.
    store::Session held;
    std::vector<fs::path> targetDirs{mainDir};
    for (const auto& name : listed)
        if (auto dir = core::findEntry(mainDir, name); dir && core::directoryExists(*dir))
            targetDirs.push_back(*dir);
    int alias = 0;
    for (const auto& dir : targetDirs) {
        for (const auto& table : tablesIn(dir)) {
            store::OpenOptions o;
            o.alias = "R" + std::to_string(alias++);
            o.exclusive = true;
            o.repairIndex = false;
            try {
                held.open(table.string(), o);
            } catch (const store::StoreError& e) {
                if (e.code() != store::ErrorCode::InUse) continue; // damaged: replaced anyway
                messages.error(std::string(kInUseElsewhere) + table.string(), "Hiba");
                return RestoreOutcome::Refused;
            }
        }
    }

    const fs::path staging = mainDir / std::string(kStagingName);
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
    failures += core::fimas(folder, staging, "*.dbf", messages, copy);
    failures += core::fimas(folder, staging, "*.cdx", messages, copy);
    for (const auto& name : listed)
        for (const char* pattern : kDirectoryPatterns)
            failures += core::fimas(folder / name, staging / name, pattern, messages, copy);
    if (failures > 0) {
        std::error_code ec;
        fs::remove_all(staging, ec);
        messages.warning("A visszatöltés során " + std::to_string(failures) + " hiba történt!", "");
        return RestoreOutcome::Failed;
    }
    step(options.step);
    store::writeWholeFile((staging / std::string(kStagingReady)).string(), "+");
    applyStaged(mainDir, staging, options.step);
    messages.information(kRestoreDone, "");
    return RestoreOutcome::Restored;
}

bool finishInterruptedRestore(const fs::path& mainDir, const std::function<void()>& s) {
    const fs::path staging = mainDir / std::string(kStagingName);
    std::error_code ec;
    if (!fs::is_directory(staging, ec)) return false;
    if (!fs::exists(staging / std::string(kStagingReady), ec)) {
        step(s);
        fs::remove_all(staging, ec);
        return false;
    }
    applyStaged(mainDir, staging, s);
    return true;
}

} // namespace wz::service
