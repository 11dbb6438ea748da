#pragma once
// The small dialogs of the shell: the wait window, the self-closing message and the about box.
#include <QDialog>
#include <QString>
#include <functional>
#include <memory>

class QLabel;
class QProgressBar;

namespace wz::core {
struct RunState;
}

namespace wz::ui {

class MessageBoxes;

// A small centred window without close, minimise or maximise buttons (it draws its own frame and
// title), with a moving busy bar
// (or a filling one once told how far the work is). Not modal: the caller shows it, goes on
// working and deletes it (or calls close()) when done. The setters may be called from the
// thread of a job run by runWaiting(); the window changes on its own thread.
class WaitForm : public QDialog {
    Q_OBJECT
public:
    WaitForm(const QString& title, const QString& text, QWidget* parent = nullptr);
    ~WaitForm() override;
    void setTitle(const QString& title);
    void setText(const QString& text);
    void setProgress(qint64 done, qint64 total); // total 0: busy again
    QString text() const;
    // The screens' message boxes for the job: the window steps aside while a box is open (a
    // result box is not left under a finished panel) and comes back with the next report.
    MessageBoxes& boxes();

    void reject() override {} // only the work ends the window, never Esc

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    QLabel* title_;
    QLabel* label_;
    QProgressBar* bar_;
    std::unique_ptr<MessageBoxes> boxes_;
};

// Shows the wait window at once and returns when it is on the screen and painted.
std::unique_ptr<WaitForm> waitform(const QString& title, const QString& text,
                                   QWidget* parent = nullptr);

// Runs `job` on a thread of its own while the wait window stays painted and its bar moves;
// clicks and keys wait until the job is over, so nothing else starts meanwhile. The job must not
// touch widgets: the real message boxes bring its questions to the window's thread themselves,
// anything else it shows goes through onGuiThread(). Whatever the job throws is thrown here.
void runWaiting(const QString& title, const QString& text, QWidget* parent,
                const std::function<void(WaitForm&)>& job);

// Runs `f` on the windows' thread and waits for it; at once when called there.
void onGuiThread(const std::function<void()>& f);

inline constexpr int kKiirMilliseconds = 500;
// A modal, centred, always-on-top window without a title bar that shows the text read-only and
// closes itself after half a second; returns when it has closed.
void kiir(const QString& text, QWidget* parent = nullptr);

// The about box, titled "Névjegy": modal, centred, not movable; OK closes it.
class AboutDialog : public QDialog {
    Q_OBJECT
public:
    explicit AboutDialog(const core::RunState& state, QWidget* parent = nullptr);
    QString shownText() const; // every line it shows, for tests and the clipboard
};

void nevjegy(const core::RunState& state, QWidget* parent = nullptr);

// From now on, when a dialog or wait window closes, the window it came from (or the modal screen
// still open) becomes the active window again, so its keys work without a click: window
// managers do not always give the focus back. Installing it twice does nothing more.
void returnFocusToOpeners();

// Centres a top-level window over its parent, or over the screen without one.
void centreWindow(QWidget* window);

} // namespace wz::ui
