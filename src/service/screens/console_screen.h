#pragma once
// The service console "Szervíz műveletek": a statement typed into "Művelet:" runs on Enter and
// is recorded in the history, newest first; a failed one stays in the input in red with its
// error beside it, unrecorded.
#include "core/ui/screen.h"
#include "service/console_history.h"

#include <memory>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTableWidget;

namespace wz::service {

class ConsoleScreen : public ui::Screen {
public:
    ConsoleScreen(store::Session& session, const std::filesystem::path& mainDir,
                  statements::Executor::ScreenRunner runScreen, QWidget* parent = nullptr);

    QLineEdit* input() const { return input_; }
    QTableWidget* historyList() const { return list_; }
    QPlainTextEdit* output() const { return output_; }
    QPushButton* clearButton() const { return clear_; }
    QPushButton* exitButton() const { return exit_; }

    void submit();
    void clearHistory();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void reject() override;

private:
    void fillHistory();
    void takeRow(int row);

    Console console_;
    QLineEdit* input_ = nullptr;
    QTableWidget* list_ = nullptr;
    QPlainTextEdit* output_ = nullptr;
    QPushButton* clear_ = nullptr;
    QPushButton* exit_ = nullptr;
};

} // namespace wz::service
