#pragma once
// How a rule talks to the user. Rules never open boxes themselves: a screen implements this with
// real dialogs, a test with a script, so every rule runs without a display. An empty title means
// the box has none.
#include "core/domain/warnings.h"

#include <string_view>

namespace wz::core {

class Messages : public domain::Warnings {
public:
    enum class Answer { Yes, No };

    ~Messages() override = default;
    // Stop icon, OK.
    virtual void error(std::string_view text, std::string_view title) = 0;
    // Exclamation icon, OK.
    void warning(std::string_view text, std::string_view title) override = 0;
    // Information icon, OK.
    virtual void information(std::string_view text, std::string_view title) = 0;
    // Question icon, Yes and No with `defaultAnswer` preselected; true for Yes.
    virtual bool question(std::string_view text, std::string_view title, Answer defaultAnswer) = 0;
    // Exclamation icon, Yes and No with No preselected; true for Yes.
    virtual bool yesNoWarning(std::string_view text, std::string_view title) = 0;
    // Exclamation icon, Yes and No with `defaultAnswer` preselected; true for Yes. Where no box
    // is shown, asked as a question with the same default.
    virtual bool warningQuestion(std::string_view text, std::string_view title,
                                 Answer defaultAnswer) {
        return question(text, title, defaultAnswer);
    }
};

} // namespace wz::core
