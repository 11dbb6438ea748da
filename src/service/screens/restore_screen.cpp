#include "service/screens/restore_screen.h"

#include "core/rules/text.h"
#include "core/store/session.h"
#include "core/ui/message_boxes.h"
#include "core/ui/shell_dialogs.h"
#include "service/backup_naming.h"
#include "service/restore_run.h"
#include "service/screens/backup_device_dialog.h"
#include "service/screens/backup_screen_parts.h"
#include "service/screens/file_copy_dialog.h"

#include <QButtonGroup>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace wz::service {

namespace fs = std::filesystem;

RestoreScreen::RestoreScreen(store::Session& session, fs::path mainDir, std::string currentDrive,
                             const core::Volumes& volumes, QWidget* parent)
    : ui::Screen(session, parent), mainDir_(std::move(mainDir)),
      currentDrive_(std::move(currentDrive)), volumes_(volumes) {
    setObjectName(QStringLiteral("mentvissza"));
    setWindowTitle(QString::fromUtf8("Adatok visszaállítása"));
    chooseDrive_ = [this](QWidget* p) { return runEszkoz(p, volumes_, mainDir_, currentDrive_); };
    auto* layout = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;

    auto* source = new QGroupBox(QString::fromUtf8(" Visszatöltés honnan"), this);
    auto* sourceLayout = new QVBoxLayout(source);
    internal_ = new QRadioButton(QString::fromUtf8("Belső"), source);
    internal_->setObjectName(QStringLiteral("belso"));
    external_ = new QRadioButton(QString::fromUtf8("Külső adathordozó"), source);
    external_->setObjectName(QStringLiteral("kulso"));
    internal_->setChecked(true);
    sourceLayout->addWidget(internal_);
    sourceLayout->addWidget(external_);
    device_ = new QPushButton(QString::fromUtf8("Adathordozó kiválasztása"), source);
    device_->setObjectName(QStringLiteral("eszkoz"));
    sourceLayout->addWidget(device_);
    sourceLayout->addStretch();
    top->addWidget(source);

    auto* day = new QGroupBox(QString::fromUtf8(" Nap kiválasztása "), this);
    auto* dayLayout = new QVBoxLayout(day);
    for (int i = 0; i < 7; ++i) {
        auto* b = new QRadioButton(ui::qs(dayNameOf(i)), day);
        b->setObjectName(ui::qs("nap" + std::to_string(i + 1)));
        days_.push_back(b);
        dayLayout->addWidget(b);
    }
    days_[0]->setChecked(true);
    top->addWidget(day);

    auto* right = new QVBoxLayout;
    list_ = new QPushButton(QString::fromUtf8("A megjelölt nap mentései"), this);
    list_->setObjectName(QStringLiteral("listaz"));
    right->addWidget(list_);
    table_ = new QTableWidget(0, 3, this);
    table_->setObjectName(QStringLiteral("mentesek"));
    table_->setHorizontalHeaderLabels(
        {QString::fromUtf8("Mentés ideje"), QString::fromUtf8("Megjegyzés"), QString()});
    table_->setSelectionBehavior(QAbstractItemView::SelectRows);
    table_->setSelectionMode(QAbstractItemView::SingleSelection);
    table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table_->verticalHeader()->hide();
    table_->setColumnWidth(0, 170);
    table_->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
    table_->setColumnWidth(2, 40);
    table_->setMinimumSize(560, 220);
    right->addWidget(table_);
    detailsCaption_ = new QLabel(QString::fromUtf8("A kijelölt mentés adatai:"), this);
    right->addWidget(detailsCaption_);
    for (int i = 0; i < 4; ++i) {
        auto* e = new QLineEdit(this);
        e->setReadOnly(true);
        e->setObjectName(ui::qs("adat" + std::to_string(i + 1)));
        details_.push_back(e);
        right->addWidget(e);
    }
    hint_ = new QLabel(QString::fromUtf8("F12: az elavult mentések megjelölése törlésre"), this);
    right->addWidget(hint_);
    auto* buttons = new QHBoxLayout;
    restore_ = new QPushButton(QString::fromUtf8("A kijelölt mentés visszatöltése"), this);
    restore_->setObjectName(QStringLiteral("visszatolt"));
    delete_ = new QPushButton(QString::fromUtf8("A kijelölt mentések törlése"), this);
    delete_->setObjectName(QStringLiteral("torol"));
    exit_ = doorButton(this);
    for (QPushButton* b : {device_, list_, restore_, delete_}) {
        b->setAutoDefault(false);
        roomForCaption(b);
    }
    buttons->addWidget(restore_);
    buttons->addWidget(delete_);
    buttons->addStretch();
    buttons->addWidget(exit_);
    right->addLayout(buttons);
    top->addLayout(right, 1);
    layout->addLayout(top);

    auto* sources = new QButtonGroup(this);
    sources->addButton(internal_);
    sources->addButton(external_);
    auto* dayGroup = new QButtonGroup(this);
    for (auto* b : days_) dayGroup->addButton(b);
    on(sources, &QButtonGroup::buttonClicked, [this] {
        if (internal_->isChecked()) drive_.clear();
        reset();
    });
    on(dayGroup, &QButtonGroup::buttonClicked, [this] { reset(); });
    on(device_, &QPushButton::clicked, [this] {
        drive_ = chooseDrive_(this);
        if (driveRoot(volumes_, drive_).empty()) drive_.clear();
        reset();
    });
    on(list_, &QPushButton::clicked, [this] { listDay(); });
    on(restore_, &QPushButton::clicked, [this] { restoreCurrent(); });
    on(delete_, &QPushButton::clicked, [this] { deleteMarked(); });
    on(exit_, &QPushButton::clicked, [this] { reject(); });
    on(table_, &QTableWidget::currentCellChanged,
       [this](int row, int, int, int) { showDetails(row); });
    reset();
}

fs::path RestoreScreen::base() const {
    if (internal_->isChecked()) return backupBase(mainDir_);
    return backupBase(mainDir_, driveRoot(volumes_, drive_));
}

int RestoreScreen::weekday() const {
    for (size_t i = 0; i < days_.size(); ++i)
        if (days_[i]->isChecked()) return int(i);
    return 0;
}

// Worked out afresh from the radio buttons and drive_ at each call, not remembered from the
// listing. It matches backups_ only because each change of those choices clears the list.
fs::path RestoreScreen::dayFolder() const {
    return base() / dayCodeOf(weekday());
}

// Returns to the state before a listing, and is also used to set up the new screen. backups_ is
// emptied before the table, so a selection change fired by removing rows finds no entry to show.
void RestoreScreen::reset() {
    backups_.clear();
    table_->setRowCount(0);
    table_->hide();
    table_->setColumnHidden(2, true);
    detailsCaption_->hide();
    for (auto* e : details_) {
        e->clear();
        e->hide();
    }
    hint_->hide();
    delete_->hide();
    restore_->show();
    restore_->setEnabled(false);
    device_->setEnabled(external_->isChecked());
    // The drive the program works from is not accepted as an external source. If drive_ and
    // currentDrive_ are both "D", the list button stays disabled; with "E" chosen it is enabled.
    bool ownDrive = !drive_.empty() && core::sameText(drive_, currentDrive_);
    list_->setEnabled(internal_->isChecked() || (!drive_.empty() && !ownDrive));
}

void RestoreScreen::listDay() {
    reset();
    // Both buttons stay off while a list is shown; choosing a source or a day brings them back
    // through reset().
    device_->setEnabled(false);
    list_->setEnabled(false);
    const fs::path day = dayFolder();
    auto listed = listBackups(day);
    // No result means an error message and a fresh start. A result with no entries is different:
    // the empty table is shown, with restoring disabled and no F12 hint.
    if (!listed) {
        ui::messageBoxes().error(noBackupMessage(day), "HIBA");
        reset();
        return;
    }
    backups_ = std::move(*listed);
    table_->setRowCount(int(backups_.size()));
    for (size_t i = 0; i < backups_.size(); ++i) {
        const auto d = parseMentinfo(backups_[i].mentinfo);
        table_->setItem(int(i), 0, new QTableWidgetItem(ui::qs(listTimeOf(backups_[i].folder))));
        table_->setItem(int(i), 1, new QTableWidgetItem(ui::qs(d.note)));
        // Each row needs this item even while the column is hidden, because deleteMarked() reads
        // its check state without a null test.
        auto* mark = new QTableWidgetItem;
        mark->setFlags(Qt::ItemIsUserCheckable | Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        mark->setCheckState(Qt::Unchecked);
        table_->setItem(int(i), 2, mark);
    }
    table_->show();
    detailsCaption_->show();
    for (auto* e : details_) e->show();
    bool any = !backups_.empty();
    restore_->setEnabled(any);
    hint_->setVisible(any);
    if (any) {
        // currentCellChanged fires only on an actual change, so the details of the first row are
        // also filled directly.
        table_->setCurrentCell(0, 0);
        showDetails(0);
        table_->setFocus();
    }
}

void RestoreScreen::showDetails(int row) {
    if (row < 0 || row >= int(backups_.size())) return;
    const auto d = parseMentinfo(backups_[size_t(row)].mentinfo);
    details_[0]->setText(ui::qs(d.when()));
    details_[1]->setText(ui::qs(d.note));
    // A backup without its description says nothing of where it was taken.
    const bool described = !backups_[size_t(row)].mentinfo.empty();
    details_[2]->setText(described ? ui::qs(d.place()) : QString());
    details_[3]->setText(ui::qs(backups_[size_t(row)].state()));
}

void RestoreScreen::restoreCurrent() {
    int row = table_->currentRow();
    if (row < 0 || row >= int(backups_.size())) return;
    const fs::path folder = dayFolder() / backups_[size_t(row)].folder;
    // The running program's tables are replaced: none of them may stay open meanwhile.
    session().closeAll();
    const QString heading = copyHeading(folder, mainDir_);
    RestoreOutcome r{};
    ui::runWaiting(windowTitle(), heading, this, [&](ui::WaitForm& form) {
        RestoreOptions o;
        o.copy.progress = copyProgress(form, heading);
        r = restore(mainDir_, folder, form.boxes(), o);
    });
    if (r == RestoreOutcome::Restored) {
        restored_ = true;
        for (QPushButton* b : {device_, list_, restore_, delete_}) b->setEnabled(false);
        internal_->setEnabled(false);
        external_->setEnabled(false);
        for (auto* d : days_) d->setEnabled(false);
        exit_->setFocus();
    }
}

// Needs a shown, non-empty list and no restore done. The delete button takes the restore button's
// place, so the two actions are not offered together; the next reset() switches back.
void RestoreScreen::startMarking() {
    if (table_->isHidden() || backups_.empty() || restored_) return;
    restore_->hide();
    table_->setColumnHidden(2, false);
    delete_->show();
    delete_->setEnabled(true);
    table_->setCurrentCell(0, 2);
    table_->setFocus();
}

void RestoreScreen::deleteMarked() {
    const std::string code = dayCodeOf(weekday());
    std::vector<int> marked;
    // Collected in ascending row order, which the backward loop below depends on.
    for (int i = 0; i < table_->rowCount(); ++i)
        if (table_->item(i, 2)->checkState() == Qt::Checked) marked.push_back(i);
    if (marked.empty()) {
        ui::messageBoxes().warning("Nincs kijelölt sor", code);
        table_->setFocus();
        return;
    }
    if (!ui::messageBoxes().question("Biztosan törli a megjelölt mentésadatokat?", "Megerősítés",
                                     core::Messages::Answer::No))
        return;
    for (auto* e : details_) e->clear();
    int deleted = 0;
    // Works from the bottom up so that the remaining row numbers stay right. With rows 1 and 3
    // marked, removing 3 first leaves 1 in place; removing 1 first would turn the old row 3 into
    // row 2.
    for (auto it = marked.rbegin(); it != marked.rend(); ++it) {
        // A backup that could not be removed stays listed and is not counted.
        if (!deleteBackup(dayFolder() / backups_[size_t(*it)].folder)) {
            ui::messageBoxes().error("Nem sikerült törölni: " + backups_[size_t(*it)].folder, code);
            continue;
        }
        // The entry and its table row go together, which keeps row i equal to backups_[i] for the
        // next round and for later restores.
        backups_.erase(backups_.begin() + *it);
        table_->removeRow(*it);
        ++deleted;
    }
    // Reached only if every listed backup was marked and removed. If one of three marked rows
    // fails, it stays, and the message below counts 2.
    if (backups_.empty()) {
        ui::messageBoxes().information("Az összes " + code + "-i mentésadat törölve.", code);
        reset();
        return;
    }
    ui::messageBoxes().information(std::to_string(deleted) + " mentésadat törölve.", code);
    table_->setCurrentCell(0, 2);
    table_->setFocus();
}

void RestoreScreen::keyPressEvent(QKeyEvent* e) {
    if (e->key() == Qt::Key_F12) {
        guard([&] { startMarking(); });
        return;
    }
    QDialog::keyPressEvent(e);
}

} // namespace wz::service
