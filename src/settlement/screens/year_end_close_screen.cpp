/*
 * Shows the proposed year and closing date, lets the user change the year, and carries out the
 * year-end close. The constructor asks `proposeYearEnd` for the proposal and wires the form;
 * `runClose` then turns the run state and the fields into one `YearEndInput` and hands it to
 * `runYearEnd` behind a wait window. The result is kept as an integer and read through `outcome`
 * after the dialog has closed.
 */
#include "settlement/screens/year_end_close_screen.h"

#include "core/platform/settings.h"
#include "core/platform/shortcut.h"
#include "core/rules/format.h"
#include "core/rules/run_state.h"
#include "core/ui/field_formats.h"
#include "core/ui/form_runtime.h"
#include "core/ui/message_boxes.h"
#include "core/ui/shell_dialogs.h"
#include "settlement/screens/file_check_editors.h"
#include "settlement/year_end_close.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <filesystem>

namespace wz::settlement {
namespace {

// The archive's name is made by appending to the folder, so "/wz/" must become "/wz" to give
// "/wz_2023" and not "/wz/_2023". A lone separator is kept, since removing it would leave no path.
std::string withoutSeparator(std::string dir) {
    while (dir.size() > 1 && dir.back() == core::kDirSep) dir.pop_back();
    return dir;
}

} // namespace

YearEndCloseScreen::YearEndCloseScreen(store::Session& session, const core::RunState& state,
                                       QWidget* parent)
    : ui::Screen(session, parent), state_(state), desktop_(core::desktopDirectory().string()) {
    setWindowTitle(QString::fromUtf8("Éves zárás"));
    setObjectName(QStringLiteral("evzaras"));
    const YearEndProposal proposal = proposeYearEnd(session, withoutSeparator(state_.aktdata));
    proposedYear_ = proposal.year;
    // The date is kept as a plain number, from which `runClose` builds it again; the read-only
    // field is for display only.
    closingYmd_ = proposal.closingDate.ymd;

    closing_ = new QLineEdit(ui::qs(core::formatDate(proposal.closingDate)), this);
    closing_->setObjectName(QStringLiteral("zarasdat"));
    closing_->setReadOnly(true);
    // A proposal without a year leaves the field empty instead of showing 0, and the user has to
    // type one.
    year_ = new QLineEdit(proposal.year > 0 ? QString::number(proposal.year) : QString(), this);
    year_->setObjectName(QStringLiteral("ev"));
    ui::TextRules four;
    four.maxLength = 4;
    four.digitsOnly = true;
    ui::applyTextRules(year_, four);
    keep_ = new QCheckBox(this);
    keep_->setObjectName(QStringLiteral("marad"));
    keep_->setChecked(true);
    target_ = new QLabel(this);
    target_->setObjectName(QStringLiteral("cel"));
    // Called by hand because `textChanged` is connected only further down, after the year was
    // filled in.
    showTarget();
    run_ = new QPushButton(QString::fromUtf8("Éves zárás"), this);
    run_->setAutoDefault(false);
    exit_ = doorButton(this);

    auto* runtime = new ui::FormRuntime(this);
    ui::FieldRules yearRules;
    yearRules.valid = [this] {
        // Only digits can be typed, so the length is all that is left to check: "202" keeps the
        // user in the field.
        return year_->text().size() == 4 ? ui::Leave::accept()
                                         : ui::Leave::stay(QString::fromUtf8("Négy számjegy"));
    };
    runtime->addField(year_, yearRules);
    runtime->setEscape([this] { reject(); });

    auto* form = new QFormLayout;
    form->addRow(QString::fromUtf8("Utolsó elszámolás zárása"), closing_);
    form->addRow(QString::fromUtf8("Lezárandó év"), year_);
    form->addRow(QString::fromUtf8("Lezárandó év adatai maradjanak meg a forgalomban:"), keep_);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(run_);
    buttons->addStretch();
    buttons->addWidget(exit_);
    auto* box = new QVBoxLayout(this);
    box->addLayout(form);
    box->addWidget(target_);
    box->addLayout(buttons);

    on(year_, &QLineEdit::textChanged, [this] { showTarget(); });
    on(run_, &QPushButton::clicked, [this, runtime] {
        // Checks only the field that has the focus, which is why `runClose` tests the year's
        // length once more.
        if (!runtime->validateFocused()) return;
        runClose();
    });
    connect(exit_, &QPushButton::clicked, this, &QDialog::reject);
}

YearEnd YearEndCloseScreen::outcome() const {
    // Until a close has run this is the enum's value for 0, also when the dialog was left by the
    // exit button.
    return YearEnd(outcome_);
}

// The archive's folder as it will be named; the placeholder only while no year is known.
void YearEndCloseScreen::showTarget() {
    const QString year = year_->text().size() == 4 ? year_->text() : QString::fromUtf8("ÉÉÉÉ");
    target_->setText(QString::fromUtf8("Zárás előtt arhiválás történik: ") +
                     ui::qs(withoutSeparator(state_.fokonyvtar)) + QStringLiteral("_") + year +
                     QString::fromUtf8("  könyvtárba."));
}

void YearEndCloseScreen::runClose() {
    if (year_->text().size() != 4) {
        year_->setFocus();
        return;
    }
    // Neither a second close nor leaving the dialog may happen while the wait window keeps the
    // form alive.
    run_->setEnabled(false);
    exit_->setEnabled(false);
    namespace fs = std::filesystem;
    YearEndInput in;
    // The folders are passed without a trailing separator, in the same form `showTarget` uses for
    // the announced archive.
    in.mainDir = withoutSeparator(state_.fokonyvtar);
    in.dataDir = (fs::path(in.mainDir) / "DATA").string();
    in.orgDir = withoutSeparator(state_.aktdata);
    in.orgDirName = state_.maktualis;
    in.tbfeladDir = withoutSeparator(state_.tb_path);
    in.ereportQueue = (core::ejelentDirectory(in.mainDir) / "ejelent.dbf").string();
    in.desktopDir = desktop_;
    in.program = QCoreApplication::applicationFilePath().toStdString();
    in.year = year_->text().toInt();
    in.closingDate = core::Date(closingYmd_);
    in.keepYear = keep_->isChecked();
    in.vanbno = state_.vanbno;
    showTarget();
    // The closure works on local variables by reference and sets `outcome_`, so it has to finish
    // before `accept` closes the dialog. Messages of the close go through the wait form's own
    // boxes.
    ui::runWaiting(
        windowTitle(), QString::fromUtf8("Kérem várjon..."), this,
        [&](ui::WaitForm& form) { outcome_ = int(runYearEnd(session(), in, form.boxes())); });
    accept();
}

} // namespace wz::settlement
