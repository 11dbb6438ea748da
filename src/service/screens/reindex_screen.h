#pragma once
// The reindex screen "Állományok indexelése": asks first when opened from the menu, lists each
// tag as it is built, reports the end when it asked, and closes.
#include "core/startup/reindex_run.h"
#include "core/ui/screen.h"

#include <string>

class QTableWidget;

namespace wz::service {

class ReindexScreen : public ui::Screen {
public:
    ReindexScreen(store::Session& session, core::ReindexDirs dirs, bool ask, std::string tables,
                  QWidget* parent = nullptr);
    QTableWidget* progressList() const { return list_; }
    // The whole reindex (the question, the work, the report); the screen then closes. A
    // failure (a table another workstation holds) closes it and is kept for the opener.
    void reindex();

private:
    core::ReindexDirs dirs_;
    bool ask_;
    std::string tables_;
    QTableWidget* list_ = nullptr;
};

} // namespace wz::service
