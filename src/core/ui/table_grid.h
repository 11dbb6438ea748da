#pragma once
// A read-only list of one table's records: one row a record in the table's order, the
// highlighted row and the table's current record kept together, a starred caption switching
// the order, the caption of the order in force in italics, rows coloured or struck through by
// the screen's callbacks.
#include "core/ui/table_model.h"

#include <QString>
#include <QStringList>
#include <QTableView>
#include <string>
#include <vector>

namespace wz::store {
class Table;
} // namespace wz::store

namespace wz::ui {

inline constexpr const char* kSortToolTip = "Sorrend váltás: kattintás az oszlop nevére";

// For a list that is not a TableGrid: each column as wide as its caption and its widest usual
// value in `samples` (one a column), and the list at least that wide and `rows` rows high.
void fitList(QTableView* view, const QStringList& samples, int rows);

class TableGrid : public QTableView {
    Q_OBJECT
public:
    TableGrid(store::Table& table, std::vector<GridColumn> columns, QWidget* parent = nullptr);

    TableModel& tableModel() { return *model_; }
    store::Table& table() { return model_->table(); }

    void setRowColour(RowColour colour) { model_->setRowColour(std::move(colour)); }
    void setStruckThrough(RowFlag struck) { model_->setStruckThrough(std::move(struck)); }
    // The tooltip of the starred captions.
    void setSortToolTip(const QString& tip);

    // Switches to the order of a starred column: the cursor goes to that column and the current
    // record becomes the top row.
    void sortByColumn(int column);
    // Highlights the row of the table's current record, after the screen moved the table.
    void syncToTable();
    // After the table changed elsewhere: re-counts, re-reads, keeps the current record.
    void refresh();

    // Rows the grid shows at least, with every column whole beside them.
    static constexpr int kMinimumRows = 15;
    void setMinimumRows(int rows);
    int minimumRows() const { return minimumRows_; }
    // The width a column needs for its caption and its widest usual value.
    int neededColumnWidth(int column) const;
    QSize minimumSizeHint() const override;
    QSize sizeHint() const override;

signals:
    // The highlighted row moved and the table is now on its record.
    void currentRecordChanged();
    void orderChanged(const QString& tag);

protected:
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
    QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) override;

private:
    void fitColumns();

    TableModel* model_;
    QString sortTip_;
    int minimumRows_ = kMinimumRows;
    bool syncing_ = false;
};

} // namespace wz::ui
