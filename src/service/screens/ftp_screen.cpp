#include "service/screens/ftp_screen.h"

#include "core/platform/settings.h"
#include "core/ui/message_boxes.h"
#include "core/ui/shell_dialogs.h"
#include "service/ftp_client.h"
#include "service/ftp_names.h"
#include "service/screens/update_feedback_boxes.h"
#include "service/screens/update_widgets.h"
#include "service/signature_check.h"

#include <QFileDialog>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace wz::service {

namespace fs = std::filesystem;

namespace {

// A download runs off the windows' thread; its step boxes open on that thread.
class OnGuiThreadFeedback : public UpdateFeedback {
public:
    explicit OnGuiThreadFeedback(UpdateFeedback& shown) : shown_(shown) {}
    void step(std::string_view text) override {
        ui::onGuiThread([&] { shown_.step(text); });
    }
    void announce(std::string_view text) override {
        ui::onGuiThread([&] { shown_.announce(text); });
    }

private:
    UpdateFeedback& shown_;
};

// "ÉÉ/HH": a blank period is typed from its first digit wherever it was clicked, since typing
// after the last blank of a mask goes nowhere.
class PeriodEdit : public QLineEdit {
public:
    using QLineEdit::QLineEdit;

protected:
    void mouseReleaseEvent(QMouseEvent* e) override {
        QLineEdit::mouseReleaseEvent(e);
        if (blank()) setCursorPosition(0);
    }
    void focusInEvent(QFocusEvent* e) override {
        QLineEdit::focusInEvent(e);
        if (blank()) setCursorPosition(0);
    }

private:
    bool blank() const { return text().remove(QLatin1Char('/')).trimmed().isEmpty(); }
};

} // namespace

FtpScreen::FtpScreen(const fs::path& mainDir, Links links, QWidget* parent)
    : QDialog(parent), mainDir_(mainDir), links_(std::move(links)) {
    setObjectName(QStringLiteral("ftp"));
    setWindowTitle(QString::fromUtf8("OEP-törzs letöltése, vagy rendszerfrissítés"));
    if (!links_.feedback) {
        ownFeedback_ = makeBoxFeedback(this);
        links_.feedback = ownFeedback_.get();
    }
    auto* layout = new QVBoxLayout(this);

    auto* settingsBox = new QGroupBox(QString::fromUtf8(" FTP paraméterek "), this);
    auto* form = new QFormLayout(settingsBox);
    server_ = field(settingsBox, "ftpszerver", int(kFtpFieldWidth));
    directory_ = field(settingsBox, "ftpkvt", int(kFtpFieldWidth));
    user_ = field(settingsBox, "ftpuser", int(kFtpFieldWidth));
    password_ = field(settingsBox, "ftppw", int(kFtpFieldWidth));
    password_->setEchoMode(QLineEdit::Password);
    file_ = field(settingsBox, "ftpfilnev", int(kFtpFieldWidth));
    form->addRow(QString::fromUtf8("FTP szerver"), server_);
    form->addRow(QString::fromUtf8("Könyvtár"), directory_);
    form->addRow(QString::fromUtf8("User név"), user_);
    form->addRow(QString::fromUtf8("Password"), password_);
    form->addRow(QString::fromUtf8("Fájl"), file_);
    save_ = button(settingsBox, "rogzit", QString::fromUtf8("Rögzít"));
    save_->setToolTip(QString::fromUtf8("Véglegesíti az FTP-paramétereket"));
    form->addRow(QString(), save_);
    layout->addWidget(settingsBox);

    auto* programBox = new QGroupBox(QString::fromUtf8(" Program frissítés "), this);
    auto* programRow = new QHBoxLayout(programBox);
    programRow->addWidget(new QLabel(QString::fromUtf8("Frissítés verziója:"), programBox));
    version_ = field(programBox, "verzio", 4);
    version_->setReadOnly(true);
    version_->setMaximumWidth(version_->fontMetrics().horizontalAdvance(QStringLiteral("00000")) +
                              16);
    programRow->addWidget(version_);
    programRow->addStretch();
    update_ = button(programBox, "frissit", QString::fromUtf8("Letöltés és frissítés"));
    programRow->addWidget(update_);
    layout->addWidget(programBox);

    auto* sourceBox = new QGroupBox(QString::fromUtf8(" OEP törzs frissítés "), this);
    auto* sourceRow = new QHBoxLayout(sourceBox);
    sourceRow->addWidget(new QLabel(QString::fromUtf8("Időszak:"), sourceBox));
    period_ = new PeriodEdit(sourceBox);
    period_->setObjectName(QStringLiteral("idoszak"));
    period_->setInputMask(QStringLiteral("99/99"));
    period_->setMaximumWidth(period_->fontMetrics().horizontalAdvance(QStringLiteral("00/000")) +
                             16);
    sourceRow->addWidget(period_);
    sourceRow->addWidget(new QLabel(QString::fromUtf8("Hozzáférési jelszó:"), sourceBox));
    access_ = field(sourceBox, "jelszo", int(kFtpFieldWidth));
    access_->setEchoMode(QLineEdit::Password);
    sourceRow->addWidget(access_);
    source_ = button(sourceBox, "letolt", QString::fromUtf8("Letöltés"));
    sourceRow->addWidget(source_);
    layout->addWidget(sourceBox);

    auto* otherBox = new QGroupBox(QString::fromUtf8("Egyéb"), this);
    auto* otherForm = new QFormLayout(otherBox);
    otherFile_ = field(otherBox, "egyebfajl", int(kFtpFieldWidth));
    otherForm->addRow(QString::fromUtf8("Fájl:"), otherFile_);
    auto* targetRow = new QHBoxLayout;
    target_ = field(otherBox, "celmappa", 250);
    targetRow->addWidget(target_);
    browse_ = button(otherBox, "talloz", QString::fromUtf8("Tallóz"));
    targetRow->addWidget(browse_);
    otherForm->addRow(QString::fromUtf8("Cél-mappa:"), targetRow);
    other_ = button(otherBox, "letoltegyeb", QString::fromUtf8("Letöltés"));
    otherForm->addRow(QString(), other_);
    layout->addWidget(otherBox);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    exit_ = button(this, "kilep", QString::fromUtf8("Kilépés"));
    buttons->addWidget(exit_);
    layout->addLayout(buttons);
    resize(std::max(sizeHint().width(), 640), sizeHint().height());

    const FtpSettings s = readFtpSettings(mainDir_);
    server_->setText(QString::fromStdString(s.server));
    directory_->setText(QString::fromStdString(s.directory));
    user_->setText(QString::fromStdString(s.user));
    password_->setText(QString::fromStdString(s.password));
    file_->setText(QString::fromStdString(s.file));
    access_->clear();

    onClick(save_, this, failure_, [this] { saveSettings(); });
    onClick(update_, this, failure_, [this] { updateProgram(); });
    onClick(source_, this, failure_, [this] { downloadSource(); });
    onClick(other_, this, failure_, [this] { downloadOther(); });
    connect(target_, &QLineEdit::editingFinished, this, &FtpScreen::leaveTarget);
    connect(browse_, &QPushButton::clicked, this, [this] {
        fs::path dir;
        if (links_.chooseFolder) {
            dir = links_.chooseFolder();
        } else {
            QFileDialog chooser(this, QString::fromUtf8("Mappák"), QDir::currentPath());
            chooser.setFileMode(QFileDialog::Directory);
            chooser.setOption(QFileDialog::ShowDirsOnly);
            chooser.setLabelText(QFileDialog::Accept, QString::fromUtf8("Letöltés ide:"));
            if (chooser.exec() == QDialog::Accepted && !chooser.selectedFiles().isEmpty())
                dir = chooser.selectedFiles().front().toStdString();
        }
        if (!dir.empty()) {
            target_->setText(QString::fromStdString(dir.string()));
            leaveTarget();
        }
    });
    connect(exit_, &QPushButton::clicked, this, &QDialog::reject);
}

FtpScreen::~FtpScreen() = default;

FtpSettings FtpScreen::typedSettings() const {
    return {fieldText(server_), fieldText(directory_), fieldText(user_), fieldText(password_),
            fieldText(file_)};
}

UpdateContext FtpScreen::context(FtpClient& client) {
    return {mainDir_, typedSettings(), client, ui::messageBoxes(), *links_.feedback};
}

void FtpScreen::saveSettings() {
    FtpSettings s = typedSettings();
    writeFtpSettings(mainDir_, s);
    const FtpSettings back = readFtpSettings(mainDir_);
    server_->setText(QString::fromStdString(back.server));
    directory_->setText(QString::fromStdString(back.directory));
    user_->setText(QString::fromStdString(back.user));
    file_->setText(QString::fromStdString(back.file));
}

void FtpScreen::leaveTarget() {
    if (target_->text().trimmed().isEmpty()) return;
    const std::string folder = targetFolder(fieldText(target_));
    target_->setText(QString::fromStdString(folder));
    if (!fs::is_directory(folder)) ui::messageBoxes().plain("Nem létező könyvtár!", "");
}

void FtpScreen::updateProgram() {
    auto client =
        links_.makeClient ? links_.makeClient() : makeCurlFtpClient(ftpTlsSetting(mainDir_));
    UpdateContext c = context(*client);
    const ProgramUpdate u = service::updateProgram(
        c, core::outsideProgramPath(mainDir_, core::OutsideProgram::UpdateCopier),
        updatePublicKey(mainDir_));
    version_->setText(QString::fromStdString(u.version));
    switch (u.result) {
    case ProgramUpdateResult::Started:
        programEnds_ = true;
        accept();
        break;
    case ProgramUpdateResult::OpenFailed:
        exit_->setFocus(Qt::OtherFocusReason);
        break;
    case ProgramUpdateResult::NoNewer:
        accept();
        break;
    default:
        break;
    }
}

void FtpScreen::downloadSource() {
    auto client =
        links_.makeClient ? links_.makeClient() : makeCurlFtpClient(ftpTlsSetting(mainDir_));
    const UpdateContext typed = context(*client);
    const std::string period = fieldText(period_), access = fieldText(access_);
    SourceDownloadResult r{};
    ui::runWaiting(windowTitle(), QString::fromUtf8("Letöltés..."), this, [&](ui::WaitForm&) {
        OnGuiThreadFeedback feedback(typed.feedback);
        UpdateContext c{typed.mainDir, typed.settings, typed.ftp, typed.messages, feedback};
        r = service::downloadSource(
            c, core::outsideProgramPath(mainDir_, core::OutsideProgram::Archiver), period, access);
    });
    switch (r) {
    case SourceDownloadResult::BadPeriod:
        period_->setFocus(Qt::OtherFocusReason);
        break;
    case SourceDownloadResult::OpenFailed:
        exit_->setFocus(Qt::OtherFocusReason);
        break;
    default:
        accept();
        break;
    }
}

void FtpScreen::downloadOther() {
    if (otherFile_->text().trimmed().isEmpty()) {
        ui::messageBoxes().error("Nincs fájlnév!", "");
        otherFile_->setFocus(Qt::OtherFocusReason);
        return;
    }
    const std::string folder = targetFolder(fieldText(target_));
    target_->setText(QString::fromStdString(folder));
    auto client =
        links_.makeClient ? links_.makeClient() : makeCurlFtpClient(ftpTlsSetting(mainDir_));
    const UpdateContext typed = context(*client);
    const std::string file = fieldText(otherFile_);
    ui::runWaiting(windowTitle(), QString::fromUtf8("Letöltés..."), this, [&](ui::WaitForm&) {
        OnGuiThreadFeedback feedback(typed.feedback);
        UpdateContext c{typed.mainDir, typed.settings, typed.ftp, typed.messages, feedback};
        service::downloadFile(c, file, folder);
    });
    exit_->setFocus(Qt::OtherFocusReason);
}

} // namespace wz::service
