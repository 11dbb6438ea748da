/*
 * Keeps a grid of prescriptions, a search box and a list of lines in step with the current record
 * of `forg`. That record is the state the methods share: a move in the grid, a search and
 * refresh() lead to showLines(), which reads the matching lines from `forgtet`. Key presses go
 * through eventFilter() to filter(), which moves the focus between grid and search box or emits
 * chosen() and cancelled(). `forgtet` must be in `sorszam` order before the widget is built,
 * because the constructor already reads lines from it.
 */
#include "prescriptions/screens/prescription_browser.h"

#include "core/domain/money.h"
#include "core/rules/code_lists.h"
#include "core/rules/format.h"
#include "core/store/table.h"
#include "core/ui/message_boxes.h"
#include "core/ui/screen.h"
#include "core/ui/table_grid.h"
#include "prescriptions/prescription_search.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QScrollBar>
#include <QTableWidget>
#include <QVBoxLayout>

namespace wz::prescriptions {
namespace {

using ui::GridColumn;

// The columns whose cells choose the row: TAJ, settlement date, identifier, number.
constexpr int kChoosingColumns[] = {0, 2, 3, 4};

// The field goes through domain::Money before formatting, so the three amounts of a line are shown
// by the same rule.
QString money(const store::Table& t, const char* field) {
    return ui::qs(core::formatAmount(domain::Money::fromDecimal(t.number(field)).filler()));
}

} // namespace

QString titleCell(const store::Table& forg) {
    const store::Decimal jog = forg.number("jog");
    const std::string_view name =
        jog.scale() == 0 ? core::xjogcim(int(jog.units())) : std::string_view{};
    return name.empty() ? QStringLiteral("???") : ui::qs(name);
}

// Both tables are kept by reference and must outlive the widget. `screen` is the parent and also
// the object the signals are connected through, so it can't be null.
PrescriptionBrowser::PrescriptionBrowser(store::Table& forg, store::Table& forgtet,
                                         const QString& searchCaption,
                                         std::function<QString(const store::Table&)> korr,
                                         ui::Screen* screen)
    : QWidget(screen), screen_(*screen), forg_(forg), forgtet_(forgtet) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);

    searchRow_ = new QWidget(this);
    auto* searchLayout = new QHBoxLayout(searchRow_);
    searchLayout->setContentsMargins(0, 0, 0, 0);
    searchLabel_ = new QLabel(searchCaption, searchRow_);
    search_ = new QLineEdit(searchRow_);
    search_->setObjectName(QStringLiteral("kereses"));
    search_->setMaxLength(20);
    // Wide enough for the 20 characters that setMaxLength allows, measured in the box's own font,
    // with 12 pixels to spare.
    search_->setMinimumWidth(search_->fontMetrics().horizontalAdvance(QString(20, u'0')) + 12);
    searchLayout->addWidget(searchLabel_);
    searchLayout->addWidget(search_);
    searchLayout->addStretch();
    layout->addWidget(searchRow_);

    // The positions in the column list below matter: kChoosingColumns names the cells that choose
    // a row by index (0, 2, 3, 4), so a column inserted or moved here needs that list changed with
    // it.
    GridColumn jog;
    jog.caption = QStringLiteral("Jogcím");
    jog.sample = QStringLiteral("Kgy+Eü.kiemelt");
    jog.compute = &titleCell;
    GridColumn fdat = ui::gridColumn("fdat", "", 0, GridColumn::Format::Date);
    GridColumn korrColumn;
    korrColumn.caption = QStringLiteral("Korr.");
    korrColumn.sample = QStringLiteral("K");
    korrColumn.compute = std::move(korr);
    std::vector<GridColumn> columns = {
        ui::gridColumn("taj", "TAJ", 0, GridColumn::Format::Text, "taj"),
        jog,
        ui::gridColumn("datum", "Dátum", 0, GridColumn::Format::Date, "datum"),
        ui::gridColumn("orvos", "Vényazonosító", 0, GridColumn::Format::Text, "orvos"),
        ui::gridColumn("sorszam", "Sorsz.", 0, GridColumn::Format::Text, "sorszam"),
        fdat,
        ui::gridColumn("forghely", "Forg.hely", 0),
        ui::gridColumn("sertek", "Érték", 0, GridColumn::Format::Money),
        ui::gridColumn("stbtam", "TB támogatás", 0, GridColumn::Format::Money),
        ui::gridColumn("sterit", "Térítés", 0, GridColumn::Format::Money),
        korrColumn};
    grid_ = new ui::TableGrid(forg_, std::move(columns), this);
    grid_->setObjectName(QStringLiteral("forg"));
    grid_->setSortToolTip(QStringLiteral("Sorrend"));
    layout->addWidget(grid_, 1);

    layout->addWidget(new QLabel(QStringLiteral("Tételek"), this));
    lines_ = new QTableWidget(0, 8, this);
    lines_->setObjectName(QStringLiteral("tetelek"));
    lines_->setHorizontalHeaderLabels(
        {QStringLiteral("Megnevezés"), QStringLiteral("Mennyiség"), QStringLiteral("Kiszerelés"),
         QStringLiteral("Gyártási szám"), QStringLiteral("Érték"), QStringLiteral("Támogatás"),
         QStringLiteral("Térítés"), QStringLiteral("Tám. kód")});
    lines_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    lines_->setSelectionBehavior(QAbstractItemView::SelectRows);
    // The list of lines is for reading only: without focus it can't take key presses away from the
    // grid and the search box.
    lines_->setFocusPolicy(Qt::NoFocus);
    lines_->verticalHeader()->hide();
    ui::fitList(lines_,
                {QString(30, u'M'), QStringLiteral("-9999,99"), QString(12, u'M'),
                 QString(18, u'0'), QStringLiteral("9 999 999,99"), QStringLiteral("9 999 999,99"),
                 QStringLiteral("9 999 999,99"), QStringLiteral("100")},
                ui::TableGrid::kMinimumRows);
    layout->addWidget(lines_);

    // Under the screen's catch: each of these reads the tables.
    screen_.on(grid_, &ui::TableGrid::currentRecordChanged, [this] {
        showLines();
        emit currentChanged();
    });
    // The box must stay above the ordered column, so a new order, a resized column and a sideways
    // scroll each place it again.
    screen_.on(grid_, &ui::TableGrid::orderChanged, [this] { placeSearchBox(); });
    screen_.on(grid_->horizontalHeader(), &QHeaderView::sectionResized,
               [this] { placeSearchBox(); });
    screen_.on(grid_->horizontalScrollBar(), &QScrollBar::valueChanged,
               [this] { placeSearchBox(); });
    // A double click elsewhere, such as on the legal title in column 1, chooses nothing. The
    // indexes differ from one another, so one double click emits chosen() at most once.
    screen_.on(grid_, &QAbstractItemView::doubleClicked, [this](const QModelIndex& index) {
        for (int c : kChoosingColumns)
            if (index.column() == c) emit chosen();
    });
    screen_.on(search_, &QLineEdit::returnPressed, [this] { runSearch(); });
    // The search box is watched for Escape, the grid for Enter, Escape and typed characters; Enter
    // in the search box arrives through returnPressed instead.
    search_->installEventFilter(this);
    grid_->installEventFilter(this);

    // The first state is set by direct calls, so the lines and the search box are right before the
    // user has moved or sorted anything.
    grid_->syncToTable();
    showLines();
    placeSearchBox();
}

bool PrescriptionBrowser::hasCurrent() const {
    return forg_.hasRecord();
}

// The grid re-reads first and is then set to the table's record, so the lines shown belong to the
// highlighted row. It doesn't emit currentChanged() itself; a caller with controls that depend on
// the record updates them afterwards.
void PrescriptionBrowser::refresh() {
    grid_->refresh();
    grid_->syncToTable();
    showLines();
}

void PrescriptionBrowser::focusGrid() {
    grid_->setFocus(Qt::OtherFocusReason);
}

bool PrescriptionBrowser::eventFilter(QObject* watched, QEvent* event) {
    // Only key presses need the guard; other events take the default path at once.
    if (event->type() != QEvent::KeyPress) return QWidget::eventFilter(watched, event);
    // Found through the parents, not kept: while the screen is being destroyed it is no
    // screen any more, and its events still come here.
    bool eaten = false;
    // `eaten` starts as false, so the key still reaches its widget unless filter() says it has
    // dealt with it.
    ui::guarded(this, [&] { eaten = filter(watched, event); });
    return eaten;
}

bool PrescriptionBrowser::filter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress) return QWidget::eventFilter(watched, event);
    const int key = static_cast<QKeyEvent*>(event)->key();
    // Escape in the search box only goes back to the grid; a second Escape, now in the grid,
    // cancels.
    if (watched == search_ && key == Qt::Key_Escape) {
        focusGrid();
        return true;
    }
    if (watched == grid_) {
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            // Enter is consumed even when no prescription is current, so it does not go on to the
            // grid's own handling.
            if (hasCurrent()) emit chosen();
            return true;
        }
        if (key == Qt::Key_Escape) {
            emit cancelled();
            return true;
        }
        // What is typed over the grid is a search, never a jump of the grid's own type-ahead.
        const auto* press = static_cast<QKeyEvent*>(event);
        const QString text = press->text();
        // Exactly one printable character counts, and Ctrl or Alt combinations stay with the grid.
        // The character replaces the old search text because the key itself is consumed here:
        // typing "1" then "2" puts "1" in by setText, and "2" goes to the focused box, giving
        // "12".
        if (text.size() == 1 && text[0].isPrint() &&
            !(press->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
            search_->setFocus(Qt::OtherFocusReason);
            search_->setText(text);
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

// Three outcomes: not found clears the highlight, ignored leaves grid and lines as they are, and
// anything else moves the highlight to the record found. The focus returns to the grid in each
// case, so Enter can then choose the row.
void PrescriptionBrowser::runSearch() {
    const SearchResult r =
        searchPrescription(forg_, search_->text().toStdString(), ui::messageBoxes());
    if (r == SearchResult::NotFound) {
        grid_->clearSelection();
        grid_->setCurrentIndex({});
        showLines();
        // Listeners must hear of a failed search too, since whether there is a current
        // prescription may have changed.
        emit currentChanged();
    } else if (r != SearchResult::Ignored) {
        grid_->syncToTable();
        // A negative row means the grid's model has no row for the record, so there is nothing to
        // scroll to.
        const int row = grid_->tableModel().rowOfCurrent();
        if (row >= 0)
            grid_->scrollTo(grid_->tableModel().index(row, 0), QAbstractItemView::PositionAtTop);
        showLines();
        emit currentChanged();
    }
    focusGrid();
}

// Above the column of the order in force, so the user sees which values the text is sought in.
void PrescriptionBrowser::placeSearchBox() {
    // A negative column means that the order in force belongs to no column; the box then starts
    // from the left.
    const int column = grid_->tableModel().orderColumn();
    int x = column < 0 ? 0 : grid_->columnViewportPosition(column) + grid_->frameWidth();
    if (grid_->verticalHeader()->isVisible()) x += grid_->verticalHeader()->width();
    // The label stands before the box, so its width and the gap are taken off to bring the box
    // itself over the column. With the column at 201, a label of 90 and a gap of 6, the margin is
    // 105 and the box starts at 105 + 90 + 6 = 201. A column too far left, or scrolled out, would
    // give a negative margin, which is cut to 0.
    x -= searchLabel_->sizeHint().width() + searchRow_->layout()->spacing();
    searchRow_->layout()->setContentsMargins(std::max(0, x), 0, 0, 0);
}

void PrescriptionBrowser::showLines() {
    // Emptied before the check, so a table without a current record leaves an empty list and not
    // the lines of the previous prescription.
    lines_->setRowCount(0);
    if (!forg_.hasRecord()) return;
    const std::string sorszam = forg_.text("sorszam");
    // The walk below moves the record of `forgtet`, which others may be using, so its place is
    // noted here and restored at the end.
    const uint32_t at = forgtet_.recno();
    if (forgtet_.seek(sorszam)) {
        // In `sorszam` order the lines of one prescription stand together, so the first different
        // number ends the walk.
        for (; !forgtet_.eof() && forgtet_.text("sorszam") == sorszam; forgtet_.skip()) {
            const int row = lines_->rowCount();
            lines_->insertRow(row);
            const QString cells[] = {
                ui::qs(forgtet_.trimmed("cikknev")),
                ui::qs(forgtet_.number("menny").toString()).replace(u'.', u','),
                ui::qs(forgtet_.trimmed("kisz")),
                ui::qs(forgtet_.trimmed("gyartszam")),
                money(forgtet_, "ertek"),
                money(forgtet_, "tbtam"),
                money(forgtet_, "terit"),
                ui::qs(forgtet_.trimmed("tbsz"))};
            for (int c = 0; c < 8; ++c) {
                auto* item = new QTableWidgetItem(cells[c]);
                // The quantity (1) and the three amounts (4 to 6) are set to the right so their
                // digits line up.
                if (c == 1 || (c >= 4 && c <= 6))
                    item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
                lines_->setItem(row, c, item);
            }
        }
    }
    if (at) forgtet_.goTo(at);
}

} // namespace wz::prescriptions
