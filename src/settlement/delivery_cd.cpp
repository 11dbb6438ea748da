/*
 * Puts the two settlement files into the main directory, has the external writer program burn them
 * or make an image, and turns its answer into messages. Two signals steer the wait: the lock on
 * the program file shows that the writer is running, and the status file holds its result. The
 * serial number is stored after a good result, and both files are removed on the way out, whatever
 * happened.
 */
#include "settlement/delivery_cd.h"

#include "core/platform/process.h"
#include "settlement/file_names.h"
#include "settlement/settlement_file.h"

#include <fcntl.h>
#include <fstream>
#include <sstream>
#include <sys/file.h>
#include <thread>
#include <unistd.h>

namespace wz::settlement {

namespace fs = std::filesystem;

namespace {

constexpr const char* kStatusFile = "createcd.sta";
constexpr std::string_view kDiscNotEmpty =
    "A betett CD nem üres!\n\nA TB lemez készítése sikertelen!";

// The writer's word: empty when the disc holds both files, otherwise why not, for the user.
// Its status line is "0", or "1 " with a reason word and the details.
std::string writerProblem(const fs::path& status, const CdTarget& target) {
    const std::string& drive = target.drive;
    std::ifstream in(status);
    std::string first;
    // A missing file and one without a first line both count as no answer, so silence is not taken
    // for success.
    if (!in || !std::getline(in, first)) return "A CD író program nem jelezte, hogy elkészült.";
    if (first == "0") return {};
    // For "1 busy sr0" the text from position 2 is "busy sr0" and the reason "busy". The length
    // test keeps substr from throwing on an empty line; the reason is then empty and the general
    // message at the end applies.
    std::istringstream words(first.size() > 2 ? first.substr(2) : std::string());
    std::string reason;
    words >> reason;
    // Must come before the plain "not-empty" test, which would otherwise answer for an image
    // folder as well and speak of a disc.
    if (reason == "not-empty" && target.image)
        return "A mappában már van egy CD kép (tbcd.iso): " + drive +
               ". Válasszon másik mappát, vagy törölje a régi képet!";
    if (reason == "not-empty") return std::string(kDiscNotEmpty);
    if (reason == "no-disc") return "Nincs lemez a CD íróban: " + drive;
    if (reason == "busy") return "A CD író foglalt (egy másik program használja): " + drive;
    if (reason == "not-blank") return "A CD íróban lévő lemez nem üres vagy nem írható: " + drive;
    return "A CD írása nem sikerült: " + first.substr(first.size() > 2 ? 2 : 0);
}

} // namespace

bool writerBusy(const fs::path& program) {
    // Close-on-exec keeps a program started meanwhile from inheriting the descriptor, and with it
    // the lock tried below.
    const int fd = ::open(program.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    // Tries for an exclusive lock without waiting; a refusal counts as busy. A lock that is
    // obtained goes again when the descriptor is closed.
    const bool busy = ::flock(fd, LOCK_EX | LOCK_NB) != 0;
    ::close(fd);
    return busy;
}

bool deliverToCd(const CdWriter& writer, const CdTarget& target, const SettlementOutput& out,
                 const DeliveryContext& ctx, const std::function<void()>& started) {
    // Called without a reason where the box has already been shown, as after a timeout. The
    // not-empty text is recognised by its wording and gets its own title.
    auto fail = [&ctx](const std::string& why = {}) {
        if (ctx.messages) {
            if (why == kDiscNotEmpty)
                ctx.messages->error(why, "Hiba");
            else if (!why.empty())
                ctx.messages->error(why, "TB lemez készítés");
            ctx.messages->warning("Sikertelen TB. elszámolás készítés!", "");
        }
        return false;
    };
    const auto d = decadeOrError(ctx);
    if (!d) return false;
    if (ctx.messages) ctx.messages->warning("Kérem tegyen be egy üres CD lemezt a meghajtóba!", "");
    // Asked after the prompt, when the user has had the chance to insert the disc, and before any
    // file is written.
    if (target.empty && !target.empty()) return fail(std::string(kDiscNotEmpty));
    const FileNames names = driveNames(ctx.datum1, *d, 1, ctx.evan);
    const fs::path header = writer.mainDir / names.header, items = writer.mainDir / names.items;
    const fs::path status = writer.mainDir / kStatusFile;
    // Stands before the write, so a set that fails to be written is cleaned up too. The error_code
    // calls keep the destructor from throwing.
    struct Cleanup {
        fs::path a, b;
        ~Cleanup() {
            std::error_code ec;
            fs::remove(a, ec);
            fs::remove(b, ec);
        }
    } cleanup{header, items};
    std::error_code ec;
    // A status left by an earlier run could end the wait too soon and pass its "0" off as this
    // disc's result.
    fs::remove(status, ec);
    try {
        writeFileSet(writer.mainDir.string(), {{names.header, settlementFileBytes({out.header})},
                                               {names.items, {}, &out.items}});
    } catch (const DeliveryFailure& e) {
        return fail(e.what());
    }
    if (started) started();
    const std::string title = "CD írás - " + names.header + " + " + names.items;
    core::BackgroundProgram run(writer.program, {"-r:" + target.drive, names.header, names.items},
                                writer.mainDir);
    if (!run.started()) return fail("A CD író program nem indítható: " + writer.program.string());
    const auto begin = std::chrono::steady_clock::now();
    // The writer has ended when its lock is gone and it has left its word.
    while (writerBusy(writer.program) || !fs::exists(status, ec)) {
        // With the default 5 s interval and 300 s limit this gives up after about 60 rounds. The
        // steady clock keeps a change of the system time from shifting the limit.
        if (std::chrono::steady_clock::now() - begin > writer.timeout) {
            // Stopped, so no disc or image appears after the failure was reported.
            run.stop();
            // What the writer started dies a moment after it: wait (briefly) until its lock on
            // the program file is gone, so no part of it still writes when we report.
            const auto killed = std::chrono::steady_clock::now();
            while (writerBusy(writer.program) &&
                   std::chrono::steady_clock::now() - killed < std::chrono::seconds(5))
                std::this_thread::sleep_for(writer.interval);
            // Drops a half-written image; where there is none, `ec` takes the error and the report
            // goes on.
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
    const std::string problem = writerProblem(status, target);
    fs::remove(status, ec);
    if (!problem.empty()) return fail(problem);
    // By now the disc is written, so a failure here leaves it as it is and just withholds the
    // success message.
    if (!storeDeliveredSerial(ctx)) return fail();
    if (ctx.messages) ctx.messages->warning("Sikeres TB lemez készítés!", "");
    return true;
}

} // namespace wz::settlement
