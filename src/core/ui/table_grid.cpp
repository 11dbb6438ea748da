#include "core/ui/table_grid.h"

#include "core/store/table.h"

#include <QHeaderView>

namespace wz::ui {

TableGrid::TableGrid(store::Table& table, std::vector<GridColumn> columns, QWidget* parent)
    : QTableView(parent), model_(new TableModel(table, std::move(columns), this)),
      sortTip_(QString::fromUtf8(kSortToolTip)) {
    setModel(model_);
    setSelectionBehavior(SelectRows);
    setSelectionMode(SingleSelection);
    setEditTriggers(NoEditTriggers);
    setSortingEnabled(false);
    setWordWrap(false);
    // Fixed row heights: the view then never asks every row for its size, which would read
    // the whole table.
    verticalHeader()->hide();
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    horizontalHeader()->setSectionsClickable(true);
    horizontalHeader()->setHighlightSections(false);
    const auto& cols = model_->columns();
    for (size_t i = 0; i < cols.size(); ++i) setColumnWidth(static_cast<int>(i), cols[i].width);
    connect(horizontalHeader(), &QHeaderView::sectionClicked, this, &TableGrid::sortByColumn);
    setSortToolTip(sortTip_);
    syncToTable();
}

void TableGrid::setSortToolTip(const QString& tip) {
    sortTip_ = tip;
    model_->setSortToolTip(tip);
}

void TableGrid::sortByColumn(int column) {
    const auto& cols = model_->columns();
    if (column < 0 || column >= static_cast<int>(cols.size())) return;
    const std::string& tag = cols[static_cast<size_t>(column)].sortTag;
    if (tag.empty()) return;
    model_->setOrder(tag);
    syncToTable();
    QModelIndex cur = currentIndex();
    if (cur.isValid()) {
        QModelIndex there = model_->index(cur.row(), column);
        syncing_ = true;
        setCurrentIndex(there);
        syncing_ = false;
        scrollTo(there, PositionAtTop);
    }
    emit orderChanged(QString::fromStdString(tag));
}

void TableGrid::syncToTable() {
    int row = model_->rowOfCurrent();
    syncing_ = true;
    if (row < 0) {
        selectionModel()->clearCurrentIndex();
        clearSelection();
    } else {
        int col = currentIndex().isValid() ? currentIndex().column() : 0;
        setCurrentIndex(model_->index(row, col));
        scrollTo(currentIndex());
    }
    syncing_ = false;
}

void TableGrid::refresh() {
    uint32_t recno = table().hasRecord() ? table().recno() : 0;
    model_->refresh();
    if (recno != 0) table().goTo(recno);
    if (!table().hasRecord() || table().deleted()) table().goTop();
    syncToTable();
}

void TableGrid::currentChanged(const QModelIndex& current, const QModelIndex& previous) {
    QTableView::currentChanged(current, previous);
    if (syncing_ || !current.isValid() || current.row() == previous.row()) return;
    if (model_->makeCurrent(current.row())) emit currentRecordChanged();
}

QModelIndex TableGrid::moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) {
    // Home and End go to the first and last record, as in every list of the program.
    int col = currentIndex().isValid() ? currentIndex().column() : 0;
    if (action == MoveHome && model_->rowCount() > 0) return model_->index(0, col);
    if (action == MoveEnd && model_->rowCount() > 0)
        return model_->index(model_->rowCount() - 1, col);
    return QTableView::moveCursor(action, modifiers);
}

} // namespace wz::ui
