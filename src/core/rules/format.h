#pragma once
// How amounts and dates look on screens and in printed lists.
#include "core/domain/money.h"
#include "core/rules/date.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace wz::core {

using domain::Filler;

// "1 234 567,89": decimal comma, a blank between groups of three digits.
std::string formatAmount(Filler amount);
// "1 234 567,89 Ft".
std::string formatMoney(Filler amount);
// The amount typed into a "9 999 999,99" field: blanks anywhere, an optional sign, an optional
// "Ft" after it, at most two decimals after a comma (or a point). nullopt for anything else.
std::optional<Filler> parseAmount(std::string_view text);

// "2024.12.30"; the empty text for the empty date.
std::string formatDate(Date d);
// "ÉÉÉÉ.HH.NN" back to a date. A blank text (or the blank mask "    .  .  ") is the empty date;
// an impossible date such as 2023.02.29, or any other shape, gives nullopt.
std::optional<Date> parseDate(std::string_view text);

} // namespace wz::core
