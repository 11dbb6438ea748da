#pragma once
// The message double of every test: records each box (kind, text, title) and answers the
// questions from a script. With the script used up a question gets the answer its box
// preselects, the one a user who only presses Enter gives: a question its default, a yes/no
// warning No, OK/Cancel OK. `defaulted` counts those answers, so a test can tell that a
// question it did not script was asked.
#include "core/rules/messages.h"

#include <deque>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace wz::test {

struct ShownMessage {
    std::string
        kind; // "error", "warning", "information", "question", "yesNoWarning", "warningQuestion"
    std::string text;
    std::string title;
    friend bool operator==(const ShownMessage&, const ShownMessage&) = default;
};

// Base: core::Messages, or an interface built on it (the screens' message boxes); Shown: the
// record kept of each box, any struct with kind, text and title.
template <class Base, class Shown = ShownMessage> class BasicScriptedMessages : public Base {
public:
    using Answer = core::Messages::Answer;

    std::vector<Shown> shown;
    std::deque<bool> answers; // the next answers (Yes / OK = true)
    // Called after a box is recorded, e.g. to check what a screen looked like at that moment.
    std::function<void(const Shown&)> onShown;
    int defaulted = 0;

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
    bool warningQuestion(std::string_view text, std::string_view title, Answer def) override {
        record("warningQuestion", text, title);
        return next(def == Answer::Yes);
    }

protected:
    void record(const char* kind, std::string_view text, std::string_view title) {
        Shown s;
        s.kind = kind;
        s.text = std::string(text);
        s.title = std::string(title);
        shown.push_back(std::move(s));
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

using ScriptedMessages = BasicScriptedMessages<core::Messages>;

} // namespace wz::test
