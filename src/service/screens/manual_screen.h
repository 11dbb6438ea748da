#pragma once
// The documentation viewer "Dokumentáció megtekintése": the document's path (the user manual in
// the main directory at first), shown with the desktop's viewer for its type.
#include "core/platform/install_layout.h"

#include <QDialog>
#include <filesystem>
#include <functional>

class QLineEdit;
class QPushButton;

namespace wz::service {

class ManualScreen : public QDialog {
public:
    // Opens a document with the desktop's viewer; false when no viewer could be started.
    using Opener = std::function<bool(const std::filesystem::path&)>;
    // The file chooser: the chosen path, or an empty one when cancelled.
    using Chooser = std::function<std::filesystem::path(QWidget* parent)>;

    explicit ManualScreen(const std::filesystem::path& mainDir, QWidget* parent = nullptr);
    void setOpener(Opener open) { open_ = std::move(open); }
    void setChooser(Chooser choose) { choose_ = std::move(choose); }

    QLineEdit* pathEdit() const { return path_; }
    QPushButton* showButton() const { return show_; }
    QPushButton* browseButton() const { return browse_; }
    QPushButton* exitButton() const { return exit_; }

    void showDocument();
    void browse();

private:
    Opener open_;
    Chooser choose_;
    QLineEdit* path_ = nullptr;
    QPushButton* show_ = nullptr;
    QPushButton* browse_ = nullptr;
    QPushButton* exit_ = nullptr;
};

// The manual: "kezikonyv.pdf" in the main directory, or its HTML edition "kezikonyv.html" when
// only that is there; without either, the one installed with the program in programDir.
std::filesystem::path
manualPath(const std::filesystem::path& mainDir,
           const std::filesystem::path& programDir = core::programDirectory());

} // namespace wz::service
