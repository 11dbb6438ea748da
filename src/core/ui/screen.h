#pragma once
// The base of every screen: it owns the tables the screen opens, runs every action of the
// screen under one catch and keeps the failure, since an exception must never cross Qt's event
// loop. The failure closes the screen; run() then throws it again to the opener, whose screen
// registry entry hands it to the global error handler, which shows the Hungarian box.
#include "core/store/opened_tables.h"
#include "core/ui/file_chooser.h"

#include <QDialog>
#include <QObject>
#include <QString>
#include <exception>
#include <functional>
#include <optional>
#include <utility>

class QBoxLayout;
class QPushButton;

namespace wz::store {
class Session;
}

namespace wz::ui {

class Screen : public QDialog {
    Q_OBJECT
public:
    explicit Screen(store::Session& session, QWidget* parent = nullptr, Qt::WindowFlags flags = {});
    // A screen that opens no tables of its own (an editor of a file, a choice).
    explicit Screen(QWidget* parent = nullptr, Qt::WindowFlags flags = {});
    ~Screen() override;

    // The session and the tables this screen opened, closed when the screen goes, also after a
    // failure; a screen made without a session has neither (asking is a program error).
    store::Session& session() const;
    store::OpenedTables& tables();

    // Runs the action now under the screen's catch: false when it failed (the failure is kept,
    // the screen closes). For event handlers, timers and anything not connected through on().
    template <class Action> bool guard(Action&& action) noexcept {
        if (failure_) return false; // a failed screen does nothing more while it closes
        try {
            std::forward<Action>(action)();
            return true;
        } catch (...) {
            fail(std::current_exception());
            return false;
        }
    }

    // Connects the signal to the action, run under guard(): the one way a screen reacts.
    template <class Sender, class Signal, class Action>
    QMetaObject::Connection on(Sender* sender, Signal signal, Action action) {
        return QObject::connect(sender, signal, this,
                                [this, action = std::move(action)](auto&&... args) mutable {
                                    this->guard([&] { invoke(action, args...); });
                                });
    }

    // A push button in the row, its action guarded; Enter in a field never presses it.
    QPushButton* addButton(QBoxLayout* row, const QString& caption, const char* objectName,
                           std::function<void()> action);

    // exec(), then throws again what a guarded action threw; returns exec()'s result.
    int run();
    std::exception_ptr failure() const { return failure_; }
    // Keeps the failure and closes the screen (what guard() does with an exception).
    void fail(std::exception_ptr failure) noexcept;

    // File and folder choices, scriptable in tests (see file_chooser.h).
    FileChooser& files() const { return fileChooser(); }

private:
    template <class Action, class... Args> static void invoke(Action& action, Args&... args) {
        if constexpr (std::is_invocable_v<Action&, Args&...>)
            action(args...);
        else
            action();
    }

    store::Session* session_ = nullptr;
    std::optional<store::OpenedTables> tables_;
    std::exception_ptr failure_;
};

// Runs the action under the catch of the screen that holds `w` (a field, a panel, the record
// buttons): what the parts shared by many screens use, since they cannot know their screen.
// Outside any screen the failure goes to the handler set by setUnscreenedFailureHandler (the
// program's error handler); without one it is thrown on.
bool guarded(QWidget* w, const std::function<void()>& action);

// Who handles a failure of an action outside any screen (the main menu's own buttons).
void setUnscreenedFailureHandler(std::function<void(std::exception_ptr)> handler);

} // namespace wz::ui
