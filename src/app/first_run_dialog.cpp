/*
 * Asks for the main directory in a form and hands it back only after the choice has been checked.
 * Two radio buttons switch between opening an existing directory and creating a new installation,
 * and updateFields keeps the code field in step with them. The start button leads to accept, which
 * checks the typed folder, creates the installation when asked and then stores the path. Each
 * failed check goes through refuse, which leaves the dialog open for another try.
 */
#include "app/first_run_dialog.h"

#include "core/schema/new_installation.h"
#include "core/startup/error_texts.h"
#include "core/startup/main_directory.h"

#include <QDialogButtonBox>
#include <QDir>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>
#include <exception>

namespace wz::app {

namespace fs = std::filesystem;

// The widgets are made without a parent; adding them to the layouts hands them to the dialog,
// which deletes them with itself.
FirstRunDialog::FirstRunDialog(const QString& folder, QWidget* parent) : ui::Screen(parent) {
    setWindowTitle(QStringLiteral("wzelbor - főkönyvtár választása"));
    auto* layout = new QVBoxLayout(this);
    auto* intro = new QLabel(QStringLiteral(
        "Ezen a gépen még nincs beállítva a program főkönyvtára.\n"
        "Hozzon létre új, üres telepítést, vagy nyisson meg egy meglévő főkönyvtárat\n"
        "(hálózati megosztáson is, ha az fel van csatolva)."));
    layout->addWidget(intro);

    createNew_ = new QRadioButton(QStringLiteral("Új, üres telepítés létrehozása"));
    createNew_->setObjectName(QStringLiteral("ujTelepites"));
    openExisting_ = new QRadioButton(QStringLiteral("Meglévő főkönyvtár megnyitása"));
    openExisting_->setObjectName(QStringLiteral("meglevo"));
    openExisting_->setChecked(true);
    layout->addWidget(openExisting_);
    layout->addWidget(createNew_);

    auto* form = new QFormLayout;
    auto* folderRow = new QHBoxLayout;
    folder_ = new QLineEdit(folder);
    folder_->setObjectName(QStringLiteral("mappa"));
    folder_->setMinimumWidth(360);
    auto* browse = new QPushButton(QStringLiteral("Tallózás..."));
    // Return in a field starts the program; it never opens the folder picker.
    browse->setAutoDefault(false);
    folderRow->addWidget(folder_);
    folderRow->addWidget(browse);
    form->addRow(QStringLiteral("Mappa:"), folderRow);
    code_ = new QLineEdit;
    code_->setObjectName(QStringLiteral("tbkod"));
    code_->setMaxLength(6);
    // The pattern also accepts an empty or partial code, so typing is not blocked; accept checks
    // the finished code.
    code_->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,6}")), code_));
    codeLabel_ = new QLabel(QStringLiteral("Elszámoló (TB) kód:"));
    form->addRow(codeLabel_, code_);
    layout->addLayout(form);

    problem_ = new QLabel;
    problem_->setObjectName(QStringLiteral("hiba"));
    problem_->setStyleSheet(QStringLiteral("color: #b00000"));
    problem_->setWordWrap(true);
    layout->addWidget(problem_);

    auto* buttons = new QDialogButtonBox;
    buttons->addButton(QStringLiteral("Indítás"), QDialogButtonBox::AcceptRole)->setDefault(true);
    buttons->addButton(QStringLiteral("Kilépés"), QDialogButtonBox::RejectRole);
    layout->addWidget(buttons);

    on(buttons, &QDialogButtonBox::accepted, [this] { accept(); });
    on(buttons, &QDialogButtonBox::rejected, [this] { reject(); });
    on(browse, &QPushButton::clicked, [this] { this->browse(); });
    // The radio buttons share a parent and exclude each other, so createNew_ toggles on a switch
    // in either direction and one connection is enough.
    on(createNew_, &QRadioButton::toggled, [this] { updateFields(); });
    // createNew_ starts unchecked and has sent no signal, so this call sets the first state. It
    // must come after problem_ is made, which updateFields clears.
    updateFields();
}

void FirstRunDialog::updateFields() {
    // The settling code names the new organisation directory; an existing one has its own.
    code_->setEnabled(createNew_->isChecked());
    codeLabel_->setEnabled(createNew_->isChecked());
    // A refusal given under the other choice no longer applies.
    problem_->clear();
}

void FirstRunDialog::browse() {
    const QString start = folder_->text().isEmpty() ? QDir::homePath() : folder_->text();
    const auto dir = files().chooseFolder(
        this, {QStringLiteral("A főkönyvtár mappája"), start.toStdString(), {}, {}});
    // A cancelled picker returns nothing and leaves the typed folder as it was.
    if (dir) folder_->setText(QDir::toNativeSeparators(QString::fromStdString(dir->string())));
}

void FirstRunDialog::refuse(const QString& why) {
    problem_->setText(why);
}

void FirstRunDialog::accept() {
    const QString text = folder_->text().trimmed();
    if (text.isEmpty()) return refuse(QStringLiteral("Adja meg a főkönyvtár mappáját!"));
    // A relative entry is fixed against the current folder now, because main changes that folder
    // later. With /srv current, "x/../wz" becomes /srv/wz; symbolic links are not resolved.
    const fs::path dir = fs::absolute(fs::path(text.toStdString())).lexically_normal();
    const QString shown = QString::fromStdString(dir.string());
    if (openExisting_->isChecked()) {
        if (!core::isInstallation(dir))
            return refuse(QStringLiteral("A mappában nincs wzelbor főkönyvtár: ") + shown);
    } else {
        const std::string code = code_->text().toStdString();
        if (!core::isSettlingCode(code))
            return refuse(QStringLiteral("Az elszámoló (TB) kód hat számjegy!"));
        // A folder that does not exist yet passes. When reading an existing one fails, is_empty
        // returns false, so it is refused like a folder with content.
        std::error_code ec;
        if (fs::exists(dir, ec) && !fs::is_empty(dir, ec))
            return refuse(QStringLiteral("Új telepítés csak üres vagy új mappába kerülhet: ") +
                          shown);
        try {
            core::createEmptyInstallation(dir.string(), code);
        } catch (const std::exception& e) {
            return refuse(QStringLiteral("Nem sikerült létrehozni a telepítést: ") +
                          QString::fromStdString(wz::core::failureText(e)));
        }
    }
    // Stored before the base class closes the dialog, so the caller finds the path once the run
    // returns.
    chosen_ = dir;
    ui::Screen::accept();
}

} // namespace wz::app
