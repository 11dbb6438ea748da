/*
 * Opens an index file for reading and keeps the open handle in step with commits made by other
 * processes. open() accepts a file only after its header and the root of each tag pass their
 * checks, and otherwise reports a Health. From then on node() serves pages from cache_ or from
 * disk, and throws ConcurrentChange when the counter on disk has left the one in hdr_; retrying()
 * answers that with refresh(). Cached pages belong to the state hdr_ describes, so whatever
 * replaces hdr_ must also settle cache_, pending_ and generation_.
 */
#include "core/store/index/index_file.h"

#include "core/store/index/collation.h"
#include "core/store/index/index_file_impl.h"
#include "core/store/io/bytes.h"
#include "core/store/io/file.h"

#include <chrono>
#include <cstring>
#include <filesystem>
#include <thread>

namespace wz::store::idx {
namespace {

using Clock = std::chrono::steady_clock;
// A writer between its first and last header write: how long readers wait for it.
constexpr auto WriterWait = std::chrono::seconds(2);
// A header with a bad checksum may be one being written right now: a few quick looks.
constexpr int TornHeaderRetries = 3;
constexpr auto RetryPause = std::chrono::milliseconds(1);
constexpr size_t CacheLimit = 16384; // pages (64 MiB)

// True for a file shorter than the magic whose few bytes agree with it, an empty file included.
// open() calls such a file damaged, not foreign.
bool isMagicPrefix(const std::vector<uint8_t>& b) {
    return b.size() < fmt::MagicLen && std::memcmp(b.data(), fmt::Magic, b.size()) == 0;
}

// The buffer is cut to the bytes really read, so its size tells callers that the file ends inside
// the header.
std::vector<uint8_t> readHeaderBytes(File& f) {
    std::vector<uint8_t> buf(fmt::HeaderSize);
    buf.resize(f.readAt(0, buf));
    return buf;
}

} // namespace

const char* healthName(Health h) {
    switch (h) {
    case Health::Ok:
        return "ok";
    case Health::Missing:
        return "missing";
    case Health::Foreign:
        return "foreign";
    case Health::Damaged:
        return "damaged";
    case Health::Stale:
        return "stale";
    case Health::CollatorChanged:
        return "collator changed";
    }
    return "?";
}

IndexFile::IndexFile(std::string path, std::unique_ptr<File> file, fmt::Header header)
    : path_(std::move(path)), file_(std::move(file)), hdr_(std::move(header)) {}

// Defined here because the header only forward declares File, and destroying the unique_ptr needs
// the complete type.
IndexFile::~IndexFile() = default;

// Each return sets health. The checks run from the general to the particular, so the first that
// fails names the cause: a file with both another collator and an old signature gives
// CollatorChanged.
std::unique_ptr<IndexFile> IndexFile::open(const std::string& path, const TableSignature& expected,
                                           Health& health) {
    std::error_code ec;
    if (!std::filesystem::exists(path, ec)) {
        health = Health::Missing;
        return nullptr;
    }
    const auto deadline = Clock::now() + WriterWait;
    int tornLooks = 0;
    for (;;) {
        // Opened again on each pass, since a rebuild may have renamed a new file over the path and
        // an old handle would keep showing the replaced one.
        auto file = openFile(path, OpenMode::ReadOnly);
        const uint64_t size = file->size();
        std::vector<uint8_t> buf = readHeaderBytes(*file);
        fmt::Header h;
        std::string problem;
        fmt::HeaderProblem hp = fmt::decodeHeader(buf.data(), buf.size(), h, problem);
        if (hp == fmt::HeaderProblem::Foreign) {
            health = isMagicPrefix(buf) ? Health::Damaged : Health::Foreign;
            return nullptr;
        }
        if (hp == fmt::HeaderProblem::Damaged) {
            // A short header is damaged at once; a full one gets three more looks, and the fourth
            // bad read gives up.
            if (buf.size() == fmt::HeaderSize && ++tornLooks <= TornHeaderRetries) {
                std::this_thread::sleep_for(RetryPause);
                continue;
            }
            health = Health::Damaged;
            return nullptr;
        }
        // A commit takes the counter from 6 to 7 while pages are written, then to 8.
        const bool busy = h.counter % 2 != 0;
        const bool replaced = (h.flags & fmt::FlagReplaced) != 0;
        if (busy || replaced) {
            // A writer mid-commit, or a rebuild between marking this file and renaming the new
            // one over it: both settle soon. If not, the file cannot be trusted.
            if (Clock::now() < deadline) {
                std::this_thread::sleep_for(RetryPause);
                continue;
            }
            health = busy ? Health::Damaged : Health::Stale;
            return nullptr;
        }
        // Widened first, because 1048576 pages of 4096 bytes would wrap to 0 in 32 bits.
        if (uint64_t(h.pageCount) * fmt::PageSize > size) {
            health = Health::Damaged;
            return nullptr;
        }
        if (h.identity != Collator::hungarian().identity()) {
            health = Health::CollatorChanged;
            return nullptr;
        }
        if (!(h.signature == expected)) {
            health = Health::Stale;
            return nullptr;
        }
        std::unique_ptr<IndexFile> idx(new IndexFile(path, std::move(file), std::move(h)));
        try {
            for (size_t t = 0; t < idx->hdr_.tags.size(); ++t) {
                const TagInfo& ti = idx->hdr_.tags[t];
                auto root = idx->node(ti.root);
                if (root->tag != t || root->level != ti.depth - 1) {
                    health = Health::Damaged;
                    return nullptr;
                }
            }
        } catch (const detail::ConcurrentChange&) {
            // A commit landed after the header was read, so this object is dropped and a fresh
            // header is taken.
            continue;
        } catch (const StoreError& e) {
            // A failed read says nothing about the contents of the index, so it goes to the caller
            // instead of being reported as damage.
            if (e.code() == ErrorCode::Io) throw;
            health = Health::Damaged;
            return nullptr;
        }
        health = Health::Ok;
        return idx;
    }
}

const std::vector<TagInfo>& IndexFile::tags() const {
    return hdr_.tags;
}

// Folds ASCII letters only; other bytes must match exactly.
int IndexFile::tagIndex(std::string_view name) const {
    auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; };
    for (size_t i = 0; i < hdr_.tags.size(); ++i) {
        const std::string& n = hdr_.tags[i].name;
        if (n.size() != name.size()) continue;
        bool same = true;
        for (size_t k = 0; k < n.size() && same; ++k) same = lower(n[k]) == lower(name[k]);
        if (same) return int(i);
    }
    return -1;
}

const TableSignature& IndexFile::signature() const {
    return hdr_.signature;
}
// The counter of the state held in memory; counterStillAt() asks the file.
uint64_t IndexFile::changeCounter() const {
    return hdr_.counter;
}

// The reference points into hdr_ and does not outlive a refresh() that adopts another header.
const TagInfo& IndexFile::tag(int t) const {
    if (t < 0 || size_t(t) >= hdr_.tags.size())
        throw StoreError(ErrorCode::Usage, path_, "there is no tag number " + std::to_string(t));
    return hdr_.tags[size_t(t)];
}

bool IndexFile::counterStillAt(uint64_t counter) {
    uint8_t b[8];
    return file_->readAt(fmt::HdrCounter, b) == sizeof b && le::get64(b) == counter;
}

void IndexFile::checkCounter() {
    uint8_t b[8];
    if (file_->readAt(fmt::HdrCounter, b) != sizeof b || le::get64(b) != hdr_.counter)
        throw detail::ConcurrentChange{};
}

std::shared_ptr<const detail::Node> IndexFile::node(uint32_t pgno) {
    // A hit does not look at the file: it belongs to the state in hdr_, even if a newer commit
    // exists.
    if (auto it = cache_.find(pgno); it != cache_.end()) return it->second;
    if (pgno < fmt::HeaderPages || pgno >= hdr_.pageCount)
        throw damagedPage(path_, pgno, "outside the file");
    std::vector<uint8_t> page(fmt::PageSize);
    size_t got = file_->readAt(uint64_t(pgno) * fmt::PageSize, page);
    // Only a page read while the counter stood still belongs to the state we cache.
    checkCounter();
    // Judged after the counter check, as is the parse below, so that a page caught in the middle
    // of a commit leads to a retry and not to a damage report.
    if (got != fmt::PageSize) throw damagedPage(path_, pgno, "cut short (the file is truncated)");
    auto n = std::make_shared<detail::Node>();
    std::string problem = detail::parseNode(std::move(page), pgno, hdr_, *n);
    if (!problem.empty()) throw damagedPage(path_, pgno, problem);
    if (uncached_) return n;
    // Emptying the cache does not pull pages from under their users, who share ownership of the
    // nodes.
    if (cache_.size() >= CacheLimit) cache_.clear();
    cache_.emplace(pgno, n);
    return n;
}

// The counter alone does not prove a commit ours: from 6, another writer's commit would also end
// at 8, and only the commit id tells the two apart.
void IndexFile::adoptOrDrop(const fmt::Header& fresh) {
    // After our own commit only the pages we wrote changed, and we hold them already.
    if (pending_ && pending_->counter == fresh.counter && pending_->commitId == fresh.commitId) {
        for (auto& p : pending_->pages) cache_[p->pgno] = p;
    } else {
        cache_.clear();
    }
    pending_.reset();
    hdr_ = fresh;
    // Moves with each header adopted, so a saved number that differs marks an older state.
    ++generation_;
}

void IndexFile::refresh() {
    {
        // Most refreshes find nothing changed: the first bytes of the header (counter, flags,
        // commit id) tell that without reading and checking the whole header block.
        uint8_t head[128];
        // The commit id is compared too, as a different commit may stand at the same counter. On a
        // match the header, cache and generation stay untouched.
        if (file_->readAt(0, std::span<uint8_t>(head, sizeof head)) == sizeof head &&
            std::memcmp(head, "WZIDX", 5) == 0 && le::get64(head + 16) == hdr_.counter &&
            le::get32(head + 24) == hdr_.flags && le::get64(head + 112) == hdr_.commitId &&
            hdr_.counter % 2 == 0 && !(hdr_.flags & fmt::FlagReplaced))
            return;
    }
    const auto deadline = Clock::now() + WriterWait;
    int tornLooks = 0;
    for (;;) {
        std::vector<uint8_t> buf = readHeaderBytes(*file_);
        fmt::Header h;
        std::string problem;
        fmt::HeaderProblem hp = fmt::decodeHeader(buf.data(), buf.size(), h, problem);
        if (hp != fmt::HeaderProblem::None) {
            // More patient than open(): 30 bad looks are allowed, a millisecond or more apart,
            // within the same overall deadline.
            if (++tornLooks > TornHeaderRetries * 10)
                throw StoreError(ErrorCode::BadIndex, path_,
                                 "the index header is damaged: " + problem);
        } else if (h.counter % 2 == 0) {
            if (!(h.flags & fmt::FlagReplaced)) {
                if (h.counter != hdr_.counter || h.commitId != hdr_.commitId) adoptOrDrop(h);
                return;
            }
            // Rebuilt: the new file is at our path (or will be, once the rename is done).
            auto nf = openFile(path_, OpenMode::ReadOnly);
            // Until the rename is done the path still leads to the marked file; its flag fails the
            // test below and the loop waits.
            std::vector<uint8_t> nb = readHeaderBytes(*nf);
            fmt::Header nh;
            if (fmt::decodeHeader(nb.data(), nb.size(), nh, problem) == fmt::HeaderProblem::None &&
                nh.counter % 2 == 0 && !(nh.flags & fmt::FlagReplaced)) {
                if (nh.identity != Collator::hungarian().identity())
                    throw StoreError(ErrorCode::BadIndex, path_,
                                     "the index was rebuilt with another collator");
                if (uint64_t(nh.pageCount) * fmt::PageSize > nf->size())
                    throw StoreError(ErrorCode::BadIndex, path_, "the rebuilt index is truncated");
                // Members change only after the new file has passed, so a throw above leaves the
                // old state whole. Page numbers mean other pages in the new file, hence no cached
                // or pending page survives. Tags and signature may differ from before.
                file_ = std::move(nf);
                cache_.clear();
                pending_.reset();
                hdr_ = std::move(nh);
                ++generation_;
                return;
            }
        }
        // Reached with an unreadable header, an odd counter or a rename still to come. Tested
        // after the look, so at least one is made.
        if (Clock::now() >= deadline)
            throw StoreError(ErrorCode::BadIndex, path_,
                             "the index stays half-written (a writer did not finish)");
        std::this_thread::sleep_for(RetryPause);
    }
}

} // namespace wz::store::idx
