#pragma once
// Reading a settlement header or item file back for the file check: the bytes as they lie on
// the medium, cut into the fields of the record layout. The files come from outside (a
// diskette, another folder), so every damage is reported through the messages and ends the
// check with nothing written; the fields keep their raw bytes, so a file saved unchanged is
// rewritten byte for byte.
#include "core/rules/date.h"
#include "core/rules/messages.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace wz::settlement {

struct CheckField {
    std::string name;
    int width;
    std::string caption; // empty for the item fields
};

// The ten fields of the header work record, in line order.
const std::vector<CheckField>& headerCheckFields();
// The fields of the item work record for the layout in use (field 10 is `venyazon`, field 31
// `taj`).
const std::vector<CheckField>& itemCheckFields(bool pecset6);

// The text shown when a file is damaged: it names the file.
std::string damagedFileText(std::string_view path);
inline constexpr std::string_view kLineBreak = "\n\r";

struct HeaderCheck {
    std::vector<std::string> values; // raw bytes, each at its field's width
    core::Date kezdet;               // the period's first day; empty when not a date
    // Fields whose content should be a number and is not, named for the user.
    std::vector<std::string> problems;
};

struct ItemCheck {
    bool pecset6 = false;
    std::vector<std::vector<std::string>> records; // raw bytes per field
    bool markerAppended = false;                   // the file ended in a damaged piece
    int64_t ftsum = 0;                             // fillér
    std::vector<std::string> problems;
};

// Parsing of bytes already read; nullopt with `error` set to the warning text when they do
// not make a file of this kind. The fuzz target drives these.
struct ParseError {
    std::string text;
    std::string title;
};
std::optional<HeaderCheck> parseHeaderBytes(std::string_view bytes, std::string_view path,
                                            ParseError& error);
// Never fails: a damaged piece ends the records with a marker record and sets `error`.
ItemCheck parseItemBytes(std::string_view bytes, bool pecset6, std::string_view path,
                         std::optional<ParseError>& error);

// The readers the screen calls: a missing or unreadable file and a damaged header are reported
// as warnings and give nullopt; a damaged item file is reported and still loads what it holds.
std::optional<HeaderCheck> readHeaderCheck(const std::string& path, core::Messages& messages);
std::optional<ItemCheck> readItemCheck(const std::string& path, bool pecset6,
                                       core::Messages& messages);

// A settlement amount as the files write it (blanks, a minus, a point); nullopt when it is
// not one. Fillér, rounded half away from zero.
std::optional<int64_t> amountOf(std::string_view text);

// The support total: `tbft` of the records whose prescription code does not begin with "99".
int64_t supportTotal(const ItemCheck& items, std::vector<std::string>* problems = nullptr);

} // namespace wz::settlement
