#pragma once
// The JSON Lines dump of a table (the service tool's "dump"): one line for the header, one
// per record. Stable enough to compare with other readers' output value by value.
#include "core/store/dbf/codepage.h"
#include "core/store/dbf/dbf_file.h"
#include "core/store/dbf/dbf_header.h"

#include <string>
#include <string_view>
#include <vector>

namespace wz::store {

// {"version":N,"codepage":"cp1250","fields":[{"name":"A","type":"C","len":10,"dec":0}]}
std::string dumpHeaderJson(const DbfHeader& header, const CodePage& codePage);
// {"recno":N,"deleted":false,"values":{"NAME":VALUE,...}}: text without trailing blanks, N/F
// as the stored text trimmed (a string), D "yyyymmdd" or "", L true/false/null, I Y B as
// numbers, T "yyyymmddhhmmss", M the memo's text or null. System fields are left out, and so
// are binary memos (G, P, W, Q and dBase B), shown as null.
// With badValues given, a value that does not parse (a date "NotAYear") is written as its raw
// text and described there, instead of failing the whole record.
std::string dumpRecordJson(const DbfFile& table, const uint8_t* rec, uint32_t recno,
                           std::vector<std::string>* badValues = nullptr);

// Appends s as a JSON string literal (UTF-8 kept, control characters escaped).
void appendJsonString(std::string& out, std::string_view s);

} // namespace wz::store
