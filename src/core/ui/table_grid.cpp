#include "core/ui/table_grid.h"

#include "core/store/table.h"
#include "core/ui/field_width.h"

#include <QFontDatabase>
#include <QHeaderView>
#include <QScrollBar>
#include <algorithm>

namespace wz::ui {

namespace {

// Beside a cell's text the item delegate keeps a focus margin on either side.
constexpr int kCellSlack = 12;
// An italic caption (the order in force) is a little wider than the upright one.
constexpr int kCaptionSlack = 10;
// Text columns longer than this wrap their usual value into the width of this many.
constexpr int kLongestTextSample = 45;
constexpr int kUsualAmountDigits = 7;

// The widest usual value of a column that names none: from the field's length and format.
QString columnSample(const store::Table& t, const GridColumn& c) {
    if (!c.sample.isEmpty()) return c.sample;
    const int i = c.field.empty() ? -1 : t.fieldIndex(c.field);
    if (i < 0) return {};
    const auto& f = t.field(i);
    switch (c.format) {
    case GridColumn::Format::Money:
        // The usual amounts reach millions, whatever room the field has beyond them.
        return amountSample(std::clamp(f.length - f.decimals - 1, 1, kUsualAmountDigits));
    case GridColumn::Format::Date:
        return dateSample();
    case GridColumn::Format::Logical:
        return QStringLiteral("N");
    case GridColumn::Format::Number:
        return textSample(int(f.length), true);
    case GridColumn::Format::Text:
        break;
    }
    return textSample(std::min(int(f.length), kLongestTextSample));
}

// The width of a column showing `sample` in `font` under its caption.
int columnWidthFor(const QTableView* view, int column, const QFont& font, const QString& sample,
                   int atLeast) {
    const int cell = sample.isEmpty() ? 0 : QFontMetrics(font).horizontalAdvance(sample);
    const int caption = view->horizontalHeader()->sectionSizeHint(column);
    return std::max({atLeast, cell + kCellSlack, caption + kCaptionSlack});
}

// Every column whole beside the vertical scroll bar, and `rows` rows below the captions: the
// list never needs a horizontal scroll bar.
QSize listSize(const QTableView* view, int rows, int rowHeight) {
    int w = 0;
    for (int i = 0; i < view->model()->columnCount(); ++i) w += view->columnWidth(i);
    w += view->verticalScrollBar()->sizeHint().width() + 2 * view->frameWidth();
    const int h =
        view->horizontalHeader()->sizeHint().height() + rows * rowHeight + 2 * view->frameWidth();
    return {w, h};
}

} // namespace

void fitList(QTableView* view, const QStringList& samples, int rows) {
    for (int c = 0; c < view->model()->columnCount(); ++c)
        view->setColumnWidth(c, columnWidthFor(view, c, view->font(),
                                               c < samples.size() ? samples[c] : QString(), 0));
    view->setMinimumSize(listSize(view, rows, view->verticalHeader()->defaultSectionSize()));
    view->horizontalHeader()->setStretchLastSection(true);
}

TableGrid::TableGrid(store::Table& table, std::vector<GridColumn> columns, QWidget* parent)
    : QTableView(parent), model_(new TableModel(table, std::move(columns), this)),
      sortTip_(QString::fromUtf8(kSortToolTip)) {
    // Fixed row heights: the view then never asks every row for its size, which would read
    // the whole table. Set before the model: set after, the header resizes every row.
    verticalHeader()->hide();
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    setModel(model_);
    setSelectionBehavior(SelectRows);
    setSelectionMode(SingleSelection);
    setEditTriggers(NoEditTriggers);
    setSortingEnabled(false);
    setWordWrap(false);
    horizontalHeader()->setSectionsClickable(true);
    horizontalHeader()->setHighlightSections(false);
    // Tab leaves the list for the next control, as in every other field; the arrows move in it.
    setTabKeyNavigation(false);
    // A window wider than the columns gives the room to the last one, not to an empty strip.
    horizontalHeader()->setStretchLastSection(true);
    fitColumns();
    connect(horizontalHeader(), &QHeaderView::sectionClicked, this, &TableGrid::sortByColumn);
    setSortToolTip(sortTip_);
    syncToTable();
}

int TableGrid::neededColumnWidth(int column) const {
    const auto& cols = model_->columns();
    if (column < 0 || column >= int(cols.size())) return 0;
    const GridColumn& c = cols[size_t(column)];
    const QFont cellFont =
        c.fixedPitch ? QFontDatabase::systemFont(QFontDatabase::FixedFont) : font();
    return columnWidthFor(this, column, cellFont, columnSample(model_->table(), c), c.width);
}

void TableGrid::fitColumns() {
    for (int i = 0; i < model_->columnCount(); ++i) setColumnWidth(i, neededColumnWidth(i));
    updateGeometry();
}

void TableGrid::setMinimumRows(int rows) {
    minimumRows_ = rows;
    updateGeometry();
}

QSize TableGrid::minimumSizeHint() const {
    return listSize(this, minimumRows_, verticalHeader()->defaultSectionSize());
}

QSize TableGrid::sizeHint() const {
    return minimumSizeHint();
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
