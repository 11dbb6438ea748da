#pragma once
// The open-table protocol as an object: a screen or a rule opens its tables through it with
// kinyit and it closes exactly those with becsuk when it goes (or at closeAll), leaving open
// the tables its caller had open, also when a failure leaves half way.
#include "core/store/session.h"

#include <string>
#include <string_view>

namespace wz::store {

class OpenedTables {
public:
    explicit OpenedTables(Session& session) : session_(session) {}
    ~OpenedTables();
    OpenedTables(const OpenedTables&) = delete;
    OpenedTables& operator=(const OpenedTables&) = delete;

    // Session::kinyit, remembering what it opened; returns its open-table list entry.
    std::string kinyit(std::string_view file, std::string_view alias = {},
                       std::string_view order = {}, bool exclusive = false);
    // kinyit, then the table under its alias (one open already is left in its order).
    Table& open(std::string_view file, std::string_view alias = {}, std::string_view order = {},
                bool exclusive = false);
    // Session::open under options.alias, which must not be open yet; closed with the others.
    Table& open(std::string_view file, const OpenOptions& options);

    // becsuk of everything opened so far; the guard may open tables again afterwards.
    void closeAll();
    // Hands the open-table list over to a caller that closes it itself; the guard forgets it.
    std::string release();
    const std::string& list() const { return list_; }

private:
    Session& session_;
    std::string list_;
};

} // namespace wz::store
