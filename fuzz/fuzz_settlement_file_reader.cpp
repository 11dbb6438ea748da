// Fuzz target for the readers of the file check: any bytes read as a header file either load
// the ten fields at their widths or are refused with a message; read as an item file in
// either layout they load whole records (a damaged end gives one marker record), and what
// loaded is written back to exactly the bytes the records hold.
#include "settlement/file_check_reader.h"
#include "settlement/file_check_save.h"

#include <cstdint>
#include <cstdlib>
#include <string_view>

using namespace wz::settlement;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    ParseError error;
    if (auto h = parseHeaderBytes(bytes, "FEJ.TXT", error)) {
        const auto& fields = headerCheckFields();
        if (h->values.size() != fields.size()) std::abort();
        for (size_t i = 0; i < fields.size(); ++i)
            if (h->values[i].size() != size_t(fields[i].width)) std::abort();
        if (headerCheckBytes(*h).size() != 54) std::abort();
    } else if (error.text.empty()) {
        std::abort();
    }
    for (bool pecset6 : {false, true}) {
        std::optional<ParseError> itemError;
        ItemCheck items = parseItemBytes(bytes, pecset6, "FRG.TXT", itemError);
        if (items.markerAppended != itemError.has_value()) std::abort();
        const size_t line = pecset6 ? 402 : 384;
        const size_t whole = size / line;
        if (items.recordCount() != whole + (items.markerAppended ? 1 : 0)) std::abort();
        const std::string written = itemCheckBytes(items);
        if (written.size() != items.recordCount() * line + 1) std::abort();
        if (written.size() != itemCheckSize(items)) std::abort();
        // The total summed while cutting is the one the records give.
        if (supportTotal(items) != items.ftsum) std::abort();
        // Without damage, a file of whole lines and its closing byte comes back as it was,
        // apart from what stood where the line ends belong.
        if (!items.markerAppended && size == whole * line + 1) {
            for (size_t r = 0; r < whole; ++r)
                if (bytes.substr(r * line, line - 2) !=
                    std::string_view(written).substr(r * line, line - 2))
                    std::abort();
        }
        // Cut in two blocks anywhere, the bytes give the same records.
        if (size > 0) {
            ItemFileCutter cutter(pecset6, "FRG.TXT");
            cutter.feed(bytes.substr(0, size / 3));
            cutter.feed(bytes.substr(size / 3));
            std::optional<ParseError> again;
            if (itemCheckBytes(cutter.finish(again)) != written) std::abort();
        }
    }
    return 0;
}
