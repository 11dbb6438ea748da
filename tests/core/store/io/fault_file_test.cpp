/*
 * Checks files that fail on purpose: a plan says which write or sync throws, how many bytes of the
 * failed write still land, whether later writes fail too and where reads end. openFaulty gives one
 * file a plan of its own, while the files opened from one FaultInjector share its counters.
 */
#include "core/store/io/fault_file.h"

#include "core/store/store_error.h"
#include "io_test_support.h"

#include <cstring>

namespace wz::store {
namespace {

using testing::readFile;
using testing::TempDir;

// The span points into s and leaves out the terminating zero, so s has to outlive it.
std::span<const uint8_t> text(const char* s) {
    return {reinterpret_cast<const uint8_t*>(s), std::strlen(s)};
}

// Counting starts at 1: plan(2) lets the first write through and fails the second.
FaultPlan plan(uint64_t failWrite, uint64_t failSync = 0, uint64_t torn = 0, bool sticky = false) {
    FaultPlan p;
    p.failWrite = failWrite;
    p.failSync = failSync;
    p.tornBytes = torn;
    p.sticky = sticky;
    return p;
}

// Passes only if f throws a StoreError with code Io. Any other exception type leaves this function
// and fails the test.
void expectInjectedIo(const std::function<void()>& f) {
    try {
        f();
        ADD_FAILURE() << "no fault";
    } catch (const StoreError& e) {
        EXPECT_EQ(e.code(), ErrorCode::Io);
    }
}

TEST(FaultFileTest, FailsTheNthWriteTearingItAsPlanned) {
    struct Case {
        FaultPlan plan;
        const char* content; // of the file after writes "aaaa" at 0, "bbbb" at 4, "cccc" at 8
        int failures;
    };
    // With two torn bytes "bb" lands at 4, bytes 6 and 7 remain a hole and "cccc" follows at 8,
    // which reads "aaaabbcccc" without the zeros. The sticky plan fails the third write as well,
    // hence two failures.
    const Case cases[] = {
        {{}, "aaaabbbbcccc", 0},
        {plan(2), "aaaacccc", 1},
        {plan(2, 0, 2), "aaaabbcccc", 1},
        {plan(2, 0, 0, true), "aaaa", 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.content);
        TempDir dir;
        auto f = openFaulty(dir / "f", OpenMode::CreateReadWrite, c.plan);
        int failures = 0;
        for (auto [offset, s] : {std::pair{0, "aaaa"}, {4, "bbbb"}, {8, "cccc"}}) {
            try {
                f->writeAt(uint64_t(offset), text(s));
            } catch (const StoreError& e) {
                EXPECT_EQ(e.code(), ErrorCode::Io);
                EXPECT_EQ(e.file(), dir / "f");
                ++failures;
            }
        }
        // Closes the file before its content is read back by path.
        f.reset();
        // A hole where the failed write would have been reads as zeros.
        std::string got = readFile(dir / "f");
        std::erase(got, '\0');
        EXPECT_EQ(got, c.content);
        EXPECT_EQ(failures, c.failures);
    }
}

TEST(FaultFileTest, FilesOfOneInjectorCountTogether) {
    TempDir dir;
    // Writes to a and b are numbers 1 and 2, so the truncate is the third and fails; the next
    // write to b is the fourth and succeeds. Likewise a's sync is the first and b's the second.
    // Failed calls count too.
    FaultInjector faults(plan(3, 2));
    auto a = faults.open(dir / "a", OpenMode::CreateReadWrite);
    auto b = faults.open(dir / "b", OpenMode::CreateReadWrite);
    a->writeAt(0, text("1"));
    b->writeAt(0, text("2"));
    expectInjectedIo([&] { a->truncate(0); });
    b->writeAt(1, text("3"));
    a->sync();
    expectInjectedIo([&] { b->sync(); });
    EXPECT_EQ(faults.counters().writes, 4u);
    EXPECT_EQ(faults.counters().syncs, 2u);
    EXPECT_EQ(a->size(), 1u); // the failed truncate did nothing
}

TEST(FaultFileTest, ReadsEndAtTheLimit) {
    TempDir dir;
    testing::writeFile(dir / "f", "0123456789");
    FaultPlan limited;
    limited.readLimit = 6;
    auto f = openFaulty(dir / "f", OpenMode::ReadOnly, limited);
    std::vector<uint8_t> buf(8);
    EXPECT_EQ(f->readAt(0, buf), 6u);
    // Only bytes 4 and 5 lie below the limit of 6, although the file has ten.
    EXPECT_EQ(f->readAt(4, buf), 2u);
    EXPECT_EQ(f->readAt(6, buf), 0u);
    std::vector<uint8_t> header(8);
    // readAt reports a short read by its count, but readExact needs all 8 bytes and throws when it
    // gets 6.
    EXPECT_THROW(readExact(*f, 0, header, "header"), StoreError);
}

} // namespace
} // namespace wz::store
