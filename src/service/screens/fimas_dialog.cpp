/*
 * Shows a heading for the whole copy and, below it, one line that is overwritten for each file.
 * The copy routine drives it through the callback from progress, which calls showFile, and
 * showFile repaints at once because the copy does not return to the event loop in between.
 */
#include "service/screens/fimas_dialog.h"

#include "core/ui/message_boxes.h"

#include <QCoreApplication>
#include <QLabel>
#include <QVBoxLayout>

namespace wz::service {

FimasDialog::FimasDialog(QWidget* parent) : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint) {
    setObjectName(QStringLiteral("fimas"));
    auto* layout = new QVBoxLayout(this);
    heading_ = new QLabel(this);
    file_ = new QLabel(this);
    file_->setObjectName(QStringLiteral("fajl"));
    layout->addWidget(heading_);
    layout->addWidget(file_);
    setMinimumWidth(720);
}

void FimasDialog::setHeading(const std::filesystem::path& source,
                             const std::filesystem::path& target) {
    heading_->setText(
        ui::qs("Fájlok másolása:  " + source.string() + "  . . .  " + target.string()));
}

void FimasDialog::showFile(const std::filesystem::path& file, const std::filesystem::path& target) {
    file_->setText(ui::qs(file.string() + " . . . " + target.string()));
    // Only painting: the copy runs on, no click may start anything meanwhile.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

// The callback holds a plain pointer to this dialog and must not be called after the dialog is
// gone.
core::CopyProgress FimasDialog::progress() {
    return [this](const std::filesystem::path& file, const std::filesystem::path& target) {
        showFile(file, target);
    };
}

} // namespace wz::service
