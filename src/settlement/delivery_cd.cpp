/*
 * Writes the two settlement files into the main directory, starts the external CD writer on them
 * and polls until it has finished or the time is up. Two signs are watched together: the lock on
 * the program file and the status file the writer leaves. The files written for it are removed on
 * every way out, and the serial number is stored only after the status file reports success.
 */
#include "settlement/delivery_cd.h"

#include "core/platform/process.h"
#include "settlement/file_names.h"
#include "settlement/settlement_file.h"

#include <fcntl.h>
#include <fstream>
#include <sys/file.h>
#include <thread>
#include <unistd.h>

namespace wz::settlement {

namespace fs = std::filesystem;

namespace {

constexpr const char* kStatusFile = "createcd.sta";

// The first line must be exactly "0", with or without a line end after it. A missing or empty file
// counts as failure.
bool writerSaidOk(const fs::path& status) {
    std::ifstream in(status);
    std::string first;
    return in && std::getline(in, first) && first == "0";
}

} // namespace

bool writerBusy(const fs::path& program) {
    const int fd = ::open(program.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    // Tries the lock without waiting. If it is granted nobody else holds it, and closing the
    // descriptor releases it at once. A program file that cannot be opened counts as not busy.
    const bool busy = ::flock(fd, LOCK_EX | LOCK_NB) != 0;
    ::close(fd);
    return busy;
}

bool deliverToCd(const CdWriter& writer, const CdTarget& target, const SettlementOutput& out,
                 const DeliveryContext& ctx, const std::function<void()>& started) {
    auto fail = [&ctx] {
        if (ctx.messages) ctx.messages->warning("Sikertelen TB. elszámolás készítés!", "");
        return false;
    };
    const auto d = decadeOrError(ctx);
    // decadeOrError has already shown its box, so the general failure message is left out.
    if (!d) return false;
    if (ctx.messages) ctx.messages->warning("Kérem tegyen be egy üres CD lemezt a meghajtóba!", "");
    // The check is optional: without a callback the disc is taken as it is.
    if (target.empty && !target.empty()) {
        if (ctx.messages)
            ctx.messages->error("A betett CD nem üres!\n\nA TB lemez készítése sikertelen!",
                                "Hiba");
        return fail();
    }
    const FileNames names = driveNames(ctx.datum1, *d, 1, ctx.evan);
    const fs::path header = writer.mainDir / names.header, items = writer.mainDir / names.items;
    const fs::path status = writer.mainDir / kStatusFile;
    // Declared before the files are written, so a half-finished pair is removed as well. Removal
    // errors are ignored.
    struct Cleanup {
        fs::path a, b;
        ~Cleanup() {
            std::error_code ec;
            fs::remove(a, ec);
            fs::remove(b, ec);
        }
    } cleanup{header, items};
    std::error_code ec;
    // A status file of an earlier run would otherwise end the wait at once and be read as this
    // run's result.
    fs::remove(status, ec);
    try {
        writeSettlementFile(header.string(), {out.header});
        writeSettlementFile(items.string(), out.items);
    } catch (const store::StoreError&) {
        return fail();
    }
    if (started) started();
    const std::string title = "CD írás - " + names.header + " + " + names.items;
    core::BackgroundProgram run(writer.program, {"-r:" + target.drive, names.header, names.items},
                                writer.mainDir);
    if (!run.started()) return fail();
    const auto begin = std::chrono::steady_clock::now();
    // The writer has ended when its lock is gone and it has left its word.
    while (writerBusy(writer.program) || !fs::exists(status, ec)) {
        // Tested once per interval, so the stop can come up to about one interval late.
        if (std::chrono::steady_clock::now() - begin > writer.timeout) {
            // Stopped, so no disc or image appears after the failure was reported.
            run.stop();
            // What the writer started dies a moment after it: wait (briefly) until its lock on
            // the program file is gone, so no part of it still writes when we report.
            const auto killed = std::chrono::steady_clock::now();
            while (writerBusy(writer.program) &&
                   std::chrono::steady_clock::now() - killed < std::chrono::seconds(5))
                std::this_thread::sleep_for(writer.interval);
            fs::remove(fs::path(target.drive) / "tbcd.iso.part", ec);
            if (ctx.progress) ctx.progress->hide();
            if (ctx.messages) ctx.messages->error("Időtúllépés.", title);
            return fail();
        }
        if (ctx.progress)
            ctx.progress->show(title, names.header + " + " + names.items + " írás...");
        std::this_thread::sleep_for(writer.interval);
    }
    if (ctx.progress) ctx.progress->hide();
    run.wait();
    const bool ok = writerSaidOk(status);
    fs::remove(status, ec);
    if (!ok) return fail();
    if (ctx.storeSerial) ctx.storeSerial();
    if (ctx.messages) ctx.messages->warning("Sikeres TB lemez készítés!", "");
    return true;
}

} // namespace wz::settlement
