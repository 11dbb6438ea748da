#pragma once
// Where the import finds its tables, and the small table helpers its steps share.
#include "core/store/session.h"

#include <string>
#include <string_view>

namespace wz::eprescription {

struct ImportPaths {
    std::string mainDir; // evx, tmpforg, tmpforgtet
    std::string dataDir; // the template eveny
    std::string orgDir;  // forg, forgtet, cikkek of the current organisation
};

// The main directory and the current organisation's directory of a run (DATA below the main).
ImportPaths importPathsFor(std::string_view fokonyvtar, std::string_view aktdata);

// Closes the aliases it opened when it goes, so a failure leaves no table open behind it.
class OpenedTables {
public:
    explicit OpenedTables(store::Session& session) : session_(session) {}
    ~OpenedTables();
    OpenedTables(const OpenedTables&) = delete;
    OpenedTables& operator=(const OpenedTables&) = delete;
    store::Table& open(const std::string& path, const std::string& alias,
                       const std::string& order = {}, bool exclusive = false);
    store::Table& open(const std::string& path, const store::OpenOptions& options);
    void closeAll();

private:
    store::Session& session_;
    std::string list_;
};

// Rolls the session's transaction back unless it was committed.
class TransactionGuard {
public:
    explicit TransactionGuard(store::Session& session) : session_(session) { session_.begin(); }
    ~TransactionGuard();
    TransactionGuard(const TransactionGuard&) = delete;
    TransactionGuard& operator=(const TransactionGuard&) = delete;
    void commit();

private:
    store::Session& session_;
    bool open_ = true;
};

} // namespace wz::eprescription
