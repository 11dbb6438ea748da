#include "settlement/file_check_save.h"

#include "core/store/io/whole_file.h"

#include <filesystem>

namespace wz::settlement {
namespace {

constexpr int64_t kRecordsPerDiskette = 3600;

std::string atWidth(std::string s, int width) {
    // Pads and cuts alike: at width 4, "12" gains two blanks and "12345" becomes "1234".
    s.resize(size_t(width), ' ');
    return s;
}

CheckSave save(const std::string& rewrite, uint64_t written, const std::string& checkedPath,
               const char* savedText, core::Messages& messages) {
    std::error_code ec;
    const auto checkedSize = std::filesystem::file_size(checkedPath, ec);
    if (!ec && checkedSize == written) {
        store::copyWholeFile(rewrite, checkedPath);
        messages.information(savedText, "Rendben");
        return CheckSave::Saved;
    }
    messages.information(checkedPath + "\r\n" + rewrite + "\r\n\r\nNem történt változtatás.",
                         "Rekordhossz eltérés !");
    return CheckSave::SizeDiffers;
}

std::string rewritePath(const std::string& mainDir, const char* name) {
    return (std::filesystem::path(mainDir) / name).string();
}

} // namespace

std::string headerCheckBytes(const HeaderCheck& header) {
    std::string out;
    const auto& fields = headerCheckFields();
    for (size_t i = 0; i < fields.size(); ++i) {
        // Non-digits are dropped, leading zeros stripped and the rest padded to six: " 42" gives
        // "000042", a value without digits "000000".
        if (fields[i].name == "tetdb") {
            std::string digits;
            for (char c : header.values[i])
                if (c >= '0' && c <= '9') digits += c;
            digits = digits.empty() ? "0" : digits;
            const size_t start = digits.find_first_not_of('0');
            digits = start == std::string::npos ? "0" : digits.substr(start);
            out += digits.size() >= 6 ? digits.substr(digits.size() - 6)
                                      : std::string(6 - digits.size(), '0') + digits;
        } else {
            out += atWidth(header.values[i], fields[i].width);
        }
    }
    out += "\r\n\x1A";
    return out;
}

void writeItemCheck(const ItemCheck& items, const std::function<void(std::string_view)>& sink) {
    constexpr size_t kPiece = 1 << 20;
    std::string out;
    out.reserve(kPiece + itemLineLength(items.pecset6()) + 1);
    for (size_t r = 0; r < items.recordCount(); ++r) {
        if (items.recordEdited(r))
            for (size_t c = 0; c < items.fieldCount(); ++c) out += items.field(r, c);
        else
            out += items.loadedRecord(r);
        out += "\r\n";
        if (out.size() >= kPiece) {
            sink(out);
            out.clear();
        }
    }
    out += '\x1A';
    sink(out);
}

std::string itemCheckBytes(const ItemCheck& items) {
    std::string out;
    out.reserve(size_t(itemCheckSize(items)));
    writeItemCheck(items, [&](std::string_view piece) { out += piece; });
    return out;
}

uint64_t itemCheckSize(const ItemCheck& items) {
    return uint64_t(items.recordCount()) * itemLineLength(items.pecset6()) + 1;
}

CheckSave saveHeaderCheck(const HeaderCheck& header, const std::string& checkedPath,
                          const std::string& mainDir, core::Messages& messages) {
    const std::string rewrite = rewritePath(mainDir, "fejmod.txt");
    const std::string bytes = headerCheckBytes(header);
    store::writeWholeFile(rewrite, bytes);
    return save(rewrite, bytes.size(), checkedPath, "A jelentés fejadatok módosultak.", messages);
}

CheckSave saveItemCheck(const ItemCheck& items, const std::string& checkedPath,
                        const std::string& mainDir, core::Messages& messages) {
    const std::string rewrite = rewritePath(mainDir, "frgmod.txt");
    uint64_t written = 0;
    store::writeWholeFileBy(rewrite, [&](store::File& f) {
        writeItemCheck(items, [&](std::string_view piece) {
            f.writeAt(written, std::span<const uint8_t>(
                                   reinterpret_cast<const uint8_t*>(piece.data()), piece.size()));
            written += piece.size();
        });
    });
    return save(rewrite, written, checkedPath, "A jelentés tételadatok módosultak.", messages);
}

std::optional<int> recordForItemNumber(int64_t typed, int recordCount,
                                       const std::string& checkedPath, bool onDriveA) {
    int64_t first = 0;
    if (onDriveA) {
        // "FRG" + mm + d + nn: the diskette number is the two characters before the extension.
        const std::string stem = std::filesystem::path(checkedPath).stem().string();
        // Stays 0 when the name does not end in two digits, and the number is then refused.
        int nn = 0;
        if (stem.size() >= 2) {
            const char a = stem[stem.size() - 2], b = stem[stem.size() - 1];
            if (a >= '0' && a <= '9' && b >= '0' && b <= '9') nn = (a - '0') * 10 + (b - '0');
        }
        if (nn < 1) return std::nullopt;
        // Diskette 2 gives first = 3600, so typed 3601 is record 1 and 3600 is refused. Off drive
        // A first stays 0 and the typed number is itself the record number.
        first = (nn - 1) * kRecordsPerDiskette;
    }
    if (typed <= first || typed > first + recordCount) return std::nullopt;
    return int(typed - first);
}

} // namespace wz::settlement
