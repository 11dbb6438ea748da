#include "core/platform/settings.h"

#include "core/platform/files.h"
#include "core/platform/install_layout.h"
#include "core/rules/ini.h"
#include "core/rules/text.h"

#include <cstdlib>
#include <string>

namespace wz::core {

namespace fs = std::filesystem;

namespace {

#ifdef _WIN32
constexpr bool kWindows = true;
#else
constexpr bool kWindows = false;
#endif

std::string lookup(const fs::path& mainDir, std::string_view key) {
    const fs::path ini = entryPath(mainDir, kIniFileName);
    std::string v = getiniFile(ini, key);
    // An empty value in the main directory's file counts as absent, so the user's file still gets
    // its turn.
    if (v.empty()) v = getiniFile(userSettingsFile(), key);
    // A file edited by hand may end its lines in CR LF or carry blanks after the path.
    while (!v.empty() && (v.back() == '\r' || v.back() == '\n' || v.back() == ' ')) v.pop_back();
    return std::string(trimLeft(v));
}

fs::path programFile(const fs::path& dir, std::string_view name) {
    return dir / (std::string(name) + (kWindows ? ".exe" : ""));
}

} // namespace

std::string settingValue(const fs::path& mainDir, std::string_view key) {
    return lookup(mainDir, key);
}

fs::path userSettingsFile() {
    // Where QSettings keeps the user's settings in INI form for organisation and program
    // "wzelbor"; the program keeps its remembered main directory there too.
    const char* env = std::getenv(kWindows ? "APPDATA" : "XDG_CONFIG_HOME");
    fs::path base;
    // A variable that is set but empty is treated like an unset one, otherwise the path would
    // become relative to the current directory.
    if (env && *env) {
        base = env;
    } else if (const char* home = std::getenv(kWindows ? "USERPROFILE" : "HOME"); home && *home) {
        base = kWindows ? fs::path(home) / "AppData" / "Roaming" : fs::path(home) / ".config";
    } else {
        return {};
    }
    return base / "wzelbor" / "wzelbor.ini";
}

std::string_view settingKey(OutsideProgram program) {
    switch (program) {
    case OutsideProgram::Archiver:
        return "7zaprg";
    case OutsideProgram::CdWriter:
        return "createcdprg";
    case OutsideProgram::UpdateCopier:
        return "execopyprg";
    case OutsideProgram::EReport:
        return "ejelentprg";
    }
    // Reached only by a value outside the enum, since each enumerator returns above.
    return {};
}

fs::path ejelentDirectory(const fs::path& mainDir) {
    if (std::string v = lookup(mainDir, kEjelentDirKey); !v.empty()) return v;
    return kWindows ? fs::path("c:\\ejelent") : mainDir / "ejelent";
}

fs::path outsideProgramPath(const fs::path& mainDir, OutsideProgram program) {
    return outsideProgramPath(mainDir, program, programDirectory());
}

fs::path outsideProgramPath(const fs::path& mainDir, OutsideProgram program,
                            const fs::path& programDir) {
    if (std::string v = lookup(mainDir, settingKey(program)); !v.empty()) return v;
    // The main directory's copy comes first, as installations copied from Windows keep it
    // there; an installed package brings its own. Without either, the main directory's name,
    // so that the failure says where it was looked for.
    const auto localOrInstalled = [&](std::string_view local, std::string_view installed) {
        const fs::path inMain = programFile(mainDir, local);
        if (fileExists(inMain) || programDir.empty()) return inMain;
        const fs::path packaged = installedHelper(programDir, installed);
        return fileExists(packaged) ? packaged : inMain;
    };
    switch (program) {
    case OutsideProgram::Archiver: {
        const fs::path local = programFile(mainDir, "7za");
        return fileExists(local) ? local : fs::path("7za");
    }
    case OutsideProgram::CdWriter:
        return localOrInstalled("createcd", "createcd");
    case OutsideProgram::UpdateCopier:
        return localOrInstalled("execopy", "wzupdate");
    case OutsideProgram::EReport:
        return programFile(ejelentDirectory(mainDir), "ejelent");
    }
    return {};
}

} // namespace wz::core
