#pragma once
// The documentation viewer "Dokumentáció megtekintése": the document's path (the user manual in
// the main directory at first), shown with the desktop's viewer for its type.
#include "core/platform/install_layout.h"
#include "core/ui/screen.h"

#include <filesystem>
#include <functional>

class QLineEdit;
class QPushButton;

namespace wz::service {

class ManualScreen : public ui::Screen {
public:
    // Opens a document with the desktop's viewer; false when no viewer could be started.
    using Opener = std::function<bool(const std::filesystem::path&)>;
    ManualScreen(store::Session& session, const std::filesystem::path& mainDir,
                 QWidget* parent = nullptr);
    void setOpener(Opener open) { open_ = std::move(open); }

    QLineEdit* pathEdit() const { return path_; }
    QPushButton* showButton() const { return show_; }
    QPushButton* browseButton() const { return browse_; }
    QPushButton* exitButton() const { return exit_; }

    void showDocument();
    void browse();

private:
    Opener open_;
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
