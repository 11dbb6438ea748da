#pragma once
// A session is one program run's view of the store: its open tables under their aliases, the
// table search path, and the transaction stack. Writes inside a transaction are seen by this
// session at once and by nobody else until the outermost commit, which is atomic across all
// the tables it touched (through the commit journal).
#include "core/store/io/dir_lookup.h"
#include "core/store/table.h"

#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace wz::store {

class CommitHooks;

class Session {
public:
    Session();
    ~Session(); // rolls back whatever is still open and closes every table
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    SearchPath& searchPath() { return searchPath_; }

    // Opens a table (a path, or a bare name found through the search path) under an alias.
    // A table missing, held exclusively elsewhere, or asked exclusively while others have it
    // open throws StoreError (NotFound / InUse).
    Table& open(std::string_view file, const OpenOptions& options = {});
    // The open-table protocol: opens unless the alias is already open; returns the alias
    // followed by a comma, or "" when it was open already (left in whatever order it had).
    std::string kinyit(std::string_view file, std::string_view alias = {},
                       std::string_view order = {}, bool exclusive = false);
    // Closes every alias of an open-table list in order, skipping those not open; stops at
    // the first empty entry.
    bool becsuk(std::string_view list);

    Table* find(std::string_view alias);
    Table& table(std::string_view alias); // throws StoreError(NotFound)
    bool isOpen(std::string_view alias) { return find(alias) != nullptr; }
    void close(std::string_view alias);
    void closeAll();
    std::vector<std::string> aliases() const;

    // The selected table, as the record form framework remembers and restores it.
    void select(std::string_view alias);
    Table* selected();

    // Transactions, nested: rollback undoes the innermost level only.
    void begin();
    // The outermost commit writes every table atomically. A failure before its commit point
    // leaves the transaction open as it was (commit again, or roll back); one after it
    // throws StoreError(Committed): the transaction holds, recovery finishes writing it, and
    // the session has forgotten it (nothing is left to commit twice).
    void commit();
    void rollback();
    void rollbackAll(); // innermost first, until none is open
    int level() const { return int(levels_.size()); }
    bool inTransaction() const { return !levels_.empty(); }

    // Test hook: called at each step of a commit (to simulate a crash there).
    void setCommitHooks(CommitHooks* hooks) { hooks_ = hooks; }
    // Past this many bytes a commit's writes, and the records a transaction appends to a
    // table or changes in it, wait in a temporary file instead of memory; each tag's keys of
    // the transaction past an eighth of it (tests set it small to spill a small commit).
    void setSpillThreshold(size_t bytes);

    // Creates a table file (FoxPro-style, Windows-1250) with the given fields and, when
    // given, its index tags. Overwrites an existing file of that name.
    static void createTable(const std::string& path, const std::vector<FieldSpec>& fields,
                            const std::vector<idx::TagDef>& tags = {});

private:
    friend class Table;
    struct Undo {
        // Fresh: records the transaction had no image of before this level; undoing them
        // takes their images away, so their numbers are all a level keeps of them.
        enum class Kind { Image, Append, Fresh };
        Table* table = nullptr;
        Kind kind = Kind::Image;
        uint32_t recno = 0;    // Image: the record whose earlier image this is
        bool hadImage = false; // Image: whether the transaction had an image for it before
        std::vector<uint8_t> previous;
        std::vector<uint8_t> previousDirty; // the fields written before, for the commit
        uint32_t count = 0;                 // Append: how many appends in a row
        std::vector<uint32_t> recnos;       // Fresh: in the order written
    };
    struct Level {
        uint64_t serial = 0; // distinguishes levels at the same depth over time
        std::vector<Undo> undo;
        std::set<std::pair<Table*, uint32_t>> saved;
        std::unordered_map<Table*, uint32_t> pendingAtStart;
    };

    void noteWrite(Table& table, uint32_t recno);
    void noteAppend(Table& table);
    void commitOutermost();
    void recoverDirectoryOnce(const std::string& dir);
    std::string resolve(std::string_view file) const;

    SearchPath searchPath_;
    std::map<std::string, std::unique_ptr<Table>> tables_; // by upper-cased alias
    std::string selected_;
    std::vector<Level> levels_;
    uint64_t levelSerial_ = 0;
    CommitHooks* hooks_ = nullptr;
    size_t spillThreshold_ = size_t(16) << 20; // several buffers a table: a bounded sum
};

} // namespace wz::store
