#include "core/ui/message_boxes.h"

#include <QApplication>
#include <QGridLayout>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QSpacerItem>
#include <QThread>
#include <QTimer>

namespace wz::ui {

namespace {

enum class Buttons { Ok, YesNo, OkCancel };

// The window a box belongs over: the active one, else the modal screen on top (no window is
// active for a moment after a window closes), else any window still shown.
QWidget* ownerWindow() {
    if (QWidget* w = QApplication::activeWindow()) return w;
    if (QWidget* w = QApplication::activeModalWidget()) return w;
    const QWidgetList all = QApplication::topLevelWidgets();
    for (auto it = all.rbegin(); it != all.rend(); ++it)
        if ((*it)->isVisible() && !((*it)->windowFlags() & Qt::Popup) &&
            !qobject_cast<QMessageBox*>(*it))
            return *it;
    return nullptr;
}

// In the middle of its owner's screen, wherever the owner is (a panel at the top edge put the
// box there) and whether or not the window manager would place an ownerless box.
void centre(QMessageBox& box) {
    QScreen* screen = box.parentWidget() ? box.parentWidget()->screen() : box.screen();
    if (!screen) return;
    box.move(screen->availableGeometry().center() - box.rect().center());
}

// Button texts are set here rather than through a translator, so they are Hungarian whether or
// not Qt's own translations are installed.
bool show(QWidget* parent, QMessageBox::Icon icon, std::string_view text, std::string_view title,
          Buttons buttons, bool defaultIsFirst) {
    // A job running off the windows' thread asks its questions there.
    if (QThread::currentThread() != QApplication::instance()->thread()) {
        bool answer = false;
        const std::string t(text), c(title);
        QMetaObject::invokeMethod(
            QApplication::instance(),
            [&] { answer = show(parent, icon, t, c, buttons, defaultIsFirst); },
            Qt::BlockingQueuedConnection);
        return answer;
    }
    QMessageBox box(icon, qs(title), qs(text), QMessageBox::NoButton,
                    parent ? parent : ownerWindow());
    QPushButton* first = nullptr;
    QPushButton* second = nullptr;
    switch (buttons) {
    case Buttons::Ok:
        first = box.addButton(QStringLiteral("OK"), QMessageBox::AcceptRole);
        break;
    case Buttons::YesNo:
        first = box.addButton(QStringLiteral("Igen"), QMessageBox::YesRole);
        second = box.addButton(QStringLiteral("Nem"), QMessageBox::NoRole);
        break;
    case Buttons::OkCancel:
        first = box.addButton(QStringLiteral("OK"), QMessageBox::AcceptRole);
        second = box.addButton(QStringLiteral("Mégse"), QMessageBox::RejectRole);
        break;
    }
    // A short text makes a narrow box, whose title the window manager would cut: the box is
    // made wide enough for the whole title.
    if (auto* grid = qobject_cast<QGridLayout*>(box.layout()); grid && !title.empty())
        grid->addItem(new QSpacerItem(titleRoom(qs(title)), 0, QSizePolicy::Minimum),
                      grid->rowCount(), 0, 1, grid->columnCount());
    box.setDefaultButton(defaultIsFirst || !second ? first : second);
    box.setEscapeButton(second ? second : first);
    // The box takes its final size when shown: centred then, before it is first painted.
    QTimer::singleShot(0, &box, [&box] { centre(box); });
    box.exec();
    return box.clickedButton() == first;
}

// The window's icon and three title bar buttons, with their gaps.
constexpr int kTitleBarExtras = 140;

QtMessageBoxes fallback;
MessageBoxes* installed = nullptr;

} // namespace

void QtMessageBoxes::error(std::string_view text, std::string_view title) {
    show(parent_, QMessageBox::Critical, text, title, Buttons::Ok, true);
}
void QtMessageBoxes::warning(std::string_view text, std::string_view title) {
    show(parent_, QMessageBox::Warning, text, title, Buttons::Ok, true);
}
void QtMessageBoxes::information(std::string_view text, std::string_view title) {
    show(parent_, QMessageBox::Information, text, title, Buttons::Ok, true);
}
bool QtMessageBoxes::question(std::string_view text, std::string_view title, Answer defaultAnswer) {
    return show(parent_, QMessageBox::Question, text, title, Buttons::YesNo,
                defaultAnswer == Answer::Yes);
}
bool QtMessageBoxes::yesNoWarning(std::string_view text, std::string_view title) {
    // Every warning asked this way guards a change that is hard to take back (a settlement
    // date or number, a deleted file, a load or close that goes on): Enter must not confirm it.
    return show(parent_, QMessageBox::Warning, text, title, Buttons::YesNo, false);
}
bool QtMessageBoxes::warningQuestion(std::string_view text, std::string_view title,
                                     Answer defaultAnswer) {
    return show(parent_, QMessageBox::Warning, text, title, Buttons::YesNo,
                defaultAnswer == Answer::Yes);
}
void QtMessageBoxes::plain(std::string_view text, std::string_view title) {
    show(parent_, QMessageBox::NoIcon, text, title, Buttons::Ok, true);
}
bool QtMessageBoxes::okCancel(std::string_view text, std::string_view title) {
    return show(parent_, QMessageBox::Critical, text, title, Buttons::OkCancel, true);
}

int titleRoom(const QString& title) {
    QFont f = QApplication::font();
    f.setBold(true);
    return QFontMetrics(f).horizontalAdvance(title) + kTitleBarExtras;
}

MessageBoxes& messageBoxes() {
    return installed ? *installed : fallback;
}
void setMessageBoxes(MessageBoxes* boxes) {
    installed = boxes;
}

} // namespace wz::ui
