#pragma once
// The choice between the current item master and a monthly copy kept by repricing, which
// prescription entry uses to record against earlier prices.
#include "core/rules/messages.h"
#include "core/store/session.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace wz::masterdata {

inline constexpr std::string_view kCurrentItemMasterRow = "Aktuális havi törzs";
inline constexpr std::string_view kCurrentItemMaster = "CIKKEK";

// The rows of the list: the current master first, then each archived table's file name (sorted
// by name, so every system lists them alike). None, after the error box, when the archive
// directory or any archived table is missing. `orgDir` is the organisation directory as the
// system writes it (with or without a trailing separator).
std::optional<std::vector<std::string>> itemMasterRows(const std::string& orgDir,
                                                       core::Messages& messages);

// Enter on a row: reopens the chosen table under the alias `cikkek` in code order, says so, and
// returns "CIKKEK" or the archived table's name without ".dbf".
std::string chooseItemMaster(store::Session& session, const std::string& orgDir,
                             const std::vector<std::string>& rows, size_t row,
                             core::Messages& messages);

} // namespace wz::masterdata
