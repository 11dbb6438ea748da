#pragma once
// The item editor's grid over the loaded records: a row is made from the record's bytes only
// when the view asks for it, so a file of a million records shows without a widget item per
// field. What the user types waits here as text until "Rögzít" turns it into the file's bytes.
#include <QAbstractTableModel>
#include <map>
#include <string_view>
#include <utility>

namespace wz::settlement {

// moc cannot read the C++20 headers of the rules, so only the name is declared here.
class ItemCheck;

class ItemCheckModel : public QAbstractTableModel {
    Q_OBJECT
public:
    ItemCheckModel(const ItemCheck& items, QObject* parent);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    // The texts typed over fields, (record, field) → text; a text typed back to the field's
    // own value is not kept.
    const std::map<std::pair<int, int>, QString>& typed() const { return typed_; }
    // After a save: the records hold what was typed, or the edits were given up.
    void forgetTyped();

private:
    QString shown(int row, int column) const;

    const ItemCheck& items_;
    std::map<std::pair<int, int>, QString> typed_;
};

// A field's raw bytes as text, and text back as the file's bytes (nullopt when the code page
// has no byte for a character).
QString checkFieldText(std::string_view bytes);

} // namespace wz::settlement
