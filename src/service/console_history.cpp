/*
 * Runs typed statements one at a time on a shared table session and records the successful ones in
 * a numbered table. That table is reached through one accessor, which returns it when open and
 * otherwise opens it, creating its file first if needed. A submit closes it, runs the statement,
 * opens it again, restores the selection and only then appends the row.
 */
#include "service/console_history.h"

#include "core/platform/files.h"
#include "core/rules/text.h"
#include "core/store/transaction_guard.h"

#include <algorithm>

namespace wz::service {

namespace fs = std::filesystem;

Console::Console(store::Session& session, fs::path mainDir,
                 statements::Executor::ScreenRunner runScreen)
    : session_(session), mainDir_(std::move(mainDir)), executor_(session, std::move(runScreen)) {}

void Console::open() {
    session_.closeAll();
    historyTable();
}

store::Table& Console::historyTable() {
    if (store::Table* t = session_.find(kHistoryAlias)) return *t;
    const fs::path file = core::entryPath(mainDir_, "muvelet.dbf");
    if (!core::fileExists(file))
        store::Session::createTable(file.string(), {{"SOR", 'N', 10, 0}, {"MUVELET", 'C', 240, 0}},
                                    {{"muveletsor", "sor", store::idx::KeyType::Number, true}});
    store::Table& t = session_.open(
        file.string(), store::openOptions(std::string(kHistoryAlias), "muveletsor", true));
    return t;
}

std::vector<HistoryRow> Console::history() {
    store::Table& t = historyTable();
    std::vector<HistoryRow> out;
    for (t.goTop(); !t.eof(); t.skip())
        out.push_back({int(t.number("SOR").units()), t.trimmed("MUVELET")});
    return out;
}

statements::Outcome Console::submit(std::string_view text) {
    std::string statement(core::trim(text));
    if (statement.empty()) return {};
    // The statement may work on any table, the history's own included.
    session_.close(kHistoryAlias);
    statements::Outcome out = executor_.run(statement);
    // The statement may have selected a table of its own; the history stays unselected.
    store::Table* current = session_.selected();
    std::string currentAlias = current ? current->alias() : "";
    store::Table& t = historyTable();
    if (!currentAlias.empty() && session_.isOpen(currentAlias)) session_.select(currentAlias);
    // Tested only after the reopening, so a failed statement also leaves the history open and the
    // selection restored.
    if (!out.ok) return out;
    // The highest number plus one, whatever order a statement left the table in.
    int64_t next = 1;
    // Starting from 1 covers an empty table; rows numbered 3, 7 and 5 give 8, so gaps are not
    // filled.
    for (t.goTop(); !t.eof(); t.skip()) next = std::max(next, t.number("SOR").units() + 1);
    // The blank row and both its fields are written before the commit, so they belong to one
    // transaction.
    store::TransactionGuard tx(session_);
    t.appendBlank();
    t.replace("SOR", store::Decimal::fromInt(next));
    t.replace("MUVELET", statement);
    tx.commit();
    return out;
}

void Console::clearHistory() {
    historyTable().zap();
}

void Console::close() {
    session_.closeAll();
}

} // namespace wz::service
