/*
 * Offers the available item masters in a one-column list and switches to the one activated.
 * runItemMasterChoice gathers the names, runs the box and falls back to the name already in use
 * whenever nothing was chosen. List rows and rows_ keep the same order, so a row number serves
 * directly as the index of the name.
 */
#include "masterdata/screens/item_master_choice_dialog.h"

#include "core/rules/run_state.h"
#include "core/ui/message_boxes.h"
#include "core/ui/table_grid.h"
#include "masterdata/item_master_choice.h"

#include <QHeaderView>
#include <QLabel>
#include <QTableWidget>
#include <QVBoxLayout>

namespace wz::masterdata {

ItemMasterChoiceDialog::ItemMasterChoiceDialog(store::Session& session, std::string orgDir,
                                               std::vector<std::string> rows, QWidget* parent)
    : ui::Screen(session, parent, Qt::Dialog | Qt::FramelessWindowHint), session_(session),
      orgDir_(std::move(orgDir)), rows_(std::move(rows)) {
    setObjectName(QStringLiteral("forg_cikval"));
    auto* layout = new QVBoxLayout(this);
    auto* caption =
        new QLabel(QString::fromUtf8("Hazsnálandó cikktörzs választása   ( Enter ) "), this);
    caption->setObjectName(QStringLiteral("caption"));
    layout->addWidget(caption);

    list_ = new QTableWidget(int(rows_.size()), 1, this);
    list_->setObjectName(QStringLiteral("list"));
    list_->setHorizontalHeaderLabels({QString::fromUtf8("Korábbi cikktörzsek")});
    list_->horizontalHeader()->setStretchLastSection(true);
    list_->verticalHeader()->hide();
    list_->setSelectionBehavior(QAbstractItemView::SelectRows);
    list_->setSelectionMode(QAbstractItemView::SingleSelection);
    list_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list_->setTabKeyNavigation(false); // Tab leaves the list
    for (size_t i = 0; i < rows_.size(); ++i)
        list_->setItem(int(i), 0, new QTableWidgetItem(ui::qs(rows_[i])));
    // The first row is the current master, so Enter pressed at once stays with it.
    if (!rows_.empty()) list_->setCurrentCell(0, 0);
    // The archive copies are named "CIKK_" + year + "_" + month.
    ui::fitList(list_, {QStringLiteral("CIKK_2024_12")}, ui::TableGrid::kMinimumRows);
    layout->addWidget(list_);
    // Enter (and a double click) on a row chooses it; Escape is the dialog's own reject.
    on(list_, &QAbstractItemView::activated,
       [this](const QModelIndex& index) { choose(index.row()); });
}

void ItemMasterChoiceDialog::choose(int row) {
    // The negative test comes first, as -1 cast to size_t would be a huge number.
    if (row < 0 || size_t(row) >= rows_.size()) return;
    // The switch is made while the box is still open. The box closes even if an empty name comes
    // back, which the caller treats as no choice.
    chosen_ = chooseItemMaster(session_, orgDir_, rows_, size_t(row), ui::messageBoxes());
    accept();
}

std::string runItemMasterChoice(store::Session& session, core::RunState& state,
                                std::string_view current, QWidget* parent) {
    auto rows = itemMasterRows(state.aktdata, ui::messageBoxes());
    // Without rows the box is not shown at all, and the name in use stays.
    if (!rows) return std::string(current);
    ItemMasterChoiceDialog box(session, state.aktdata, std::move(*rows), parent);
    // Both tests are needed: Escape ends without Accepted, while an accepted box can still hold an
    // empty name.
    if (box.run() != QDialog::Accepted || box.chosen().empty()) return std::string(current);
    return box.chosen();
}

} // namespace wz::masterdata
