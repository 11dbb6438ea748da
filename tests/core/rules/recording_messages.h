#pragma once
// A Messages implementation for tests: records every box and answers questions from a script.
#include "core/rules/messages.h"

#include <deque>
#include <string>
#include <vector>

namespace wz::core::test_support {

struct ShownMessage {
    std::string kind; // "error", "warning", "information", "question", "yesNoWarning"
    std::string text;
    std::string title;
    friend bool operator==(const ShownMessage&, const ShownMessage&) = default;
};

class RecordingMessages : public Messages {
public:
    std::vector<ShownMessage> shown;
    std::deque<bool> answers; // next answers to questions; an empty script answers No

    void error(std::string_view text, std::string_view title) override {
        record("error", text, title);
    }
    void warning(std::string_view text, std::string_view title) override {
        record("warning", text, title);
    }
    void information(std::string_view text, std::string_view title) override {
        record("information", text, title);
    }
    bool question(std::string_view text, std::string_view title, Answer) override {
        record("question", text, title);
        return next();
    }
    bool yesNoWarning(std::string_view text, std::string_view title) override {
        record("yesNoWarning", text, title);
        return next();
    }

private:
    void record(const char* kind, std::string_view text, std::string_view title) {
        shown.push_back({kind, std::string(text), std::string(title)});
    }
    bool next() {
        if (answers.empty()) return false;
        const bool a = answers.front();
        answers.pop_front();
        return a;
    }
};

} // namespace wz::core::test_support
