/*
 * Connects the start-up, error and message interfaces to Qt: boxes go to ui::messageBoxes(),
 * caption and geometry calls to one ShellWindow, and screens are found by name in the
 * ScreenRegistry and opened with that window in their context. The session, run state and registry
 * are held by reference, so they must outlive the ShellUi. A failure handler must be set before
 * runMainMenu, which passes it to the menu ahead of the modal loop.
 */
#include "app/shell_ui.h"

#include "core/ui/menu.h"
#include "core/ui/message_boxes.h"
#include "core/ui/screen_registry.h"

#include <QApplication>
#include <QGuiApplication>
#include <QMainWindow>
#include <QScreen>

namespace wz::app {

class ShellWindow : public QMainWindow, public core::MainWindowUi {
public:
    // The caption is taken at construction, before setupMainWindow can change it, so
    // restoreMainWindow has it to put back.
    ShellWindow() : originalCaption_(windowTitle()) {}

    void setupMainWindow(std::string_view caption) override {
        // 800 x 550, at most 900 x 550, centred; only the menu's exit ends the program, so the
        // window has no close button.
        setWindowTitle(ui::qs(caption));
        setMaximumSize(900, 550);
        resize(800, 550);
        // Changing the flags of a QWidget hides it, so show() must come after this.
        // CustomizeWindowHint drops the default title bar hints and leaves just the ones listed.
        setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowMinimizeButtonHint |
                       Qt::WindowMaximizeButtonHint | Qt::CustomizeWindowHint);
        if (QScreen* screen = QGuiApplication::primaryScreen()) {
            QRect area = screen->availableGeometry();
            // Centre minus centre gives the new top-left corner: on a 1920 x 1080 area at the
            // origin, (959, 539) - (399, 274) moves the window to (560, 265).
            move(area.center() - rect().center());
        }
        show();
    }
    void setCaption(std::string_view caption) override { setWindowTitle(ui::qs(caption)); }
    void restoreMainWindow() override {
        setWindowTitle(originalCaption_);
        // The 900 x 550 limit has to go before the window is maximised, or it could not fill the
        // screen; showMaximized also shows it again after the flag change hid it.
        setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
        setWindowFlags(Qt::Window);
        showMaximized();
    }

private:
    QString originalCaption_;
};

ShellUi::ShellUi(store::Session& session, core::RunState& state, const ui::ScreenRegistry& screens)
    : session_(session), state_(state), screens_(screens),
      window_(std::make_unique<ShellWindow>()) {}

// Defined here, where ShellWindow is a complete type: the header only declares it, and unique_ptr
// needs the full type to delete it.
ShellUi::~ShellUi() = default;

void ShellUi::error(std::string_view text, std::string_view title) {
    ui::messageBoxes().error(text, title);
}
void ShellUi::warning(std::string_view text, std::string_view title) {
    ui::messageBoxes().warning(text, title);
}
void ShellUi::information(std::string_view text, std::string_view title) {
    ui::messageBoxes().information(text, title);
}
bool ShellUi::question(std::string_view text, std::string_view title, Answer defaultAnswer) {
    return ui::messageBoxes().question(text, title, defaultAnswer);
}
bool ShellUi::yesNoWarning(std::string_view text, std::string_view title) {
    return ui::messageBoxes().yesNoWarning(text, title);
}
void ShellUi::plainBox(std::string_view text, std::string_view title) {
    ui::messageBoxes().plain(text, title);
}

QMainWindow* ShellUi::mainWindow() const {
    return window_.get();
}

void ShellUi::setupMainWindow(std::string_view caption) {
    window_->setupMainWindow(caption);
}

void ShellUi::setCaption(std::string_view caption) {
    window_->setCaption(caption);
}

void ShellUi::restoreMainWindow() {
    window_->restoreMainWindow();
}

void ShellUi::notBuiltYet(std::string_view what) {
    information(std::string(what) + " ebben a változatban még nem érhető el.", "");
}

void ShellUi::runServiceConsole() {
    const ui::ScreenOpener* open = screens_.find("dbu");
    if (!open) {
        notBuiltYet("A szervizkonzol");
        return;
    }
    ui::ScreenContext context{window_.get(), session_, state_};
    (*open)(context);
}

void ShellUi::runFirstRunSettings() {
    const ui::ScreenOpener* open = screens_.find("beallit");
    if (!open) {
        notBuiltYet("Az első indítás beállításai");
        return;
    }
    ui::ScreenContext context{window_.get(), session_, state_};
    (*open)(context);
}

void ShellUi::discardPendingKeys() {
    // Keys typed during start-up reach no widget before the menu exists: deliver them now.
    QApplication::processEvents();
}

void ShellUi::runMainMenu() {
    // The menu fills the main window; the window owns it while it is its central widget.
    auto* menu = new ui::Menu(session_, state_, screens_, window_.get());
    if (failure_) menu->setFailureHandler(failure_);
    menu->fillWindow(window_.get());
    menu->exec();
    // takeCentralWidget gives up the window's ownership without deleting the widget, so this
    // unique_ptr destroys the menu once its loop has ended.
    std::unique_ptr<QWidget> done(window_->takeCentralWidget());
}

} // namespace wz::app
