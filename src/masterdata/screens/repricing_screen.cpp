#include "masterdata/screens/repricing_screen.h"

#include "core/rules/run_state.h"
#include "core/store/session.h"
#include "core/ui/field_formats.h"
#include "core/ui/form_runtime.h"
#include "core/ui/message_boxes.h"
#include "masterdata/repricing.h"
#include "masterdata/screens/installation_files.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>
#include <climits>

namespace wz::masterdata {
namespace {

// The fund master first, then the items, on one bar.
class BarProgress : public RepricingProgress {
public:
    explicit BarProgress(QProgressBar* bar) : bar_(bar) {}
    void progress(Stage stage, uint64_t done, uint64_t total) override {
        switch (stage) {
        case Stage::Opened:
            bar_->setRange(0, clamp(std::max<uint64_t>(total, 1)));
            bar_->setValue(0);
            break;
        case Stage::FundMaster:
            sources_ = total;
            bar_->setValue(clamp(done));
            break;
        case Stage::Items:
            bar_->setValue(clamp(sources_ + done));
            break;
        case Stage::Done:
            // Deleted records are counted in the totals but never walked: the end is full.
            bar_->setValue(bar_->maximum());
            break;
        }
        // Only painting: a click during the run must not start anything.
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    }

private:
    static int clamp(uint64_t v) { return int(std::min<uint64_t>(v, INT_MAX)); }
    QProgressBar* bar_;
    uint64_t sources_ = 0;
};

} // namespace

RepricingScreen::RepricingScreen(store::Session& session, const core::RunState& state,
                                 core::Date today, QWidget* parent)
    : ui::Screen(session, parent), state_(state) {
    // Held exclusively from the opening; the run goes on with this open.
    store::Table* fund = this->session().find("oep");
    if (fund && !fund->exclusive()) {
        this->session().close("oep");
        fund = nullptr;
    }
    if (!fund) {
        this->session().open(fundMasterFile(state_.fokonyvtar),
                             store::openOptions("oep", "cikk", true));
        openedFund_ = true;
    }
    setWindowTitle(QString::fromUtf8("Átárazás"));
    setObjectName(QStringLiteral("atarazas"));

    auto* layout = new QVBoxLayout(this);
    auto* dateRow = new QHBoxLayout;
    dateRow->addWidget(new QLabel(QString::fromUtf8("Árváltozás dátuma"), this));
    date_ = new ui::DateEdit(this);
    date_->setObjectName(QStringLiteral("datum"));
    date_->setDate(today);
    dateRow->addWidget(date_);
    dateRow->addStretch();
    layout->addLayout(dateRow);
    far_ = new QCheckBox(QString::fromUtf8("A fogyasztói ár is átírható?"), this);
    far_->setObjectName(QStringLiteral("farIs"));
    far_->setChecked(true);
    layout->addWidget(far_);
    bar_ = new QProgressBar(this);
    bar_->setRange(0, 1);
    bar_->setValue(0);
    layout->addWidget(bar_);
    auto* buttons = new QHBoxLayout;
    ok_ = new QPushButton(QStringLiteral("OK"), this);
    exit_ = new QPushButton(QString::fromUtf8("Kilépés"), this);
    // Enter in the date field must not start the run by itself.
    ok_->setAutoDefault(false);
    exit_->setAutoDefault(false);
    buttons->addStretch();
    buttons->addWidget(ok_);
    buttons->addWidget(exit_);
    layout->addLayout(buttons);
    // Enter moves on like Tab, Esc leaves as the exit button does.
    auto* runtime = new ui::FormRuntime(this);
    runtime->addField(date_);
    runtime->addField(far_);
    runtime->setEscape([this] { reject(); });
    on(ok_, &QPushButton::clicked, [this] { reprice(); });
    connect(exit_, &QPushButton::clicked, this, &QDialog::reject);
}

RepricingScreen::~RepricingScreen() {
    try {
        if (openedFund_ && session().isOpen("oep")) session().close("oep");
    } catch (...) { // a destructor must not throw; the session closes what is left at the end
    }
}

void RepricingScreen::reprice() {
    const auto day = date_->date();
    if (!day || day->empty()) {
        // No repricing without a price-change date: the cursor goes back to it.
        date_->setFocus(Qt::OtherFocusReason);
        return;
    }
    ok_->setEnabled(false);
    exit_->setEnabled(false);
    RepricingInput in;
    in.mainDir = state_.fokonyvtar;
    in.orgDir = state_.aktdata;
    in.priceChangeDate = *day;
    in.overwriteFar = far_->isChecked();
    in.startDate = state_.sysdat;
    BarProgress progress(bar_);
    if (atarazas(session(), ui::messageBoxes(), in, &progress) == RepricingResult::Done)
        bar_->setValue(bar_->maximum());
    accept();
}

void runRepricingScreen(store::Session& session, const core::RunState& state, core::Date today,
                        QWidget* parent) {
    RepricingScreen screen(session, state, today, parent);
    screen.run();
}

} // namespace wz::masterdata
