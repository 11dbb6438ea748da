#include "core/startup/error_handler.h"

#include "core/platform/files.h"
#include "core/rules/text.h"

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
        if (ui_.yesNoWarning(kEvDeleteQuestion, kEvDeleteTitle)) deleteChosenExportFile();
        state_.err_ret = 1;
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

void ErrorHandler::deleteChosenExportFile() {
    std::string opened;
    try {
        opened = session_.kinyit("ceg");
        std::string evpath;
        store::Table& ceg = session_.table("ceg");
        if (ceg.fieldIndex("evpath") >= 0) {
            ceg.goTop();
            if (ceg.hasRecord()) evpath = std::string(trim(ceg.text("evpath")));
        }
        session_.becsuk(opened);
        if (!evpath.empty()) removeFile(evpath);
    } catch (...) {
        // Without the organisation record there is no file name, so nothing to delete.
        try {
            session_.becsuk(opened);
        } catch (...) {
        }
    }
}

} // namespace wz::core
