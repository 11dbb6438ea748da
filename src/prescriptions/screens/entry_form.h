#pragma once
// The prescription entry form "Vények rögzítése": one prescription header at a time with the
// grid of its lines and its totals, browsed and edited through the record buttons. The
// screens it opens (search, list, correction codes, the barcode form, the item picker, the
// item master choice) come in through EntryFormLinks, so the form runs without them.
#include "core/rules/date.h"
#include "core/store/opened_tables.h"
#include "core/ui/form_runtime.h"
#include "core/ui/screen.h"
#include "core/ui/unigomb.h"
#include "prescriptions/checks.h"
#include "prescriptions/prescription_edit.h"
#include "prescriptions/prescription_save.h"

#include <QDialog>
#include <QTemporaryDir>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;
class QPlainTextEdit;

namespace wz::core {
struct RunState;
}
namespace wz::ui {
class AmountEdit;
class DateEdit;
} // namespace wz::ui

namespace wz::prescriptions {

struct EntryFormLinks {
    // The search form: the chosen number, "" when left, "*" for a re-record; it positions
    // `forg` itself.
    std::function<std::string()> find;
    std::function<void()> print;
    // The correction type chooser: the chosen code, "" when left.
    std::function<std::string(std::string_view current)> chooseCorrectionCode;
    // The barcode form: writes the header fields of the current `forg` record.
    std::function<void(std::string_view trk)> extra;
    // The item picker over `source`: a code, or blanks when nothing was chosen.
    std::function<std::string(std::string_view parameter, store::Table& source)> pickItem;
    // The item master choice: the name of the master in use afterwards.
    std::function<std::string(std::string_view current)> chooseItemMaster;
};

class EntryForm : public ui::Screen, public ui::RecordFormHooks {
public:
    // Opens the tables shared, completes the correction types, writes the work copies and
    // stands on the last prescription in number order. `today` dates a first prescription.
    EntryForm(store::Session& session, core::RunState& state, core::Date today,
              EntryFormLinks links, QWidget* parent = nullptr);
    ~EntryForm() override;

    ui::Unigomb& buttons() { return *gomb_; }
    PrescriptionEdit& edit() { return *edit_; }
    const std::string& trk() const { return trk_; }
    bool rerecording() const { return autofelv_; }

    // The controls, by what they hold, for the tests and the screenshot.
    QWidget* field(std::string_view name) const;
    QTableWidget* linesGrid() const { return grid_; }
    QPushButton* addLineButton() const { return felvitel_; }
    QPushButton* deleteLineButton() const { return torles_; }
    QPushButton* colourButton() const { return szin_; }
    QPushButton* masterButton() const { return cikval_; }
    QLabel* totalsLabel(std::string_view field) const;
    QLabel* hundredPercentLabel() const { return hr100Label_; }
    QLabel* maxSupportLabel() const { return maxSupport_; }
    QLabel* amountCaption() const { return amountCaption_; }
    QPlainTextEdit* helpBox() const { return help_; }
    // The "Felírt cikk" button of a grid row.
    QPushButton* prescribedItemButton(int row) const;

    // The framework's hooks.
    bool append_before_function() override;
    bool append_after_function() override;
    bool modify_before_function() override;
    bool modify_after_function() override;
    bool delete_function() override;
    bool find_function() override;
    bool print_function() override;
    void set_etc_control() override;
    void set_etc_control2() override;
    void refresh_form() override;

    // The buttons of the form itself.
    void save();
    // Asks first when a new prescription with lines would be thrown away.
    void undo();
    // Find, and a re-record chosen there begun at once.
    void findPrescription();
    void addLine();
    void deleteLine();
    void prescribedItem(int row);
    void switchColour();
    void switchItemMaster();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool filterKey(QObject* watched, QEvent* event);

private:
    void openTables();
    void build();
    void buildHeader(QWidget* box);
    void buildLines(QWidget* box);
    void addFieldRules();
    void release();

    bool editing() const;
    // Leaves the field being edited for a button; false when its check keeps the cursor there.
    bool leaveFieldFor(QWidget* button);
    store::Table& forg();
    store::Table& forgtet();
    store::Table& korrtip();
    core::Date tbzar();
    SaveContext saveContext();
    // The hooks after saving: the save itself, through the rules.
    bool saveEdit();

    // Showing the record.
    void showHeader();
    void showLines();
    void showLine();
    void showTotals();
    void enableHeaderForTitle();
    void enableFormType();
    // What the kind of prescription lets the user change, as an edit starts.
    void enableHeaderForKind();
    // The stamp fields take as many digits as the identifier's stamp length.
    void setStampMasks();
    void setBold(bool bold);
    void setAmountCaption();
    void lineFieldsEnabled(bool on);

    // The handlers of the header fields, run when the field is left.
    ui::Leave leaveDatum();
    bool enterJog();
    ui::Leave leaveJog();
    bool enterAntsz();
    ui::Leave leaveAntsz();
    ui::Leave leaveOrvos();
    ui::Leave leaveTaj();
    ui::Leave leavePecset();
    bool enterDateWithYear(ui::DateEdit* edit);
    ui::Leave leaveDate(ui::DateEdit* edit, const char* field);
    ui::Leave leaveKgyszam();
    // The settling code and the first six characters of the line item's ISO code.
    std::string worksheetPrefix();
    ui::Leave leaveMunkalap();
    ui::Leave leaveOrszag();
    bool enterEgyengszam();
    ui::Leave leaveEgyengszam();
    ui::Leave leaveKolcsho();
    ui::Leave leaveKolcsaktho();
    ui::Leave leaveBno();
    bool enterJavitas();
    ui::Leave leaveJavitas();
    ui::Leave leaveKorr();
    ui::Leave leaveText(QLineEdit* edit, const char* field);

    // The handlers of the line fields.
    ui::Leave leaveItemName();
    ui::Leave leaveMenny();
    bool enterGyartszam();
    ui::Leave leaveGyartszam();
    ui::Leave leaveAmount();
    bool enterTbsz();
    ui::Leave leaveTbsz();
    bool enterEtbft();
    ui::Leave leaveEtbft();
    ui::Leave leaveLineKorr();
    // Checks of a repair's material line shared by the amount and the support field.
    std::optional<ui::Leave> repairAmountProblem(const store::Decimal& value);

    // The grid, the totals and the line's fields again, standing on `line`.
    void showLineChanged(uint32_t line);
    void removeAddedLine();
    // The line fields stand on a line of the current prescription.
    bool onLine();
    bool materialLine();
    bool labourLine();
    // The whole edit given up, as Undo does.
    void abandonEdit();

    store::Session& session_;
    core::RunState& state_;
    core::Date today_;
    EntryFormLinks links_;
    std::unique_ptr<PrescriptionEdit> edit_;
    QTemporaryDir workDir_;
    std::string workTermek_, workDij_;

    // Form state.
    std::string trk_;
    bool autofelv_ = false;
    bool rememberedKorr_ = false;
    std::string rememberedJavitas_;
    std::string aktcik_ = "CIKKEK";
    int tetszam_ = 0;
    bool coloured_ = true;
    QString lastText_;
    std::optional<SaveResult> saved_; // what the last Save's hook got from the rules

    std::unique_ptr<ui::FormRuntime> runtime_;
    std::unique_ptr<ui::Unigomb> gomb_;

    // Header.
    QLineEdit* sorszam_ = nullptr;
    ui::DateEdit* datum_ = nullptr;
    QComboBox* forghely_ = nullptr;
    QComboBox* jog_ = nullptr;
    QLineEdit* antsz_ = nullptr;
    QLineEdit* orvos_ = nullptr;
    QLineEdit* taj_ = nullptr;
    QLineEdit* pecset_ = nullptr;
    ui::DateEdit* fdat_ = nullptr;
    ui::DateEdit* bdat_ = nullptr;
    ui::DateEdit* kdat_ = nullptr;
    ui::DateEdit* szuldat_ = nullptr;
    QLineEdit* kgyszam_ = nullptr;
    QLineEdit* munkalap_ = nullptr;
    QComboBox* orszag_ = nullptr;
    QComboBox* nyomtip_ = nullptr;
    QLineEdit* egyengszam_ = nullptr;
    QComboBox* egyengtip_ = nullptr;
    QLineEdit* kolcsho_ = nullptr;
    QLineEdit* kolcsaktho_ = nullptr;
    QLineEdit* bno_ = nullptr;
    QLineEdit* javitas_ = nullptr;
    QCheckBox* korr_ = nullptr;
    QLineEdit* szpecs_ = nullptr;
    QLineEdit* fmenny_ = nullptr;
    QLineEdit* hely_ = nullptr;
    QLabel* hr100Label_ = nullptr;

    // Lines and totals.
    QTableWidget* grid_ = nullptr;
    QLabel* sertek_ = nullptr;
    QLabel* stbtam_ = nullptr;
    QLabel* sterit_ = nullptr;
    QLineEdit* cikknev_ = nullptr;
    QLineEdit* menny_ = nullptr;
    QLabel* kisz_ = nullptr;
    QLineEdit* gyartszam_ = nullptr;
    QLabel* gyartszamCaption_ = nullptr;
    QLabel* amountCaption_ = nullptr;
    ui::AmountEdit* amount_ = nullptr;
    QLineEdit* tbsz_ = nullptr;
    QLabel* tbszCaption_ = nullptr;
    ui::AmountEdit* etbft_ = nullptr;
    QLabel* etbftCaption_ = nullptr;
    QLabel* maxSupport_ = nullptr;
    QLabel* maxSupportCaption_ = nullptr;
    QLineEdit* lineKorr_ = nullptr;
    QLabel* lineKorrCaption_ = nullptr;
    QLabel* fcikk_ = nullptr;
    QLabel* cikk_ = nullptr;
    QPlainTextEdit* help_ = nullptr;
    QPushButton* felvitel_ = nullptr;
    QPushButton* torles_ = nullptr;
    QPushButton* szin_ = nullptr;
    QPushButton* cikval_ = nullptr;
    QLabel* aktcikLabel_ = nullptr;
};

} // namespace wz::prescriptions
