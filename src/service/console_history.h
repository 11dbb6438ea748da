#pragma once
// The service console: its history table `muvelet` in the main directory (newest statement
// first through the descending tag `muveletsor`) and the running of one statement at a time
// through the statement language the command-line tool speaks too.
#include "core/statements/executor.h"
#include "core/store/session.h"

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace wz::service {

inline constexpr std::string_view kHistoryAlias = "MUVELET";
inline constexpr size_t kStatementWidth = 240;

struct HistoryRow {
    int sor = 0;
    std::string muvelet;
};

class Console {
public:
    Console(store::Session& session, std::filesystem::path mainDir,
            statements::Executor::ScreenRunner runScreen = {});

    // Closes every table, creates the history when it is missing and opens it exclusively.
    void open();
    // Newest first.
    std::vector<HistoryRow> history();
    // Runs one statement (trimmed; an empty one does nothing and succeeds). On success it is
    // recorded with the next serial number; a failure records nothing.
    statements::Outcome submit(std::string_view text);
    // Empties the history: the next statement gets serial number 1 again.
    void clearHistory();
    // Closes every table (the console's door).
    void close();

private:
    store::Table& historyTable();

    store::Session& session_;
    std::filesystem::path mainDir_;
    statements::Executor executor_;
};

} // namespace wz::service
