#pragma once
// The copy dialog: a small window without a title bar that shows what is being copied while
// the copy routine runs. The backup and restore keep one open over their whole copy.
#include "core/startup/fimas_copy.h"

#include <QDialog>
#include <filesystem>
#include <string_view>

class QLabel;

namespace wz::service {

class FimasDialog : public QDialog {
public:
    explicit FimasDialog(QWidget* parent = nullptr);
    // "Fájlok másolása:  " + source + "  . . .  " + target
    void setHeading(const std::filesystem::path& source, const std::filesystem::path& target);
    // The file now being copied; repaints at once.
    void showFile(const std::filesystem::path& file, const std::filesystem::path& target);
    // Progress that keeps this window up to date, for the copy routine.
    core::CopyProgress progress();

private:
    QLabel* heading_ = nullptr;
    QLabel* file_ = nullptr;
};

} // namespace wz::service
