/*
 * Downloads program updates, the OEP master data or any single file over FTP, with the connection
 * settings edited on the same screen. Each download builds a client, wraps it so that the window
 * keeps painting, and packs it with the typed settings, message boxes and feedback into a context
 * for the service function that does the work. The result then decides whether the screen closes
 * or where the focus goes. Settings count as typed, saved or not; saving only writes them for the
 * next time.
 */
#include "service/screens/ftp_screen.h"

#include "core/platform/files.h"
#include "core/platform/settings.h"
#include "core/rules/ini.h"
#include "core/ui/message_boxes.h"
#include "service/ftp_client.h"
#include "service/ftp_names.h"
#include "service/screens/background_ftp_client.h"
#include "service/screens/update_feedback_boxes.h"
#include "service/screens/update_widgets.h"
#include "service/signature_check.h"

#include <QCheckBox>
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

// "ÉÉ/HH": a blank period is typed from its first digit wherever it was clicked, since typing
// after the last blank of a mask goes nowhere.
class PeriodEdit : public QLineEdit {
public:
    using QLineEdit::QLineEdit;

protected:
    void mouseReleaseEvent(QMouseEvent* e) override {
        // The base class puts the cursor where the mouse was clicked, so the move to the front has
        // to come after it. Both handlers are needed: this one for the mouse, the other for focus
        // gained by Tab.
        QLineEdit::mouseReleaseEvent(e);
        if (blank()) setCursorPosition(0);
    }
    void focusInEvent(QFocusEvent* e) override {
        QLineEdit::focusInEvent(e);
        if (blank()) setCursorPosition(0);
    }

private:
    // The mask's slash is part of the text even when no digit is typed, so it is removed before
    // the test: a lone \"/\" counts as blank, \"24/\" does not.
    bool blank() const { return text().remove(QLatin1Char('/')).trimmed().isEmpty(); }
};

} // namespace

FtpScreen::FtpScreen(store::Session& session, const fs::path& mainDir, Links links, QWidget* parent)
    : ui::Screen(session, parent), mainDir_(mainDir), links_(std::move(links)) {
    setObjectName(QStringLiteral("ftp"));
    setWindowTitle(QString::fromUtf8("OEP-törzs letöltése, vagy rendszerfrissítés"));
    // Without feedback from the caller the screen makes its own. ownFeedback_ keeps it alive while
    // links_.feedback only points to it, so context() can always dereference the pointer.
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
    plain_ = new QCheckBox(QString::fromUtf8("Titkosítás nélküli kapcsolat is"), settingsBox);
    plain_->setObjectName(QStringLiteral("ftptls"));
    // The box has the opposite sense of the setting: ticked means no TLS. It is set before the
    // toggled handler is connected, so opening the screen with a stored tick shows no warning.
    plain_->setChecked(ftpTlsSetting(mainDir_) == FtpTls::Never);
    form->addRow(QString(), plain_);
    save_ = button(settingsBox, "rogzit", QString::fromUtf8("Rögzít"));
    save_->setToolTip(QString::fromUtf8("Véglegesíti az FTP-paramétereket"));
    form->addRow(QString(), save_);
    layout->addWidget(settingsBox);

    auto* programBox = new QGroupBox(QString::fromUtf8(" Program frissítés "), this);
    auto* programRow = new QHBoxLayout(programBox);
    programRow->addWidget(new QLabel(QString::fromUtf8("Frissítés verziója:"), programBox));
    version_ = field(programBox, "verzio", 4);
    // Only updateProgram() fills this field, with the version the update reported.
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
    // Takes digits only and keeps the slash in place, so typing 2405 gives 24/05.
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
    // The size hint is read once all the groups are in the layout; a hint of 580 pixels would
    // still open at 640.
    resize(std::max(sizeHint().width(), 640), sizeHint().height());

    FtpSettings s;
    guard([&] { s = readFtpSettings(mainDir_); });
    server_->setText(QString::fromStdString(s.server));
    directory_->setText(QString::fromStdString(s.directory));
    user_->setText(QString::fromStdString(s.user));
    password_->setText(QString::fromStdString(s.password));
    file_->setText(QString::fromStdString(s.file));
    // The access password is not among the settings read above, so it has to be typed each time
    // the screen is opened.
    access_->clear();

    on(save_, &QPushButton::clicked, [this] { saveSettings(); });
    on(update_, &QPushButton::clicked, [this] { updateProgram(); });
    on(source_, &QPushButton::clicked, [this] { downloadSource(); });
    on(other_, &QPushButton::clicked, [this] { downloadOther(); });
    on(target_, &QLineEdit::editingFinished, [this] { leaveTarget(); });
    on(browse_, &QPushButton::clicked, [this] {
        ui::FileRequest r;
        r.title = QString::fromUtf8("Mappák");
        r.acceptCaption = QString::fromUtf8("Letöltés ide:");
        // A cancelled choice or an empty folder leaves the target as it was.
        if (const auto dir = files().chooseFolder(this, r); dir && !dir->empty()) {
            target_->setText(QString::fromStdString(dir->string()));
            // setText() does not emit editingFinished, so the check that follows typing is called
            // by hand.
            leaveTarget();
        }
    });
    on(plain_, &QCheckBox::toggled, [](bool checked) {
        // The password would cross the network readable by anyone on the way.
        if (checked) ui::messageBoxes().warning(kPlainFtpWarning, "");
    });
    on(exit_, &QPushButton::clicked, [this] { reject(); });
}

// Reads the box as it stands now, so a change counts for the next download even when it was not
// saved. It has no effect on a client made by links_.makeClient.
FtpTls FtpScreen::tls() const {
    return plain_->isChecked() ? FtpTls::Never : FtpTls::Required;
}

FtpScreen::~FtpScreen() = default;

FtpSettings FtpScreen::typedSettings() const {
    // The values are matched by position, so their order must stay that of the members of
    // FtpSettings: server, directory, user, password, file.
    return {fieldText(server_), fieldText(directory_), fieldText(user_), fieldText(password_),
            fieldText(file_)};
}

// Made afresh for each download, so it carries what the fields hold at that moment. The client
// belongs to the caller and has to live as long as the context is used.
UpdateContext FtpScreen::context(FtpClient& client) {
    return {mainDir_, typedSettings(), client, ui::messageBoxes(), *links_.feedback};
}

void FtpScreen::saveSettings() {
    FtpSettings s = typedSettings();
    writeFtpSettings(mainDir_, s);
    // The stored word answers whether TLS is wanted, so a ticked box writes \"nem\" and a clear
    // one \"igen\".
    core::setiniFile(core::entryPath(mainDir_, core::kIniFileName), "ftptls",
                     plain_->isChecked() ? "nem" : "igen");
    // Reading the file back shows the user what was really stored, should it differ from what was
    // typed. The password field is left as typed.
    const FtpSettings back = readFtpSettings(mainDir_);
    server_->setText(QString::fromStdString(back.server));
    directory_->setText(QString::fromStdString(back.directory));
    user_->setText(QString::fromStdString(back.user));
    file_->setText(QString::fromStdString(back.file));
}

void FtpScreen::leaveTarget() {
    // An empty target is allowed and passes without a message.
    if (target_->text().trimmed().isEmpty()) return;
    const std::string folder = targetFolder(fieldText(target_));
    // The field shows the folder in the form targetFolder() gives it, the same form
    // downloadOther() uses. A folder that does not exist is only reported; the text stays for
    // correction.
    target_->setText(QString::fromStdString(folder));
    if (!fs::is_directory(folder)) ui::messageBoxes().plain("Nem létező könyvtár!", "");
}

void FtpScreen::updateProgram() {
    // A factory in links_ takes precedence; otherwise a curl client is made with the TLS choice of
    // the box. The local variable owns the client until the method returns, which covers the whole
    // use of the context.
    auto client = runOffTheGuiThread(
        links_.makeClient ? links_.makeClient() : makeCurlFtpClient(tls()), this);
    UpdateContext c = context(*client);
    // The service:: prefix is needed because inside the class the plain name finds this method,
    // not the free function.
    const ProgramUpdate u = service::updateProgram(
        c, core::outsideProgramPath(mainDir_, core::OutsideProgram::UpdateCopier),
        updatePublicKey(mainDir_));
    version_->setText(QString::fromStdString(u.version));
    switch (u.result) {
    case ProgramUpdateResult::Started:
        // Set before accept(), so the flag already holds when the screen closes. Finding nothing
        // newer closes the screen too, but without the flag.
        programEnds_ = true;
        accept();
        break;
    case ProgramUpdateResult::OpenFailed:
        exit_->setFocus(Qt::OtherFocusReason);
        break;
    case ProgramUpdateResult::NoNewer:
        accept();
        break;
    // Other results leave the screen open with the focus where it was, so the user can try again.
    default:
        break;
    }
}

void FtpScreen::downloadSource() {
    auto client = runOffTheGuiThread(
        links_.makeClient ? links_.makeClient() : makeCurlFtpClient(tls()), this);
    UpdateContext c = context(*client);
    const SourceDownloadResult r = service::downloadSource(
        c, core::outsideProgramPath(mainDir_, core::OutsideProgram::Archiver), fieldText(period_),
        fieldText(access_));
    // Here the default closes the screen, unlike in updateProgram(). Only two results keep it
    // open: a bad period sends the user back to that field, and a failed connection moves the
    // focus to the exit button.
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
    // The file name is checked before a client is made, so a blank one costs no connection.
    if (otherFile_->text().trimmed().isEmpty()) {
        ui::messageBoxes().error("Nincs fájlnév!", "");
        otherFile_->setFocus(Qt::OtherFocusReason);
        return;
    }
    const std::string folder = targetFolder(fieldText(target_));
    // Puts the folder actually used into the field, since the button can be reached without
    // leaveTarget() having run on the text.
    target_->setText(QString::fromStdString(folder));
    auto client = runOffTheGuiThread(
        links_.makeClient ? links_.makeClient() : makeCurlFtpClient(tls()), this);
    UpdateContext c = context(*client);
    service::downloadFile(c, fieldText(otherFile_), folder);
    // The screen stays open after the download, so another file can be fetched; Exit has the focus
    // for the user who is done.
    exit_->setFocus(Qt::OtherFocusReason);
}

} // namespace wz::service
