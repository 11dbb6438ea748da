// Fuzz target for the e-prescription export reader: any bytes must either be refused as a
// file that cannot be taken in (UnreadableExport) or read line by line into columns of their
// width, every text convertible for the tables and every value through the normalisations.
#include "eprescription/eveny_columns.h"
#include "eprescription/export_reader.h"
#include "eprescription/selection.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

using namespace wz::eprescription;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::vector<ExportColumn> columns = exportColumns();
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    try {
        ExportReader reader(bytes, columns, "fuzz.csv");
        ExportLine line;
        size_t sink = 0;
        while (reader.next(line)) {
            if (line.text.size() != columns.size() || line.dates.size() != columns.size())
                std::abort();
            for (size_t c = 0; c < columns.size(); ++c) {
                const std::string& t = line.text[c];
                if (t.size() > size_t(columns[c].width)) std::abort();
                if (!line.dates[c].empty() && !line.dates[c].valid()) std::abort();
                sink += windows1250ToUtf8(t).size();
                sink += normaliseId(t).size() + normaliseCode(t).size();
                sink += normaliseStampSerial(t).size() + zeroFilled(t, 9).size();
                sink += size_t(hundredthsOf(t) & 1) + size_t(jognum(t));
            }
            sink += statusSelected(line.text[0]);
        }
        if (sink == size_t(-1)) std::abort(); // keeps the work from being optimised away
    } catch (const UnreadableExport&) {
    }
    return 0;
}
