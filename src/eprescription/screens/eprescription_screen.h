#pragma once
// "Letöltött E-vények beolvasása a forgalomba": choosing an export file and the period, the
// read into the work table with its review list and detail area, marking rows to leave out,
// and the load into the prescriptions with its counters.
#include "core/ui/screen.h"
#include "eprescription/import_paths.h"

#include <QString>
#include <QTemporaryDir>
#include <map>
#include <memory>
#include <string>

class QComboBox;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QVBoxLayout;

namespace wz::core {
struct RunState;
}
namespace wz::store {
class Session;
class Table;
} // namespace wz::store
namespace wz::ui {
class DateEdit;
class FormRuntime;
class TableGrid;
} // namespace wz::ui

namespace wz::eprescription {

class EPrescriptionScreen : public ui::Screen {
    Q_OBJECT
public:
    EPrescriptionScreen(store::Session& session, core::RunState& state, QWidget* parent = nullptr);
    ~EPrescriptionScreen() override;

    // The buttons' actions, for the buttons and for tests.
    void browse();
    void read();
    void toggleMark();
    void load();

    QLineEdit* fileField() const { return file_; }
    ui::DateEdit* fromField() const { return from_; }
    ui::DateEdit* toField() const { return to_; }
    QComboBox* placeBox() const { return place_; }
    QPushButton* readButton() const { return readButton_; }
    QPushButton* markButton() const { return markButton_; }
    QPushButton* loadButton() const { return loadButton_; }
    QPushButton* exitButton() const { return exit_; }
    QProgressBar* progressBar() const { return bar_; }
    ui::TableGrid* grid() const { return grid_; }
    // The counter shown after a caption such as "Betöltött:".
    QString counter(const QString& caption) const;
    // Every text the detail area shows now, one a line, hidden parts left out.
    QString detailText() const;
    bool itemMissingShown() const;
    bool problemShown() const;
    // The workstation's own folder of the template and the work tables.
    const ImportPaths& paths() const { return paths_; }

private:
    void openGrid();
    void closeGrid();
    void showCurrent();
    void placeChosen();
    void setCounters(size_t olvasott, size_t hibas, size_t marLetezo, size_t torolt,
                     size_t betoltott);
    QString placeName(const QString& code) const;
    QString startFolder() const;
    void rememberFile(const QString& path);

    core::RunState& state_;
    // The work tables of this workstation's import, gone with the screen.
    QTemporaryDir workDir_;
    ImportPaths paths_;
    store::Table* ceg_ = nullptr;
    store::Table* cikkek_ = nullptr;
    store::Table* orszag_ = nullptr;
    store::Table* nyomtip_ = nullptr;
    store::Table* evx_ = nullptr;
    bool readDone_ = false;

    QLineEdit* file_ = nullptr;
    ui::DateEdit* from_ = nullptr;
    ui::DateEdit* to_ = nullptr;
    QComboBox* place_ = nullptr;
    QPushButton* browse_ = nullptr;
    QPushButton* readButton_ = nullptr;
    QPushButton* markButton_ = nullptr;
    QPushButton* loadButton_ = nullptr;
    QPushButton* exit_ = nullptr;
    QProgressBar* bar_ = nullptr;
    QVBoxLayout* gridArea_ = nullptr;
    QFrame* placeholder_ = nullptr;
    ui::TableGrid* grid_ = nullptr;
    QLabel* rpsta_ = nullptr;
    QLabel* irintezm_ = nullptr;
    QLabel* p_veny_ = nullptr;
    QLabel* nev_ = nullptr;
    QLabel* kiadcikkn_ = nullptr;
    QLabel* pecset_ = nullptr;
    QLabel* jogcim_ = nullptr;
    QLabel* fileFar_ = nullptr;
    QLabel* fileTamog_ = nullptr;
    QLabel* fileTerit_ = nullptr;
    QLabel* fileKvazi_ = nullptr;
    QLabel* forgnev_ = nullptr;
    QLabel* notInMaster_ = nullptr;
    QGroupBox* ownItem_ = nullptr;
    QLabel* ownTbsz_ = nullptr;
    QLabel* ownFar_ = nullptr;
    QLabel* ownTbft_ = nullptr;
    QLabel* ownTerit_ = nullptr;
    QLabel* ownKvazi_ = nullptr;
    QFrame* problemFrame_ = nullptr;
    QLabel* problemCaption_ = nullptr;
    QLabel* problem_ = nullptr;
    std::map<QString, QLabel*> counters_;
    std::unique_ptr<ui::FormRuntime> runtime_;
};

// Opens the screen modally; a failure inside it is thrown from here once it has closed.
void runEPrescriptionScreen(store::Session& session, core::RunState& state,
                            QWidget* parent = nullptr);

} // namespace wz::eprescription
