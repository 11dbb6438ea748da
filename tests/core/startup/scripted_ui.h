/*
 * Lets start-up and its error handler run in a test without a window, and keeps what they asked to
 * show. ScriptedStartupUi hands boxes to one ScriptedMessages, which supplies the answers, while
 * screens and window calls leave a word in a list in the order they came. RecordingErrorUi stands
 * apart, so a failure box is found in its own list and not among start-up's boxes. Nothing here
 * empties the lists: a test that starts more than once clears them between runs if it compares
 * them whole.
 */
#pragma once
// Start-up's screens and boxes for tests: every box recorded, questions answered from a script,
// each screen a callback.
#include "core/startup/error_handler.h"
#include "core/startup/startup.h"
#include "support/scripted_messages.h"

#include <functional>
#include <string>
#include <vector>

namespace wz::core::test_support {

class ScriptedStartupUi : public StartupUi {
public:
    wz::test::ScriptedMessages boxes;
    std::vector<std::string> captions; // every caption set, in order
    std::vector<std::string> screens;  // "console", "settings", "keys", "menu", "restore"
    // The callbacks start as empty lambdas because calling a std::function without a target throws
    // std::bad_function_call.
    std::function<void()> onFirstRunSettings = [] {};
    std::function<void()> onMainMenu = [] {};

    void error(std::string_view t, std::string_view title) override { boxes.error(t, title); }
    void warning(std::string_view t, std::string_view title) override { boxes.warning(t, title); }
    void information(std::string_view t, std::string_view title) override {
        boxes.information(t, title);
    }
    bool question(std::string_view t, std::string_view title, Answer a) override {
        // Only question() adds to this list. yesNoWarning() has no default answer to record, so
        // the positions follow the questions and not all the boxes.
        defaults.push_back(a);
        return boxes.question(t, title, a);
    }
    bool yesNoWarning(std::string_view t, std::string_view title) override {
        return boxes.yesNoWarning(t, title);
    }
    std::vector<Answer> defaults; // the default answer of each question

    // Setting up the window and changing its caption fill the same list, so a run that does both
    // leaves two entries.
    void setupMainWindow(std::string_view caption) override { captions.emplace_back(caption); }
    void setCaption(std::string_view caption) override { captions.emplace_back(caption); }
    void restoreMainWindow() override { screens.emplace_back("restore"); }
    void runServiceConsole() override { screens.emplace_back("console"); }
    void runFirstRunSettings() override {
        // The name is recorded before the callback runs, so the callback already finds its own
        // screen at the end of the list.
        screens.emplace_back("settings");
        onFirstRunSettings();
    }
    void discardPendingKeys() override { screens.emplace_back("keys"); }
    void runMainMenu() override {
        screens.emplace_back("menu");
        onMainMenu();
    }
};

class RecordingErrorUi : public ErrorUi {
public:
    std::vector<wz::test::ShownMessage> shown;
    bool answer = false;
    int restored = 0;

    void plainBox(std::string_view text, std::string_view title) override {
        shown.push_back({"plain", std::string(text), std::string(title)});
    }
    bool yesNoWarning(std::string_view text, std::string_view title) override {
        shown.push_back({"yesNoWarning", std::string(text), std::string(title)});
        return answer;
    }
    void restoreMainWindow() override { ++restored; }
};

} // namespace wz::core::test_support
