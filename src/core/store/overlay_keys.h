#pragma once
// The keys one tag gains and loses in a transaction, which its seeks and ordered walks merge
// with the committed index. They are kept in memory up to a budget; past it they move to
// sorted runs in unnamed temporary files, each with every 64th entry kept in memory, so a
// transaction that touches millions of records keeps a bounded part of its keys resident.
// A later run or the memory part overrides an earlier run's word on the same entry (an entry
// added, removed, added again); runs of like size are merged as they pile up.
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace wz::store {

class OverlayKeys {
public:
    // Entries in a tag's order: keys ascending (descending for a descending tag), then
    // record numbers ascending, as the index file keeps them.
    struct Less {
        bool descending = false;
        bool operator()(const std::pair<std::string, uint32_t>& a,
                        const std::pair<std::string, uint32_t>& b) const {
            return less(a.first, a.second, b.first, b.second);
        }
        bool less(const std::string& ka, uint32_t ra, const std::string& kb, uint32_t rb) const {
            int c = ka.compare(kb);
            if (descending) c = -c;
            return c != 0 ? c < 0 : ra < rb;
        }
    };

    explicit OverlayKeys(bool descending = false);
    ~OverlayKeys();
    OverlayKeys(OverlayKeys&&) noexcept;
    OverlayKeys& operator=(OverlayKeys&&) noexcept;

    // How many bytes of keys stay in memory before they move to a run (tests set it small).
    void setMemoryBudget(size_t bytes) { budget_ = bytes; }
    // A tag's part of a session's spill threshold: a table has several tags.
    static size_t budgetFor(size_t spillThreshold) { return spillThreshold / 8; }
    const Less& order() const { return less_; }

    bool empty() const { return mem_.empty() && runs_.empty(); }
    bool spilled() const { return !runs_.empty(); }
    void insert(const std::string& key, uint32_t recno);
    void erase(const std::string& key, uint32_t recno);
    void clear();

    // The first entry after (key, recno), or the very first when from is null.
    bool next(const std::pair<std::string, uint32_t>* from, std::pair<std::string, uint32_t>& out);
    // The last entry before (key, recno), or the very last when from is null.
    bool prev(const std::pair<std::string, uint32_t>* from, std::pair<std::string, uint32_t>& out);

    class Run;

private:
    void flush();
    void mergeFrom(size_t first);

    Less less_;
    size_t budget_ = size_t(8) << 20;
    // present or not; without runs only present entries are kept
    std::map<std::pair<std::string, uint32_t>, bool, Less> mem_;
    size_t memBytes_ = 0;
    std::vector<std::unique_ptr<Run>> runs_; // oldest first
};

} // namespace wz::store
