#pragma once
// A commit over two directories, as the store makes them: the journal beside the tables of
// directory a, table and memo files in directory b; header rewrites, an append, a truncation,
// a new file renamed over an old one.
#include "core/store/io/journal.h"

#include "io_test_support.h"

#include <map>

namespace wz::store::testing {

using Files = std::map<std::string, std::string>;

class CommitFixture {
public:
    // bigBytes > 0 adds one large index rewrite, to make the commit take a while.
    explicit CommitFixture(size_t bigBytes = 0) {
        a = root.mkdir("a");
        b = root.mkdir("B");
        before = {{"a/T.DBF", "HDR0" + std::string(60, 'a')},
                  {"a/T.CDX", std::string(4096, 'i')},
                  {"B/S.DBF", std::string(300, 's')},
                  {"B/S.FPT", std::string(200, 'm')}};
        ops = {
            write("a/T.DBF", 0, "HDR1"),
            write("a/T.DBF", 64, std::string(36, 'r')),
            write("a/T.CDX", 1024, std::string(2048, 'J')),
            truncate("B/S.DBF", 100),
            write("B/S.DBF", 100, std::string(50, 'S')),
            write("B/S.FPT.tmp", 0, std::string(500, 'M')),
            rename("B/S.FPT.tmp", "B/S.FPT"),
        };
        if (bigBytes > 0) {
            before["a/BIG.CDX"] = std::string(bigBytes, 'g');
            ops.insert(ops.begin() + 3, write("a/BIG.CDX", 0, std::string(bigBytes, 'G')));
        }
        after = expectedAfter();
        reset();
    }

    // Puts the files of `before` in place and removes everything else.
    void reset() const {
        for (const auto& dir : {a, b})
            for (const auto& e : std::filesystem::directory_iterator(dir))
                std::filesystem::remove(e.path());
        for (const auto& [name, content] : before) writeFile(root / name, content);
    }

    void commit(CommitHooks* hooks = nullptr) const { commitWithJournal(a, {b}, ops, hooks); }

    Files state() const {
        Files all;
        for (const auto& [dir, prefix] : {std::pair{a, "a/"}, std::pair{b, "B/"}})
            for (const auto& [name, content] : snapshot(dir)) all[prefix + name] = content;
        return all;
    }
    bool isBefore() const { return state() == before; }
    bool isAfter() const { return state() == after; }

    TempDir root;
    std::string a, b;
    Files before, after;
    std::vector<JournalOp> ops;

private:
    JournalOp write(const std::string& name, uint64_t offset, const std::string& bytes) const {
        return {JournalOp::Kind::Write, root / name, offset, bytesOf(bytes), {}};
    }
    JournalOp truncate(const std::string& name, uint64_t size) const {
        return {JournalOp::Kind::Truncate, root / name, size, {}, {}};
    }
    JournalOp rename(const std::string& from, const std::string& to) const {
        return {JournalOp::Kind::Rename, root / from, 0, {}, root / to};
    }

    // What the ops mean, applied to the `before` files in memory.
    Files expectedAfter() const {
        Files files = before;
        const std::string prefix = root.path() + "/";
        auto key = [&](const std::string& path) { return path.substr(prefix.size()); };
        for (const auto& op : ops) {
            std::string& f = files[key(op.path)];
            switch (op.kind) {
            case JournalOp::Kind::Write:
                if (f.size() < op.offset + op.bytes.size()) f.resize(op.offset + op.bytes.size());
                std::copy(op.bytes.begin(), op.bytes.end(), f.begin() + long(op.offset));
                break;
            case JournalOp::Kind::Truncate:
                f.resize(op.offset);
                break;
            case JournalOp::Kind::Rename:
                files[key(op.to)] = f;
                files.erase(key(op.path));
                break;
            }
        }
        return files;
    }
};

// Throws at the n-th step of a commit or recovery (or at the first step of a given name).
class FailingHooks : public CommitHooks {
public:
    explicit FailingHooks(std::string at) : at_(std::move(at)) {}
    void step(const char* where) override {
        if (at_ == where) throw std::runtime_error(std::string("stopped at ") + where);
    }

private:
    std::string at_;
};

} // namespace wz::store::testing
