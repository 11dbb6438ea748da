/*
 * Settles the run's main directory by handing the current folder and the path kept in the user's
 * settings to core::startDirectory, and turns to the caller's callback only when that yields
 * nothing. Every read or write opens its own short-lived QSettings, so the functions share the
 * stored file and no object.
 */
#include "app/main_directory_choice.h"

#include "core/startup/main_directory.h"

#include <QSettings>
#include <QString>
#include <memory>

namespace wz::app {

namespace fs = std::filesystem;

namespace {

// The same file the platform layer reads the outside programs' paths from.
std::unique_ptr<QSettings> userSettings() {
    return std::make_unique<QSettings>(QSettings::IniFormat, QSettings::UserScope,
                                       QStringLiteral("wzelbor"), QStringLiteral("wzelbor"));
}

constexpr const char* kMainDirectoryKey = "fokonyvtar";

} // namespace

std::optional<fs::path> rememberedMainDirectory() {
    const QString dir = userSettings()->value(QLatin1String(kMainDirectoryKey)).toString();
    // A missing key and a stored empty text both read as an empty QString, so both count as
    // nothing remembered.
    if (dir.isEmpty()) return std::nullopt;
    return fs::path(dir.toStdString());
}

void rememberMainDirectory(const fs::path& dir) {
    std::unique_ptr<QSettings> settings = userSettings();
    settings->setValue(QLatin1String(kMainDirectoryKey), QString::fromStdString(dir.string()));
    settings->sync();
}

std::optional<fs::path>
chooseMainDirectory(const fs::path& current,
                    const std::function<std::optional<fs::path>(const fs::path&)>& ask) {
    const std::optional<fs::path> remembered = rememberedMainDirectory();
    if (auto dir = core::startDirectory(current, remembered)) return dir;
    // The remembered path is still handed to the callback, or an empty path when there is none; a
    // nullopt answer leaves the stored setting unchanged.
    std::optional<fs::path> chosen = ask(remembered.value_or(fs::path()));
    if (chosen) rememberMainDirectory(*chosen);
    return chosen;
}

} // namespace wz::app
