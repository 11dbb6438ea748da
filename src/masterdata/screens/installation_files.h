#pragma once
// Where the master data screens find their tables in the installation, letter case as found on
// disk (the directories may come from Windows), and the organisation's name for list headings.
#include <QString>
#include <string>
#include <string_view>

namespace wz::store {
class Session;
} // namespace wz::store

namespace wz::masterdata {

// The fund master in "DATA" of the main directory.
std::string fundMasterFile(std::string_view mainDir);
// The item master of the organisation directory.
std::string itemMasterFile(std::string_view orgDir);
// The organisation's name for the heads of printed lists; empty when it cannot be read.
QString organisationName(store::Session& session);

} // namespace wz::masterdata
