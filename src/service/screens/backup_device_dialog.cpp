/*
 * Lets the user pick a drive in a modal dialog and hands back its name. The list holds removable,
 * fixed and network volumes; when first filled it leaves out the drive named as current, and
 * opening the list a second time brings it in. With a test file named, picking an entry copies
 * that file to the drive and deletes it again, and a drive that fails this is refused while the
 * dialog stays open. runEszkoz() wraps the dialog for callers, and driveRoot() turns a returned
 * name into a folder.
 */
#include "service/screens/backup_device_dialog.h"

#include "core/platform/drive_routines.h"
#include "core/platform/files.h"
#include "core/rules/text.h"
#include "core/ui/button_pictures.h"
#include "core/ui/message_boxes.h"
#include "service/screens/backup_screen_parts.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <cctype>

namespace wz::service {

namespace {

// A null result tells fill() to leave the volume out. Removable volumes are told apart by letter
// alone: A and B count as floppies, the rest as removable devices.
const char* kindText(const core::Volume& v) {
    switch (v.kind) {
    case core::VolumeKind::Removable: {
        const char letter = core::driveLetter(v.name);
        return letter == 'A' || letter == 'B' ? "Floppy lemez" : "Cserélhető eszköz";
    }
    case core::VolumeKind::Fixed:
        return "Merevlemez";
    case core::VolumeKind::Network:
        return "Hálózati meghajtó";
    default:
        return nullptr;
    }
}

// The list opened again lists every drive, the current one too.
class DriveBox : public QComboBox {
public:
    DriveBox(DeviceDialog* owner) : QComboBox(owner), owner_(owner) {}
    void showPopup() override {
        // The counter is 0 at the first opening, which keeps the shortened list; each later
        // opening refills it. The refill has to precede the base call so that the popup shows the
        // new entries.
        if (opened_++ > 0) owner_->listAll();
        QComboBox::showPopup();
    }

private:
    DeviceDialog* owner_;
    int opened_ = 0;
};

} // namespace

std::filesystem::path driveRoot(const core::Volumes& volumes, const std::string& drive) {
    // The name is compared exactly here, so it should be passed just as the volume list gave it.
    for (const auto& v : volumes.list())
        if (v.name == drive) return v.root;
    return {};
}

DeviceDialog::DeviceDialog(const core::Volumes& volumes, std::filesystem::path mainDir,
                           std::string currentDrive, std::string testFile, QWidget* parent)
    : QDialog(parent), volumes_(volumes), mainDir_(std::move(mainDir)),
      currentDrive_(std::move(currentDrive)), testFile_(std::move(testFile)) {
    setObjectName(QStringLiteral("eszkoz"));
    setWindowTitle(QString::fromUtf8("  Kiviteli eszköz kiválasztása"));
    auto* layout = new QVBoxLayout(this);
    auto* row = new QHBoxLayout;
    row->addWidget(new QLabel(QString::fromUtf8("Meghajtó betűjele:"), this));
    drives_ = new DriveBox(this);
    drives_->setObjectName(QStringLiteral("meghajto"));
    drives_->setMinimumWidth(320);
    row->addWidget(drives_, 1);
    layout->addLayout(row);
    auto* hint = new QLabel(
        QString::fromUtf8("Ha a kívánt eszköz betűjelét nem találja a lenyíló listában, "
                          "csatlakoztassa a számítógéphez, lépjen innen vissza, majd újból "
                          "belépve válassza ki az eszközt."),
        this);
    hint->setWordWrap(true);
    layout->addWidget(hint);
    exit_ = doorButton(this);
    auto* bottom = new QHBoxLayout;
    bottom->addStretch();
    bottom->addWidget(exit_);
    layout->addLayout(bottom);
    connect(exit_, &QPushButton::clicked, this, [this] {
        chosen_.clear();
        reject();
    });
    // activated comes only from the user's own pick, so the clearing and adding in fill() never
    // sets off choose().
    connect(drives_, qOverload<int>(&QComboBox::activated), this, &DeviceDialog::choose);
    fill(true);
    resize(560, sizeHint().height());
}

void DeviceDialog::fill(bool leaveOutCurrent) {
    listed_.clear();
    drives_->clear();
    // The blank entry takes index 0, so the drive at combo index n is listed_[n - 1]. Each volume
    // must go into both lists or neither, otherwise choose() would take the wrong drive.
    drives_->addItem(QString());
    for (const auto& v : volumes_.list()) {
        const char* kind = kindText(v);
        if (!kind) continue;
        if (leaveOutCurrent && !currentDrive_.empty() && core::sameText(v.name, currentDrive_))
            continue;
        listed_.push_back(v);
        drives_->addItem(ui::qs(v.name + "  " + kind));
    }
}

void DeviceDialog::listAll() {
    fill(false);
}

void DeviceDialog::choose(int index) {
    // The blank entry, or an index outside the list, chooses nothing: the dialog stays open with
    // the focus on the exit button.
    if (index <= 0 || index > int(listed_.size())) {
        exit_->setFocus();
        return;
    }
    const core::Volume& v = listed_[size_t(index - 1)];
    if (!testFile_.empty()) {
        bool ok = true;
        try {
            const auto source = core::findEntry(mainDir_, testFile_);
            const std::filesystem::path probe = v.root / testFile_;
            core::removeFile(probe);
            // A missing source file ends like a failed copy: ok turns false and the drive is
            // refused.
            if (!source) throw std::runtime_error("no test file");
            core::copyFile(*source, probe);
            core::removeFile(probe);
        } catch (const std::exception&) {
            ok = false;
        }
        if (!ok) {
            ui::messageBoxes().error(v.name + "  eszköz nem írható!", "Hiba");
            exit_->setFocus();
            return;
        }
    }
    chosen_ = v.name;
    accept();
}

std::string runEszkoz(QWidget* parent, const core::Volumes& volumes,
                      const std::filesystem::path& mainDir, const std::string& currentDrive,
                      const std::string& testFile) {
    DeviceDialog d(volumes, mainDir, currentDrive, testFile, parent);
    // The result code of exec() can be ignored, since choose() sets the name only just before it
    // accepts.
    d.exec();
    return d.chosen();
}

} // namespace wz::service
