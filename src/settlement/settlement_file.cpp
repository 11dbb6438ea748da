#include "settlement/settlement_file.h"

#include "core/store/store_error.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>

namespace wz::settlement {

std::vector<std::string> tableLines(store::Table& table) {
    std::vector<std::string> lines;
    const size_t len = table.header().recordLength;
    const std::string saveOrder = table.order();
    table.setOrder("");
    for (table.goTop(); !table.eof(); table.skip()) {
        const auto* bytes = reinterpret_cast<const char*>(table.recordBytes());
        lines.emplace_back(bytes + 1, len - 1); // past the deleted mark
    }
    table.setOrder(saveOrder);
    return lines;
}

namespace {

[[noreturn]] void fail(const std::string& path, const std::string& what) {
    throw store::StoreError(store::ErrorCode::Io, path, what + ": " + std::strerror(errno));
}

void writeAtomically(const std::string& path, const std::string& bytes) {
    const std::string tmp = path + ".wztmp";
    {
        std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
        if (!out) fail(path, "cannot create the settlement file");
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        out.flush();
        if (!out) {
            out.close();
            std::remove(tmp.c_str());
            fail(path, "cannot write the settlement file");
        }
    }
    std::error_code ec;
    std::filesystem::rename(tmp, path, ec);
    if (ec) {
        std::filesystem::remove(tmp, ec);
        throw store::StoreError(store::ErrorCode::Io, path,
                                "cannot rename the settlement file into place");
    }
}

} // namespace

void writeSettlementFile(const std::string& path, const std::vector<std::string>& lines,
                         size_t first, size_t count) {
    std::string bytes;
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
    writeAtomically(path, bytes);
}

void copySettlementFile(const std::string& from, const std::string& to) {
    std::ifstream in(from, std::ios::binary);
    if (!in) fail(from, "cannot read the settlement file");
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    writeAtomically(to, bytes);
}

} // namespace wz::settlement
