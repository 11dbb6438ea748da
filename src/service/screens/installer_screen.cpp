#include "service/screens/installer_screen.h"

#include "core/platform/settings.h"
#include "core/ui/message_boxes.h"
#include "service/ftp_client.h"
#include "service/installer_job.h"
#include "service/screens/background_ftp_client.h"
#include "service/screens/update_feedback_boxes.h"
#include "service/screens/update_widgets.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace wz::service {

namespace fs = std::filesystem;

InstallerScreen::InstallerScreen(store::Session& session, const fs::path& mainDir, Links links,
                                 QWidget* parent)
    : ui::Screen(session, parent), mainDir_(mainDir), links_(std::move(links)) {
    setObjectName(QStringLiteral("install"));
    setWindowTitle(QStringLiteral("Install"));
    if (!links_.feedback) {
        ownFeedback_ = makeBoxFeedback(this);
        links_.feedback = ownFeedback_.get();
    }
    auto* layout = new QVBoxLayout(this);
    auto* orgBox = new QGroupBox(QString::fromUtf8(" Új installáció "), this);
    auto* form = new QFormLayout(orgBox);
    code_ = field(orgBox, "tbkod", 6);
    name_ = field(orgBox, "nev", 40);
    zip_ = field(orgBox, "irsz", 4);
    city_ = field(orgBox, "varos", 30);
    street_ = field(orgBox, "utca", 30);
    drive_ = field(orgBox, "drive", 250);
    form->addRow(QString::fromUtf8("TB kód"), code_);
    form->addRow(QString::fromUtf8("Név"), name_);
    form->addRow(QString::fromUtf8("Irányítószám"), zip_);
    form->addRow(QString::fromUtf8("Város"), city_);
    form->addRow(QString::fromUtf8("Utca"), street_);
    form->addRow(QString::fromUtf8("Output drive"), drive_);
    ok_ = button(orgBox, "ok", QStringLiteral("OK"));
    form->addRow(QString(), ok_);
    layout->addWidget(orgBox);

    auto* packBox =
        new QGroupBox(QString::fromUtf8("Micikkek becsomagolása, feltöltés FTP/LETWZELBOR"), this);
    auto* packForm = new QFormLayout(packBox);
    password_ = field(packBox, "jelszo", 8);
    password_->setEchoMode(QLineEdit::Password);
    server_ = field(packBox, "szerver", 60);
    server_->setText(QString::fromStdString(uploadServer(mainDir_)));
    key_ = field(packBox, "kulcs", 250);
    packForm->addRow(QString::fromUtf8("Jelszó"), password_);
    packForm->addRow(QString::fromUtf8("Szerver"), server_);
    packForm->addRow(QString::fromUtf8("Aláíró kulcs"), key_);
    pack_ = button(packBox, "7za", QStringLiteral("7ZA"));
    packForm->addRow(QString(), pack_);
    layout->addWidget(packBox);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    exit_ = button(this, "kilep", QString::fromUtf8("Kilépés"));
    buttons->addWidget(exit_);
    layout->addLayout(buttons);
    resize(std::max(sizeHint().width(), 560), sizeHint().height());

    on(ok_, &QPushButton::clicked, [this] { install(); });
    on(pack_, &QPushButton::clicked, [this] { upload(); });
    on(server_, &QLineEdit::editingFinished, [this] {
        server_->setText(server_->text().trimmed());
        saveUploadServer(mainDir_, fieldText(server_));
    });
    on(exit_, &QPushButton::clicked, [this] { reject(); });
}

// Defined here and not in the header, where UpdateFeedback is only forward declared: the
// unique_ptr needs the complete type to delete it.
InstallerScreen::~InstallerScreen() = default;

// Only the code and the output drive are required. With both blank the focus goes to the code;
// with just the drive blank it goes there, and nothing is built.
void InstallerScreen::install() {
    if (code_->text().trimmed().isEmpty() || drive_->text().trimmed().isEmpty()) {
        (code_->text().trimmed().isEmpty() ? code_ : drive_)->setFocus(Qt::OtherFocusReason);
        return;
    }
    NewOrganisation org{fieldText(code_),   fieldText(name_),
                        fieldText(zip_),    fieldText(city_),
                        fieldText(street_), fs::path(drive_->text().trimmed().toStdString())};
    // If this throws, accept() is skipped and the exception goes to the caller.
    buildInstallation(mainDir_, org, ui::messageBoxes());
    accept();
}

void InstallerScreen::upload() {
    SourceUpload u;
    u.password = fieldText(password_);
    u.server = fieldText(server_);
    u.user = core::settingValue(mainDir_, "feltoltouser");
    u.userPassword = core::settingValue(mainDir_, "feltoltopw");
    u.signingKey = key_->text().trimmed().toStdString();
    auto client = runOffTheGuiThread(
        links_.makeClient ? links_.makeClient() : makeCurlFtpClient(ftpTlsSetting(mainDir_)), this);
    const UploadResult r = uploadSource(
        mainDir_, u, core::outsideProgramPath(mainDir_, core::OutsideProgram::Archiver), *client,
        ui::messageBoxes(), *links_.feedback);
    if (r != UploadResult::NotRun && r != UploadResult::PackFailed) accept();
}

} // namespace wz::service
