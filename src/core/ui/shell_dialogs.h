#pragma once
// The small dialogs of the shell: the wait window, the self-closing message and the about box.
#include <QDialog>
#include <QString>
#include <memory>

class QLabel;

namespace wz::core {
struct RunState;
}

namespace wz::ui {

// A small centred window without close, minimise or maximise buttons. Not modal: the caller
// shows it, goes on working and deletes it (or calls close()) when done.
class WaitForm : public QDialog {
    Q_OBJECT
public:
    WaitForm(const QString& title, const QString& text, QWidget* parent = nullptr);
    void setText(const QString& text);
    QString text() const;

private:
    QLabel* label_;
};

// Shows the wait window at once (events processed so it is drawn before the work starts).
std::unique_ptr<WaitForm> waitform(const QString& title, const QString& text,
                                   QWidget* parent = nullptr);

inline constexpr int kKiirMilliseconds = 500;
// A modal, centred, always-on-top window without a title bar that shows the text read-only and
// closes itself after half a second; returns when it has closed.
void kiir(const QString& text, QWidget* parent = nullptr);

// The about box, titled "Névjegy": modal, centred, not movable; OK closes it.
class NevjegyDialog : public QDialog {
    Q_OBJECT
public:
    explicit NevjegyDialog(const core::RunState& state, QWidget* parent = nullptr);
    QString shownText() const; // every line it shows, for tests and the clipboard
};

void nevjegy(const core::RunState& state, QWidget* parent = nullptr);

// Centres a top-level window over its parent, or over the screen without one.
void centreWindow(QWidget* window);

} // namespace wz::ui
