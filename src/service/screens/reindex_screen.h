#pragma once
// The reindex screen "Állományok indexelése": asks first when opened from the menu, lists each
// tag as it is built, reports the end when it asked, and closes.
#include "core/startup/reindex_run.h"

#include <QDialog>
#include <exception>
#include <string>

class QTableWidget;

namespace wz::service {

class ReindexScreen : public QDialog {
public:
    ReindexScreen(core::ReindexDirs dirs, bool ask, std::string tables, QWidget* parent = nullptr);
    QTableWidget* progressList() const { return list_; }
    // Runs the whole reindex (the question, the work, the report); the screen then closes.
    void run();
    std::exception_ptr failure() const { return failure_; }

private:
    core::ReindexDirs dirs_;
    bool ask_;
    std::string tables_;
    QTableWidget* list_ = nullptr;
    std::exception_ptr failure_;
};

} // namespace wz::service
