#pragma once
// Runs statements of the service language against a session: the console of the program and
// `wzdb exec` both use this one executor. The current table is the session's selected one.
// A statement that fails changes nothing: record changes run in one transaction that is rolled
// back, and the structure changes of the store are atomic with their index.
#include "core/store/session.h"

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace wz::statements {

struct Outcome {
    bool ok = true;
    std::string error;              // why it failed, when !ok
    std::vector<std::string> lines; // what it shows (structure, counts, check results)
    bool closedTables = false;      // it closed tables (the console reopens its history)
};

class Executor {
public:
    // Opens a screen by name for DO; returns false when there is no such screen.
    using ScreenRunner = std::function<bool(const std::string& name)>;

    explicit Executor(store::Session& session, ScreenRunner runScreen = {})
        : session_(session), runScreen_(std::move(runScreen)) {}

    Outcome run(std::string_view text);

private:
    store::Session& session_;
    ScreenRunner runScreen_;
};

} // namespace wz::statements
