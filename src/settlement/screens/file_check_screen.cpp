/*
 * Lets the user choose a file, recognises its kind by the first three letters of its name, and
 * opens the editor for that kind. choose() fills chosen_ only after the name is accepted, and OK
 * is enabled together with it. check() then reads the file afresh at each press, so a file can be
 * opened again without choosing it anew.
 */
#include "settlement/screens/file_check_screen.h"

#include "core/rules/run_state.h"
#include "core/ui/message_boxes.h"
#include "settlement/file_check_reader.h"
#include "settlement/screens/file_check_editors.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <filesystem>

namespace wz::settlement {
namespace {

// Looks only at the drive letter, in either case: "a:\FRG01401.TXT" gives true, while a path
// shorter than two characters gives false.
bool onDriveA(const std::string& path) {
    return path.size() >= 2 && (path[0] == 'A' || path[0] == 'a') && path[1] == ':';
}

} // namespace

FileCheckScreen::FileCheckScreen(const core::RunState& state, QWidget* parent,
                                 OpenEditor openEditor)
    : ui::Screen(parent), state_(state), openEditor_(std::move(openEditor)) {
    setWindowTitle(QString::fromUtf8("TB. adatellenőrzés"));
    setObjectName(QStringLiteral("tblemez"));
    // Without a given opener the editor is run directly. An opener must return only when the
    // editor is done, because check() keeps the editor on its stack.
    if (!openEditor_) openEditor_ = [](ui::Screen& d) { d.run(); };

    choose_ = new QPushButton(
        QString::fromUtf8("A vizsgálandó TB adatállomány kiválasztása    ( FEJxxxxx.TXT  vagy  "
                          "FRGxxxxx.TXT )"),
        this);
    choose_->setObjectName(QStringLiteral("valaszt"));
    // In a QDialog a push button is auto-default, so Enter could press it; this turns that off.
    choose_->setAutoDefault(false);
    path_ = new QLabel(this);
    path_->setObjectName(QStringLiteral("path"));
    path_->setMinimumWidth(560);
    path_->setFrameShape(QFrame::StyledPanel);
    period_ = new QLabel(this);
    period_->setObjectName(QStringLiteral("period"));
    ok_ = new QPushButton(QStringLiteral("OK"), this);
    ok_->setEnabled(false);
    ok_->setAutoDefault(false);
    exit_ = doorButton(this);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(ok_);
    buttons->addStretch();
    buttons->addWidget(exit_);
    auto* box = new QVBoxLayout(this);
    box->addWidget(choose_);
    box->addWidget(path_);
    box->addWidget(period_);
    box->addLayout(buttons);

    on(choose_, &QPushButton::clicked, [this] { choose(); });
    on(ok_, &QPushButton::clicked, [this] { check(); });
    connect(exit_, &QPushButton::clicked, this, &QDialog::reject);
}

// Counts from the start of the name: characters 3 and 4 are the month, character 5 the ten-day
// part. A name that is too short leaves its part of the text empty.
QString FileCheckScreen::periodOf(const QString& fileName) {
    return fileName.mid(3, 2) + QString::fromUtf8(". hónap / ") + fileName.mid(5, 1) +
           QString::fromUtf8(".dekád");
}

void FileCheckScreen::choose() {
    // The earlier choice is dropped before the chooser opens, so a refused file cannot leave the
    // previous one behind an enabled OK.
    chosen_.clear();
    path_->clear();
    period_->clear();
    ok_->setEnabled(false);
    const auto chosen = files().openFile(
        this, {QString::fromUtf8("TB adatállomány kiválasztása"), state_.tb_path,
               QString::fromUtf8("TB adatállomány (*.txt *.TXT)"), QString::fromUtf8("Kiválaszt")});
    // Cancelling the chooser closes the whole screen, not just the chooser.
    if (!chosen) {
        reject();
        return;
    }
    const std::string file = chosen->string();
    path_->setText(QString::fromStdString(file));
    const QString name = QString::fromStdString(std::filesystem::path(file).filename().string());
    // Upper-cased so that "frg01401.txt" is accepted too; check() does the same before it picks
    // the editor.
    const QString kind = name.left(3).toUpper();
    if (kind != QLatin1String("FEJ") && kind != QLatin1String("FRG")) {
        ui::messageBoxes().warning("Ez nem TB adatfile!", file);
        path_->clear();
        return;
    }
    chosen_ = file;
    period_->setText(periodOf(name));
    ok_->setEnabled(true);
}

void FileCheckScreen::check() {
    if (chosen_.empty()) return;
    const QString name =
        QString::fromStdString(std::filesystem::path(chosen_).filename().string()).toUpper();
    if (name.startsWith(QLatin1String("FEJ"))) {
        auto header = readHeaderCheck(chosen_, ui::messageBoxes());
        // No header means there is nothing to edit, so control returns to this screen with the
        // choice still in place.
        if (!header) return;
        HeaderEditor editor(*header, chosen_, state_.fokonyvtar, this);
        openEditor_(editor);
    } else {
        auto items = readItemCheck(chosen_, state_.pecset6, ui::messageBoxes());
        if (!items) return;
        // The records are moved out of the optional result, so items must not be used after this
        // line.
        ItemEditor editor(std::move(*items), chosen_, state_.fokonyvtar, onDriveA(chosen_), this);
        openEditor_(editor);
    }
}

} // namespace wz::settlement
