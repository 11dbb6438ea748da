#include "core/ui/message_boxes.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>

namespace wz::ui {

namespace {

enum class Buttons { Ok, YesNo, OkCancel };

// Button texts are set here rather than through a translator, so they are Hungarian whether or
// not Qt's own translations are installed.
bool show(QWidget* parent, QMessageBox::Icon icon, std::string_view text, std::string_view title,
          Buttons buttons, bool defaultIsFirst) {
    QMessageBox box(icon, qs(title), qs(text), QMessageBox::NoButton,
                    parent ? parent : QApplication::activeWindow());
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
    box.setDefaultButton(defaultIsFirst || !second ? first : second);
    box.setEscapeButton(second ? second : first);
    box.exec();
    return box.clickedButton() == first;
}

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
void QtMessageBoxes::plain(std::string_view text, std::string_view title) {
    show(parent_, QMessageBox::NoIcon, text, title, Buttons::Ok, true);
}
bool QtMessageBoxes::okCancel(std::string_view text, std::string_view title) {
    return show(parent_, QMessageBox::Critical, text, title, Buttons::OkCancel, true);
}

MessageBoxes& messageBoxes() {
    return installed ? *installed : fallback;
}
void setMessageBoxes(MessageBoxes* boxes) {
    installed = boxes;
}

} // namespace wz::ui
