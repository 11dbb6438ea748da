/*
 * Makes the heading of a copy and a progress callback that shows it with the current file below.
 */
#include "service/screens/file_copy_dialog.h"

#include "core/ui/message_boxes.h"
#include "core/ui/shell_dialogs.h"

namespace wz::service {

QString copyHeading(const std::filesystem::path& source, const std::filesystem::path& target) {
    return ui::qs("Fájlok másolása:  " + source.string() + "  . . .  " + target.string());
}

core::CopyProgress copyProgress(ui::WaitForm& form, const QString& heading) {
    // The form is held by reference and must outlive the callback; the heading is copied, so the
    // caller's string may go.
    return
        [&form, heading](const std::filesystem::path& file, const std::filesystem::path& target) {
            form.setText(heading + QLatin1Char('\n') +
                         ui::qs(file.string() + " . . . " + target.string()));
        };
}

} // namespace wz::service
