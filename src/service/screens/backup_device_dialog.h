#pragma once
// The device dialog: picks a drive that can be written, testing it with a file of the main
// directory when one is named.
#include "core/platform/volumes.h"

#include <QDialog>
#include <filesystem>
#include <string>
#include <vector>

class QComboBox;
class QPushButton;

namespace wz::service {

class DeviceDialog : public QDialog {
public:
    // `currentDrive`: the drive the program started from, left out when the list first opens.
    DeviceDialog(const core::Volumes& volumes, std::filesystem::path mainDir,
                 std::string currentDrive, std::string testFile, QWidget* parent = nullptr);
    QComboBox* driveBox() const { return drives_; }
    QPushButton* exitButton() const { return exit_; }
    // The chosen drive ("E:", or a mount path), empty when none was chosen.
    const std::string& chosen() const { return chosen_; }
    // Lists every drive (the list opened again).
    void listAll();
    // Takes the entry at `index` (0 is the empty one).
    void choose(int index);

private:
    void fill(bool leaveOutCurrent);

    const core::Volumes& volumes_;
    std::filesystem::path mainDir_;
    std::string currentDrive_;
    std::string testFile_;
    std::vector<core::Volume> listed_;
    std::string chosen_;
    QComboBox* drives_ = nullptr;
    QPushButton* exit_ = nullptr;
};

// Opens the dialog modally; returns the chosen drive or an empty text.
std::string runEszkoz(QWidget* parent, const core::Volumes& volumes,
                      const std::filesystem::path& mainDir, const std::string& currentDrive,
                      const std::string& testFile = {});

// The root folder of a drive by its name; empty when the drive is not listed.
std::filesystem::path driveRoot(const core::Volumes& volumes, const std::string& drive);

} // namespace wz::service
