#include "settlement/ereport_handoff.h"

#include "core/platform/files.h"
#include "core/platform/held_secret_file.h"
#include "core/platform/process.h"
#include "core/platform/sealed_secret.h"
#include "core/platform/stored_password.h"
#include "core/platform/user_key.h"
#include "core/rules/text.h"
#include "core/store/store_error.h"
#include "core/store/transaction_guard.h"

namespace wz::settlement {

namespace fs = std::filesystem;

std::string handoffText(const HandoffAccount& a) {
    // Works on a copy. Several trailing separators all go, "/tb//" becoming "/tb", but a lone "/"
    // stays because one character is always kept.
    std::string dir = a.tbutv;
    while (dir.size() > 1 && (dir.back() == '/' || dir.back() == '\\')) dir.pop_back();
    std::string out;
    for (std::string_view line :
         {std::string_view(core::trim(a.user)), std::string_view(core::trim(a.password)),
          std::string_view(dir), std::string_view(a.tbkod),
          std::string_view(core::trim(a.gyfnev))}) {
        out.append(line);
        out += '\r';
    }
    return out;
}

HandoffResult handOff(const fs::path& ejelentDir, const fs::path& program,
                      const HandoffAccount& account, core::Messages& messages) {
    if (!core::fileExists(program)) {
        messages.error(program.string(), kMissingComponentTitle);
        return HandoffResult::MissingProgram;
    }
    // Held while the program runs and removed however the hand-off ends; one left by a killed
    // run is removed at the next start.
    const core::HeldSecretFile file(core::entryPath(ejelentDir, kHandoffFileName),
                                    handoffText(account));
    const core::ProgramRun run =
        core::startProgram(program, {file.path().string()}, true, ejelentDir);
    return run.started ? HandoffResult::Ran : HandoffResult::NotStarted;
}

std::optional<std::string> ereportPassword(const fs::path& mainDir, std::string_view stored,
                                           PasswordPrompt& prompt,
                                           const std::function<void(const std::string&)>& store) {
    core::UserKey key(mainDir);
    if (auto k = key.key()) {
        if (auto opened = core::openStoredPassword(stored, *k, key)) {
            // The shifted form of an earlier version is read this once and stored sealed.
            if (opened->earlierForm) store(core::sealSecret(opened->clear, *k));
            return opened->clear;
        }
    }
    auto clear = prompt.askPassword();
    if (!clear) return std::nullopt;
    const std::string k = key.keyOrCreate();
    store(core::sealSecret(core::trimRight(*clear), k));
    return std::string(core::trimRight(*clear));
}

QueueReset resetQueue(store::Session& session, const fs::path& ejelentDir) {
    const auto path = core::findEntry(ejelentDir, kQueueTableName);
    if (!path) return QueueReset::NoQueue;
    try {
        store::Table& q = session.open(path->string(), store::openOptions("ejelent_q"));
        try {
            store::TransactionGuard tx(session);
            for (q.goTop(); !q.eof(); q.skip()) {
                const std::string sta(core::trim(q.text("sta")));
                if (sta.empty() || sta == "1") q.deleteRecord();
            }
            tx.commit();
        } catch (...) {
            session.becsuk("ejelent_q");
            throw;
        }
        session.becsuk("ejelent_q");
    } catch (const store::StoreError&) {
        return QueueReset::CannotOpen;
    }
    return QueueReset::Reset;
}

} // namespace wz::settlement
