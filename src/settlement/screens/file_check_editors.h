#pragma once
// The two editors of the file check: the header editor (`ellen_fej`) with the ten fields of the
// header line, and the item editor (`ellen_frg`) with one grid row per loaded record. Both are
// captioned with the checked file's path and save back to it only when its size stays.
#include "core/ui/screen.h"
#include <memory>
#include <string>
#include <vector>

class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;

namespace wz::settlement {

// moc cannot read the C++20 headers of the rules, so only their names are declared here.
struct HeaderCheck;
class ItemCheck;
class ItemCheckModel;

class HeaderEditor : public ui::Screen {
    Q_OBJECT
public:
    HeaderEditor(const HeaderCheck& header, std::string path, std::string mainDir,
                 QWidget* parent = nullptr);
    ~HeaderEditor() override;
    QLineEdit* field(int i) const { return fields_[size_t(i)]; }
    QPushButton* modifyButton() const { return modify_; }
    QPushButton* saveButton() const { return save_; }
    QPushButton* exitButton() const { return exit_; }

private:
    void saveBack();

    std::unique_ptr<HeaderCheck> header_;
    std::string path_;
    std::string mainDir_;
    std::vector<QLineEdit*> fields_;
    QPushButton* modify_;
    QPushButton* save_;
    QPushButton* exit_;
};

class ItemEditor : public ui::Screen {
    Q_OBJECT
public:
    // The records move into the editor: a large file is not held twice.
    ItemEditor(ItemCheck items, std::string path, std::string mainDir, bool onDriveA,
               QWidget* parent = nullptr);
    ~ItemEditor() override;
    QTableView* grid() const { return grid_; }
    QLabel* supportTotal() const { return ftsum_; }
    QLabel* position() const { return position_; }
    QLineEdit* itemNumber() const { return itemNumber_; }
    QPushButton* modifyButton() const { return modify_; }
    QPushButton* saveButton() const { return save_; }
    QPushButton* wideButton() const { return wide_; }
    QPushButton* exitButton() const { return exit_; }
    bool wide() const { return wideShown_; }

protected:
    void showEvent(QShowEvent* e) override;

private:
    void setEditable(bool editable);
    void showPosition();
    void moveToTypedItem();
    void toggleWide();
    void saveBack();

    std::unique_ptr<ItemCheck> items_;
    std::string path_;
    std::string mainDir_;
    bool onDriveA_;
    bool wideShown_ = false;
    ItemCheckModel* model_;
    QTableView* grid_;
    QLabel* ftsum_;
    QLabel* position_;
    QLabel* serial_;
    QLineEdit* itemNumber_;
    QPushButton* modify_;
    QPushButton* save_;
    QPushButton* wide_;
    QPushButton* exit_;
};

// The door button of these screens.
QPushButton* doorButton(QWidget* owner);

} // namespace wz::settlement
