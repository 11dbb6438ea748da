/*
 * Shows a proposed period in two date fields and hands the days, as the user left them, to
 * closePeriod(). The same `ceg` table path serves both the proposal and the close. The screen
 * stays open only when the period is refused; any other result accepts the dialog.
 */
#include "settlement/screens/period_close_screen.h"

#include "core/rules/run_state.h"
#include "core/schema/schema.h"
#include "core/ui/field_formats.h"
#include "core/ui/form_runtime.h"
#include "core/ui/message_boxes.h"
#include "settlement/period_close.h"
#include "settlement/screens/file_check_editors.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace wz::settlement {

// The session goes to the base class, from where closeThePeriod() takes it again through
// session(). The run state is kept by reference and must outlive the screen.
PeriodCloseScreen::PeriodCloseScreen(store::Session& session, const core::RunState& state,
                                     QWidget* parent)
    : ui::Screen(session, parent), state_(state) {
    setWindowTitle(QString::fromUtf8("Elszámolás lezárása"));
    setObjectName(QStringLiteral("elszamzar"));
    datum1_ = new ui::DateEdit(this);
    datum1_->setObjectName(QStringLiteral("datum1"));
    datum2_ = new ui::DateEdit(this);
    datum2_->setObjectName(QStringLiteral("datum2"));
    // The proposal is read once, when the screen is built, and is only a starting value for the
    // two fields.
    const core::Period p = proposeClosePeriod(session, core::tablePath(state_.aktdata, "ceg"));
    datum1_->setDate(p.datum1);
    datum2_->setDate(p.datum2);
    ok_ = new QPushButton(QStringLiteral("OK"), this);
    ok_->setAutoDefault(false);
    exit_ = doorButton(this);
    auto* runtime = new ui::FormRuntime(this);
    runtime->addField(datum1_);
    runtime->addField(datum2_);
    // Escape leaves through reject(), the same way as the door button, so nothing is closed.
    runtime->setEscape([this] { reject(); });

    auto* period = new QHBoxLayout;
    period->addWidget(new QLabel(QString::fromUtf8("Időszak"), this));
    period->addWidget(datum1_);
    period->addWidget(new QLabel(QStringLiteral("-"), this));
    period->addWidget(datum2_);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(ok_);
    buttons->addStretch();
    buttons->addWidget(exit_);
    auto* box = new QVBoxLayout(this);
    box->addLayout(period);
    box->addLayout(buttons);

    on(ok_, &QPushButton::clicked, [this] { closeThePeriod(); });
    connect(exit_, &QPushButton::clicked, this, &QDialog::reject);
}

void PeriodCloseScreen::closeThePeriod() {
    const auto d1 = datum1_->date();
    const auto d2 = datum2_->date();
    // A field without a date becomes a default Date here, so closePeriod() receives a period in
    // every case and decides whether it is acceptable.
    const core::Period p{d1.value_or(core::Date()), d2.value_or(core::Date())};
    const PeriodClose r = closePeriod(session(), core::tablePath(state_.aktdata, "ceg"), p,
                                      state_.tb_path, ui::messageBoxes());
    // The focus goes to the last day so that the user can correct it and press OK again.
    if (r == PeriodClose::BadPeriod) {
        datum2_->setFocus();
        return;
    }
    accept();
}

} // namespace wz::settlement
