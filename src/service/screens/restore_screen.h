#pragma once
// The restore screen "Adatok visszaállítása": the source (internal or a drive), the weekday,
// the list of that day's backups with their details, the restore of one and the deletion of
// the marked ones (after F12). After a restore the only way out is the door, and whoever opened
// the screen then ends the run (endRunAfterRestore).
#include "core/platform/volumes.h"
#include "core/ui/screen.h"
#include "service/backup_list.h"

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

class QButtonGroup;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTableWidget;

namespace wz::service {

class RestoreScreen : public ui::Screen {
public:
    using DriveChooser = std::function<std::string(QWidget* parent)>;

    RestoreScreen(store::Session& session, std::filesystem::path mainDir, std::string currentDrive,
                  const core::Volumes& volumes, QWidget* parent = nullptr);
    void setDriveChooser(DriveChooser chooser) { chooseDrive_ = std::move(chooser); }

    QRadioButton* internalChoice() const { return internal_; }
    QRadioButton* externalChoice() const { return external_; }
    // Takes 0 to 6 in the order of the day buttons, without a range check.
    QRadioButton* dayChoice(int weekday) const { return days_[size_t(weekday)]; }
    QPushButton* deviceButton() const { return device_; }
    QPushButton* listButton() const { return list_; }
    QTableWidget* backupList() const { return table_; }
    // The index runs from 0 to 3: time, note, place and state of the selected backup.
    QLineEdit* detail(int i) const { return details_[size_t(i)]; }
    QPushButton* restoreButton() const { return restore_; }
    QPushButton* deleteButton() const { return delete_; }
    QLabel* hintLabel() const { return hint_; }
    QPushButton* exitButton() const { return exit_; }
    bool restored() const { return restored_; }

    void listDay();
    void restoreCurrent();
    void startMarking(); // F12
    void deleteMarked();

protected:
    void keyPressEvent(QKeyEvent* e) override;

private:
    void reset();
    void showDetails(int row);
    std::filesystem::path base() const;
    std::filesystem::path dayFolder() const;
    int weekday() const;

    std::filesystem::path mainDir_;
    std::string currentDrive_;
    const core::Volumes& volumes_;
    DriveChooser chooseDrive_;
    // The chosen external drive; empty for the internal source, before a choice, or when the
    // choice had no root.
    std::string drive_;
    // Entry i belongs to table row i; change both together.
    std::vector<BackupEntry> backups_;
    // Set by a successful restore and not cleared again in this screen.
    bool restored_ = false;
    QRadioButton* internal_ = nullptr;
    QRadioButton* external_ = nullptr;
    std::vector<QRadioButton*> days_;
    QPushButton* device_ = nullptr;
    QPushButton* list_ = nullptr;
    QTableWidget* table_ = nullptr;
    QLabel* detailsCaption_ = nullptr;
    std::vector<QLineEdit*> details_;
    QPushButton* restore_ = nullptr;
    QPushButton* delete_ = nullptr;
    QLabel* hint_ = nullptr;
    QPushButton* exit_ = nullptr;
};

} // namespace wz::service
