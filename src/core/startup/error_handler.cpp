#include "core/startup/error_handler.h"

#include "core/platform/files.h"
#include "core/rules/text.h"
#include "core/store/opened_tables.h"

#include <filesystem>

namespace wz::core {

std::string ErrorHandler::boxText(const FailureReport& r) {
    static constexpr std::string_view kEnd = "\n\r";
    std::string t;
    auto line = [&](std::string_view label, std::string_view value) {
        t += label;
        t += value;
        t += kEnd;
    };
    line("Hiba kod:    ", std::to_string(r.number));
    line("Hiba uzenet: ", r.message);
    line("Hibas kod:   ", r.statement);
    line("Sor száma:   ", std::to_string(r.line));
    line("Program:     ", r.routine);
    line("", "");
    line("(OK = A program kilép...)", "");
    return t;
}

ErrorHandler::Outcome ErrorHandler::handle(const FailureReport& report) {
    state_.err_ret = 0;
    if (report.statement == kEvLoadStatement) {
        // The file that failed, when the failure names it: the last chosen file (evpath) may
        // be another one when the path was typed, and that one must not be deleted.
        std::string path = report.file.empty() ? chosenExportFile() : report.file;
        state_.err_ret = offerToDeleteUnreadableExport(ui_, path);
        return Outcome::Resume;
    }
    ui_.plainBox(boxText(report), kErrorTitle);
    // Cleaning up must not fail in turn: whatever is left is released when the program ends.
    try {
        session_.rollbackAll();
    } catch (...) {
    }
    try {
        session_.closeAll();
    } catch (...) {
    }
    if (state_.j_fejl) {
        state_ = RunState{};
        ui_.restoreMainWindow();
    }
    return Outcome::EndProgram;
}

ErrorHandler::Outcome ErrorHandler::handleCurrentException(std::string_view statement,
                                                           CallSite site) {
    return handle(reportCurrentException(statement, site));
}

void removeUnreadableExport(const std::string& path) {
    std::error_code ec;
    if (!path.empty() && std::filesystem::is_regular_file(path, ec)) removeFile(path);
}

std::string ErrorHandler::chosenExportFile() {
    std::string evpath;
    try {
        store::OpenedTables tables(session_); // closes ceg again, failing or not
        store::Table& ceg = tables.open("ceg");
        if (ceg.fieldIndex("evpath") >= 0) {
            ceg.goTop();
            if (ceg.hasRecord()) evpath = std::string(trim(ceg.text("evpath")));
        }
    } catch (...) {
        // Without the organisation record there is no file name, so nothing to delete.
    }
    return evpath;
}

} // namespace wz::core
