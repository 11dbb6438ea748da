#pragma once
// The main menu: the program's only event loop. Large buttons in four groups open one modal
// screen each through the screen registry; after a screen the menu closes every table, reads
// the organisation record again and recomputes which buttons are enabled.
#include <QDialog>
#include <QFont>
#include <QString>
#include <QStringList>
#include <functional>
#include <map>
#include <vector>

class QHBoxLayout;
class QLabel;
class QGroupBox;
class QMainWindow;
class QTimer;

namespace wz::store {
class Session;
}
namespace wz::core {
struct RunState;
}

namespace wz::ui {

class MenuGombKozepes;
class ScreenRegistry;
class AnalogClock;

// The fixed firm name the installation was made for, shown on the menu.
inline constexpr char16_t kFirmName[] = u"Gyógyászati Segédeszköz Szaküzlet";

class Menu : public QDialog {
    Q_OBJECT
public:
    enum class Phase { Opening, Ready, FormOpen };

    Menu(store::Session& session, core::RunState& state, const ScreenRegistry& screens,
         QWidget* parent = nullptr);
    ~Menu() override;

    // The menu fills the main window as its central widget instead of being a window of its
    // own; the window keeps its caption and size. Call before exec(); take the widget back
    // from the window (takeCentralWidget) once the menu has closed.
    void fillWindow(QMainWindow* window);

    // Called inside a catch block when a screen fails; the global error handler ends the
    // program from there. Without one the failure is passed on.
    void setFailureHandler(std::function<void()> handler) { failure_ = std::move(handler); }

    // The refresh: after a screen (true) every table is closed first; at the end of the
    // opening (false) the menu is shown. Then `ceg` is read for the enabling and the name.
    void beallitas(bool formClosed);
    // Ends the opening animation at once (the last step of the animation, for tests).
    void finishOpening();

    MenuGombKozepes* button(const QString& name) const;
    const std::vector<MenuGombKozepes*>& buttons() const { return buttons_; }
    Phase phase() const { return phase_; }
    QString organisationName() const;
    QLabel* archiveLabel() const { return archive_; }
    QTimer* clockTimer() const { return clockTimer_; }
    int logoHeight() const;

    // Runs a button's action, as a click, Enter on its face or its letter does.
    void choose(MenuGombKozepes* b);
    // Closes the menu, which ends the run. The screens that end the program themselves (the
    // organisation switch, the restore) call it through their context's parent.
    void closeMenu();

    // The letter keys test the buttons in this order.
    static const QStringList& letterOrder();
    static bool enabledIn(const QString& name, const core::RunState& state);

protected:
    void keyPressEvent(QKeyEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool menuKey(QKeyEvent* e); // the keys the menu sees before the focused button
    void chooseByLetter(QChar c);
    void openScreen(const QString& name);
    void growLogo();
    // The largest caption font, up to the program's own, at which every caption is whole.
    void fitCaptions();

    store::Session& session_;
    core::RunState& state_;
    const ScreenRegistry& screens_;
    std::function<void()> failure_;
    std::vector<MenuGombKozepes*> buttons_;
    std::vector<QGroupBox*> groups_;
    QHBoxLayout* groupsRow_ = nullptr;
    QFont captionFont_;
    QLabel* logo_ = nullptr;
    QLabel* orgName_ = nullptr;
    QLabel* archive_ = nullptr;
    QLabel* firm_ = nullptr;
    AnalogClock* clock_ = nullptr;
    QTimer* logoTimer_ = nullptr;
    QTimer* clockTimer_ = nullptr;
    Phase phase_ = Phase::Opening;
    bool closing_ = false;
};

} // namespace wz::ui
