#pragma once
// The message boxes of every screen. Screens talk to `MessageBoxes` only, so a test puts a
// script in place of the real dialogs (see tests/support/scripted_message_boxes.h) and still runs
// the real widgets. An empty title means the box has none.
#include "core/rules/messages.h"

#include <QString>
#include <string_view>

class QWidget;

namespace wz::ui {

class MessageBoxes : public core::Messages {
public:
    // Only an OK button and no icon.
    virtual void plain(std::string_view text, std::string_view title) = 0;
    // Stop icon, OK and Cancel; true for OK.
    virtual bool okCancel(std::string_view text, std::string_view title) = 0;
};

// Real modal boxes with Hungarian buttons (Igen, Nem, OK, Mégse) over the active window.
class QtMessageBoxes : public MessageBoxes {
public:
    explicit QtMessageBoxes(QWidget* parent = nullptr) : parent_(parent) {}
    void error(std::string_view text, std::string_view title) override;
    void warning(std::string_view text, std::string_view title) override;
    void information(std::string_view text, std::string_view title) override;
    bool question(std::string_view text, std::string_view title, Answer defaultAnswer) override;
    bool yesNoWarning(std::string_view text, std::string_view title) override;
    bool warningQuestion(std::string_view text, std::string_view title,
                         Answer defaultAnswer) override;
    void plain(std::string_view text, std::string_view title) override;
    bool okCancel(std::string_view text, std::string_view title) override;

private:
    QWidget* parent_;
};

// The width a window needs for its whole title in the title bar: the text in a bold font, the
// window's icon and the title bar's buttons beside it.
int titleRoom(const QString& title);

// The service every screen uses. Until something is installed it is a QtMessageBoxes; tests
// install their script and take it out again when they end.
MessageBoxes& messageBoxes();
void setMessageBoxes(MessageBoxes* boxes); // nullptr: back to the real boxes

inline QString qs(std::string_view text) {
    return QString::fromUtf8(text.data(), qsizetype(text.size()));
}

} // namespace wz::ui
