/*
 * Puts a run's header line and item lines on disk in three ways: a plain copy into a directory,
 * the e-report directory, and a drive that may be split over several diskettes. Each way first
 * turns the settlement frequency and the period's end into a decade digit, without which no file
 * name can be built, and then writes the header before the items. The last two show a wait window
 * for each file, report the result as a message and call storeSerial only after success.
 */
#include "settlement/delivery.h"

#include "core/rules/text.h"
#include "settlement/file_names.h"
#include "settlement/header_record.h"
#include "settlement/record.h"
#include "settlement/settlement_file.h"

#include <cctype>
#include <filesystem>

namespace wz::settlement {

namespace {

// Adds a separator only where one is lacking: "a" and "a/" both give "a/x" for "x". An empty
// directory gives the bare name, not "/x".
std::string join(const std::string& dir, const std::string& name) {
    if (dir.empty()) return name;
    const char last = dir.back();
    return last == '/' || last == '\\' ? dir + name : dir + "/" + name;
}

// Writes one file under the wait window titled "Másolás" showing its path.
void writeShown(const DeliveryContext& ctx, const std::string& path,
                const std::vector<std::string>& lines, size_t first = 0, size_t count = SIZE_MAX) {
    if (ctx.progress) ctx.progress->show("Másolás", path);
    try {
        writeSettlementFile(path, lines, first, count);
    } catch (...) {
        // The window must go away on failure too. The rethrow leaves the verdict to the caller.
        if (ctx.progress) ctx.progress->hide();
        throw;
    }
    if (ctx.progress) ctx.progress->hide();
}

// Overwrites two characters in place, so the fixed-width header keeps its length. A header too
// short to hold the field, such as the empty one of a run without a header row, is returned
// unchanged.
std::string withDiskettes(std::string header, int diskettes) {
    const auto off = static_cast<size_t>(Layout::header().offset("floppydb"));
    if (header.size() >= off + 2) header.replace(off, 2, core::strzero(diskettes, 2));
    return header;
}

} // namespace

std::optional<char> decadeOrError(const DeliveryContext& ctx) {
    auto d = decadeDigit(ctx.tbdb, ctx.datum2);
    if (!d && ctx.messages)
        ctx.messages->error(unknownFrequencyText(ctx.tbdb), kProcessingErrorTitle);
    return d;
}

SettlementOutput readSettlementOutput(store::Session& session) {
    SettlementOutput out;
    auto header = tableLines(session.table("tbfej"));
    // Only the first row counts. An empty table leaves the header an empty string.
    if (!header.empty()) out.header = header.front();
    out.items = tableLines(session.table("tbforg"));
    return out;
}

std::optional<WrittenFiles> writeTbfelad(const std::string& dir, const SettlementOutput& out,
                                         const DeliveryContext& ctx) {
    // Asks decadeDigit directly, so an unknown frequency gives no error box here. A StoreError
    // goes on to the caller.
    const auto d = decadeDigit(ctx.tbdb, ctx.datum2);
    if (!d) return std::nullopt;
    const FileNames names = tbfeladNames(ctx.datum1, *d);
    WrittenFiles w{join(dir, names.header), join(dir, names.items)};
    writeSettlementFile(w.header, {out.header});
    writeSettlementFile(w.items, out.items);
    return w;
}

bool e_lemez(const std::string& tbutv, const SettlementOutput& out, const DeliveryContext& ctx) {
    const auto d = decadeOrError(ctx);
    if (!d) return false;
    const FileNames names = ereportNames(ctx.datum1, *d);
    const std::string header = join(tbutv, names.header), items = join(tbutv, names.items);
    try {
        writeShown(ctx, header, {out.header});
        writeShown(ctx, items, out.items);
        copySettlementFile(items, shortCopyName(items));
    } catch (const store::StoreError&) {
        // Judged below by what is on disk.
    }
    namespace fs = std::filesystem;
    std::error_code ec;
    // With an error code, a failed look-up counts as absent and does not throw. A failure of the
    // short copy alone does not change the result.
    const bool ok = fs::exists(header, ec) && fs::exists(items, ec);
    if (ok && ctx.storeSerial) ctx.storeSerial();
    if (ctx.messages)
        ctx.messages->warning(
            ok ? "Sikeres TB. elszámolás készítés!" : "Sikertelen TB. elszámolás készítés!", "");
    return ok;
}

bool deliverToDrive(const DriveTarget& drive, DriveAccess& access, const SettlementOutput& out,
                    const DeliveryContext& ctx) {
    const auto d = decadeOrError(ctx);
    if (!d) return false;
    // toupper needs an unsigned char value, as a negative char would be undefined.
    const char letter = static_cast<char>(std::toupper(static_cast<unsigned char>(drive.letter)));
    const bool diskette = letter == 'A' || letter == 'B';
    // Drive B, and an A that is not removable, still get the prompt and the checks but receive all
    // items in one file.
    const bool split = letter == 'A' && drive.removable;
    const int diskettes = split ? disketteCount(static_cast<int64_t>(out.items.size())) : 1;
    const std::string header = withDiskettes(out.header, diskettes);

    bool ok = true;
    std::string lastItems;
    try {
        size_t next = 0;
        int number = 1;
        // The body runs at least once, so an empty item list still yields a header and an item
        // file. With 8000 items on a split drive, the passes start at 0, 3600 and 7200, and the
        // third takes the remaining 800.
        do {
            if (diskette) {
                if (ctx.messages)
                    ctx.messages->warning("Kérem tegye be az " + std::to_string(number) +
                                              ". lemezt a meghajtóba!",
                                          "");
                // Checked again for every diskette. A refusal ends the run, while diskettes
                // already written stay as they are.
                if (!access.ready() || !access.empty()) {
                    if (ctx.messages) ctx.messages->error("A TB lemez másolása sikertelen!", "");
                    ok = false;
                    break;
                }
            }
            const FileNames names = driveNames(ctx.datum1, *d, number, ctx.evan);
            writeShown(ctx, join(drive.root, names.header), {header});
            lastItems = join(drive.root, names.items);
            const size_t count =
                split ? static_cast<size_t>(kRecordsPerDiskette) : out.items.size();
            writeShown(ctx, lastItems, out.items, next, count);
            next += count;
            ++number;
        } while (next < out.items.size());
        // Only the last item file gets the short copy, on the medium still in the drive.
        if (ok) copySettlementFile(lastItems, shortCopyName(lastItems));
    } catch (const store::StoreError&) {
        ok = false;
    }
    if (ok && ctx.storeSerial) ctx.storeSerial();
    if (ctx.messages)
        ctx.messages->warning(
            ok ? "Sikeres TB lemez készítés!" : "Sikertelen TB. elszámolás készítés!", "");
    return ok;
}

void storeSerialNumber(store::Table& ceg, int64_t tbsorsz) {
    ceg.goTop();
    // Without a record there is nothing to replace, and none is added.
    if (ceg.eof()) return;
    ceg.replace("tbsorsz", store::Value(store::Decimal(tbsorsz, 0)));
}

} // namespace wz::settlement
