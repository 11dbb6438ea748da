#pragma once
// The search form of the prescriptions: the user finds a prescription by number, settlement
// date, identifier or TAJ and hands it back to the entry form.
#include "core/ui/screen_registry.h"

#include "core/ui/screen.h"

#include <QDialog>
#include <memory>
#include <string>

class QPushButton;

namespace wz::store {
class OpenedTables;
class Session;
class Table;
} // namespace wz::store

namespace wz::prescriptions {

class PrescriptionBrowser;

// The chosen prescription's `sorszam`, "" when the user left without choosing, "*" when the
// user asked to re-record the highlighted one. `forg` is left on the highlighted prescription
// in the order it had. With `correctionsOnly` only correction prescriptions are listed.
std::string runForgker(ui::ScreenContext& context, bool correctionsOnly = false);

class SearchForm : public ui::Screen {
    Q_OBJECT
public:
    SearchForm(store::Session& session, bool correctionsOnly, QWidget* parent = nullptr);
    ~SearchForm() override;

    std::string result() const { return result_; }
    PrescriptionBrowser& browser() { return *browser_; }
    QPushButton* reRecordButton() const { return reRecord_; }
    QPushButton* exitButton() const { return exit_; }

    void done(int r) override;

private:
    void finish(std::string result);

    store::Session& session_;
    store::Table* forg_ = nullptr;  // the organisation's prescriptions
    store::Table* shown_ = nullptr; // what the grid lists: forg, or its corrections
    std::string forgOrder_;
    std::unique_ptr<class CorrectionsCopy> corrections_;
    PrescriptionBrowser* browser_ = nullptr;
    QPushButton* reRecord_ = nullptr;
    QPushButton* exit_ = nullptr;
    std::string result_;
};

} // namespace wz::prescriptions
