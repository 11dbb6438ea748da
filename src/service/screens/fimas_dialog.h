#pragma once
// The copy dialog: a small window without a title bar that shows what is being copied while
// the copy routine runs. The backup and restore keep one open over their whole copy; the
// year-end close opens it for one directory with runFimas.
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
    QLabel* headingLabel() const { return heading_; }
    QLabel* fileLabel() const { return file_; }

private:
    QLabel* heading_ = nullptr;
    QLabel* file_ = nullptr;
};

// Copies the matching files of `source` into `target` with the dialog shown; returns the
// number of failures (0 when all went well). An empty pattern is every file.
int runFimas(QWidget* parent, const std::filesystem::path& source,
             const std::filesystem::path& target, std::string_view pattern = "*.*");

} // namespace wz::service
