#pragma once
// A grid's model over one open table in the order in force. Only a window of rows around what
// the view asks for is read, by walking the table's cursor from the nearest known row, so a
// grid over a large table opens and scrolls without reading the whole file. The table's
// current record is left where it was after every walk.
#include <QAbstractTableModel>
#include <QColor>
#include <QString>
#include <QTimer>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace wz::store {
class Table;
} // namespace wz::store

namespace wz::ui {

struct GridColumn {
    enum class Format {
        Text,   // trimmed as stored
        Money,  // "9 999 999,99"
        Date,   // ÉÉÉÉ.HH.NN, blank for the empty date
        Number, // as stored, without padding
        Logical // "I" / "N"
    };
    std::string field; // empty when `compute` makes the cell
    QString caption;   // may hold a second line after a line feed
    int width = 0;     // pixels at least; the grid widens it for the caption and `sample`
    // The widest usual value; empty: from the field's length and format.
    QString sample;
    // The caption's tooltip, which says what the column's cells mean.
    QString toolTip;
    // Cells that line up as columns of characters (and the caption's second line with them).
    bool fixedPitch = false;
    Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter;
    Format format = Format::Text;
    // The tag that clicking the caption switches to; a column with one shows a star.
    std::string sortTag;
    // A cell made from the whole record, for columns that are not one field.
    std::function<QString(const store::Table&)> compute;
};

// A field's column; amounts and numbers stand on the right.
GridColumn gridColumn(std::string field, const char* captionUtf8, int width,
                      GridColumn::Format format = GridColumn::Format::Text,
                      std::string sortTag = {});

// Called with the table on the row's record.
using RowColour = std::function<std::optional<QColor>(const store::Table&)>;
using RowFlag = std::function<bool(const store::Table&)>;

class TableModel : public QAbstractTableModel {
public:
    TableModel(store::Table& table, std::vector<GridColumn> columns, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

    store::Table& table() const { return table_; }
    const std::vector<GridColumn>& columns() const { return columns_; }

    void setRowColour(RowColour colour);
    void setStruckThrough(RowFlag struck);
    // The tooltip of the starred captions.
    void setSortToolTip(const QString& tip) { sortTip_ = tip; }

    // Switches the table to `tag` ("" = natural order), keeping its current record.
    void setOrder(const std::string& tag);
    // The column whose tag is the order in force, -1 when none is.
    int orderColumn() const;

    // Re-reads the count and forgets every row read, after the table changed elsewhere.
    void refresh();

    // The row of the table's current record, -1 when it has none.
    int rowOfCurrent() const;
    // Makes that row's record the table's current one; false for a row that no longer exists.
    bool makeCurrent(int row);
    // The record number shown in a row, 0 when the row does not exist.
    uint32_t recnoAt(int row) const;

    // How many cursor steps the model has taken for rows asked for, to watch that scrolling
    // stays cheap (the walk in idle time is not counted).
    int64_t stepsTaken() const { return steps_; }
    // Whether the idle-time walk has noted a record every few hundred rows, after which a
    // jump anywhere is as cheap as a jump near the rows already read.
    bool anchorsComplete() const { return anchorNext_ >= count_; }

private:
    struct Row {
        uint32_t recno = 0;
        std::vector<QString> cells;
        std::optional<QColor> colour;
        bool struck = false;
    };
    const Row* row(int r) const;
    void loadWindow(int first) const;
    // Puts the cursor on row r, from the nearest row whose record is known; false past the end.
    bool positionOn(int r) const;
    Row readRow() const;
    QString cell(const GridColumn& c) const;
    // The row of a record by walking from it towards a known row.
    int findRow(uint32_t recno) const;
    // Forgets the rows read; with `order` also the rows' places, which restarts the idle walk.
    void forget(bool order = true);
    void anchorStep();

    store::Table& table_;
    std::vector<GridColumn> columns_;
    RowColour colour_;
    RowFlag struck_;
    QString sortTip_;
    int count_ = 0;
    mutable int first_ = 0;
    mutable std::vector<Row> window_;
    // every kAnchorEvery-th row's record, as met, for jumps into the middle
    mutable std::map<int, uint32_t> anchors_;
    mutable int64_t steps_ = 0;
    int anchorNext_ = 0; // the idle walk's next row, a multiple of the anchor spacing
    QTimer* anchorTimer_;
};

} // namespace wz::ui
