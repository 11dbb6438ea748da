/*
 * Serves the loaded records to a Qt view as text and leaves the records themselves unchanged.
 * Display and editing both go through shown(), where a text waiting in typed_ wins over the
 * field's decoded bytes. setData() fills or thins typed_ and forgetTyped() empties it, and both
 * tell the view which cells to read again.
 */
#include "settlement/screens/file_check_item_model.h"

#include "core/store/dbf/codepage.h"
#include "core/ui/message_boxes.h"
#include "settlement/file_check_reader.h"

namespace wz::settlement {

QString checkFieldText(std::string_view bytes) {
    return ui::qs(store::CodePage::windows1250().decode(bytes));
}

// Only a reference to the records is kept, so they must outlive the model.
ItemCheckModel::ItemCheckModel(const ItemCheck& items, QObject* parent)
    : QAbstractTableModel(parent), items_(items) {}

int ItemCheckModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(items_.recordCount());
}

int ItemCheckModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(items_.fieldCount());
}

QString ItemCheckModel::shown(int row, int column) const {
    if (!typed_.empty()) {
        const auto t = typed_.find({row, column});
        if (t != typed_.end()) return t->second;
    }
    return checkFieldText(items_.field(size_t(row), size_t(column)));
}

QVariant ItemCheckModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::EditRole)) return {};
    return shown(index.row(), index.column());
}

bool ItemCheckModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (!index.isValid() || role != Qt::EditRole) return false;
    const QString text = value.toString();
    const std::pair<int, int> at{index.row(), index.column()};
    // The comparison is with the record's own text, not the text shown, so typing over a field
    // twice and then restoring it leaves no entry behind.
    if (text == checkFieldText(items_.field(size_t(at.first), size_t(at.second))))
        typed_.erase(at);
    else
        typed_[at] = text;
    emit dataChanged(index, index, {Qt::DisplayRole, Qt::EditRole});
    return true;
}

QVariant ItemCheckModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role != Qt::DisplayRole) return {};
    if (orientation == Qt::Vertical) return section + 1;
    const auto& fields = itemCheckFields(items_.pecset6());
    if (section < 0 || size_t(section) >= fields.size()) return {};
    return QString::fromStdString(fields[size_t(section)].name);
}

Qt::ItemFlags ItemCheckModel::flags(const QModelIndex& index) const {
    // Whether a field can be typed over is the view's edit triggers ("Módosít").
    return QAbstractTableModel::flags(index) | Qt::ItemIsEditable;
}

void ItemCheckModel::forgetTyped() {
    if (typed_.empty()) return;
    // The map is ordered by record first, so its ends give the lowest and highest touched record.
    // With edits at (3, 7) and (10, 2) the view is told to reread rows 3 to 10 in full. Both must
    // be read before the clear.
    const int first = typed_.begin()->first.first, last = typed_.rbegin()->first.first;
    typed_.clear();
    emit dataChanged(index(first, 0), index(last, columnCount() - 1),
                     {Qt::DisplayRole, Qt::EditRole});
}

} // namespace wz::settlement
