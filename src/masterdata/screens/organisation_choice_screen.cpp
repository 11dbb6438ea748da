/*
 * Lists the settling organisations and switches the program to the one chosen. The constructor
 * reads `cegek` into rows_ and the first record of the root table `wzelbor`, from which the
 * starting row is worked out. After that the list works from rows_ in memory, with list row and
 * vector index being the same number. Enter and a double click both lead to choose(), which
 * performs the switch once and closes the screen; the exit button rejects the dialog without
 * touching anything.
 */
#include "masterdata/screens/organisation_choice_screen.h"

#include "core/store/session.h"
#include "core/ui/field_width.h"
#include "core/ui/message_boxes.h"
#include "core/ui/table_grid.h"
#include "masterdata/dir_entries.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QIcon>
#include <QKeyEvent>
#include <QStyle>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace wz::masterdata {

OrganisationChoiceScreen::OrganisationChoiceScreen(store::Session& session, core::RunState& state,
                                                   core::MainWindowUi& window,
                                                   std::function<void()> firstRun, QWidget* parent)
    : ui::Screen(session, parent), state_(state), window_(window), firstRun_(std::move(firstRun)) {
    // Under their own names: the switch closes them by those names.
    tables().kinyit(entryOrNew(state.fokonyvtar, "cegek.dbf").string(), "cegek");
    std::vector<std::string> storedCodes;
    std::string aktdir;
    tables().kinyit(entryOrNew(state.fokonyvtar, "wzelbor.dbf").string(), "wzelbor");
    store::Table& cegek = this->session().table("cegek");
    rows_ = organisationRows(cegek);
    // Collects `tbkod` in table order, as stored, next to the prepared rows; startRow() takes
    // these codes with `aktdir` to find the row to begin on.
    for (cegek.goTop(); !cegek.eof(); cegek.skip()) storedCodes.push_back(cegek.text("tbkod"));
    store::Table& root = this->session().table("wzelbor");
    root.goTop();
    aktdir = root.text("aktdir");
    setObjectName(QStringLiteral("elszkod"));
    setWindowTitle(QStringLiteral("Elszámolási kódok kiválasztása"));

    auto* layout = new QVBoxLayout(this);
    list_ = new QTableWidget(int(rows_.size()), 3, this);
    list_->setObjectName(QStringLiteral("cegek"));
    list_->setHorizontalHeaderLabels(
        {QStringLiteral("Forgalmazó"), QStringLiteral("Város"), QStringLiteral("TB kód")});
    list_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list_->setSelectionBehavior(QAbstractItemView::SelectRows);
    list_->setSelectionMode(QAbstractItemView::SingleSelection);
    // Tab then leaves the list for the exit button instead of walking through the cells.
    list_->setTabKeyNavigation(false);
    list_->verticalHeader()->hide();
    for (int r = 0; r < int(rows_.size()); ++r) {
        const OrganisationRow& o = rows_[size_t(r)];
        int c = 0;
        for (const std::string* text : {&o.gyfnev, &o.varos, &o.code})
            list_->setItem(r, c++, new QTableWidgetItem(ui::qs(*text)));
    }
    // Only the first column takes the cursor.
    on(list_, &QTableWidget::currentCellChanged, [this](int row, int column, int, int) {
        // Setting the cell raises this signal again, but with column 0, so it stops after one
        // extra round: a click on row 3, column 2 gives (3, 2), then (3, 0), and the second call
        // does nothing.
        if (row >= 0 && column != 0) list_->setCurrentCell(row, 0);
    });
    // The first column is the one that reacts; a double click on the town or the code does not
    // choose.
    on(list_, &QTableWidget::cellDoubleClicked, [this](int row, int column) {
        if (column == 0) choose(row);
    });
    list_->installEventFilter(this);
    // An empty list gets no current row, so currentRow() stays -1 and Enter chooses nothing.
    if (!rows_.empty()) list_->setCurrentCell(int(startRow(storedCodes, aktdir)), 0);
    // gyfnev C(40), varos C(30), the six-digit code.
    ui::fitList(list_, {ui::textSample(40), ui::textSample(30), ui::textSample(6, true)},
                ui::TableGrid::kMinimumRows);
    layout->addWidget(list_);

    exit_ = new QToolButton(this);
    exit_->setObjectName(QStringLiteral("kilep"));
    exit_->setIcon(QIcon::fromTheme(QStringLiteral("application-exit"),
                                    style()->standardIcon(QStyle::SP_DialogCloseButton)));
    exit_->setIconSize(QSize(32, 32));
    exit_->setAccessibleName(QStringLiteral("Kilépés"));
    connect(exit_, &QToolButton::clicked, this, &QDialog::reject);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(exit_);
    layout->addLayout(buttons);
    list_->setFocus(Qt::OtherFocusReason);
}

OrganisationChoiceScreen::~OrganisationChoiceScreen() {
    try {
        tables().closeAll(); // after a switch nothing of it is open any more
    } catch (...) { // a destructor must not throw; the session closes what is left at the end
    }
}

bool OrganisationChoiceScreen::eventFilter(QObject* watched, QEvent* event) {
    // Enter is consumed even when no row is current; other keys pass to the base class, so the
    // list's own cursor keys keep working.
    if (watched == list_ && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            if (list_->currentRow() >= 0) guard([this] { choose(list_->currentRow()); });
            return true; // not on to the dialog's default button
        }
    }
    return ui::Screen::eventFilter(watched, event);
}

// Ignores a row outside the list and any call after the first. ended_ is set before the switch
// because the switch is given message boxes, and a second Enter or double click arriving meanwhile
// must not start it again. If the switch throws, ended_ stays true and accept() is not reached.
void OrganisationChoiceScreen::choose(int row) {
    if (ended_ || row < 0 || row >= int(rows_.size())) return;
    ended_ = true;
    // The code comes from rows_, not from `cegek`, so it does not depend on where that table
    // stands or whether it is still open.
    switchOrganisation({state_, session(), ui::messageBoxes(), window_, firstRun_},
                       rows_[size_t(row)].code);
    accept();
}

} // namespace wz::masterdata
