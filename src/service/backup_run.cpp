#include "service/backup_run.h"

#include "core/platform/files.h"
#include "core/rules/fs_routines.h"
#include "core/rules/ini.h"
#include "core/rules/text.h"
#include "core/store/io/whole_file.h"
#include "core/store/session.h"
#include "core/store/store_error.h"
#include "service/backup_naming.h"
#include "service/deferred_messages.h"

#include <cctype>
#include <cstdio>
#include <memory>
#include <set>

namespace wz::service {

namespace fs = std::filesystem;

namespace {

std::string lower(std::string s) {
    for (char& c : s) c = char(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// Every table of the copied directories open shared, each with a consistent read held: a
// commit of another workstation waits before it writes into any of them until the copy is
// done, so the copy shows each table as of one commit. A table that another workstation holds
// exclusively cannot be read safely and is reported as a failed copy. Every table is opened
// before the first read is taken: opening may wait for a commit under way to end, and that
// commit may be waiting for a read already held.
class TablesHeld {
public:
    void open(const fs::path& dir) {
        if (!core::directoryExists(dir)) return;
        for (const core::DirEntry& e : core::listDirectory(*core::resolvePath(dir))) {
            if (e.directory || !core::wildMatch("*.dbf", e.name)) continue;
            const fs::path file = *core::resolvePath(dir) / e.name;
            store::OpenOptions o;
            o.alias = "T" + std::to_string(count_++);
            o.repairIndex = false;
            try {
                opened_.push_back(&session_.open(file.string(), o));
            } catch (const store::StoreError& err) {
                // Held by someone else: not copied. Damaged: copied as it is, the damage is
                // part of the installation's state.
                if (err.code() == store::ErrorCode::InUse) refused_.insert(file.lexically_normal());
            }
        }
    }
    void hold() {
        for (store::Table* t : opened_)
            reads_.push_back(std::make_unique<store::Table::ConsistentRead>(*t));
    }
    bool refused(const fs::path& file) const {
        return refused_.count(file.lexically_normal()) != 0;
    }

private:
    store::Session session_;
    std::vector<store::Table*> opened_;
    std::vector<std::unique_ptr<store::Table::ConsistentRead>> reads_;
    std::set<fs::path> refused_;
    int count_ = 0;
};

} // namespace

std::string installationIdentity(const fs::path& mainDir) {
    return std::string(
        core::trim(core::getiniFile(core::entryPath(mainDir, core::kIniFileName), "telepazon")));
}

// A D name with a dot in it is left out. The list is wider than what gets copied, since
// savedDirectory filters it again.
std::vector<std::string> dEntries(const fs::path& dir) {
    std::vector<std::string> out;
    for (const core::DirEntry& e : core::listDirectory(dir)) {
        if (!e.directory || e.name.empty()) continue;
        if ((e.name[0] == 'D' || e.name[0] == 'd') && e.name.find('.') == std::string::npos)
            out.push_back(e.name);
    }
    return out;
}

// "D01", "d2" and "Data" qualify; "DOCS" does not.
bool savedDirectory(std::string_view name) {
    if (name.size() >= 2 && (name[0] == 'D' || name[0] == 'd') &&
        std::isdigit(static_cast<unsigned char>(name[1])))
        return true;
    return lower(std::string(name)) == "data";
}

BackupResult runBackup(const BackupRequest& r, core::Messages& messages,
                       const core::FimasOptions& options) {
    BackupResult result;
    result.folder = r.dayFolder / backupFolderName(r.day, r.time);
    std::vector<std::string> listed = dEntries(r.mainDir);
    if (listed.empty()) {
        messages.warning(kNothingToBackUp, "");
        return result;
    }
    result.ran = true;
    result.listed = int(listed.size());

    // The copy errors wait with the closing box until every table is let go: other
    // workstations' commits wait for the reads held here, and must not wait for the user.
    DeferredMessages deferred(messages);
    {
        TablesHeld held;
        held.open(r.mainDir);
        for (const auto& name : listed)
            if (savedDirectory(name)) held.open(r.mainDir / name);
        held.hold();

        core::FimasOptions copy = options;
        copy.copier = [&](const fs::path& from, const fs::path& to) {
            if (held.refused(from))
                throw store::StoreError(store::ErrorCode::InUse, from.string(), "in use");
            if (options.copier)
                options.copier(from, to);
            else
                core::copyFile(from, to);
        };
        int failures = 0;
        failures += core::fimas(r.mainDir, result.folder, "*.dbf", deferred, copy);
        failures += core::fimas(r.mainDir, result.folder, "*.cdx", deferred, copy);
        for (const auto& name : listed) {
            if (!savedDirectory(name)) continue;
            for (const char* pattern : kDirectoryPatterns)
                failures +=
                    core::fimas(r.mainDir / name, result.folder / name, pattern, deferred, copy);
        }
        result.failures = failures;
    }
    if (const std::string id = installationIdentity(r.mainDir); !id.empty()) {
        try {
            store::writeWholeFile((result.folder / kInstallationFile).string(), id);
        } catch (const store::StoreError&) {
            ++result.failures;
            deferred.error("Nem sikerült másolni: " + (result.folder / kInstallationFile).string(),
                           core::kCopyTitle);
        }
    }
    try {
        store::writeWholeFile((result.folder / kMentinfo).string(),
                              mentinfoText(result.failures == 0, r.drive, r.day, r.time, r.note));
    } catch (const store::StoreError&) {
        ++result.failures;
        deferred.error("Nem sikerült másolni: " + (result.folder / kMentinfo).string(),
                       core::kCopyTitle);
    }
    deferred.flush();
    if (result.failures > 0) {
        messages.warning("A mentés során " + std::to_string(result.failures) + " hiba történt!",
                         "");
    } else {
        char title[64];
        std::snprintf(title, sizeof title, "Főkönyvtár és%3d alkönyvár", result.listed);
        messages.information("A mentés kész.", title);
    }
    return result;
}

} // namespace wz::service
