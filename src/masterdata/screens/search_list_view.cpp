/*
 * Shows a table as a searchable list in which the table's current record, the grid's row and the
 * search state have to agree. Keys typed in the search field go through the event filter to the
 * ListSearch, which works on the table; the grid is then synchronised to it and the owner is told
 * by a signal. A change that starts in the grid, of row or of order, comes back by the grid's
 * signals and ends in the same refresh of hint and button. Choosing and cancelling are only
 * signalled; the owner decides what follows.
 */
#include "masterdata/screens/search_list_view.h"

#include "core/store/table.h"
#include "core/ui/field_width.h"
#include "core/ui/message_boxes.h"
#include "core/ui/screen.h"
#include "core/ui/table_grid.h"
#include "masterdata/list_search.h"
#include "masterdata/picker.h"

#include <QFont>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

namespace wz::masterdata {
namespace {

constexpr const char* kContainsHint = "( ? = keresés bárhol a megnevezésben )";
constexpr const char* kContainsTip = "Ha a beírt minta ?-lel kezdődik, az előfordulást nem csak a "
                                     "mező elejétől, hanem a mezőben bárhol keresi.";

// Packaging and titles are shown only: the cursor stays on the code, ISO and name cells.
class ListGrid : public ui::TableGrid {
public:
    using ui::TableGrid::TableGrid;

protected:
    QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) override {
        // Taking the focus asks for the first row when none is current; a table left past its
        // last record (a name after every name) stays there until the user moves.
        if (action == MoveNext && !currentIndex().isValid() && !table().hasRecord()) return {};
        // With three choosable columns, a step right from the name (column 2) to the packaging
        // (column 3) is turned back to column 2, so the cursor stays put.
        return clamped(ui::TableGrid::moveCursor(action, modifiers));
    }
    // A mouse click or a call from code sets the current cell without moveCursor, so the column is
    // checked here too. Setting the index calls this method again, now with column 2, and the
    // condition ends the recursion.
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override {
        ui::TableGrid::currentChanged(current, previous);
        if (current.isValid() && current.column() >= SearchListView::kChoosableColumns)
            selectionModel()->setCurrentIndex(
                clamped(current), QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    }

private:
    // Keeps the row and changes only the column; an invalid index passes through, so "no current
    // cell" stays as it is.
    QModelIndex clamped(const QModelIndex& i) const {
        if (!i.isValid() || i.column() < SearchListView::kChoosableColumns) return i;
        return model()->index(i.row(), SearchListView::kChoosableColumns - 1);
    }
};

// Paints each row's text in the colour the view has noted for its record. The style function needs
// the table on the row's record, which painting cannot count on, so the colour is looked up and
// not computed here.
class TextColourDelegate : public QStyledItemDelegate {
public:
    TextColourDelegate(const SearchListView& view, QObject* parent)
        : QStyledItemDelegate(parent), view_(view) {}

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override {
        QStyledItemDelegate::initStyleOption(option, index);
        // Set after the base class has filled the option, or its own palette would replace the
        // colour. A row without a colour keeps the normal text.
        if (auto c = view_.textColour(index.row())) option->palette.setColor(QPalette::Text, *c);
    }

private:
    const SearchListView& view_;
};

// The five five-character title cells line up in a fixed-pitch font, under a second caption
// line that numbers them; the caption's tooltip names the titles of the numbers.
ui::GridColumn jogcimekColumn() {
    ui::GridColumn c;
    // Five cells of five characters make 25: the numbers stand at characters 3, 8, 13, 18 and 23,
    // as the x marks do in the sample. A change of the cell width must be made in both strings.
    c.caption = QStringLiteral("Jogcímek\n  1    2    3    4    5  ");
    c.sample = QStringLiteral("  x    x    x    x    x  ");
    c.fixedPitch = true;
    c.toolTip = QString::fromUtf8("1: Honv. (honvédelmi)\n2: Kgy. (közgyógyellátás)\n"
                                  "3: Üz.b. (üzemi baleset)\n4: Eü.kiem. (Eü. kiemelt)\n"
                                  "5: Eü.em. (Eü. emelt)");
    c.compute = [](const store::Table& t) { return ui::qs(jogcimekCell(t)); };
    return c;
}

} // namespace

// The table and the search are kept by reference and must outlive the widget. Of the order tags
// only code and ISO are stored, because orderSwitched takes what is neither for the name order.
SearchListView::SearchListView(store::Table& table, ListSearch& search, const OrderTags& tags,
                               ListRowStyleFn style, QWidget* parent)
    : QWidget(parent), table_(table), search_(search), style_(std::move(style)),
      codeTag_(tags.code), isoTag_(tags.iso) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);

    auto* grid = new ListGrid(
        table,
        {ui::gridColumn("cikk", "TTT", 0, ui::GridColumn::Format::Text, tags.code),
         ui::gridColumn("isokod", "ISO kód", 0, ui::GridColumn::Format::Text, tags.iso),
         ui::gridColumn("cikknev", "Megnevezés", 0, ui::GridColumn::Format::Text, tags.name),
         ui::gridColumn("kisz", "Kiszerelés", 0), jogcimekColumn()},
        this);
    grid_ = grid;
    grid_->setObjectName(QStringLiteral("lista"));
    grid_->setItemDelegate(new TextColourDelegate(*this, grid_));
    // Without a style no colour is ever noted, and the delegate leaves the text alone.
    if (style_) {
        // The grid asks for the background only, so the text colour is noted on the side under the
        // record number. A row that no longer has one is erased, or a changed record would keep
        // its old colour.
        grid_->setRowColour([this](const store::Table& t) -> std::optional<QColor> {
            const ListRowStyle s = style_(t);
            if (s.text)
                textColours_[t.recno()] = *s.text;
            else
                textColours_.erase(t.recno());
            return s.background;
        });
    }
    layout->addWidget(grid_, 1);

    auto* searchRow = new QHBoxLayout;
    searchRow->addWidget(new QLabel(QStringLiteral("Keresendő minta"), this));
    pattern_ = new QLineEdit(this);
    pattern_->setObjectName(QStringLiteral("minta"));
    searchRow->addWidget(pattern_, 1);
    searchOn_ = new QPushButton(QStringLiteral("Keress tovább"), this);
    searchOn_->setObjectName(QStringLiteral("kerestovabb"));
    searchOn_->setAutoDefault(false);
    // Shown and hidden as the searches go: the search field keeps its width all the while.
    ui::keepPlaceWhenHidden(searchOn_);
    searchRow->addWidget(searchOn_);
    layout->addLayout(searchRow);
    hint_ = new QLabel(ui::qs(kContainsHint), this);
    ui::keepPlaceWhenHidden(hint_);
    layout->addWidget(hint_);

    // Every reaction under the catch of the screen that holds the list.
    connect(grid_, &ui::TableGrid::currentRecordChanged, this,
            [this] { ui::guarded(this, [this] { moved(); }); });
    connect(grid_, &ui::TableGrid::orderChanged, this,
            [this](const QString& tag) { ui::guarded(this, [&] { orderSwitched(tag); }); });
    connect(grid_, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex& i) {
        // A double click on packaging or titles chooses nothing, though the cursor lands on the
        // name of that row.
        if (i.isValid() && i.column() < kChoosableColumns && table_.hasRecord()) emit chosen();
    });
    connect(searchOn_, &QPushButton::clicked, this,
            [this] { ui::guarded(this, [this] { searchOn(); }); });
    // The filter sees the keys before the two widgets and the dialog around them do, so Enter and
    // Escape can mean something different in each.
    grid_->installEventFilter(this);
    pattern_->installEventFilter(this);

    // Nobody outside can be connected during construction; an owner with panels has to fill them
    // for the first record itself or call refresh().
    grid_->syncToTable();
    showSearchState();
}

// Goes from the row to its record number and then to the noted colour. Record number 0 and a
// record without a noted colour both give none.
std::optional<QColor> SearchListView::textColour(int row) const {
    const uint32_t recno = grid_->tableModel().recnoAt(row);
    auto it = textColours_.find(recno);
    if (recno == 0 || it == textColours_.end()) return std::nullopt;
    return it->second;
}

void SearchListView::refresh() {
    grid_->refresh();
    showSearchState();
    emit currentRecordChanged();
}

void SearchListView::focusList() {
    grid_->setFocus(Qt::OtherFocusReason);
}

bool SearchListView::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress) return QWidget::eventFilter(watched, event);
    const int key = static_cast<QKeyEvent*>(event)->key();
    const bool enter = key == Qt::Key_Return || key == Qt::Key_Enter;
    if (watched == pattern_) {
        if (enter) {
            ui::guarded(this, [this] { runSearch(); });
            // Returning true ends the key here; otherwise Enter would travel on to the dialog.
            return true;
        }
        if (key == Qt::Key_Escape) {
            // Escape in the search field only leaves the search and goes back to the list; a
            // second Escape, now in the list, cancels.
            search_.escape();
            showSearchState();
            focusList();
            return true;
        }
    } else if (watched == grid_) {
        if (enter) {
            // With the table past its last record, Enter is swallowed without choosing.
            if (table_.hasRecord()) emit chosen();
            return true;
        }
        if (key == Qt::Key_Escape) {
            emit cancelled();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void SearchListView::orderSwitched(const QString& tag) {
    const std::string t = tag.toStdString();
    // The tags are compared exactly, code first; what matches neither, an empty tag included,
    // counts as name order.
    search_.setOrder(t == codeTag_  ? ListOrder::Code
                     : t == isoTag_ ? ListOrder::Iso
                                    : ListOrder::Name);
    showSearchState();
    emit currentRecordChanged();
}

void SearchListView::runSearch() {
    // The search works on the table behind the grid's back, so the grid must be synchronised
    // before moved() lets the panels read the record. The focus stays in the search field for the
    // next pattern.
    search_.search(pattern_->text().toStdString());
    grid_->syncToTable();
    moved();
}

void SearchListView::searchOn() {
    search_.searchOn();
    grid_->syncToTable();
    moved();
    // moved() may just have hidden the button that was pressed; the focus goes to the list, where
    // Enter chooses the record found.
    focusList();
}

// Must follow whatever can change the search or the order, as the widgets hold no state of their
// own here.
void SearchListView::showSearchState() {
    const bool contains = search_.containsHintShown();
    hint_->setVisible(contains);
    pattern_->setToolTip(contains ? ui::qs(kContainsTip) : QString());
    searchOn_->setVisible(search_.searchOnShown());
}

void SearchListView::moved() {
    showSearchState();
    emit currentRecordChanged();
}

} // namespace wz::masterdata
