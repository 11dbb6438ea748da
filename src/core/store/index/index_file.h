#pragma once
// An index file: the B+tree tags of one table in the format of index_format.h.
//
// Readers in several processes share the file while one writer at a time commits. The writer
// never writes here: an Update returns the page writes and the caller applies them through its
// journal, then calls refresh(). Every read notices a concurrent change (change counter before
// and after, page checksums) and retries on the new state instead of returning garbage.
#include "core/store/index/index_format.h"
#include "core/store/index/index_key.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace wz::store {
class File;
}

namespace wz::store::idx {

namespace detail {
struct Node;
}

struct TagDef {
    std::string name;
    std::string expr;
    KeyType type = KeyType::Text;
    bool descending = false;
};

struct Entry {
    std::string key;
    uint32_t recno = 0;
    friend bool operator==(const Entry&, const Entry&) = default;
};

enum class Health { Ok, Missing, Foreign, Damaged, Stale, CollatorChanged };
const char* healthName(Health h);

class IndexFile {
public:
    // nullptr unless the file is sound, of this format, made with this collator and from the
    // table described by `expected`; `health` says why. Never writes.
    static std::unique_ptr<IndexFile> open(const std::string& path, const TableSignature& expected,
                                           Health& health);
    // Writes a new file with every tag bulk-loaded from its entries (in any order: sorted by
    // the build, duplicates dropped, the caller's vectors left as they are) next to `path`,
    // then renames it over the old one, which is first marked "replaced" so that its other
    // readers reopen by path. A build from a stream of entries: index_builder.h.
    static void build(const std::string& path, const std::vector<TagDef>& tags,
                      const std::vector<std::vector<Entry>>& entriesPerTag,
                      const TableSignature& sig);
    // The same file written at outPath (created or truncated) and synced, for a caller that
    // puts it in place itself (a pack swaps it in with its table through the journal).
    static void write(const std::string& outPath, const std::vector<TagDef>& tags,
                      const std::vector<std::vector<Entry>>& entriesPerTag,
                      const TableSignature& sig);
    // The tag definitions an index file of ours holds in its sound header, even when the file
    // no longer fits its table (stale, replaced, made by another collator version): what a
    // rebuild of a table outside the tag catalog starts from. Empty otherwise.
    static std::vector<TagDef> tagDefsOf(const std::string& path);

    ~IndexFile();
    IndexFile(const IndexFile&) = delete;
    IndexFile& operator=(const IndexFile&) = delete;

    const std::string& path() const { return path_; }
    const std::vector<TagInfo>& tags() const;
    int tagIndex(std::string_view name) const; // case-insensitive; -1 when there is none
    const TableSignature& signature() const;
    uint64_t changeCounter() const;
    // Whether the file's change counter still stands at counter (one small read): a reader
    // that read from the table between two such looks saw no commit of it.
    bool counterStillAt(uint64_t counter);

    // Re-reads the header: drops cached pages when the counter moved, reopens by path when the
    // file was replaced, waits while a writer is between its first and last header write.
    void refresh();

    class Cursor {
    public:
        bool first();
        bool last();
        bool next();
        bool prev();
        // The first entry at or after (key, recno) in the tag's order.
        bool seekGE(std::string_view key, uint32_t recno = 0);
        bool valid() const { return pos_ == Pos::On; }
        const Entry& entry() const;

    private:
        friend class IndexFile;
        enum class Pos { None, On, BeforeFirst, AfterLast };
        Cursor(IndexFile& f, int tag) : f_(&f), tag_(tag) {}
        bool resync();
        bool descend(std::string_view key, uint32_t recno, int mode);
        bool stepForward();
        bool stepBackward();
        void land(std::shared_ptr<const detail::Node> leaf, size_t slot);

        IndexFile* f_;
        int tag_;
        Pos pos_ = Pos::None;
        std::shared_ptr<const detail::Node> leaf_;
        size_t slot_ = 0;
        Entry cur_;
        uint64_t generation_ = 0;
    };
    std::unique_ptr<Cursor> cursor(int tag);

    class Update {
    public:
        ~Update();
        void insert(int tag, std::string_view key, uint32_t recno);
        bool erase(int tag, std::string_view key, uint32_t recno);
        void setSignature(const TableSignature& sig);
        struct PageWrite {
            uint64_t offset;
            std::vector<uint8_t> bytes;
        };
        // The writes in the order they must be applied: the header with an odd change counter,
        // every changed or new page, the header with the new even counter. Empty when nothing
        // changed. The Update is spent afterwards.
        std::vector<PageWrite> finish();
        // The same writes handed to the sink one at a time, so that none need wait in memory.
        void finish(const std::function<void(PageWrite&&)>& sink);

    private:
        friend class IndexFile;
        struct Impl;
        explicit Update(IndexFile& f);
        std::unique_ptr<Impl> impl_;
    };
    // Copy-on-write over the current state; abandoning it changes nothing.
    std::unique_ptr<Update> beginUpdate();

    // While one lives, pages read are not kept in the page cache: a walk over a whole tag (the
    // checks) reads each page once, and caching them would only hold its memory.
    class UncachedScan {
    public:
        explicit UncachedScan(IndexFile& f) : f_(f), was_(f.uncached_) { f_.uncached_ = true; }
        ~UncachedScan() { f_.uncached_ = was_; }
        UncachedScan(const UncachedScan&) = delete;
        UncachedScan& operator=(const UncachedScan&) = delete;

    private:
        IndexFile& f_;
        bool was_;
    };

    // The integrity checker: one line per problem, empty when the file is sound.
    std::vector<std::string> checkStructure();
    // Every entry of the tag in the tag's order.
    void collectEntries(int tag, std::vector<Entry>& out);

private:
    IndexFile(std::string path, std::unique_ptr<File> file, fmt::Header header);
    std::shared_ptr<const detail::Node> node(uint32_t pgno);
    void checkCounter();
    void adoptOrDrop(const fmt::Header& fresh);
    const TagInfo& tag(int t) const;
    template <class F> auto retrying(F&& f) -> decltype(f());
    bool checkTag(int t, std::vector<uint8_t>& seen, std::vector<std::string>& problems);

    struct Pending {
        uint64_t counter = 0;
        uint64_t commitId = 0;
        std::vector<std::shared_ptr<const detail::Node>> pages;
    };

    std::string path_;
    std::unique_ptr<File> file_;
    fmt::Header hdr_;
    std::unordered_map<uint32_t, std::shared_ptr<const detail::Node>> cache_;
    uint64_t generation_ = 1;
    std::optional<Pending> pending_;
    bool uncached_ = false;
};

} // namespace wz::store::idx
