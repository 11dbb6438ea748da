#include "eprescription/import_paths.h"

#include "core/rules/run_state.h"

namespace wz::eprescription {

ImportPaths importPathsFor(std::string_view fokonyvtar, std::string_view aktdata) {
    ImportPaths p;
    p.mainDir = std::string(fokonyvtar);
    p.dataDir = p.mainDir + core::kDirSep + "DATA";
    p.orgDir = std::string(aktdata);
    while (!p.orgDir.empty() && p.orgDir.back() == core::kDirSep) p.orgDir.pop_back();
    return p;
}

OpenedTables::~OpenedTables() {
    try {
        closeAll();
    } catch (...) {
        // Closing after a failure must not hide that failure.
    }
}

store::Table& OpenedTables::open(const std::string& path, const std::string& alias,
                                 const std::string& order, bool exclusive) {
    list_ += session_.kinyit(path, alias, order, exclusive);
    store::Table& t = session_.table(alias);
    t.setOrder(order);
    return t;
}

store::Table& OpenedTables::open(const std::string& path, const store::OpenOptions& options) {
    store::Table& t = session_.open(path, options);
    list_ += options.alias + ",";
    return t;
}

void OpenedTables::closeAll() {
    std::string list;
    list.swap(list_);
    session_.becsuk(list);
}

TransactionGuard::~TransactionGuard() {
    if (!open_) return;
    try {
        session_.rollback();
    } catch (...) {
    }
}

void TransactionGuard::commit() {
    session_.commit();
    open_ = false;
}

} // namespace wz::eprescription
