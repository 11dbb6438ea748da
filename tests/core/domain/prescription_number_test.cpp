/*
 * Checks how prescription numbers are written, read back and handed out. The number is kept as
 * right-aligned text six characters wide, so key order and numeric order agree only while the
 * records are well formed. highestSorszam has to cope with the others, and nextSorszam adds one to
 * its result. The lock test shows two holders on one table file taking turns.
 */
#include "core/domain/prescription_number.h"

#include "core/store/numbering_lock.h"
#include "core/store/session.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace wz::domain {
namespace {

TEST(PrescriptionNumber, StoredTextAndValue) {
    EXPECT_EQ(sorszamText(1), "     1");
    EXPECT_EQ(sorszamText(999999), "999999");
    EXPECT_THROW(sorszamText(1000000), SorszamOverflow);
    EXPECT_THROW(sorszamText(0), SorszamOverflow);

    const struct {
        const char* stored;
        // Blanks around the digits are accepted on either side, but a blank between them, a letter
        // or a sign makes the text no number at all.
        std::optional<int> value;
    } cases[] = {{"     1", 1},
                 {"123   ", 123},
                 {"999999", 999999},
                 {"      ", std::nullopt},
                 {"", std::nullopt},
                 {"  1 2 ", std::nullopt},
                 {" 12a  ", std::nullopt},
                 {"   -5 ", std::nullopt}};
    for (const auto& c : cases) EXPECT_EQ(sorszamValue(c.stored), c.value) << c.stored;
}

class HighestNumber : public ::testing::Test {
protected:
    store::Table& forgWith(std::initializer_list<const char*> numbers) {
        const std::string path = dir.file("forg.dbf");
        store::Session::createTable(path, {{"sorszam", 'C', 6}}, {{"sorszam", "sorszam"}});
        store::Table& t = session.open(path, store::openOptions("", "sorszam"));
        for (const char* n : numbers) {
            t.appendBlank();
            t.replace("sorszam", store::Value(std::string(n)));
        }
        return t;
    }
    test::TempDir dir;
    store::Session session;
};

TEST_F(HighestNumber, StepsOverWhatIsNoNumberAndKeepsOrderAndPlace) {
    // By key, "abc   " and "12    " sort above "    42", so the last key is not the highest
    // number.
    store::Table& t =
        forgWith({"     7", "    42", "abc   ", "      ", "  9x  ", "12    ", "     3"});
    // Leaves the table in a state the search would not choose itself, so the checks below notice
    // if it is not put back.
    t.setOrder("");
    t.goTo(2);
    EXPECT_EQ(highestSorszam(t), 42);
    EXPECT_EQ(nextSorszam(t), "    43");
    EXPECT_EQ(t.order(), "");
    EXPECT_EQ(t.recno(), 2u);
}

// Six-digit numbers fill the field; a short number typed left-aligned sorts above them.
TEST_F(HighestNumber, SixDigitNumbersBeatAShortNumberSortedAboveThem) {
    store::Table& t = forgWith({"  5000", "100001", "100002", "99    ", "100000"});
    EXPECT_EQ(highestSorszam(t), 100002);
    EXPECT_EQ(nextSorszam(t), "100003");
}

TEST_F(HighestNumber, EmptyTableStartsAtOneAndTheLastNumberIsRefused) {
    store::Table& empty = forgWith({});
    EXPECT_EQ(nextSorszam(empty), "     1");
    empty.appendBlank();
    // The next number would be 1000000, seven digits in a field of six.
    empty.replace("sorszam", store::Value(std::string("999999")));
    EXPECT_THROW(nextSorszam(empty), SorszamOverflow);
}

TEST(NumberingLockTest, ASecondHolderWaitsForTheFirst) {
    test::TempDir dir;
    const std::string path = dir.file("forg.dbf");
    store::Session::createTable(path, {{"sorszam", 'C', 6}}, {});
    std::atomic<bool> secondHas{false};
    // Held by pointer so that it can be released in mid-test, while the second thread is still
    // waiting.
    auto first = std::make_unique<store::NumberingLock>(path);
    std::thread second([&] {
        store::NumberingLock lock(path);
        secondHas = true;
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_FALSE(secondHas);
    first.reset();
    // Joining first guarantees that the second thread has taken the lock and set the flag before
    // it is read.
    second.join();
    EXPECT_TRUE(secondHas);
}

} // namespace
} // namespace wz::domain
