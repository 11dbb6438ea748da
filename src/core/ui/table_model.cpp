#include "core/ui/table_model.h"

#include "core/rules/format.h"
#include "core/store/table.h"

#include <QFont>
#include <QFontDatabase>
#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <limits>

namespace wz::ui {

namespace {

// Rows read in one go: a few screens' worth, so scrolling by pages rarely walks.
constexpr int kWindow = 160;
// Every so many rows a record number is kept, so that a jump into the middle walks at most
// half this far from a known row.
constexpr int kAnchorEvery = 512;
// Steps of the idle walk at a time, short enough not to hold up typing.
constexpr int kAnchorChunk = kAnchorEvery * 4;

// Leaves the table on the record it was on (or at the end) whatever the walk did.
class KeepPosition {
public:
    // The place is kept as a record number, not a row, so it still holds when the order changes in
    // between.
    explicit KeepPosition(store::Table& t) : t_(t), recno_(t.hasRecord() ? t.recno() : 0) {}
    ~KeepPosition() { t_.goTo(recno_); } // 0 puts it at the end
    KeepPosition(const KeepPosition&) = delete;
    KeepPosition& operator=(const KeepPosition&) = delete;

private:
    store::Table& t_;
    uint32_t recno_;
};

QString fromStd(const std::string& s) {
    return QString::fromStdString(s);
}

} // namespace

GridColumn gridColumn(std::string field, const char* captionUtf8, int width,
                      GridColumn::Format format, std::string sortTag) {
    GridColumn c;
    c.field = std::move(field);
    c.caption = QString::fromUtf8(captionUtf8);
    c.width = width;
    c.format = format;
    if (format == GridColumn::Format::Money || format == GridColumn::Format::Number)
        c.alignment = Qt::AlignRight | Qt::AlignVCenter;
    c.sortTag = std::move(sortTag);
    return c;
}

TableModel::TableModel(store::Table& table, std::vector<GridColumn> columns, QObject* parent)
    : QAbstractTableModel(parent), table_(table), columns_(std::move(columns)),
      anchorTimer_(new QTimer(this)) {
    anchorTimer_->setInterval(0);
    connect(anchorTimer_, &QTimer::timeout, this, [this] { anchorStep(); });
    // A table already on a record (a picker opened at a name) is counted and placed in one
    // read of its deleted marks, instead of one for the count and one for the row.
    std::optional<uint32_t> place;
    uint32_t visible = 0;
    if (table_.hasRecord() && !table_.deleted()) place = table_.visibleBefore(&visible);
    count_ = static_cast<int>(place ? visible : table_.visibleCount());
    forget();
    if (place) anchors_[static_cast<int>(*place)] = table_.recno();
}

int TableModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : count_;
}

int TableModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(columns_.size());
}

QVariant TableModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.column() >= columnCount()) return {};
    const GridColumn& c = columns_[static_cast<size_t>(index.column())];
    if (role == Qt::TextAlignmentRole) return QVariant::fromValue(c.alignment);
    if (role == Qt::ToolTipRole) return c.toolTip.isEmpty() ? QVariant() : QVariant(c.toolTip);
    // Other roles return before row() is called, so asking for them never reads the table.
    if (role != Qt::DisplayRole && role != Qt::BackgroundRole && role != Qt::FontRole) return {};
    const Row* r = row(index.row());
    if (!r) return {};
    switch (role) {
    case Qt::DisplayRole:
        return r->cells[static_cast<size_t>(index.column())];
    case Qt::BackgroundRole:
        if (r->colour) return *r->colour;
        return {};
    default: { // FontRole
        // An empty answer leaves the view's own font in use.
        if (!r->struck && !c.fixedPitch) return {};
        QFont f = c.fixedPitch ? QFontDatabase::systemFont(QFontDatabase::FixedFont) : QFont();
        f.setStrikeOut(r->struck);
        return f;
    }
    }
}

QVariant TableModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || section < 0 || section >= columnCount())
        return QAbstractTableModel::headerData(section, orientation, role);
    const GridColumn& c = columns_[static_cast<size_t>(section)];
    switch (role) {
    case Qt::DisplayRole:
        if (!c.sortTag.empty() && !c.caption.endsWith(u'*'))
            return c.caption + QStringLiteral("  *");
        return c.caption;
    case Qt::FontRole: {
        if (section != orderColumn() && !c.fixedPitch) return {};
        QFont f = c.fixedPitch ? QFontDatabase::systemFont(QFontDatabase::FixedFont) : QFont();
        f.setItalic(section == orderColumn());
        return f;
    }
    case Qt::TextAlignmentRole:
        return QVariant::fromValue(c.alignment);
    case Qt::ToolTipRole:
        if (!c.toolTip.isEmpty()) return c.toolTip;
        if (c.sortTag.empty() || sortTip_.isEmpty()) return {};
        return sortTip_;
    default:
        return {};
    }
}

void TableModel::setRowColour(RowColour colour) {
    colour_ = std::move(colour);
    // The colour is worked out while a row is read and stored with it, so the window must be read
    // again; the order is unchanged and the anchors stay.
    forget(false);
    if (count_ > 0) emit dataChanged(index(0, 0), index(count_ - 1, columnCount() - 1));
}

void TableModel::setStruckThrough(RowFlag struck) {
    struck_ = std::move(struck);
    forget(false);
    if (count_ > 0) emit dataChanged(index(0, 0), index(count_ - 1, columnCount() - 1));
}

void TableModel::setOrder(const std::string& tag) {
    // The inner block ends before the reset does, so the table is back on its record by the time
    // the views start asking for rows.
    beginResetModel();
    {
        KeepPosition keep(table_);
        table_.setOrder(tag);
    }
    forget();
    endResetModel();
    emit headerDataChanged(Qt::Horizontal, 0, std::max(0, columnCount() - 1));
}

// Tags are compared without regard to case, so "NEV" matches "nev", and the first matching column
// wins. The result is -1 when no order is set or no column carries it.
int TableModel::orderColumn() const {
    const std::string& order = table_.order();
    if (order.empty()) return -1;
    for (size_t i = 0; i < columns_.size(); ++i)
        if (!columns_[i].sortTag.empty() &&
            std::equal(order.begin(), order.end(), columns_[i].sortTag.begin(),
                       columns_[i].sortTag.end(), [](char a, char b) {
                           return std::tolower(static_cast<unsigned char>(a)) ==
                                  std::tolower(static_cast<unsigned char>(b));
                       }))
            return static_cast<int>(i);
    return -1;
}

void TableModel::refresh() {
    beginResetModel();
    count_ = static_cast<int>(table_.visibleCount());
    forget();
    endResetModel();
}

// The anchors go only when rows may have changed places. Above 2048 rows the idle walk starts
// again from row 0; otherwise anchorNext_ is set to the count, which marks the walk as finished.
void TableModel::forget(bool order) {
    window_.clear();
    first_ = 0;
    if (!order) return;
    anchors_.clear();
    anchorNext_ = 0;
    // Small tables are walked quickly enough from either end.
    if (count_ > kAnchorEvery * 4)
        anchorTimer_->start();
    else {
        anchorTimer_->stop();
        anchorNext_ = count_;
    }
}

// One tick walks at most 2048 rows and then restores the cursor, so the next tick has to find its
// start through anchors_. With 5000 rows the ticks cover 0 to 2047, 2048 to 4095 and 4096 to 4999,
// and the last one stops the timer.
void TableModel::anchorStep() {
    KeepPosition keep(table_);
    int r = anchorNext_;
    auto known = anchors_.find(r);
    if (r == 0)
        table_.goTop();
    else if (known != anchors_.end())
        table_.goTo(known->second);
    else
        r = count_; // lost its place: the jumps walk from the rows read instead
    for (int k = 0; k < kAnchorChunk && r < count_ && table_.hasRecord(); ++k, ++r) {
        if (r % kAnchorEvery == 0) anchors_[r] = table_.recno();
        table_.skip(1);
    }
    if (r < count_ && table_.hasRecord()) {
        // The row to resume from must be an anchor, or the next tick would give up the walk.
        anchors_[r] = table_.recno();
        anchorNext_ = r;
    } else {
        anchorNext_ = count_;
        anchorTimer_->stop();
    }
}

uint32_t TableModel::recnoAt(int r) const {
    const Row* x = row(r);
    return x ? x->recno : 0;
}

// The cursor stays on the record even when the answer is false because the record is deleted.
bool TableModel::makeCurrent(int r) {
    uint32_t recno = recnoAt(r);
    if (recno == 0) return false;
    table_.goTo(recno);
    return table_.hasRecord() && !table_.deleted();
}

int TableModel::rowOfCurrent() const {
    if (!table_.hasRecord() || table_.deleted()) return -1;
    return findRow(table_.recno());
}

// The pointer goes into window_ and holds only until the next load or forget(), so callers use it
// at once and do not keep it.
const TableModel::Row* TableModel::row(int r) const {
    if (r < 0 || r >= count_) return nullptr;
    auto inWindow = [&] { return r >= first_ && r < first_ + static_cast<int>(window_.size()); };
    if (!inWindow()) {
        // Scrolling down wants the rows below, scrolling up those above.
        int first = r < first_ ? r - kWindow * 3 / 4 : r - kWindow / 4;
        // With rows 0 to 159 loaded, asking for 160 starts the window at 120; with a window
        // starting at 1000, asking for 999 starts it at 879. The clamp keeps a full window at the
        // end of the list.
        loadWindow(std::clamp(first, 0, std::max(0, count_ - kWindow)));
    }
    // Checked again because the load may have stopped early or found no place; the caller then
    // gets nullptr and shows an empty cell.
    return inWindow() ? &window_[static_cast<size_t>(r - first_)] : nullptr;
}

void TableModel::loadWindow(int first) const {
    KeepPosition keep(table_);
    bool placed = positionOn(first); // may start from the window being replaced
    window_.clear();
    first_ = first;
    if (!placed) return;
    for (int r = first; r < count_ && static_cast<int>(window_.size()) < kWindow; ++r) {
        if (table_.eof()) break; // fewer records than counted: the table shrank meanwhile
        window_.push_back(readRow());
        if (r % kAnchorEvery == 0) anchors_[r] = table_.recno();
        table_.skip(1);
        ++steps_;
    }
}

// For row 5200 of 10000, the top is 5200 steps away and the bottom 4799, but an anchor at 5120
// only 80, so the walk starts there and skips 80 forward.
bool TableModel::positionOn(int r) const {
    // The nearest known row: the first, the last, an anchor, or an end of the window.
    int base = 0;
    uint32_t baseRecno = 0; // 0: the first or last row, reached by goTop / goBottom
    int best = r;
    bool fromBottom = false;
    auto consider = [&](int row, uint32_t recno) {
        if (std::abs(r - row) < best) {
            best = std::abs(r - row);
            base = row;
            baseRecno = recno;
            fromBottom = false;
        }
    };
    if (count_ - 1 - r < best) {
        best = count_ - 1 - r;
        base = count_ - 1;
        fromBottom = true;
    }
    if (!window_.empty()) {
        consider(first_, window_.front().recno);
        consider(first_ + static_cast<int>(window_.size()) - 1, window_.back().recno);
    }
    // The first anchor beyond r and the one just before it are the only two that can be nearest.
    auto it = anchors_.upper_bound(r);
    if (it != anchors_.end()) consider(it->first, it->second);
    if (it != anchors_.begin()) {
        --it;
        consider(it->first, it->second);
    }
    if (baseRecno == 0 && !fromBottom && base == 0)
        table_.goTop();
    else if (fromBottom)
        table_.goBottom();
    else
        table_.goTo(baseRecno);
    if (r != base) table_.skip(r - base);
    steps_ += std::abs(r - base) + 1;
    // Running off either end means the count no longer fits the table, and the caller then leaves
    // the window empty.
    return table_.hasRecord() && !table_.bof();
}

TableModel::Row TableModel::readRow() const {
    Row row;
    row.recno = table_.recno();
    row.cells.reserve(columns_.size());
    // Cells and callbacks all read the table's current record, so a callback must leave the cursor
    // where it is, or loadWindow() would go on from the wrong row.
    for (const GridColumn& c : columns_) row.cells.push_back(cell(c));
    if (colour_) row.colour = colour_(table_);
    if (struck_) row.struck = struck_(table_);
    return row;
}

QString TableModel::cell(const GridColumn& c) const {
    // A computed column ignores its field and format.
    if (c.compute) return c.compute(table_);
    if (c.field.empty()) return {};
    switch (c.format) {
    case GridColumn::Format::Text:
        return fromStd(table_.trimmed(c.field));
    case GridColumn::Format::Money: {
        auto fill = table_.number(c.field).rescaled(2);
        // An amount that cannot be brought to two decimals gives an empty cell.
        return fill ? fromStd(core::formatAmount(fill->units())) : QString();
    }
    case GridColumn::Format::Date:
        return fromStd(core::formatDate(table_.date(c.field)));
    case GridColumn::Format::Number:
        return fromStd(table_.trimmed(c.field)).trimmed();
    case GridColumn::Format::Logical:
        return table_.logical(c.field) ? QStringLiteral("I") : QStringLiteral("N");
    }
    return {};
}

int TableModel::findRow(uint32_t recno) const {
    for (size_t i = 0; i < window_.size(); ++i)
        if (window_[i].recno == recno) return first_ + static_cast<int>(i);
    for (const auto& [r, n] : anchors_)
        if (n == recno) return r;
    KeepPosition keep(table_);
    // Walk back from the record until the top or a row whose place is known.
    std::map<uint32_t, int> known;
    for (const auto& [r, n] : anchors_) known[n] = r;
    if (!window_.empty()) known[window_.front().recno] = first_;
    // The walk back from the record until the top or a row whose place is known; -1 when
    // `limit` steps do not get there.
    auto walk = [&](int limit) {
        table_.goTo(recno);
        for (int k = 1; k <= limit; ++k) {
            table_.skip(-1);
            ++steps_;
            if (table_.bof()) return k - 1;
            if (auto it = known.find(table_.recno()); it != known.end()) return it->second + k;
        }
        return -1;
    };
    int row = walk(kAnchorEvery);
    if (row < 0) {
        // Far from every known row (a search's match before the idle walk got there): the
        // store counts the records before it from the index instead.
        table_.goTo(recno);
        const std::optional<uint32_t> before = table_.visibleBefore();
        row = before ? static_cast<int>(*before) : walk(std::numeric_limits<int>::max());
    }
    // The window around it, read next, starts from here.
    anchors_[row] = recno;
    return row;
}

} // namespace wz::ui
