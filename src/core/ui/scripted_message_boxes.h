#pragma once
// The message box service of tests: records every box (kind, title, text) and answers the
// questions from a script, so screens are tested without anyone clicking. While it lives it is
// the installed service.
#include "core/ui/message_boxes.h"

#include <deque>
#include <functional>
#include <string>
#include <vector>

namespace wz::ui {

struct ShownBox {
    std::string kind; // "error", "warning", "information", "question", "yesNoWarning",
                      // "plain", "okCancel"
    std::string title;
    std::string text;
    friend bool operator==(const ShownBox&, const ShownBox&) = default;
};

class ScriptedMessageBoxes : public MessageBoxes {
public:
    std::vector<ShownBox> shown;
    std::deque<bool> answers; // the next answers (Yes / OK = true); none left: the default
    // Called after a box is recorded, e.g. to check what the screen looked like at that moment.
    std::function<void(const ShownBox&)> onShown;

    ScriptedMessageBoxes() { setMessageBoxes(this); }
    ~ScriptedMessageBoxes() override { setMessageBoxes(nullptr); }
    ScriptedMessageBoxes(const ScriptedMessageBoxes&) = delete;
    ScriptedMessageBoxes& operator=(const ScriptedMessageBoxes&) = delete;

    void error(std::string_view text, std::string_view title) override {
        record("error", text, title);
    }
    void warning(std::string_view text, std::string_view title) override {
        record("warning", text, title);
    }
    void information(std::string_view text, std::string_view title) override {
        record("information", text, title);
    }
    bool question(std::string_view text, std::string_view title, Answer def) override {
        record("question", text, title);
        return next(def == Answer::Yes);
    }
    bool yesNoWarning(std::string_view text, std::string_view title) override {
        record("yesNoWarning", text, title);
        return next(false);
    }
    void plain(std::string_view text, std::string_view title) override {
        record("plain", text, title);
    }
    bool okCancel(std::string_view text, std::string_view title) override {
        record("okCancel", text, title);
        return next(true);
    }

    // Questions asked whose answer came from the default, not from the script.
    int defaulted = 0;

private:
    void record(const char* kind, std::string_view text, std::string_view title) {
        shown.push_back({kind, std::string(title), std::string(text)});
        if (onShown) onShown(shown.back());
    }
    bool next(bool byDefault) {
        if (answers.empty()) {
            ++defaulted;
            return byDefault;
        }
        const bool a = answers.front();
        answers.pop_front();
        return a;
    }
};

} // namespace wz::ui
