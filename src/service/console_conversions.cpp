/*
 * Runs two conversions over table files looked up by name in a directory. runControlTable reads
 * its work list in a private session, while the statements and the table they treat use the
 * caller's session, where the alias AKTFIL is opened anew for each row that gets that far.
 * fillIsoCodes first brings the item table's structure and index up to date, then copies the codes
 * in one transaction.
 */
#include "service/console_conversions.h"

#include "core/platform/files.h"
#include "core/rules/text.h"
#include "core/store/tag_catalog.h"
#include "core/store/transaction_guard.h"

namespace wz::service {

namespace fs = std::filesystem;

// Makes the same lookup as runControlTable, which throws when the file is missing; asking here
// first yields a text to show instead.
std::string controlTableProblem(const fs::path& mainDir, std::string_view name) {
    const auto file = core::findEntry(mainDir, std::string(name) + ".dbf");
    if (file && core::fileExists(*file)) return {};
    return "Nincs " + std::string(name) + ".DBF";
}

void runControlTable(store::Session& session, const fs::path& mainDir,
                     std::string_view controlTable,
                     const std::function<void(const ConversionRow&)>& progress) {
    const auto file = core::findEntry(mainDir, std::string(controlTable) + ".dbf");
    if (!file)
        throw store::StoreError(store::ErrorCode::NotFound, std::string(controlTable),
                                "no such table");
    // A session of its own keeps the control table's alias and position apart from whatever the
    // statements open, close or select in `session`.
    store::Session control;
    store::Table& c = control.open(file->string(), store::openOptions("CONTROL", "", true));
    statements::Executor run(session);
    for (c.goTop(); !c.eof(); c.skip()) {
        // JEL is only read here; finishing a row does not mark it.
        if (core::sameText(c.trimmed("JEL"), "OK")) continue;
        std::string table = c.trimmed("FILENEV");
        if (table.empty()) continue;
        std::string m[3] = {std::string(core::trim(c.text("MUVELET1"))),
                            std::string(core::trim(c.text("MUVELET2"))),
                            std::string(core::trim(c.text("MUVELET3")))};
        // Empty statements keep their separators: with only the first one given as X, the text is
        // "X**".
        ConversionRow row{table, m[0] + "*" + m[1] + "*" + m[2], 0, ""};
        const auto target = core::findEntry(mainDir, table + ".dbf");
        if (!target || !core::fileExists(*target)) {
            row.status = "-";
            if (progress) progress(row);
            continue;
        }
        // An empty statement counts as success, so a row without statements still ends as "OK". A
        // failure stores its error in the row, and the false result stops the statements after it.
        auto exec = [&](const std::string& statement) {
            if (statement.empty()) return true;
            statements::Outcome o = run.run(statement);
            if (!o.ok) row.status = o.error;
            return o.ok;
        };
        if (exec(m[0])) {
            session.close("AKTFIL");
            store::Table& t =
                session.open(target->string(), store::openOptions("AKTFIL", "", true));
            session.select("AKTFIL");
            // Counted before the second and third statements, so records they add or remove do not
            // show in the progress row.
            row.records = t.recordCount();
            if (exec(m[1]) && exec(m[2])) row.status = "OK";
            // Reached after a failed statement too, so the next row finds the alias free.
            session.close("AKTFIL");
        }
        if (progress) progress(row);
    }
}

int fillIsoCodes(const fs::path& organisationDir, const fs::path& dataDir) {
    store::Session s;
    const auto items = core::findEntry(organisationDir, "cikkek.dbf");
    const auto fund = core::findEntry(dataDir, "oep.dbf");
    if (!items) throw store::StoreError(store::ErrorCode::NotFound, "cikkek", "no item master");
    if (!fund) throw store::StoreError(store::ErrorCode::NotFound, "oep", "no fund master");
    store::Table* t = &s.open(items->string(), store::openOptions("CIKKEK", "", true));
    if (t->fieldIndex("ISOKOD") < 0) t->addField({"ISOKOD", 'C', 13, 0});
    t->reindex(); // the item master's tags, cikkiso among them
    store::Table& oep = s.open(fund->string(), store::openOptions("OEP", "cikk"));
    int filled = 0;
    // The added column and the reindex come before the guard; only the replaced codes belong to
    // the transaction, and an exception in the loop leaves before commit.
    store::TransactionGuard tx(s);
    for (t->goTop(); !t->eof(); t->skip()) {
        // The seek uses the `cikk` order chosen at opening. An item unknown to the fund keeps its
        // code and is not counted; a found one counts even if its code stays the same.
        if (!oep.seek(t->trimmed("CIKK"))) continue;
        t->replace("ISOKOD", store::Value(oep.text("ISOKOD")));
        ++filled;
    }
    tx.commit();
    return filled;
}

} // namespace wz::service
