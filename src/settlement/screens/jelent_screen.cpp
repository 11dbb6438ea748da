/*
 * Sends the settlement files to the outside e-report program, or resets its queue, from a small
 * dialog with three buttons. The work of sending sits in the free function handOffFor, which needs
 * an open organisation table; JelentScreen::send opens that table itself, while other screens can
 * pass one they already hold. The dialog closes by itself after a hand-off that reached the
 * program, and also when the queue cannot be opened.
 */
#include "settlement/screens/jelent_screen.h"

#include "core/platform/files.h"
#include "core/platform/settings.h"
#include "core/rules/crypt.h"
#include "core/rules/run_state.h"
#include "core/schema/schema.h"
#include "core/store/opened_tables.h"
#include "core/store/transaction_guard.h"
#include "core/ui/message_boxes.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QStyle>

namespace wz::settlement {

// Runs in a fixed order: find the program, get the password, build the account, hand off. Each
// early return gives false, which leaves the calling screen open for another try.
bool handOffFor(store::Session& session, store::Table& ceg, const core::RunState& state,
                PasswordPrompt& password) {
    const auto program = core::outsideProgramPath(state.fokonyvtar, core::OutsideProgram::EReport);
    if (!core::fileExists(program)) {
        ui::messageBoxes().error(program.string(), kMissingComponentTitle);
        return false;
    }
    // The password is read from and written to the current record, so the table is put on its
    // first record before either happens.
    ceg.goTop();
    // The callback stores the password in the form ereportPassword hands over, in a transaction of
    // its own, so it is committed before the hand-off starts and stays stored even if that fails.
    auto clear = ereportPassword(state.fokonyvtar, ceg.text("ejelpass"), password,
                                 [&](const std::string& stored) {
                                     store::TransactionGuard tx(session);
                                     ceg.replace("ejelpass", store::Value(stored));
                                     tx.commit();
                                 });
    if (!clear) return false;
    const HandoffAccount account{ceg.trimmed("ejelnev"), *clear, state.tbutv,
                                 core::decrypt(ceg.trimmed("tbkod")), ceg.trimmed("gyfnev")};
    // Only a missing program counts as failure here; every other HandoffResult gives true and lets
    // the screen close.
    return handOff(core::ejelentDirectory(state.fokonyvtar), program, account,
                   ui::messageBoxes()) != HandoffResult::MissingProgram;
}

JelentScreen::JelentScreen(store::Session& session, core::RunState& state, PasswordPrompt& password,
                           QWidget* parent)
    : QDialog(parent), session_(session), state_(state), password_(password) {
    setObjectName(QStringLiteral("jelent"));
    setWindowTitle(QString::fromUtf8("E-Jelentés küldése"));
    send_ = new QPushButton(QString::fromUtf8("E-Jelentés"), this);
    send_->setObjectName(QStringLiteral("ejelent"));
    reset_ = new QPushButton(QString::fromUtf8("E_jelent alapállapot"), this);
    reset_->setObjectName(QStringLiteral("alapallapot"));
    exit_ = new QPushButton(style()->standardIcon(QStyle::SP_DialogCloseButton), QString(), this);
    exit_->setObjectName(QStringLiteral("kilep"));
    exit_->setToolTip(QString::fromUtf8("Kilépés"));
    // Push buttons in a dialog are auto-default in Qt, so Enter could press one of them unasked.
    for (QPushButton* b : {send_, reset_, exit_}) b->setAutoDefault(false);
    // The captions whole, with room on either side.
    for (QPushButton* b : {send_, reset_})
        b->setMinimumWidth(b->fontMetrics().horizontalAdvance(b->text()) + 32);
    auto* row = new QHBoxLayout(this);
    row->addWidget(send_);
    row->addWidget(reset_);
    row->addStretch();
    row->addWidget(exit_);
    connect(send_, &QPushButton::clicked, this, &JelentScreen::send);
    connect(reset_, &QPushButton::clicked, this, &JelentScreen::resetQueue);
    connect(exit_, &QPushButton::clicked, this, &QDialog::reject);
}

// The inner block ends the life of `tables` before accept() closes the dialog; `done` carries the
// result out of it.
void JelentScreen::send() {
    bool done = false;
    {
        store::OpenedTables tables(session_);
        store::Table& ceg = tables.open(core::tablePath(state_.aktdata, "ceg"), "jelent_ceg");
        done = handOffFor(session_, ceg, state_, password_);
    }
    if (done) accept();
}

// The qualified call reaches the free function of the same name; unqualified, the member would be
// found instead. Results other than CannotOpen leave the dialog open.
void JelentScreen::resetQueue() {
    if (settlement::resetQueue(session_, core::ejelentDirectory(state_.fokonyvtar)) ==
        QueueReset::CannotOpen)
        reject();
}

} // namespace wz::settlement
