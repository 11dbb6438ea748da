#pragma once
// The message box service of screen tests: the scripted messages of every test, with the two
// boxes only screens show, installed as the service while it lives. So screens are tested
// without anyone clicking and answer an unscripted question as the rules' tests do.
#include "core/ui/message_boxes.h"
#include "support/scripted_messages.h"

#include <string>

namespace wz::ui {

// The title comes before the text here, as the screen tests write their boxes.
struct ShownBox {
    std::string kind; // as ShownMessage, and "plain", "okCancel"
    std::string title;
    std::string text;
    friend bool operator==(const ShownBox&, const ShownBox&) = default;
};

class ScriptedMessageBoxes : public ::wz::test::BasicScriptedMessages<MessageBoxes, ShownBox> {
public:
    ScriptedMessageBoxes() { setMessageBoxes(this); }
    ~ScriptedMessageBoxes() override { setMessageBoxes(nullptr); }
    ScriptedMessageBoxes(const ScriptedMessageBoxes&) = delete;
    ScriptedMessageBoxes& operator=(const ScriptedMessageBoxes&) = delete;

    void plain(std::string_view text, std::string_view title) override {
        record("plain", text, title);
    }
    bool okCancel(std::string_view text, std::string_view title) override {
        record("okCancel", text, title);
        return next(true);
    }
};

} // namespace wz::ui
