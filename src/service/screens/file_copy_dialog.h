#pragma once
// What the backup and restore show while they copy: in the job's wait window, the heading
// "Fájlok másolása:  " + source + "  . . .  " + target and under it the file being copied.
#include "core/startup/fimas_copy.h"

#include <QString>
#include <filesystem>

namespace wz::ui {
class WaitForm;
}

namespace wz::service {

QString copyHeading(const std::filesystem::path& source, const std::filesystem::path& target);

// Progress for the copy routine that keeps `form` showing the heading and the file now copied;
// called from the job's thread.
core::CopyProgress copyProgress(ui::WaitForm& form, const QString& heading);

} // namespace wz::service
