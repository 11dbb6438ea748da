#include "settlement/screens/ereport_screen.h"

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

bool handOffFor(store::Session& session, store::Table& ceg, const core::RunState& state,
                PasswordPrompt& password) {
    const auto program = core::outsideProgramPath(state.fokonyvtar, core::OutsideProgram::EReport);
    if (!core::fileExists(program)) {
        ui::messageBoxes().error(program.string(), kMissingComponentTitle);
        return false;
    }
    ceg.goTop();
    auto clear = ereportPassword(state.fokonyvtar, ceg.text("ejelpass"), password,
                                 [&](const std::string& stored) {
                                     store::TransactionGuard tx(session);
                                     ceg.replace("ejelpass", store::Value(stored));
                                     tx.commit();
                                 });
    if (!clear) return false;
    const HandoffAccount account{ceg.trimmed("ejelnev"), *clear, state.tbutv,
                                 core::decrypt(ceg.trimmed("tbkod")), ceg.trimmed("gyfnev")};
    return handOff(core::ejelentDirectory(state.fokonyvtar), program, account,
                   ui::messageBoxes()) != HandoffResult::MissingProgram;
}

EReportScreen::EReportScreen(store::Session& session, core::RunState& state,
                             PasswordPrompt& password, QWidget* parent)
    : ui::Screen(session, parent), state_(state), password_(password) {
    setObjectName(QStringLiteral("jelent"));
    setWindowTitle(QString::fromUtf8("E-Jelentés küldése"));
    auto* row = new QHBoxLayout(this);
    send_ = addButton(row, QString::fromUtf8("E-Jelentés"), "ejelent", [this] { send(); });
    reset_ = addButton(row, QString::fromUtf8("E_jelent alapállapot"), "alapallapot",
                       [this] { resetQueue(); });
    row->addStretch();
    exit_ = addButton(row, QString(), "kilep", [this] { reject(); });
    exit_->setIcon(style()->standardIcon(QStyle::SP_DialogCloseButton));
    exit_->setToolTip(QString::fromUtf8("Kilépés"));
    // The captions whole, with room on either side.
    for (QPushButton* b : {send_, reset_})
        b->setMinimumWidth(b->fontMetrics().horizontalAdvance(b->text()) + 32);
}

void EReportScreen::send() {
    bool done = false;
    {
        store::OpenedTables opened(session());
        store::Table& ceg = opened.open(core::tablePath(state_.aktdata, "ceg"), "jelent_ceg");
        done = handOffFor(session(), ceg, state_, password_);
    }
    if (done) accept();
}

void EReportScreen::resetQueue() {
    if (settlement::resetQueue(session(), core::ejelentDirectory(state_.fokonyvtar)) ==
        QueueReset::CannotOpen)
        reject();
}

} // namespace wz::settlement
