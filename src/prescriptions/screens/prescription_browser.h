#pragma once
// The prescriptions grid of the search and the correction forms: the prescriptions of `forg`
// in its order (starred captions switch it), the search box above the column of the order in
// force, and the lines of the highlighted prescription below.
#include <QString>
#include <QWidget>
#include <functional>
#include <string>

class QLabel;
class QLineEdit;
class QTableWidget;

namespace wz::store {
class Table;
} // namespace wz::store

namespace wz::ui {
class Screen;
class TableGrid;
} // namespace wz::ui

namespace wz::prescriptions {

class PrescriptionBrowser : public QWidget {
    Q_OBJECT
public:
    // `korr` makes the "Korr." cell of a prescription; `forgtet` is ordered by `sorszam`.
    PrescriptionBrowser(store::Table& forg, store::Table& forgtet, const QString& searchCaption,
                        std::function<QString(const store::Table&)> korr, ui::Screen* screen);

    ui::TableGrid& grid() { return *grid_; }
    QLineEdit* searchBox() const { return search_; }
    QTableWidget* lines() const { return lines_; }
    // Whether a prescription is highlighted (the table is on a record).
    bool hasCurrent() const;
    // After the tables changed: re-reads and shows the lines of the current record.
    void refresh();
    void focusGrid();

signals:
    void currentChanged();
    // Enter or a double click on a row's TAJ, date, identifier or number.
    void chosen();
    void cancelled();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void showLines();
    void placeSearchBox();
    void runSearch();

    bool filter(QObject* watched, QEvent* event);

    ui::Screen& screen_;
    store::Table& forg_;
    store::Table& forgtet_;
    ui::TableGrid* grid_ = nullptr;
    QLineEdit* search_ = nullptr;
    QLabel* searchLabel_ = nullptr;
    QWidget* searchRow_ = nullptr;
    QTableWidget* lines_ = nullptr;
};

// The legal title's name for titles 1-9, "???" otherwise.
QString titleCell(const store::Table& forg);

} // namespace wz::prescriptions
