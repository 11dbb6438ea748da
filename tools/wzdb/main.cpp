// wzdb: the service engineer's command-line tool over the table store. Scripts outside the
// program rely on its subcommands and on the dump format, so both stay as they are.
#include "core/statements/executor.h"
#include "core/store/dbf/dbf_dump.h"
#include "core/store/io/dir_lookup.h"
#include "core/store/session.h"
#include "core/store/store_error.h"
#include "core/store/tag_catalog.h"
#include "core/store/tag_keys.h"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <sstream>

#include <cstdio>
#include <iostream>
#include <string>
#include <vector>

using namespace wz::store;

namespace {

// The text goes to stderr, so a script reading stdout never takes it for output. The 2 is the exit
// status, which lets callers write "return usage()".
int usage() {
    std::cerr
        << "usage: wzdb info FILE [--codepage NAME]\n"
           "       wzdb dump FILE [--order TAG] [--deleted] [--codepage NAME]\n"
           "       wzdb check FILE\n"
           "       wzdb reindex FILE [--tag NAME=EXPR]...\n"
           "       wzdb pack FILE\n"
           "       wzdb exec STATEMENT...   (each argument one statement, in the current folder)\n"
           "--codepage NAME reads the texts in that code page (cp852, cp1250 ...), for a table\n"
           "whose header names none; a .cpg file beside such a table is honoured otherwise.\n";
    return 2;
}

// The switch has no default; the "?" after it answers for a value that matches none of the cases.
const char* typeName(idx::KeyType t) {
    switch (t) {
    case idx::KeyType::Text:
        return "text";
    case idx::KeyType::Date:
        return "date";
    case idx::KeyType::Number:
        return "number";
    case idx::KeyType::Logical:
        return "logical";
    }
    return "?";
}

// The table file as the store finds it: any letter case, ".dbf" optional.
std::string tableFile(const std::string& file) {
    // "./cikk" splits into the folder "." and the name "cikk"; a name without a slash is looked
    // for in the current folder.
    size_t slash = file.find_last_of('/');
    SearchPath path;
    path.setDirectories({slash == std::string::npos ? "." : file.substr(0, slash)});
    auto found = path.find(slash == std::string::npos ? file : file.substr(slash + 1));
    if (!found) throw StoreError(ErrorCode::NotFound, file, "the table is not found");
    return *found;
}

// The code page a table's text is read in: the one named on the command line; else, for a
// header that names none, the one its ".cpg" file beside it names (as shapefiles carry it);
// else the header's own. nullptr: the header's.
const CodePage* codePageFor(const std::string& file, const std::string& option) {
    // Opened only to read the header. The caller opens the file again with the page returned here,
    // since the page is given at opening.
    auto probe = DbfFile::open(file, OpenMode::ReadOnly);
    const uint8_t driver = probe->header().languageDriver;
    if (!option.empty()) {
        const CodePage* cp = CodePage::forName(option);
        if (!cp) throw StoreError(ErrorCode::Usage, "", "unknown code page " + option);
        // Honoured, since a header can be wrong; but a reader of the output must know that
        // the texts are not what the table itself claims.
        if (driver != 0 && CodePage::assumedFor(driver).empty()) {
            // Reached only when the driver byte is set and assumedFor has no reservation about it,
            // so there is a definite claim to compare with.
            const CodePage& own = CodePage::forDriverByte(driver);
            if (own.name() != cp->name())
                std::fprintf(stderr,
                             "wzdb: warning: %s: its header names code page %s; read as %s "
                             "(--codepage)\n",
                             probe->path().c_str(), own.name().c_str(), cp->name().c_str());
        }
        return cp;
    }
    // Any non-zero driver byte ends the search here, so a .cpg file counts only when the byte is
    // 0.
    if (driver != 0) return nullptr;
    std::string base = probe->path();
    size_t dot = base.find_last_of('.');
    // The dot must belong to the file name: "./cikk.dbf" becomes "./cikk", while in "./old.d/cikk"
    // the last dot is the folder's and the path stays whole.
    if (dot != std::string::npos && base.find('/', dot) == std::string::npos) base.resize(dot);
    // Both spellings are tried because file names may be case-sensitive. The first file that opens
    // decides: if its name is unknown, the other spelling is not tried.
    for (const char* ext : {".cpg", ".CPG"}) {
        std::ifstream in(base + ext, std::ios::binary);
        if (!in) continue;
        std::stringstream text;
        text << in.rdbuf();
        const CodePage* cp = CodePage::forName(text.str());
        if (!cp)
            std::fprintf(stderr, "wzdb: %s%s names an unknown code page, not used\n", base.c_str(),
                         ext);
        // May be nullptr after the message above, which leaves the text to the header's own page.
        return cp;
    }
    return nullptr;
}

// Inspection reads the table file alone, through a read-only handle: no lock, no journal
// recovery, no index built, so the folder is left as it was found.
int info(const std::string& given, const std::string& codePage) {
    const std::string file = tableFile(given);
    const CodePage* named = codePageFor(file, codePage);
    // The page has to be known before this opening; nullptr leaves the choice to the header.
    auto t = DbfFile::open(file, OpenMode::ReadOnly, named);
    const DbfHeader& h = t->header();
    uint32_t total = h.recordCount;
    uint32_t deleted = 0;
    std::vector<uint8_t> rec(h.recordLength);
    // Record numbers run from 1 to the header's count, both ends included. The one buffer is
    // reused, so a table of any size needs the memory of a single record.
    for (uint32_t r = 1; r <= total; ++r) {
        t->readRecord(r, rec.data());
        if (RecordCodec::isDeleted(rec.data())) ++deleted;
    }
    std::printf("file:          %s\n", t->path().c_str());
    std::printf("version:       0x%02X\n", h.version);
    std::printf("code page:     %s (driver byte 0x%02X)\n", t->codec().codePage().name().c_str(),
                h.languageDriver);
    // Shown only when no page was named from outside, since otherwise the assumption is not the
    // one used.
    if (std::string why = CodePage::assumedFor(h.languageDriver); !why.empty() && !named)
        std::printf("               %s\n", why.c_str());
    std::printf("last update:   %04d.%02d.%02d\n", h.lastUpdate.year(), h.lastUpdate.month(),
                h.lastUpdate.day());
    std::printf("records:       %u (%u deleted)\n", total, deleted);
    std::printf("header length: %u\n", unsigned(h.headerLength));
    std::printf("record length: %u\n", unsigned(h.recordLength));
    std::printf("fields:\n");
    for (const auto& f : h.fields) {
        // The lengths listed need not add up to the record length, which also covers the deletion
        // flag and the system fields left out here.
        if (f.system) continue;
        std::printf("  %-10s %c %4d %2d\n", f.name.c_str(), f.type, f.length, f.decimals);
    }
    const std::string cdx = companionPath(t->path(), ".cdx");
    idx::Health health = idx::Health::Missing;
    std::vector<idx::TagDef> tags;
    // The signature ties the index to this header and record count. The definitions are copied out
    // because the index is closed at the end of this block.
    if (auto index = idx::IndexFile::open(cdx, tableSignature(h, total), health)) {
        for (const auto& tag : index->tags())
            tags.push_back(idx::TagDef{tag.name, tag.expr, tag.type, tag.descending});
    }
    bool outOfDate = false;
    if (tags.empty() && health != idx::Health::Missing) {
        // An index file that no longer fits the table still names its tags.
        tags = idx::IndexFile::tagDefsOf(cdx);
        // Stays false when the file yields no definitions either; the line below then says "none".
        outOfDate = !tags.empty();
    }
    std::printf("tags:%s\n", outOfDate ? " (the index file is out of date: rebuilt at the next "
                                         "open or by reindex)"
                             : tags.empty() ? " none"
                                            : "");
    for (const auto& tag : tags)
        std::printf("  %-10s %s (%s%s)\n", tag.name.c_str(), tag.expr.c_str(), typeName(tag.type),
                    tag.descending ? ", descending" : "");
    return 0;
}

// The tag to order a dump by: the program's own definition for a table it knows, else the one
// its index file names; the order is built in memory, never written.
idx::TagDef orderTag(const DbfFile& t, const std::string& name) {
    // The program's definitions go in first and the index file's after them. The search below
    // takes the first match, so a name found in both means the program's.
    std::vector<idx::TagDef> tags;
    if (const KnownTags* known = knownTagsFor(tableNameOf(t.path()))) tags = known->tags;
    for (const auto& d : idx::IndexFile::tagDefsOf(companionPath(t.path(), ".cdx")))
        tags.push_back(d);
    // Letter case is ignored. The sizes must be compared first: this form of std::equal reads as
    // many characters of b as a has.
    auto same = [](const std::string& a, const std::string& b) {
        return a.size() == b.size() &&
               std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
                   // The cast is needed because tolower is undefined for negative values, which a
                   // plain char above 127 can have.
                   return std::tolower(static_cast<unsigned char>(x)) ==
                          std::tolower(static_cast<unsigned char>(y));
               });
    };
    for (const auto& d : tags)
        if (same(d.name, name)) return d;
    throw StoreError(ErrorCode::Usage, t.path(), "no tag " + name);
}

// Works in passes over the file: choose the record numbers, order them if asked, then read each
// record again and print it. Only numbers and sort keys are held in memory, not the records.
int dump(const std::string& given, const std::string& order, bool withDeleted,
         const std::string& codePage) {
    const std::string file = tableFile(given);
    auto t = DbfFile::open(file, OpenMode::ReadOnly, codePageFor(file, codePage));
    const DbfHeader& h = t->header();
    std::vector<uint32_t> recnos;
    std::vector<uint8_t> rec(h.recordLength);
    for (uint32_t r = 1; r <= h.recordCount; ++r) {
        t->readRecord(r, rec.data());
        // The deletion filter is applied only here; the sorting and printing below take the list
        // as it stands.
        if (withDeleted || !RecordCodec::isDeleted(rec.data())) recnos.push_back(r);
    }
    if (!order.empty()) {
        idx::TagDef tag = orderTag(*t, order);
        std::vector<int> fields;
        // Can fail for a tag that exists, since the definition may come from the program's own
        // list and not from this table.
        if (!tagFields(h, tag.expr, fields))
            throw StoreError(ErrorCode::Usage, t->path(),
                             "tag " + tag.name + " names a field the table lacks");
        idx::KeyType type = keyTypeOf(h, fields);
        std::vector<std::pair<std::string, uint32_t>> keyed;
        for (uint32_t r : recnos) {
            t->readRecord(r, rec.data());
            keyed.emplace_back(recordKey(t->codec(), type, fields, rec.data()), r);
        }
        // Equal keys stay in record order in both directions, because descending swaps the
        // comparison and does not reverse the list. Keys B, A, B in records 1, 2, 3 give 2, 1, 3
        // ascending and 1, 3, 2 descending.
        std::stable_sort(keyed.begin(), keyed.end(), [&](const auto& a, const auto& b) {
            return tag.descending ? a.first > b.first : a.first < b.first;
        });
        recnos.clear();
        for (const auto& k : keyed) recnos.push_back(k.second);
    }
    // The header is written first, even when no record follows.
    std::string out = dumpHeaderJson(h, t->codec().codePage());
    out += '\n';
    std::fwrite(out.data(), 1, out.size(), stdout);
    std::vector<std::string> bad;
    for (uint32_t r : recnos) {
        t->readRecord(r, rec.data());
        // Complaints about a record's content go to stderr after the record is written, so stdout
        // holds only the dump and the exit status stays 0.
        out = dumpRecordJson(*t, rec.data(), r, &bad);
        out += '\n';
        std::fwrite(out.data(), 1, out.size(), stdout);
        for (const auto& b : bad) std::fprintf(stderr, "wzdb: warning: %s\n", b.c_str());
        // The list is shared by all records; without this a complaint would be repeated for each
        // later one.
        bad.clear();
    }
    return 0;
}

// Exits with 0 when no problem is found and 1 otherwise. A StoreError, even from opening the
// table, is listed as a problem on stdout with status 1, where the other subcommands print it to
// stderr and exit with 2.
int check(const std::string& file) {
    std::vector<std::string> problems;
    // Declared outside the try block, so that a note already made is still printed when the check
    // itself throws.
    std::string note;
    try {
        Session s;
        OpenOptions o;
        // The index must be left as it is, or opening could mend the very fault to be reported.
        o.repairIndex = false;
        Table& t = s.open(file, o);
        // Not damage, but every text value depends on it: said first, without failing.
        if (std::string why = CodePage::assumedFor(t.header().languageDriver); !why.empty())
            note = t.path() + ": note: code page " + why;
        problems = t.check();
    } catch (const StoreError& e) {
        problems.push_back(e.what());
    }
    if (!note.empty()) std::printf("%s\n", note.c_str());
    for (const auto& p : problems) std::printf("%s\n", p.c_str());
    return problems.empty() ? 0 : 1;
}

// Without --tag the table's present tags are rebuilt; with it, the given definitions are merged
// into the present ones and the index is built from the merged list.
int reindex(const std::string& file, const std::vector<std::string>& tagArgs) {
    Session s;
    OpenOptions o;
    o.exclusive = true;
    // No repair at opening, as the index is rebuilt below in any case.
    o.repairIndex = false;
    Table& t = s.open(file, o);
    if (tagArgs.empty()) {
        t.reindex();
    } else {
        // Starting from the present definitions keeps the tags that the command line does not
        // mention.
        std::vector<idx::TagDef> tags = t.tagDefs();
        for (const auto& a : tagArgs) {
            size_t eq = a.find('=');
            // The first "=" splits, so an expression may contain more of them: "A=B=C" is tag A
            // over "B=C". An empty name or expression ends the command before rebuildIndex is
            // called.
            if (eq == std::string::npos || eq == 0 || eq + 1 == a.size()) return usage();
            idx::TagDef d{a.substr(0, eq), a.substr(eq + 1), idx::KeyType::Text};
            bool replaced = false;
            for (auto& old : tags)
                if (old.name == d.name) {
                    // The whole definition is exchanged; the old tag's type and direction do not
                    // carry over.
                    old = d;
                    replaced = true;
                }
            if (!replaced) tags.push_back(d);
        }
        t.rebuildIndex(tags);
    }
    // The number is the table's record count, the same on each line, not a count of the tag's own
    // entries.
    for (const auto& tag : t.tagDefs())
        std::printf("%s %s %u\n", tag.name.c_str(), tag.expr.c_str(), t.recordCount());
    return 0;
}

int pack(const std::string& file) {
    Session s;
    OpenOptions o;
    o.exclusive = true;
    Table& t = s.open(file, o);
    // Taken before packing, which lowers the count: 100 records with 7 deleted print "93 records,
    // 7 removed".
    uint32_t before = t.recordCount();
    t.pack();
    std::printf("%u records, %u removed\n", t.recordCount(), before - t.recordCount());
    return 0;
}

// The console's statements from a terminal: each argument one statement, run in order in one
// session over the current folder; the first that fails stops the rest.
int exec(const std::vector<std::string>& statementsGiven) {
    // Declared before the executor that works on it, so it is destroyed after it.
    Session s;
    s.searchPath().setDirectories({"."});
    wz::statements::Executor run(s);
    for (const auto& text : statementsGiven) {
        wz::statements::Outcome o = run.run(text);
        // A failed statement's own lines are not printed. The output of those before it has
        // already been written, and nothing here undoes their work.
        if (!o.ok) {
            std::fprintf(stderr, "wzdb: %s: %s\n", text.c_str(), o.error.c_str());
            return 1;
        }
        for (const auto& line : o.lines) std::printf("%s\n", line.c_str());
    }
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    // Every subcommand needs at least one argument after its name, which also makes args[1] below
    // valid.
    if (args.size() < 2) return usage();
    const std::string& cmd = args[0];
    // Handled before the file name is worked out, because its arguments are statements and must
    // not get a "./" in front.
    if (cmd == "exec") {
        try {
            return exec(std::vector<std::string>(args.begin() + 1, args.end()));
        } catch (const std::exception& e) {
            std::fprintf(stderr, "wzdb: %s\n", e.what());
            return 2;
        }
    }
    // A bare name is a file in the current folder, as on any command line (the store itself
    // looks bare names up on its search path).
    const std::string file =
        args[1].find_first_of("/\\") == std::string::npos ? "./" + args[1] : args[1];
    // Exceptions from the file subcommands end here with status 2, so status 1 is left to mean
    // that check found problems.
    try {
        if (cmd == "info") {
            std::string codePage;
            for (size_t i = 2; i < args.size(); ++i) {
                // The value is consumed with ++i; an option standing last without one falls
                // through to the usage text. If the option is repeated, the last value counts.
                if (args[i] == "--codepage" && i + 1 < args.size())
                    codePage = args[++i];
                else
                    return usage();
            }
            return info(file, codePage);
        }
        // Neither check nor pack takes options: with further arguments no branch matches and the
        // usage text at the end is reached.
        if (cmd == "check" && args.size() == 2) return check(file);
        if (cmd == "pack" && args.size() == 2) return pack(file);
        if (cmd == "dump") {
            std::string order, codePage;
            bool withDeleted = false;
            for (size_t i = 2; i < args.size(); ++i) {
                if (args[i] == "--deleted")
                    withDeleted = true;
                else if (args[i] == "--order" && i + 1 < args.size())
                    order = args[++i];
                else if (args[i] == "--codepage" && i + 1 < args.size())
                    codePage = args[++i];
                else
                    return usage();
            }
            return dump(file, order, withDeleted, codePage);
        }
        if (cmd == "reindex") {
            std::vector<std::string> tags;
            for (size_t i = 2; i < args.size(); ++i) {
                // Kept in the order given, so of two definitions with the same name the later one
                // wins in reindex.
                if (args[i] == "--tag" && i + 1 < args.size())
                    tags.push_back(args[++i]);
                else
                    return usage();
            }
            return reindex(file, tags);
        }
    } catch (const StoreError& e) {
        std::fprintf(stderr, "wzdb: %s\n", e.what());
        return 2;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "wzdb: %s\n", e.what());
        return 2;
    }
    // Reached by an unknown subcommand, or by check or pack with too many arguments.
    return usage();
}
