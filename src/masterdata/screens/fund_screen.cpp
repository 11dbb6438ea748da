/*
 * Shows the fund's products as a searchable list with the current product's detail below, and lets
 * the user choose one or take it over into the own item master. FundBrowser opens the tables and
 * does the work; the list and the detail read its fund table, so moving in the list changes what
 * showCurrent displays. The browser has to be built first, since the row colours look into
 * `cikkek`, and the list has to go before the browser closes the tables.
 */
#include "masterdata/screens/fund_screen.h"

#include "core/rules/run_state.h"
#include "core/store/session.h"
#include "core/ui/field_width.h"
#include "core/ui/message_boxes.h"
#include "masterdata/fund_browser.h"
#include "masterdata/screens/detail_panels.h"
#include "masterdata/screens/installation_files.h"
#include "masterdata/screens/master_reports.h"
#include "masterdata/screens/screen_button.h"
#include "masterdata/screens/search_list_view.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace wz::masterdata {
namespace {

// The legend's style sheet repeats this colour as rgb(0, 128, 0); change both together.
const QColor kGreenText(0, 128, 0);
const QColor kStrongYellow(255, 255, 0);
const QColor kPaleYellow(255, 255, 204);

} // namespace

FundScreen::FundScreen(store::Session& session, const core::RunState& state, QWidget* parent)
    : ui::Screen(session, parent), session_(session),
      browser_(std::make_unique<FundBrowser>(session, ui::messageBoxes(),
                                             fundMasterFile(state.fokonyvtar),
                                             itemMasterFile(state.aktdata))),
      organisation_(organisationName(session)) {
    setWindowTitle(QStringLiteral("Keresés - OEP törzs"));
    setObjectName(QStringLiteral("oep"));

    store::Table& cikkek = session_.table("cikkek");
    // Text colour and background are set independently, so a row can be green on either yellow.
    // The list keeps this function after the constructor ends; the captured reference is to the
    // session's table, not to a local object.
    auto style = [&cikkek](const store::Table& oep) {
        const FundRowStyle s = fundRowStyle(oep, cikkek);
        ListRowStyle out;
        if (s.green) out.text = kGreenText;
        out.background = s.strongYellow ? kStrongYellow : kPaleYellow;
        return out;
    };

    // The list on top, whole; the current product's detail below it.
    auto* layout = new QVBoxLayout(this);
    list_ = new SearchListView(browser_->fund(), browser_->list(), kFundTags, style, this);
    layout->addWidget(list_, 1);
    auto* below = new QHBoxLayout;
    detail_ = new DetailPanel(DetailPanel::Kind::Fund, this);
    below->addWidget(detail_);
    auto* side = new QVBoxLayout;
    takeOver_ = new QPushButton(QStringLiteral("Beléptetés a saját törzsbe"), this);
    takeOver_->setObjectName(QStringLiteral("beleptetes"));
    // Buttons in a QDialog are auto-default otherwise, and Enter could then press this one, while
    // Enter is meant to choose a product.
    takeOver_->setAutoDefault(false);
    // Shown only for products not yet taken over; the window keeps its size.
    ui::keepPlaceWhenHidden(takeOver_);
    side->addWidget(takeOver_);
    side->addStretch(1);
    below->addLayout(side);
    below->addStretch(1);
    layout->addLayout(below);

    auto* bottom = new QHBoxLayout;
    auto* legend =
        new QLabel(QStringLiteral("A zöld színű tételek már szerepelnek a saját törzsben"), this);
    legend->setStyleSheet(QStringLiteral("color: rgb(0, 128, 0);"));
    bottom->addWidget(legend, 1);
    print_ =
        screenButton(this, "Gomb_Print", "Nyomtatás", "document-print", QStyle::SP_DialogYesButton);
    exit_ = screenButton(this, "Gomb_Cancel", "Kilépés", "application-exit",
                         QStyle::SP_DialogCloseButton);
    bottom->addWidget(print_);
    bottom->addWidget(exit_);
    layout->addLayout(bottom);

    on(list_, &SearchListView::currentRecordChanged, [this] { showCurrent(); });
    // The only place that sets result_, and it does so before accept() ends the dialog. Escape and
    // the exit button go through reject and leave the nine blanks.
    on(list_, &SearchListView::chosen, [this] {
        result_ = browser_->choose();
        accept();
    });
    connect(list_, &SearchListView::cancelled, this, &QDialog::reject);
    connect(exit_, &QPushButton::clicked, this, &QDialog::reject);
    on(print_, &QPushButton::clicked, [this] { print(); });
    on(takeOver_, &QPushButton::clicked, [this] { takeOver(); });

    // The signal was connected after the list was built, so the first record is shown by hand.
    showCurrent();
    list_->focusList();
}

FundScreen::~FundScreen() {
    // The widgets read the tables until they go.
    delete list_;
    // Deleting a child also removes it from its parent, so the base destructor does not delete the
    // list a second time.
    list_ = nullptr;
    try {
        browser_->close();
    } catch (...) { // a destructor must not throw; the session closes what is left at the end
    }
}

void FundScreen::showCurrent() {
    store::Table& oep = browser_->fund();
    // An empty table has no record to read, so the panel is cleared; the button's visibility is
    // asked of the browser in both cases.
    if (oep.hasRecord())
        detail_->showRecord(browser_->detail(), oep.date("datum"));
    else
        detail_->clear();
    takeOver_->setVisible(browser_->takeOverShown());
}

void FundScreen::takeOver() {
    browser_->takeOver();
    // The row turns green and the button goes, as for any product already taken over.
    list_->refresh();
    // The button just pressed held the focus and may now be hidden; the keyboard goes back to the
    // list.
    list_->focusList();
}

void FundScreen::print() {
    previewMasterDataReport("oep", browser_->fund(), organisation_, this);
    list_->focusList();
}

} // namespace wz::masterdata
