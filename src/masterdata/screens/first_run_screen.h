#pragma once
// The first-run screen "Cég adatai": the organisation record of an organisation not set up yet.
// It has no way out but "OK", and "OK" lets it close only once a last settlement date and
// serial number that the settlement can go on from are stored.
#include "core/ui/form_runtime.h"
#include "core/ui/screen.h"

#include <functional>
#include <memory>
#include <string>

class QComboBox;
class QGridLayout;
class QLineEdit;
class QPushButton;

namespace wz::store {
class Session;
class Table;
} // namespace wz::store

namespace wz::ui {
class DateEdit;
} // namespace wz::ui

namespace wz::masterdata {

// The organisation fields that the settings and the first-run screen share, each written into
// the record when it is left. The screens give the checks of the date and the number.
class OrganisationFields {
public:
    struct Checks {
        std::function<ui::Leave()> tbzar;   // after the date is in the record
        std::function<ui::Leave()> tbsorsz; // after the number is in the record
    };
    // Puts the captions and fields into `grid` from `row` on; `serialCaption` names the number.
    OrganisationFields(QWidget* form, QGridLayout* grid, int row, store::Table& ceg,
                       ui::FormRuntime& runtime, const QString& serialCaption, Checks checks);

    // The row of `grid` after the fields.
    int nextRow() const { return nextRow_; }
    // Reads the record into the fields.
    void show();

    QLineEdit* gyfnev = nullptr;
    QLineEdit* irsz = nullptr;
    QLineEdit* varos = nullptr;
    QLineEdit* utca = nullptr;
    QLineEdit* tulnev = nullptr;
    QLineEdit* tbkod = nullptr;
    QComboBox* tbdb = nullptr;
    QComboBox* afakor = nullptr;
    ui::DateEdit* tbzar = nullptr;
    QLineEdit* tbsorsz = nullptr;

private:
    ui::Leave storeText(QLineEdit* edit, const char* field);
    ui::Leave storeDate();
    ui::Leave storeSerial();

    store::Table& ceg_;
    Checks checks_;
    int nextRow_ = 0;
};

class FirstRunScreen : public ui::Screen {
public:
    // Uses `ceg` when start-up or the switch holds it open under that name, else opens it
    // shared; an organisation table without its record gets one to fill in.
    explicit FirstRunScreen(store::Session& session, QWidget* parent = nullptr);
    ~FirstRunScreen() override;

    OrganisationFields& fields() { return *fields_; }
    QPushButton* okButton() const { return ok_; }

    // Both checks, then the screen closes; a failing one sends the cursor to the date.
    void ok();
    // Neither Esc nor the window's close may end it.
    void reject() override {}

protected:
    void closeEvent(QCloseEvent* e) override;

private:
    store::Table& ceg();

    std::unique_ptr<ui::FormRuntime> runtime_;
    std::unique_ptr<OrganisationFields> fields_;
    QPushButton* ok_ = nullptr;
    bool passed_ = false;
};

} // namespace wz::masterdata
