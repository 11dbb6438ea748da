#pragma once
// The backup screen "Adatok mentése": where the backup goes (today's day folder, internal or on
// a chosen drive), the note, and the two ways to start it.
#include "core/platform/clock.h"
#include "core/platform/volumes.h"
#include "core/ui/screen.h"

#include <filesystem>
#include <functional>
#include <string>

class QLabel;
class QLineEdit;
class QPushButton;

namespace wz::service {

class BackupScreen : public ui::Screen {
public:
    // Chooses a drive for the external backup ("" for none); the device dialog by default.
    using DriveChooser = std::function<std::string(QWidget* parent)>;

    BackupScreen(store::Session& session, std::filesystem::path mainDir, std::string currentDrive,
                 const core::Clock& clock, const core::Volumes& volumes, QWidget* parent = nullptr);
    void setDriveChooser(DriveChooser chooser) { chooseDrive_ = std::move(chooser); }

    QLineEdit* placeEdit() const { return place_; }
    QLabel* whenLabel() const { return when_; }
    QLineEdit* noteEdit() const { return note_; }
    QPushButton* internalButton() const { return internal_; }
    QPushButton* deviceButton() const { return device_; }
    QPushButton* externalButton() const { return external_; }
    QPushButton* exitButton() const { return exit_; }

    void chooseDevice();
    // Runs the backup to the shown place and closes the screen.
    void backUp();

private:
    std::filesystem::path mainDir_;
    const core::Volumes& volumes_;
    core::Date day_;
    core::TimeOfDay time_;
    std::string drive_;
    DriveChooser chooseDrive_;
    QLineEdit* place_ = nullptr;
    QLabel* when_ = nullptr;
    QLineEdit* note_ = nullptr;
    QPushButton* internal_ = nullptr;
    QPushButton* device_ = nullptr;
    QPushButton* external_ = nullptr;
    QPushButton* exit_ = nullptr;
};

} // namespace wz::service
