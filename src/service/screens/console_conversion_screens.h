/*
 * Declares two dialogs that take their folders at construction and do their work in one public
 * method, which their button calls as well. The accessors hand out the controls themselves; the
 * screen owns these as their Qt parent, so the pointers are good only while it lives.
 */
#pragma once
// The two conversion screens reached from the console: "Tábla-módosítások CODE-128-hoz" over a
// control table, and "Konvertálás" of the items' ISO codes.
#include "core/store/session.h"
#include "core/ui/screen.h"

#include <filesystem>

class QLineEdit;
class QPushButton;
class QTableWidget;

namespace wz::service {

class ControlTableScreen : public ui::Screen {
public:
    ControlTableScreen(store::Session& session, std::filesystem::path mainDir,
                       QWidget* parent = nullptr);
    QLineEdit* nameEdit() const { return name_; }
    QPushButton* startButton() const { return start_; }
    QTableWidget* progressList() const { return list_; }
    // Closes the screen on an empty name and after a finished run; a name that is refused leaves
    // it open.
    void start();

private:
    std::filesystem::path mainDir_;
    QLineEdit* name_ = nullptr;
    QPushButton* start_ = nullptr;
    QTableWidget* list_ = nullptr;
};

class IsoFillScreen : public ui::Screen {
public:
    IsoFillScreen(store::Session& session, std::filesystem::path organisationDir,
                  std::filesystem::path dataDir, QWidget* parent = nullptr);
    QPushButton* okButton() const { return ok_; }
    QPushButton* exitButton() const { return exit_; }
    // Does not close the screen, so it can be called again.
    void fill();

private:
    std::filesystem::path organisationDir_;
    std::filesystem::path dataDir_;
    QPushButton* ok_ = nullptr;
    QPushButton* exit_ = nullptr;
};

} // namespace wz::service
