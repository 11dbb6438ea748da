#pragma once
// The print form of prescription lines: the criteria of the selection, then the detailed list
// or the summary by legal title and item.
#ifndef Q_MOC_RUN
#include "prescriptions/prescription_list.h"
#endif
#include "core/ui/report.h"
#include "core/ui/screen_registry.h"

#include "core/ui/screen.h"

#include <QDialog>
#include <functional>
#include <memory>
#include <string>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace wz::store {
class OpenedTables;
class Session;
} // namespace wz::store

namespace wz::prescriptions {

class ListForm : public ui::Screen {
    Q_OBJECT
public:
    // The item picker for a typed name: the chosen code or blanks.
    using ItemPicker = std::function<std::string(std::string_view name, QWidget* parent)>;
    // Where a finished report goes; the preview on screen unless a test says otherwise.
    using ReportOutput = std::function<void(const ui::Report&, QWidget* parent)>;

    ListForm(store::Session& session, std::string mainDir, store::Date today, ItemPicker picker,
             QWidget* parent = nullptr);
    ~ListForm() override;

    void setReportOutput(ReportOutput output) { output_ = std::move(output); }

    QLineEdit* fromEdit() const { return from_; }
    QLineEdit* toEdit() const { return to_; }
    QComboBox* placeBox() const { return place_; }
    QComboBox* titleBox() const { return jog_; }
    QLineEdit* itemEdit() const { return item_; }
    QLabel* itemCodeLabel() const { return itemCode_; }
    QCheckBox* correctionsBox() const { return corrections_; }
    QComboBox* vatBox() const { return afa_; }
    QLineEdit* tajEdit() const { return taj_; }
    QCheckBox* summaryBox() const { return summary_; }
    QPushButton* printButton() const { return print_; }
    QPushButton* exitButton() const { return exit_; }

    ListCriteria criteria() const;

private:
    void leaveFrom();
    void leaveItem();
    void print();

    store::Session& session_;
    std::string mainDir_;
    ItemPicker picker_;
    ReportOutput output_;
    QString organisation_;
    std::string itemCodeValue_;
    QString pickedName_;
    QLineEdit* from_ = nullptr;
    QLineEdit* to_ = nullptr;
    QComboBox* place_ = nullptr;
    QComboBox* jog_ = nullptr;
    QLineEdit* item_ = nullptr;
    QLabel* itemCode_ = nullptr;
    QCheckBox* corrections_ = nullptr;
    QComboBox* afa_ = nullptr;
    QLineEdit* taj_ = nullptr;
    QCheckBox* summary_ = nullptr;
    QPushButton* print_ = nullptr;
    QPushButton* exit_ = nullptr;
};

// The form over the context's session; `picker` chooses the item of a typed name (without one
// the typed text is the item's code).
void runForglist(ui::ScreenContext& context, ListForm::ItemPicker picker = {});

} // namespace wz::prescriptions
