#pragma once
// The settlement screen `tbelszam`: the period, the place, the target drive and the serial
// number; the run with its error list and summary; then delivery to the chosen medium or the
// e-report directory, the spreadsheet export and the hand-off to the e-report program.
#include "core/platform/volumes.h"
#include "core/rules/period.h"
#include "core/ui/screen.h"
#include "settlement/delivery.h"
#include "settlement/ereport_handoff.h"
#include "settlement/settle_period.h"
#include "settlement/settlement_tables.h"

#include <QDialog>
#include <QElapsedTimer>
#include <chrono>
#include <memory>
#include <optional>
#include <vector>

class QCheckBox;
class QKeyEvent;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;

namespace wz::core {
struct RunState;
}
namespace wz::ui {
class DateEdit;
class FormRuntime;
} // namespace wz::ui

namespace wz::settlement {

class ReportSink;

struct TbelszamServices {
    const core::Volumes* volumes = nullptr;
    ReportSink* reports = nullptr;
    PasswordPrompt* password = nullptr;
    std::chrono::milliseconds cdInterval{5000};
    std::chrono::milliseconds cdTimeout{300000};
};

// The settings key naming the settling code that gets the "XLS" button.
inline constexpr std::string_view kXlsCodeSetting = "xlstbkod";

// The settings keys remembering, per settling code, the folder last chosen for a delivery and
// for a disc image (in the user's settings file: the folders are this workstation's).
inline constexpr std::string_view kFolderSetting = "tbmappa_";
inline constexpr std::string_view kImageFolderSetting = "tbisomappa_";

class SettlementScreen : public ui::Screen {
    Q_OBJECT
public:
    // Empties the settlement tables and opens what the run needs; they close with the screen.
    // SettlementInUse when another workstation holds them.
    SettlementScreen(store::Session& session, core::RunState& state,
                     const TbelszamServices& services, QWidget* parent = nullptr);
    ~SettlementScreen() override;

    ui::DateEdit* datum1Edit() const { return datum1_; }
    ui::DateEdit* datum2Edit() const { return datum2_; }
    QComboBox* placeList() const { return place_; }
    QComboBox* driveList() const { return drive_; }
    QLabel* kindLabel() const { return kind_; }
    QSpinBox* serialBox() const { return tbsorsz_; }
    QSpinBox* selfCorrectionBox() const { return onkorrjkv_; }
    QSpinBox* permitCopiesBox() const { return egyedidb_; }
    QCheckBox* bnoBox() const { return bnoellen_; }
    QLineEdit* headerPathBox() const { return headerPath_; }
    QLineEdit* itemsPathBox() const { return itemsPath_; }
    QPushButton* okButton() const { return ok_; }
    QPushButton* writeButton() const { return write_; }
    QPushButton* xlsButton() const { return xls_; }
    QPushButton* ereportButton() const { return ereport_; }
    QPushButton* exitButton() const { return exit_; }
    QLabel* cdLabel() const { return cdLabel_; }

    // The period proposed at opening.
    core::Period proposed() const { return proposed_; }
    const std::optional<RunResult>& runResult() const { return result_; }

    void startRun();
    void writeToMedium();
    void exportSpreadsheet();
    void sendEreport();

private:
    struct Target {
        enum Kind { None, Ereport, Removable, Fixed, Optical, Writer, Folder, Image } kind = None;
        core::Volume volume;
        std::string folder; // the chosen folder of Folder and Image
    };
    void buildForm();
    void fillDrives();
    void updateKind();
    void placeChosen();
    Target chosen() const;
    void driveActivated(int index);
    void chooseFolderFor(int index);
    QString targetText(const Target& t) const;
    Medium medium(const Target& t) const;
    void lockFields();
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

    core::RunState& state_;
    TbelszamServices services_;
    std::unique_ptr<SettlementHolder> holder_;
    QElapsedTimer popupClosed_; // when the drive list's popup last closed
    core::Period proposed_;
    std::string tbdb_, tbkod_, afakor_;
    int64_t cegSerial_ = 0;
    std::vector<Target> targets_;
    std::optional<RunResult> result_;
    SettlementOutput output_;

    ui::FormRuntime* runtime_ = nullptr;
    ui::DateEdit *datum1_ = nullptr, *datum2_ = nullptr;
    QComboBox *place_ = nullptr, *drive_ = nullptr;
    QLabel *kind_ = nullptr, *cdLabel_ = nullptr;
    QSpinBox *tbsorsz_ = nullptr, *onkorrjkv_ = nullptr, *egyedidb_ = nullptr;
    QCheckBox* bnoellen_ = nullptr;
    QLineEdit *headerPath_ = nullptr, *itemsPath_ = nullptr;
    QPushButton *ok_ = nullptr, *write_ = nullptr, *xls_ = nullptr, *ereport_ = nullptr,
                *exit_ = nullptr;
    std::vector<QWidget*> attachmentWidgets_;
};

} // namespace wz::settlement
