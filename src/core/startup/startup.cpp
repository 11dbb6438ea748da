/*
 * Takes a workstation from its main directory to the running main menu. run() calls prepare(),
 * whose steps depend on their order: listEntries fills listed_, which the organisation list and
 * the template copy read, and rootTable sets state_.maktualis, from which currentOrgDir() and the
 * search path follow. Table layouts are mostly checked under a shared opening and changed under an
 * exclusive one. WZ_ATTEMPT gives a failure the name of its step, and prepare() passes it to
 * handler_ and returns Result::Failed.
 */
#include "core/startup/startup.h"

#include "core/platform/drive_routines.h"
#include "core/platform/files.h"
#include "core/platform/held_secret_file.h"
#include "core/platform/settings.h"
#include "core/rules/crypt.h"
#include "core/rules/fs_routines.h"
#include "core/rules/ini.h"
#include "core/rules/text.h"
#include "core/schema/schema.h"
#include "core/startup/kilep.h"
#include "core/startup/restore_finish.h"
#include "core/store/io/dir_lookup.h"
#include "core/store/opened_tables.h"
#include "core/store/store_error.h"
#include "core/store/tag_catalog.h"

#include <array>

namespace wz::core {

namespace fs = std::filesystem;
using store::FieldSpec;
using store::Table;

namespace {

// Opens a table for the length of one upgrade and closes it again, also when the work fails.
template <class Work>
void withTable(store::Session& session, const fs::path& path, bool exclusive, Work&& work) {
    // The prefix keeps this short opening apart from one under the table's plain name, such as the
    // "ceg" that readOrganisationRecord opens.
    const std::string alias = "su_" + store::tableNameOf(path.string());
    Table& t = session.open(path.string(), store::openOptions(alias, "", exclusive));
    try {
        work(t);
    } catch (...) {
        session.close(alias);
        throw;
    }
    session.close(alias);
}

// Checks the layout over a shared open, so a colleague who has the table open does not stop
// this workstation's start; the table is taken exclusively only for an upgrade it lacks. The
// work checks again under the exclusive open: another workstation may have upgraded meanwhile.
template <class Needs, class Work>
void upgradeWhenNeeded(store::Session& session, const fs::path& path, Needs&& needs, Work&& work) {
    bool needed = false;
    // withTable has closed the shared opening by the time it returns, so the exclusive one does
    // not meet this session's own hold on the table.
    withTable(session, path, false, [&](Table& t) { needed = needs(t); });
    if (needed) withTable(session, path, true, std::forward<Work>(work));
}

bool lacksField(const Table& t, std::string_view name) {
    return t.fieldIndex(name) < 0;
}

// A missing field does not count as narrow, so widenWhenNarrower leaves it alone; a caller that
// needs the field must test lacksField too.
bool narrowerThan(const Table& t, std::string_view name, int length) {
    const int i = t.fieldIndex(name);
    return i >= 0 && t.field(i).length < length;
}

void addFieldWhenMissing(Table& t, const FieldSpec& spec) {
    if (t.fieldIndex(spec.name) < 0) t.addField(spec);
}

void widenWhenNarrower(Table& t, std::string_view name, int length) {
    if (narrowerThan(t, name, length)) t.widenField(name, length);
}

// Gives an empty text for a field that an older table lacks and for a table without a current
// record, so callers can read an empty or old ceg without tests of their own.
std::string textOf(Table& t, std::string_view name) {
    if (t.fieldIndex(name) < 0 || !t.hasRecord()) return {};
    return t.text(name);
}

// The first `width` characters of a UTF-8 text, as a C(width) field can hold them.
std::string fitText(std::string_view s, int width) {
    size_t i = 0;
    // Each round takes one lead byte and then its continuation bytes. With width 2, "őr1" is the
    // bytes C5 91 72 31: the first round ends at i = 2, the second at i = 3, and the result is
    // "őr". A cut after two bytes would have kept the "ő" alone.
    for (int n = 0; i < s.size() && n < width; ++n) {
        ++i;
        while (i < s.size() && (static_cast<unsigned char>(s[i]) & 0xC0) == 0x80) ++i;
    }
    return std::string(s.substr(0, i));
}

// The table and its index file gone, so it can be made anew with no trace of an old layout.
// Whether tbfej is missing, damaged or of an older layout. Held exclusively elsewhere, it is a
// settlement screen's, which made it of the present layout.
bool settlementHeaderNeedsCreating(store::Session& session, const fs::path& tbfej) {
    if (!fileExists(tbfej)) return true;
    bool old = false;
    try {
        withTable(session, tbfej, true, [&](Table& t) { old = !hasLayout(t, tableDefn("tbfej")); });
    } catch (const store::StoreError& e) {
        if (e.code() == store::ErrorCode::InUse) return false;
        // An I/O error says nothing about the table's layout, so it is passed on; answering true
        // would let the caller delete a table that may be whole.
        if (e.code() == store::ErrorCode::Io) throw;
        return true; // damaged: a work table, made anew
    }
    return old;
}

// The index goes first, so a stop between the two leaves a table without its index and not an
// index without its table.
void removeTableFiles(const fs::path& dbf) {
    removeFile(store::companionPath(dbf.string(), ".cdx"));
    removeFile(dbf);
}

std::string path(const fs::path& p) {
    return p.string();
}

} // namespace

// handler_ gets the caller's own state and session by reference, so both must outlive this object.
// After a failure the caller sees the handler's rollback, its closing of the tables and, in
// developer mode, its reset of the state.
Startup::Startup(fs::path mainDir, store::Session& session, RunState& state, StartupUi& ui,
                 ErrorUi& errorUi, const Clock& clock, const Volumes& volumes)
    : mainDir_(std::move(mainDir)), session_(session), state_(state), ui_(ui), clock_(clock),
      volumes_(volumes), handler_(state, session, errorUi) {}

fs::path Startup::dataDir() const {
    return entryPath(mainDir_, "DATA");
}

// Built from state_.maktualis at the moment of the call, so it is of use only after rootTable has
// filled that in.
fs::path Startup::currentOrgDir() const {
    return entryPath(mainDir_, state_.maktualis);
}

// The menu is shown on Ready alone. With the other results the run has already been closed down,
// by kilep for Declined and NoOrganisation and by the error handler for Failed, so the caller need
// not clean up again.
Startup::Result Startup::run() {
    const Result r = prepare();
    if (r != Result::Ready) return r;
    ui_.discardPendingKeys();
    try {
        ui_.runMainMenu();
    } catch (...) {
        handler_.handleCurrentException("main menu", WZ_HERE);
        return Result::Failed;
    }
    // A screen that ends the program itself (the organisation switch, the restore) has run
    // kilep already, which releases the global values, the main directory among them.
    if (!state_.fokonyvtar.empty()) kilep(state_, session_, ui_);
    return Result::Ready;
}

Startup::Result Startup::prepare() {
    // Every failure from here on ends in the error handler.
    try {
        // A restore stopped after its files were all staged is finished before anything is read.
        finishInterruptedRestore(mainDir_);
        // A run killed while it handed the e-report password over left it in the clear.
        removeAbandonedSecretFile(entryPath(ejelentDirectory(mainDir_), kEReportHandoffFile));
        state_ = initialRunState(mainDir_.string(), clock_.today(), driveOf(volumes_, mainDir_));
        // Must follow the assignment above, which replaces the whole state. The error handler
        // reads j_fejl to decide whether to reset the state and restore the main window.
        state_.j_fejl = developerMode_;
        ui_.setupMainWindow(state_.fejlec);
        readMarkers();
        if (serviceConsoleDeclines()) {
            kilep(state_, session_, ui_);
            return Result::Declined;
        }
        listEntries();
        // With one listed entry or none the start ends here, before rootTable could create a root
        // table in a folder that holds no organisation.
        if (listed_.size() < 2) {
            ui_.error(kNoOrganisation, kNoOrganisationTitle);
            kilep(state_, session_, ui_);
            return Result::NoOrganisation;
        }
        rootTable();
        applySearchPath();
        rebuildOrganisationList();
        // upgradeOrganisation has pointed aktdata at one organisation after another. It is set
        // back to the current one here, before the second applySearchPath and before
        // readOrganisationRecord passes it to tbutvFor.
        state_.aktdata = aktdataFor(state_.fokonyvtar, state_.maktualis);
        state_.uresdat = Date();
        applySearchPath();
        state_.tbcd = tbcdFromIni(getiniFile(entryPath(mainDir_, kIniFileName), "tbcd"));
        copyXtbforgTemplates();
        upgradeFundMaster();
        ensureForgRecord();
        state_.evan = fileExists(outsideProgramPath(mainDir_, OutsideProgram::EReport));
        readOrganisationRecord();
        state_.vanbno = fileExists(dataDir() / "bnotorzs.dbf");
        makeWorkDirectories();
        upgradeCurrentForg();
        return Result::Ready;
    } catch (const Failure& f) {
        // A Failure already carries the statement, routine and line of its step; other exceptions
        // are reported under "start-up". The handler's outcome is not looked at, since a failed
        // start is not resumed.
        handler_.handle(f.report());
    } catch (...) {
        handler_.handleCurrentException("start-up", WZ_HERE);
    }
    return Result::Failed;
}

void Startup::readMarkers() {
    WZ_ATTEMPT("read arhivev.txt", [&] {
        if (auto marker = findEntry(mainDir_, "arhivev.txt"); marker && fileExists(*marker)) {
            std::string year = arhivevFromMarker(readFileBytes(*marker, 4));
            // The marker is written in the single-byte code page: keep the text valid UTF-8.
            for (char& c : year)
                if (static_cast<unsigned char>(c) >= 0x80) c = '?';
            state_.arhivev = year;
        }
    });
}

// Without dbu.txt the start goes on unasked. With it the console runs first, and the result is
// true when the user does not want to go on, whether or not the marker was deleted. A marker that
// is kept brings the console up again at the next start.
bool Startup::serviceConsoleDeclines() {
    const auto dbu = findEntry(mainDir_, "dbu.txt");
    if (!dbu || !fileExists(*dbu)) return false;
    ui_.runServiceConsole();
    if (ui_.question(kAskDeleteDbu, "", Messages::Answer::No))
        WZ_ATTEMPT("delete dbu.txt", [&] { removeFile(*dbu); });
    return !ui_.question(kAskContinue, "", Messages::Answer::No);
}

// isDEntry sees the name alone, so being listed does not prove that an entry is a directory;
// copyXtbforgTemplates tests that itself.
void Startup::listEntries() {
    WZ_ATTEMPT("list " + path(mainDir_), [&] {
        listed_.clear();
        for (const DirEntry& e : listDirectory(mainDir_))
            if (isDEntry(e.name)) listed_.push_back(e.name);
    });
}

void Startup::rootTable() {
    const fs::path root = store::findInDirectory(path(mainDir_), "wzelbor.dbf")
                              .value_or(path(mainDir_ / "wzelbor.dbf"));
    if (!fileExists(root)) {
        WZ_ATTEMPT("create " + path(root), [&] {
            // Created with aktdir alone: uni and tb400dat are added by the upgrade below, so a new
            // root table and an old one take the same path.
            store::Session::createTable(path(root), {{"aktdir", 'C', 30, 0}});
            withTable(session_, root, true, [](Table& t) { t.appendBlank(); });
        });
    }
    WZ_ATTEMPT("open " + path(root) + " exclusive", [&] {
        // The settings screen of a colleague keeps the root table open.
        upgradeWhenNeeded(
            session_, root,
            [](Table& t) { return lacksField(t, "uni") || lacksField(t, "tb400dat"); },
            [](Table& t) {
                addFieldWhenMissing(t, {"uni", 'C', 20, 0});
                addFieldWhenMissing(t, {"tb400dat", 'D', 8, 0});
            });
        withTable(session_, root, false, [&](Table& t) {
            t.goTop();
            if (!t.hasRecord()) {
                t.appendBlank();
                t.goTop();
            }
            state_.pecset6 = pecset6For(t.date("tb400dat"), clock_.today());
            state_.maktualis = std::string(trim(t.text("aktdir")));
            // The blank record of a new root table also comes through here. The default is chosen
            // from listed_, which must be filled by now, and written back so that the next start
            // finds it.
            if (state_.maktualis.empty()) {
                state_.maktualis = defaultAktdir(listed_);
                t.replace("aktdir", store::Value(state_.maktualis));
            }
        });
    });
}

void Startup::applySearchPath() {
    state_.aktualis = state_.maktualis;
    applyPathAll(state_);
    std::vector<std::string> dirs{path(mainDir_), path(currentOrgDir()), path(dataDir())};
    // These folders are optional: one that is missing or is no directory is left out, while the
    // three above go in unchecked.
    for (std::string_view own : {"FORMS", "LIB", "REPORTS", "PROGS", "MENU"})
        if (auto d = findEntry(mainDir_, own); d && directoryExists(*d)) dirs.push_back(path(*d));
    session_.searchPath().setDirectories(std::move(dirs));
}

// cegek is derived data: it is deleted, made empty, and given one row by each upgradeOrganisation
// call. A value written to cegek alone does not survive the next start.
void Startup::rebuildOrganisationList() {
    const fs::path cegekPath = tablePath(path(mainDir_), "cegek");
    WZ_ATTEMPT("create " + path(cegekPath), [&] {
        removeTableFiles(cegekPath);
        createTable(tableDefn("cegek"), path(cegekPath));
    });
    for (const std::string& entry : listed_) {
        if (!isOrganisationDir(entry)) continue;
        upgradeOrganisation(entry);
    }
}

// Developer mode skips tbfej, cikkek and forg; forgtet, ceg and the row in cegek are handled in
// both modes. A missing cikkek or forg is passed over, while forgtet and ceg are opened without
// such a test.
void Startup::upgradeOrganisation(const std::string& entry) {
    const fs::path dir = mainDir_ / entry;
    state_.aktdata = subdirPath(state_.fokonyvtar, entry);
    if (!developerMode_) {
        // The store keeps no catalogue of an organisation's tables, so rebuilding it leaves
        // the settlement header, made anew only when it is missing or of an older layout: a
        // settlement screen open on another workstation holds it, and empties it itself.
        const fs::path tbfej = tablePath(path(dir), "tbfej");
        WZ_ATTEMPT("create " + path(tbfej), [&] {
            if (settlementHeaderNeedsCreating(session_, tbfej)) {
                removeTableFiles(tbfej);
                createTable(tableDefn("tbfej"), path(tbfej));
            }
        });
        if (auto cikkek = findEntry(dir, "cikkek.dbf")) {
            WZ_ATTEMPT("open " + path(*cikkek) + " exclusive, add ufd", [&] {
                upgradeWhenNeeded(
                    session_, *cikkek, [](Table& t) { return lacksField(t, "ufd"); },
                    [](Table& t) {
                        addFieldWhenMissing(t, {"ufd", 'D', 8, 0});
                    });
            });
        }
        if (auto forg = findEntry(dir, "forg.dbf")) {
            WZ_ATTEMPT("open " + path(*forg) + " exclusive, add hr100, check its tags", [&] {
                upgradeWhenNeeded(
                    session_, *forg,
                    [](Table& t) { return lacksField(t, "hr100") || t.tagNames().size() < 4; },
                    [](Table& t) {
                        addFieldWhenMissing(t, {"hr100", 'L', 1, 0});
                        // Tested apart from the field: a forg that has hr100 but only three tags
                        // comes here for its index alone, and one with four tags that lacked hr100
                        // keeps the index it has.
                        if (t.tagNames().size() < 4)
                            t.rebuildIndex(store::knownTagsFor("forg")->tags);
                    });
            });
        }
    }
    const fs::path forgtet = tablePath(path(dir), "forgtet");
    WZ_ATTEMPT("open " + path(forgtet) + " exclusive, add orvos", [&] {
        upgradeWhenNeeded(
            session_, forgtet, [](Table& t) { return lacksField(t, "orvos"); },
            [](Table& t) {
                addFieldWhenMissing(t, {"orvos", 'C', 18, 0});
            });
    });
    std::string gyfnev, varos, tbkod;
    const fs::path ceg = tablePath(path(dir), "ceg");
    WZ_ATTEMPT("open " + path(ceg) + " exclusive, add evpath, widen ejelpass", [&] {
        // The e-report password is stored sealed, which takes more room than the clear text.
        upgradeWhenNeeded(
            session_, ceg,
            [](Table& t) {
                // The wanted width is looked up in the schema, so a wider ejelpass there reaches
                // existing tables at a later start with no change here.
                return lacksField(t, "evpath") ||
                       narrowerThan(t, "ejelpass", fieldLength("ceg", "ejelpass"));
            },
            [](Table& t) {
                addFieldWhenMissing(t, {"evpath", 'C', 80, 0});
                widenWhenNarrower(t, "ejelpass", fieldLength("ceg", "ejelpass"));
            });
        // The values are copied out because ceg is closed before cegek is opened. An organisation
        // whose ceg has no record still gets its row, with the three fields blank.
        withTable(session_, ceg, false, [&](Table& t) {
            t.goTop();
            gyfnev = textOf(t, "gyfnev");
            varos = textOf(t, "varos");
            tbkod = textOf(t, "tbkod");
        });
    });
    const fs::path cegek = tablePath(path(mainDir_), "cegek");
    WZ_ATTEMPT("append to " + path(cegek), [&] {
        withTable(session_, cegek, false, [&](Table& t) {
            t.appendBlank();
            // Trailing blanks go first, then the cut counts characters and not bytes: a name of 45
            // characters is stored as its first 40, accented letters whole.
            t.replace("gyfnev", store::Value(fitText(trimRight(gyfnev), 40)));
            t.replace("varos", store::Value(fitText(trimRight(varos), 30)));
            t.replace("tbkod", store::Value(fitText(trimRight(tbkod), 6)));
        });
    });
    if (isCurrentOrganisation(trimRight(tbkod), state_.maktualis)) {
        ui_.setCaption(organisationCaption(
            state_.fejlec, rightChars(trimRight(state_.maktualis), 6), gyfnev, varos));
    }
}

void Startup::copyXtbforgTemplates() {
    if (fileExists(mainDir_ / "xtbforg.dbf")) return;
    const fs::path source = dataDir() / "XTBFORG.DBF";
    WZ_ATTEMPT("copy " + path(source), [&] {
        const auto dbf = resolvePath(source);
        // Thrown as a store error, the missing template is reported with a number of 100 plus the
        // store's code and not with the general 1.
        if (!dbf)
            throw store::StoreError(store::ErrorCode::NotFound, path(source),
                                    "the template is missing");
        const fs::path cdx = store::companionPath(path(*dbf), ".cdx");
        for (const std::string& entry : listed_) {
            // A name with DATA in it, in any letter case, is passed over, which also keeps the
            // template from being copied onto itself.
            if (asciiUpper(entry).find("DATA") != std::string::npos) continue;
            const fs::path dir = mainDir_ / entry;
            if (!directoryExists(dir)) continue;
            copyFile(*dbf, dir / "XTBFORG.DBF");
            // Without its index the template is still whole: the store rebuilds the tag.
            if (fileExists(cdx)) copyFile(cdx, dir / "XTBFORG.CDX");
        }
    });
}

void Startup::upgradeFundMaster() {
    const fs::path oep = tablePath(path(dataDir()), "oep");
    WZ_ATTEMPT("open " + path(oep) + " exclusive, add ufd, widen teljnev", [&] {
        // oep is shared by the organisations. An upgrade needs it free of other users, or the
        // exclusive opening fails and ends this start; once both changes are in, later starts get
        // by with the shared opening.
        upgradeWhenNeeded(
            session_, oep,
            [](Table& t) { return lacksField(t, "ufd") || narrowerThan(t, "teljnev", 200); },
            [](Table& t) {
                addFieldWhenMissing(t, {"ufd", 'D', 8, 0});
                widenWhenNarrower(t, "teljnev", 200);
            });
    });
}

void Startup::ensureForgRecord() {
    const fs::path forg = tablePath(path(currentOrgDir()), "forg");
    WZ_ATTEMPT("open " + path(forg), [&] {
        withTable(session_, forg, false, [](Table& t) {
            // An empty table gets one blank record and a table with one or more is left as it is,
            // so repeated starts do not pile up blanks.
            if (t.recordCount() == 0) t.appendBlank();
        });
    });
}

void Startup::readOrganisationRecord() {
    const fs::path cegPath = tablePath(path(currentOrgDir()), "ceg");
    WZ_ATTEMPT("open " + path(cegPath), [&] {
        // Open under its own name: the first-run settings find it open and use it.
        store::OpenedTables tables(session_);
        Table& ceg = tables.open(path(cegPath), "ceg");
        ceg.goTop();
        // A missing record or an empty tbzar date brings up the first-run settings while ceg stays
        // open. The goTop after them is needed because the settings may have added the record or
        // moved the position.
        if (!ceg.hasRecord() || ceg.date("tbzar").empty()) {
            ui_.runFirstRunSettings();
            ceg.goTop();
        }
        // Read through textOf, so a ceg still without a record after the settings gives empty
        // texts here and not a failed read.
        state_.xejelent = !isBlank(textOf(ceg, "ejelnev"));
        // Trimmed before decrypting, so that the blanks filling up the field are not taken for
        // part of the coded text.
        state_.tbutv = tbutvFor(decrypt(trim(textOf(ceg, "tbkod"))), state_.maktualis,
                                state_.fokonyvtar, state_.aktdata);
        tables.closeAll();
    });
}

void Startup::makeWorkDirectories() {
    struct Work {
        fs::path parent;
        std::string_view name;
    };
    const std::array<Work, 3> work{
        {{mainDir_, "XLSTB"}, {currentOrgDir(), "ARHCIK"}, {mainDir_, "tbfelad"}}};
    std::string tbfelad = "tbfelad";
    for (const Work& w : work) {
        const auto existing = findEntry(w.parent, w.name);
        if (existing && directoryExists(*existing)) {
            // Keeps the spelling found on disk: if the folder is there as "TBFELAD", tb_path is
            // built with that name and so also fits a file system that tells letter case apart.
            if (w.name == "tbfelad") tbfelad = existing->filename().string();
            continue;
        }
        const fs::path dir = w.parent / std::string(w.name);
        // Unlike a failure with a table, this is shown and passed over: the start goes on, and
        // tb_path is set even when its folder could not be made.
        if (dirmake(dir) < 0)
            ui_.error(std::string(kCannotMakeDir) + path(dir), kCannotMakeDirTitle);
    }
    state_.tb_path = subdirPath(state_.fokonyvtar, tbfelad);
}

// Changes the current organisation's forg alone, in developer mode too. Another organisation's
// forg gets these changes at the first start that has it as the current one, whereas hr100 is
// added for all of them in upgradeOrganisation.
void Startup::upgradeCurrentForg() {
    const fs::path forg = tablePath(path(currentOrgDir()), "forg");
    WZ_ATTEMPT("open " + path(forg) + " exclusive, widen pecset and szpecs, add engszam", [&] {
        upgradeWhenNeeded(
            session_, forg,
            [](Table& t) {
                // One shortfall is enough to ask for the exclusive opening: a pecset of length 7
                // does, one of length 8 or more does not. The work then tests each field again and
                // changes just those that fall short, so a wider field is not cut back.
                return narrowerThan(t, "pecset", 8) || narrowerThan(t, "szpecs", 6) ||
                       lacksField(t, "engszam");
            },
            [](Table& t) {
                widenWhenNarrower(t, "pecset", 8);
                widenWhenNarrower(t, "szpecs", 6);
                addFieldWhenMissing(t, {"engszam", 'C', 25, 0});
            });
    });
}

} // namespace wz::core
