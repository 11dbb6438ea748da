/*
 * Turns table records into text lines and writes lines or whole files through
 * store::writeWholeFile. A caller takes the list from tableLines once and can write any slice of
 * it with writeSettlementFile, so one pass over the table can serve several files.
 */
#include "settlement/settlement_file.h"

#include "core/store/io/whole_file.h"
#include "core/store/store_error.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>

namespace wz::settlement {

std::vector<std::string> tableLines(store::Table& table) {
    std::vector<std::string> lines;
    const size_t len = table.header().recordLength;
    const std::string saveOrder = table.order();
    table.setOrder("");
    for (table.goTop(); !table.eof(); table.skip()) {
        const auto* bytes = reinterpret_cast<const char*>(table.recordBytes());
        // Trailing blanks stay, so all lines of a table have the same length.
        lines.emplace_back(bytes + 1, len - 1); // past the deleted mark
    }
    table.setOrder(saveOrder);
    return lines;
}

void writeSettlementFile(const std::string& path, const std::vector<std::string>& lines,
                         size_t first, size_t count) {
    std::string bytes;
    // Clamped by subtraction, as first + count would wrap with the default count. With 10 lines,
    // first 8 and count 5 the end is 10.
    const size_t end =
        first >= lines.size() ? first : first + std::min(count, lines.size() - first);
    size_t total = 1;
    for (size_t i = first; i < end; ++i) total += lines[i].size() + 2;
    bytes.reserve(total);
    for (size_t i = first; i < end; ++i) {
        bytes += lines[i];
        bytes += "\r\n";
    }
    bytes += '\x1A';
    store::writeWholeFile(path, bytes);
}

void copySettlementFile(const std::string& from, const std::string& to) {
    std::ifstream in(from, std::ios::binary);
    if (!in)
        throw store::StoreError(store::ErrorCode::Io, from,
                                std::string("cannot read the settlement file: ") +
                                    std::strerror(errno));
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The iterators stop at a read error as they do at the end of the file; this check keeps a
    // shortened copy from being written.
    if (in.bad())
        throw store::StoreError(store::ErrorCode::Io, from, "cannot read the settlement file");
    store::writeWholeFile(to, bytes);
}

} // namespace wz::settlement
