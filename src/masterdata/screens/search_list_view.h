#pragma once
// The searchable list of the item picker and the fund master screen: the grid of products in
// code, ISO or name order, the search field with its "?" contains-search and "Keress tovább".
// The order and the searches are those of a ListSearch; this widget only shows them.
#include <QColor>
#include <QWidget>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>

class QLabel;
class QLineEdit;
class QPushButton;

namespace wz::store {
class Table;
} // namespace wz::store

namespace wz::ui {
class TableGrid;
} // namespace wz::ui

namespace wz::masterdata {

class ListSearch;
struct OrderTags;

struct ListRowStyle {
    std::optional<QColor> text;
    std::optional<QColor> background;
};
// Called with the table on the row's record.
using ListRowStyleFn = std::function<ListRowStyle(const store::Table&)>;

class SearchListView : public QWidget {
    Q_OBJECT
public:
    // The columns whose cells can take the cursor: code, ISO code, name.
    static constexpr int kChoosableColumns = 3;

    SearchListView(store::Table& table, ListSearch& search, const OrderTags& tags,
                   ListRowStyleFn style = {}, QWidget* parent = nullptr);

    ui::TableGrid& grid() { return *grid_; }
    QLineEdit* patternEdit() const { return pattern_; }
    QLabel* hintLabel() const { return hint_; }
    QPushButton* searchOnButton() const { return searchOn_; }

    // The text colour of a row, as the style gave it.
    std::optional<QColor> textColour(int row) const;
    // After the table changed (a take-over): re-reads the rows, keeps the current record.
    void refresh();
    void focusList();

signals:
    // The table is on another record, or its order changed: panels show the current record.
    void currentRecordChanged();
    // Enter or a double click on a code, ISO code or name cell.
    void chosen();
    // Escape in the list.
    void cancelled();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void orderSwitched(const QString& tag);
    void runSearch();
    void searchOn();
    void showSearchState();
    void moved();

    store::Table& table_;
    ListSearch& search_;
    ListRowStyleFn style_;
    // Text colours by record number, noted when the grid reads a row.
    std::map<uint32_t, QColor> textColours_;
    ui::TableGrid* grid_ = nullptr;
    QLineEdit* pattern_ = nullptr;
    QLabel* hint_ = nullptr;
    QPushButton* searchOn_ = nullptr;
    std::string codeTag_, isoTag_; // any other tag is the name order
};

} // namespace wz::masterdata
