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

core::CopyProgress FimasDialog::progress() {
    return [this](const std::filesystem::path& file, const std::filesystem::path& target) {
        showFile(file, target);
    };
}

int runFimas(QWidget* parent, const std::filesystem::path& source,
             const std::filesystem::path& target, std::string_view pattern) {
    FimasDialog dialog(parent);
    dialog.setHeading(source, target);
    dialog.show();
    core::FimasOptions o;
    o.progress = dialog.progress();
    int failures = core::fimas(source, target, pattern, ui::messageBoxes(), o);
    dialog.close();
    return failures;
}

} // namespace wz::service
