#pragma once
// The withdrawal and correction of settled prescriptions: a copy of the highlighted
// prescription under a new number, marked as a correction with the chosen code.
#ifndef Q_MOC_RUN
#include "core/store/dbf/value.h"
#endif

#include "core/ui/screen.h"

#include <QDialog>
#include <memory>
#include <string>

class QLabel;
class QLineEdit;
class QPushButton;

namespace wz::store {
class OpenedTables;
class Session;
class Table;
} // namespace wz::store

namespace wz::prescriptions {

class PrescriptionBrowser;

class CorrectionForm : public ui::Screen {
    Q_OBJECT
public:
    // `today` is the settlement date offered when no period has been closed yet.
    CorrectionForm(store::Session& session, store::Date today, QWidget* parent = nullptr);
    ~CorrectionForm() override;

    PrescriptionBrowser& browser() { return *browser_; }
    QLineEdit* dateEdit() const { return date_; }
    QLineEdit* codeEdit() const { return code_; }
    QPushButton* chooseButton() const { return choose_; }
    QPushButton* withdrawButton() const { return withdraw_; }
    QPushButton* exitButton() const { return exit_; }
    QLabel* numberLabel() const { return number_; }
    QLabel* infoLabel() const { return info_; }

private:
    void leaveDate();
    void chooseCode();
    void updateButton();
    void makeCopy();
    store::Date enteredDate() const;
    // The current line's `tip` of the highlighted prescription, for the picker.
    std::string currentLineTip();

    store::Session& session_;
    store::Table* forg_ = nullptr;
    store::Table* forgtet_ = nullptr;
    store::Table* korrtip_ = nullptr;
    store::Date firstOpenDay_;
    PrescriptionBrowser* browser_ = nullptr;
    QLineEdit* date_ = nullptr;
    QLineEdit* code_ = nullptr;
    QPushButton* choose_ = nullptr;
    QPushButton* withdraw_ = nullptr;
    QPushButton* exit_ = nullptr;
    QLabel* number_ = nullptr;
    QLabel* info_ = nullptr;
};

} // namespace wz::prescriptions
