/*
 * Writes a run's header and item records as the tbfelad copy, into the e-report directory or onto
 * a drive, and passes disc jobs to deliverToCd. deliver picks the route by the medium's kind. A
 * route first works out the decade digit, since the file names depend on it, then writes the files
 * and last calls storeDeliveredSerial, so the serial number does not move on before the files are
 * there. A DeliveryFailure becomes a message and false, except in writeTbfelad, which lets it
 * through and stores no serial number.
 */
#include "settlement/delivery.h"

#include "core/rules/text.h"
#include "core/store/store_error.h"
#include "settlement/delivery_cd.h"
#include "settlement/file_names.h"
#include "settlement/header_record.h"
#include "settlement/record.h"
#include "settlement/settlement_file.h"

#include <cctype>
#include <filesystem>

namespace wz::settlement {

namespace {

constexpr std::string_view kDeliveryTitle = "TB lemez készítés";
constexpr std::string_view kDriveFailed = "Sikertelen TB. elszámolás készítés!";

// An empty `dir` gives the bare name, and a separator already at the end is not doubled: "out" and
// "out/" both lead to "out/x".
std::string join(const std::string& dir, const std::string& name) {
    if (dir.empty()) return name;
    const char last = dir.back();
    return last == '/' || last == '\\' ? dir + name : dir + "/" + name;
}

// Writes one delivery's files as one under the wait window titled "Másolás" showing the item
// file's path.
void writeShown(const DeliveryContext& ctx, const std::string& dir,
                const std::vector<FileToWrite>& files) {
    // The window takes its text from the last entry, so `files` must not be empty and its order
    // decides what the user sees.
    if (ctx.progress) ctx.progress->show("Másolás", join(dir, files.back().name));
    try {
        writeFileSet(dir, files);
    } catch (...) {
        // A failed write must close the window too, before the caller shows its error box.
        if (ctx.progress) ctx.progress->hide();
        throw;
    }
    if (ctx.progress) ctx.progress->hide();
}

std::string withDiskettes(std::string header, int diskettes) {
    const auto off = static_cast<size_t>(Layout::header().offset("floppydb"));
    // Overwrites two characters in place, so the fields behind them keep their offsets. A header
    // too short to hold the field, an empty one included, is left as it is.
    if (header.size() >= off + 2) header.replace(off, 2, core::strzero(diskettes, 2));
    return header;
}

std::string fileName(const std::string& path) {
    return std::filesystem::path(path).filename().string();
}

// The reason in an error box, then the delivery's own closing word.
bool failed(const DeliveryContext& ctx, const std::string& why, std::string_view closing) {
    // An empty `why` means the reason is already on the screen, so just the closing word follows.
    if (ctx.messages) {
        if (!why.empty()) ctx.messages->error(why, kDeliveryTitle);
        ctx.messages->warning(closing, "");
    }
    return false;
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
    // With no record in tbfej the header stays empty and the items are still read.
    if (!header.empty()) out.header = header.front();
    store::Table& tbforg = session.table("tbforg");
    const size_t len = tbforg.header().recordLength;
    // The session's table may be used elsewhere too, so its order is put back after the pass.
    const std::string saveOrder = tbforg.order();
    tbforg.setOrder("");
    for (tbforg.goTop(); !tbforg.eof(); tbforg.skip()) {
        const auto* bytes = reinterpret_cast<const char*>(tbforg.recordBytes());
        out.items.push_back(std::string_view(bytes + 1, len - 1)); // past the deleted mark
    }
    tbforg.setOrder(saveOrder);
    return out;
}

std::optional<WrittenFiles> writeTbfelad(const std::string& dir, const SettlementOutput& out,
                                         const DeliveryContext& ctx) {
    // Asks decadeDigit directly, so an unknown frequency brings up no message box here.
    const auto d = decadeDigit(ctx.tbdb, ctx.datum2);
    if (!d) return std::nullopt;
    const FileNames names = tbfeladNames(ctx.datum1, *d);
    writeFileSet(
        dir, {{names.header, settlementFileBytes({out.header})}, {names.items, {}, &out.items}});
    return WrittenFiles{join(dir, names.header), join(dir, names.items)};
}

bool e_lemez(const std::string& tbutv, const SettlementOutput& out, const DeliveryContext& ctx) {
    const auto d = decadeOrError(ctx);
    if (!d) return false;
    const FileNames names = ereportNames(ctx.datum1, *d);
    try {
        // The short copy carries the same records as the item file; being last, it is the name
        // shown in the wait window.
        writeShown(ctx, tbutv,
                   {{names.header, settlementFileBytes({out.header})},
                    {names.items, {}, &out.items},
                    {fileName(shortCopyName(names.items)), {}, &out.items}});
    } catch (const DeliveryFailure& e) {
        return failed(ctx, e.what(), "Sikertelen TB. elszámolás készítés!");
    }
    // storeDeliveredSerial has said the reason itself, hence the empty text. The delivered files
    // stay where they are.
    if (!storeDeliveredSerial(ctx)) return failed(ctx, {}, "Sikertelen TB. elszámolás készítés!");
    if (ctx.messages) ctx.messages->warning("Sikeres TB. elszámolás készítés!", "");
    return true;
}

bool deliverToDrive(const Medium& medium, DriveAccess* access, const SettlementOutput& out,
                    const DeliveryContext& ctx) {
    const auto d = decadeOrError(ctx);
    if (!d) return false;
    // Lets 'a' count as drive A. The cast is needed because toupper is undefined for negative char
    // values.
    const char letter = static_cast<char>(std::toupper(static_cast<unsigned char>(medium.letter)));
    const bool diskette = medium.kind == Medium::Kind::Diskette;
    const bool split = diskette && letter == 'A';
    // The count stands in the header, which is built once and repeated on each diskette, so it
    // must be known before the first one is written.
    const int diskettes = split ? disketteCount(static_cast<int64_t>(out.items.size())) : 1;
    const std::string header = settlementFileBytes({withDiskettes(out.header, diskettes)});

    try {
        size_t next = 0;
        int number = 1;
        // The body runs at least once, so a run without items still writes its files. On drive A
        // 8000 items take three rounds, `next` going 3600, 7200, 10800; exactly 7200 items end
        // after two, with no empty third diskette. Without splitting, one round covers the whole
        // list.
        do {
            if (diskette) {
                if (ctx.messages)
                    ctx.messages->warning("Kérem tegye be az " + std::to_string(number) +
                                              ". lemezt a meghajtóba!",
                                          "");
                // A drive that is not ready is not asked whether it is empty. Refusing a later
                // diskette ends the whole job: those already written stay, but the serial number
                // is not stored.
                if (access && (!access->ready() || !access->empty())) {
                    if (ctx.messages) ctx.messages->error("A TB lemez másolása sikertelen!", "");
                    return failed(ctx, {}, kDriveFailed);
                }
            }
            const FileNames names = driveNames(ctx.datum1, *d, number, ctx.evan);
            const size_t count =
                split ? static_cast<size_t>(kRecordsPerDiskette) : out.items.size();
            // Built before `next` moves on, so it starts at this diskette's first record. The last
            // range may reach past the end, as 7200 plus 3600 does for 8000 items.
            const FileToWrite items{names.items, {}, &out.items, next, count};
            next += count;
            ++number;
            std::vector<FileToWrite> files{{names.header, header}, items};
            // The ".tx" copy goes with the last item file only.
            if (next >= out.items.size()) {
                // The copy keeps the range of `items`, so in a split delivery it holds the last
                // diskette's records, not the whole run.
                files.push_back(items);
                files.back().name = fileName(shortCopyName(names.items));
            }
            writeShown(ctx, medium.root, files);
        } while (next < out.items.size());
    } catch (const DeliveryFailure& e) {
        return failed(ctx, e.what(), kDriveFailed);
    }
    if (!storeDeliveredSerial(ctx)) return failed(ctx, {}, kDriveFailed);
    if (ctx.messages) ctx.messages->warning("Sikeres TB lemez készítés!", "");
    return true;
}

bool deliver(const Medium& medium, const SettlementOutput& out, const DeliveryContext& ctx,
             const DeliveryServices& services) {
    switch (medium.kind) {
    case Medium::Kind::Ereport:
        return e_lemez(medium.root, out, ctx);
    case Medium::Kind::Diskette:
    case Medium::Kind::Removable:
    case Medium::Kind::Fixed:
    case Medium::Kind::Folder:
        return deliverToDrive(medium, services.diskette, out, ctx);
    case Medium::Kind::Disc:
    case Medium::Kind::Image:
        // The writer is dereferenced below, so a setup without one ends here, before any file is
        // written.
        if (!services.writer) return failed(ctx, "A CD író program nincs beállítva.", kDriveFailed);
        return deliverToCd(*services.writer,
                           {medium.root, services.discEmpty, medium.kind == Medium::Kind::Image},
                           out, ctx, services.writerStarted);
    }
    // Reached when `kind` holds a value outside the enumerators, which counts as a failed
    // delivery.
    return false;
}

bool storeDeliveredSerial(const DeliveryContext& ctx) {
    try {
        // With no callback set there is nothing to store and the delivery counts as complete.
        // Exceptions other than StoreError pass through to the caller.
        if (ctx.storeSerial) ctx.storeSerial();
        return true;
    } catch (const store::StoreError& e) {
        if (ctx.messages)
            ctx.messages->error(
                std::string("Az állományok elkészültek, de a TB elszámolás sorszáma nem "
                            "menthető: ") +
                    (e.code() == store::ErrorCode::Locked
                         ? std::string("a cég adatait egy másik munkaállomáson éppen módosítják.")
                         : std::string(e.what())),
                kDeliveryTitle);
        return false;
    }
}

void storeSerialNumber(store::Table& ceg, int64_t tbsorsz) {
    // Works on the first record in the table's current order; an empty table is left alone without
    // an error.
    ceg.goTop();
    if (ceg.eof()) return;
    ceg.replace("tbsorsz", store::Value(store::Decimal(tbsorsz, 0)));
}

} // namespace wz::settlement
