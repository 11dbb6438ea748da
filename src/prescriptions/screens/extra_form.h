#pragma once
// The modal form that reads the specialist's barcode of a paper prescription, or takes the same
// data typed by hand, and writes it into the header of the prescription being entered.
#include "core/rules/date.h"
#include "core/ui/form_runtime.h"
#include "core/ui/screen.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

class QLabel;
class QLineEdit;
class QPushButton;

namespace wz::store {
class Table;
} // namespace wz::store

namespace wz::ui {
class DateEdit;
struct ScreenContext;
} // namespace wz::ui

namespace wz::prescriptions {

class ExtraForm : public ui::Screen {
public:
    // `forg` stands on the header being entered; `items` is the item master, `fundSource` the
    // fund's product source table or nullptr. `trk` "1" is a new prescription; `today` dates
    // the barcode's day of the year.
    ExtraForm(store::Table& forg, store::Table& items, store::Table* fundSource,
              std::string_view trk, core::Date today, QWidget* parent = nullptr);
    ~ExtraForm() override;

    // A field by the name of the header field it shows ("evk", "fdat", "hely" ...), the
    // decoded copies as "fdat_olv", "fmenny_olv", "hely_olv", and "szjavdat", "ervkezd",
    // "honap", "tttnev", "tovabb".
    QWidget* field(const char* name) const;

protected:
    void reject() override; // Esc closes the form only from the empty barcode input

private:
    QLineEdit* addLine(const char* name, int length, bool editable);
    void startOver();
    void showHeader();
    void showDecodedCopies(bool shown);
    void showItem(const std::string& fttt);
    void recomputeMonths();
    ui::Leave leaveBarcode();
    ui::Leave leaveFdat();
    ui::Leave leaveRecommendation();
    ui::Leave leaveQuantity();
    ui::Leave finish();
    ui::Leave refuse(const char* text);

    store::Table& forg_;
    store::Table& items_;
    store::Table* fundSource_;
    bool newPrescription_;
    core::Date today_;
    int months_ = 0;
    bool asking_ = false;
    std::unique_ptr<ui::FormRuntime> runtime_;
    QLabel* prompt_ = nullptr;
    QLineEdit* barcode_ = nullptr;
    ui::DateEdit* fdat_ = nullptr;
    ui::DateEdit* recommended_ = nullptr;
    QLineEdit* fdatRead_ = nullptr;
    QLineEdit* taj_ = nullptr;
    QLineEdit* bno_ = nullptr;
    QLineEdit* fttt_ = nullptr;
    QLineEdit* itemName_ = nullptr;
    QLabel* notInMaster_ = nullptr;
    QLineEdit* jog_ = nullptr;
    QLineEdit* quantity_ = nullptr;
    QLineEdit* quantityRead_ = nullptr;
    QLineEdit* hely_ = nullptr;
    QLineEdit* helyRead_ = nullptr;
    QLineEdit* szpecs_ = nullptr;
    QLineEdit* validFrom_ = nullptr;
    QLineEdit* swazon_ = nullptr;
    QLineEdit* monthsShown_ = nullptr;
    QPushButton* tovabb_ = nullptr;
    std::vector<QLabel*> decodedCaptions_; // beside the decoded copies, shown with them
};

// Opens the form over the current record of `forg`, inside the caller's transaction: the item
// master is the session's `cikkek` and the fund's product source `micikkek`, opened through the
// search path when they are not open.
void runExtra(ui::ScreenContext& context, store::Table& forg, std::string_view trk);

} // namespace wz::prescriptions
