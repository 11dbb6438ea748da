/*
 * Shows where a backup will go and runs it. The clock is read once, in the constructor, so the day
 * folder, the time on the screen and the name of the backup folder all speak of the same moment.
 * With no drive chosen the internal button is live; chooseDevice() can move the place to a drive
 * and then swaps the two buttons. Both buttons end in backUp(), which builds the request from the
 * fields, closes the session's tables, copies under a wait window and closes the screen.
 */
#include "service/screens/backup_screen.h"

#include "core/store/session.h"
#include "core/ui/message_boxes.h"
#include "core/ui/shell_dialogs.h"
#include "service/backup_naming.h"
#include "service/backup_run.h"
#include "service/screens/backup_device_dialog.h"
#include "service/screens/backup_screen_parts.h"
#include "service/screens/file_copy_dialog.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <cstdio>

namespace wz::service {

namespace fs = std::filesystem;

BackupScreen::BackupScreen(store::Session& session, fs::path mainDir, std::string currentDrive,
                           const core::Clock& clock, const core::Volumes& volumes, QWidget* parent)
    : ui::Screen(session, parent), mainDir_(std::move(mainDir)), volumes_(volumes),
      day_(clock.today()), time_(clock.now()) {
    setObjectName(QStringLiteral("mentes"));
    setWindowTitle(QString::fromUtf8("Adatok mentése"));
    // currentDrive is captured by value because the lambda outlives the constructor's parameter.
    // Naming cegek.dbf makes the dialog try a real write before it accepts a drive.
    chooseDrive_ = [this, currentDrive](QWidget* p) {
        return runEszkoz(p, volumes_, mainDir_, currentDrive, "cegek.dbf");
    };
    auto* layout = new QVBoxLayout(this);
    auto* grid = new QGridLayout;
    grid->addWidget(new QLabel(QString::fromUtf8("A mentés helye:"), this), 0, 0);
    place_ = new QLineEdit(this);
    place_->setObjectName(QStringLiteral("hely"));
    place_->setReadOnly(true);
    place_->setMinimumWidth(460);
    grid->addWidget(place_, 0, 1);
    char when[64];
    std::snprintf(when, sizeof when, "%04d.%02d.%02d  %02d:%02d:%02d", day_.year(), day_.month(),
                  day_.day(), time_.hour, time_.minute, time_.second);
    when_ = new QLabel(ui::qs(dayName(day_) + "  " + when), this);
    when_->setObjectName(QStringLiteral("ido"));
    auto* nowRow = new QHBoxLayout;
    nowRow->addWidget(when_);
    nowRow->addWidget(new QLabel(QString::fromUtf8("-  a jelen,"), this));
    nowRow->addWidget(new QLabel(QString::fromUtf8("állapot elmentése"), this));
    nowRow->addStretch();
    grid->addLayout(nowRow, 1, 1);
    grid->addWidget(new QLabel(QString::fromUtf8("Megjegyzés:"), this), 2, 0);
    note_ = new QLineEdit(this);
    note_->setObjectName(QStringLiteral("megjegyzes"));
    note_->setMaxLength(int(kNoteWidth));
    grid->addWidget(note_, 2, 1);
    layout->addLayout(grid);

    auto* buttons = new QHBoxLayout;
    internal_ = new QPushButton(QString::fromUtf8("Belső, gyors mentés"), this);
    internal_->setObjectName(QStringLiteral("belso"));
    device_ = new QPushButton(QString::fromUtf8("Adathordozó kiválasztása"), this);
    device_->setObjectName(QStringLiteral("eszkoz"));
    external_ = new QPushButton(QString::fromUtf8("Mentés külső adathordozóra"), this);
    external_->setObjectName(QStringLiteral("kulso"));
    external_->setEnabled(false);
    exit_ = doorButton(this);
    for (QPushButton* b : {internal_, device_, external_}) {
        // With no automatic default button, Enter in the note field cannot start a backup by
        // accident.
        b->setAutoDefault(false);
        roomForCaption(b);
        buttons->addWidget(b);
    }
    buttons->addStretch();
    buttons->addWidget(exit_);
    layout->addLayout(buttons);
    // backUp() reads the folder back from this field, so the place shown is the place used.
    place_->setText(ui::qs((backupBase(mainDir_) / dayCode(day_)).string()));

    on(internal_, &QPushButton::clicked, [this] { backUp(); });
    on(external_, &QPushButton::clicked, [this] { backUp(); });
    on(device_, &QPushButton::clicked, [this] { chooseDevice(); });
    on(exit_, &QPushButton::clicked, [this] { reject(); });
    note_->setFocus();
}

void BackupScreen::chooseDevice() {
    drive_ = chooseDrive_(this);
    fs::path root = drive_.empty() ? fs::path() : driveRoot(volumes_, drive_);
    // A cancelled choice and a drive that is not listed both arrive here with an empty root.
    // Dropping the drive name puts the screen back to the internal backup, whatever was chosen
    // before.
    if (root.empty()) drive_.clear();
    place_->setText(ui::qs((backupBase(mainDir_, root) / dayCode(day_)).string()));
    // Exactly one of the two start buttons is enabled after each choice, matching whether drive_
    // is empty.
    internal_->setEnabled(drive_.empty());
    external_->setEnabled(!drive_.empty());
    if (!drive_.empty()) external_->setFocus();
}

void BackupScreen::backUp() {
    BackupRequest r;
    r.mainDir = mainDir_;
    r.dayFolder = place_->text().toStdString();
    r.day = day_;
    r.time = time_;
    r.drive = drive_;
    r.note = note_->text().toStdString();
    // The catalogue is closed for the copy; the menu opens what it needs again.
    session().closeAll();
    // The target shown is the day folder plus a name made from the same day_ and time_ that go
    // into the request.
    const QString heading = copyHeading(mainDir_, r.dayFolder / backupFolderName(day_, time_));
    // The job borrows r and heading by reference, so both must outlive it. Its messages go through
    // the wait form's own boxes instead of the screen's.
    ui::runWaiting(windowTitle(), heading, this, [&](ui::WaitForm& form) {
        core::FimasOptions o;
        o.progress = copyProgress(form, heading);
        runBackup(r, form.boxes(), o);
    });
    accept();
}

} // namespace wz::service
