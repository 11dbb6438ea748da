/*
 * Checks that copying a recorded prescription yields one new header and all its lines under the
 * next number, or else adds nothing. The fixture writes three prescriptions, opens forg and
 * forgtet in one session and holds the scripted answers. A test first seeks the source in forg and
 * queues the answer, since makeCorrectionCopy works on the current record and asks before it
 * copies. The outcome is then read back from the same tables or through a second session. A child
 * process adds records alongside to test the numbering, while withdrawal codes and picker kinds
 * are checked without tables.
 */
#include "prescriptions/correction_copy.h"

#include "core/domain/prescription_number.h"
#include "core/store/child_process.h"
#include "core/store/io/journal.h"
#include "core/store/numbering_lock.h"
#include "core/store/session.h"
#include "core/store/transaction_guard.h"
#include "prescriptions/forg_fixture.h"
#include "support/scripted_messages.h"

#include <gtest/gtest.h>

#include <cctype>
#include <map>
#include <set>
#include <stdexcept>
#include <string_view>

namespace wz::prescriptions {
namespace {

using store::Date;
using store::Value;
using test::FixturePrescription;

std::string lower(std::string s) {
    // The cast matters because tolower is undefined for a negative char, which a byte of an
    // accented letter can be.
    for (char& c : s) c = char(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// The three sources differ in what a copy finds: 12 has two lines, 20 has none, and 40 has one
// line and the highest number, so the first copy becomes 41. Numbers are six characters wide with
// blanks on the left, hence "    12" in the seeks.
class CorrectionCopyTest : public ::testing::Test {
protected:
    void SetUp() override {
        fx.add({{12,
                 20240110,
                 "111111110",
                 "1234567890123",
                 3,
                 "0002",
                 false,
                 "J",
                 {{"111111111", "Kerekesszék", -2, -10000, -9000, -1000, "A", " 27"},
                  {"222222222", "Javítás munkadíj", 1, 5000, 4500, 500, "D", "  5"}}},
                {20, 20240112, "222222220", "2234567890123", 1, "0001", false, "", {}},
                {40,
                 20240115,
                 "333333330",
                 "3234567890123",
                 1,
                 "0001",
                 true,
                 "",
                 {{"333333333", "Bot", 1, 100, 90, 10}}}});
        forg = &session.open(fx.forgPath(), store::openOptions("forg", "sorszam"));
        forgtet = &session.open(fx.forgtetPath(), store::openOptions("forgtet", "sorszam"));
    }

    // Every field of every record with that number, in record order.
    std::vector<std::vector<Value>> records(store::Table& t, const std::string& sorszam) {
        std::vector<std::vector<Value>> out;
        // Without an order the walk follows the records as they were added, so lines compare one
        // to one. It leaves the table at its end and in sorszam order, so a caller that needs a
        // current record has to seek again.
        t.setOrder("");
        for (t.goTop(); !t.eof(); t.skip()) {
            if (t.text("sorszam") != sorszam) continue;
            std::vector<Value> r;
            for (int i = 0; i < t.fieldCount(); ++i) r.push_back(t.get(i));
            out.push_back(std::move(r));
        }
        t.setOrder("sorszam");
        return out;
    }

    test::ForgFixture fx;
    store::Session session;
    store::Table* forg = nullptr;
    store::Table* forgtet = nullptr;
    wz::test::ScriptedMessages messages;
};

// Runs twice on the same source: the copy with 44 becomes 41 and the one with K5 becomes 42. The
// code decides which question is asked.
TEST_F(CorrectionCopyTest, CopiesHeaderAndLinesUnderTheNextNumber) {
    struct Case {
        const char* code;
        const char* question;
    };
    for (const Case& c :
         {Case{"44", "Biztosan visszavonja?"}, Case{"K5", "Biztosan korrekciózza?"}}) {
        SCOPED_TRACE(c.code);
        ASSERT_TRUE(forg->seek("    12"));
        const uint32_t source = forg->recno();
        const auto header = records(*forg, "    12"), lines = records(*forgtet, "    12");
        // records() has moved forg to its end, and the copy is made from the current record.
        ASSERT_TRUE(forg->seek("    12"));
        messages.shown.clear();
        messages.answers = {true};

        const CopyResult r =
            makeCorrectionCopy(session, *forg, *forgtet, c.code, Date(2024, 3, 1), messages);

        ASSERT_EQ(r.outcome, CopyOutcome::Made);
        ASSERT_EQ(messages.shown.size(), 1u);
        EXPECT_EQ(messages.shown[0].kind, "question");
        EXPECT_EQ(messages.shown[0].text, c.question);
        EXPECT_EQ(messages.shown[0].title, "");
        EXPECT_EQ(forg->recno(), source);
        EXPECT_EQ(forg->order(), "sorszam");

        const auto copy = records(*forg, r.sorszam);
        ASSERT_EQ(copy.size(), 1u);
        // Going through the fields by name covers a field added to the table later as well: unless
        // it is named here, it must equal the source.
        for (int i = 0; i < forg->fieldCount(); ++i) {
            const std::string name = lower(forg->field(i).name);
            SCOPED_TRACE(name);
            if (name == "sorszam")
                EXPECT_EQ(copy[0][size_t(i)], Value(r.sorszam));
            else if (name == "korr")
                EXPECT_EQ(copy[0][size_t(i)], Value(true));
            else if (name == "datum")
                EXPECT_EQ(copy[0][size_t(i)], Value(Date(2024, 3, 1)));
            else
                EXPECT_EQ(copy[0][size_t(i)], header[0][size_t(i)]);
        }
        const auto copiedLines = records(*forgtet, r.sorszam);
        ASSERT_EQ(copiedLines.size(), lines.size());
        for (size_t l = 0; l < lines.size(); ++l)
            for (int i = 0; i < forgtet->fieldCount(); ++i) {
                // In a line korr holds the correction code as text, while in the header it is a
                // logical flag.
                const std::string name = lower(forgtet->field(i).name);
                SCOPED_TRACE(name);
                if (name == "sorszam")
                    EXPECT_EQ(copiedLines[l][size_t(i)], Value(r.sorszam));
                else if (name == "korr")
                    EXPECT_EQ(copiedLines[l][size_t(i)], Value(std::string(c.code)));
                else
                    EXPECT_EQ(copiedLines[l][size_t(i)], lines[l][size_t(i)]);
            }
    }
    // The source can be copied again; each copy takes the next number.
    EXPECT_EQ(domain::highestSorszam(*forg), 42);
    EXPECT_EQ(records(*forg, "    12").size(), 1u);
}

// Prescription 20 has a Yes waiting, so it is the missing lines and not the answer that stop it,
// with a warning in place of the question. Prescription 12 has lines and is stopped by the No.
TEST_F(CorrectionCopyTest, NothingIsAddedWithoutLinesOrWhenDeclined) {
    struct Case {
        const char* source;
        bool answer;
        CopyOutcome outcome;
        wz::test::ShownMessage box;
    };
    for (const Case& c :
         {Case{"    20",
               true,
               CopyOutcome::NoLines,
               {"warning", "Hiányzó tétel(ek)!", "Hibás vény"}},
          Case{
              "    12", false, CopyOutcome::Declined, {"question", "Biztosan visszavonja?", ""}}}) {
        SCOPED_TRACE(c.source);
        ASSERT_TRUE(forg->seek(c.source));
        messages.shown.clear();
        messages.answers = {c.answer};
        const CopyResult r =
            makeCorrectionCopy(session, *forg, *forgtet, "44", Date(2024, 3, 1), messages);
        EXPECT_EQ(r.outcome, c.outcome);
        EXPECT_EQ(r.sorszam, "");
        ASSERT_EQ(messages.shown.size(), 1u);
        EXPECT_EQ(messages.shown[0], c.box);
        EXPECT_EQ(forg->visibleCount(), 3u);
        EXPECT_EQ(forgtet->visibleCount(), 3u);
        EXPECT_EQ(forg->text("sorszam"), c.source);
    }
}

// A commit that fails before it is made leaves neither the header nor any line, and the next
// copy takes the number the failed one would have had.
TEST_F(CorrectionCopyTest, AFailedCommitAddsNothing) {
    // Throws at the first journal-created step and disarms itself, so the second copy passes the
    // same hook and can commit.
    struct Failing : store::CommitHooks {
        bool armed = true;
        void step(const char* where) override {
            if (armed && std::string_view(where) == "journal-created") {
                armed = false;
                throw std::runtime_error("disk full");
            }
        }
    } hooks;
    session.setCommitHooks(&hooks);
    ASSERT_TRUE(forg->seek("    12"));
    // Two answers, because the failed attempt has already asked its question and used up the
    // first.
    messages.answers = {true, true};
    EXPECT_THROW(makeCorrectionCopy(session, *forg, *forgtet, "44", Date(2024, 3, 1), messages),
                 std::runtime_error);
    EXPECT_FALSE(session.inTransaction());
    {
        // A separate session opens the tables afresh, so a rollback seen only by the first session
        // would not be enough.
        store::Session other;
        EXPECT_EQ(other.open(fx.forgPath()).visibleCount(), 3u);
        EXPECT_EQ(other.open(fx.forgtetPath()).visibleCount(), 3u);
    }
    EXPECT_EQ(forg->visibleCount(), 3u);
    EXPECT_EQ(forgtet->visibleCount(), 3u);

    ASSERT_TRUE(forg->seek("    12"));
    const CopyResult r =
        makeCorrectionCopy(session, *forg, *forgtet, "44", Date(2024, 3, 1), messages);
    EXPECT_EQ(r.sorszam, "    41");
    // hooks is a local object and session outlives it, so the pointer has to be taken back before
    // the test ends.
    session.setCommitHooks(nullptr);
}

TEST(CorrectionCodes, WithdrawalCodesAndPickerKinds) {
    // Blanks around a stored code do not count, as the settlement has always read them.
    for (const char* c : {"44", "J4", "L4", "M4", "R4", "44 ", " R4"})
        EXPECT_TRUE(isWithdrawalCode(c)) << c;
    for (const char* c : {"", "4", "K4", "J5", "4 4"}) EXPECT_FALSE(isWithdrawalCode(c)) << c;

    // The kind depends on both fields: J gives J with A and L with D, K gives R and M. An empty
    // field or another tip gives 0.
    struct Case {
        const char* javitas;
        const char* tip;
        char kind;
    };
    for (const Case& c :
         {Case{"J", "A", 'J'}, Case{"J", "D", 'L'}, Case{"K", "A", 'R'}, Case{"K", "D", 'M'},
          Case{"J", "", 0}, Case{"K", "X", 0}, Case{"", "A", 0}, Case{"", "D", 0}})
        EXPECT_EQ(correctionCodeKind(c.javitas, c.tip), c.kind) << c.javitas << c.tip;
}

// Another workstation records prescriptions under the same lock while copies are made here:
// every number is stored once and every copy has all its lines under its own number.
TEST_F(CorrectionCopyTest, NumbersStayUniqueBesideAnotherWriter) {
    constexpr int kEach = 15;
    const std::string forgPath = fx.forgPath();
    // The child opens a session of its own and reports ready only then, so the two loops can
    // overlap on the same table.
    wz::test::ChildProcess other([&] {
        store::Session s;
        store::Table& f = s.open(forgPath, store::openOptions("forg", "sorszam"));
        wz::test::ChildProcess::notifyParent();
        for (int i = 0; i < kEach; ++i) {
            // The lock is taken before the highest number is read and, being declared before the
            // guard, is destroyed after it, so the commit falls within the lock. Otherwise both
            // writers could read 40 and store 41 twice.
            store::NumberingLock lock(f.path());
            store::TransactionGuard t(s);
            const std::string n = domain::nextSorszam(f);
            f.appendBlank();
            f.replace("sorszam", Value(n));
            f.replace("taj", Value(std::string("masik")));
            t.commit();
        }
        return 0;
    });
    ASSERT_TRUE(other.waitReady());
    std::vector<std::string> made;
    for (int i = 0; i < kEach; ++i) {
        ASSERT_TRUE(forg->seek("    12"));
        messages.answers = {true};
        const CopyResult r =
            makeCorrectionCopy(session, *forg, *forgtet, "44", Date(2024, 3, 1), messages);
        ASSERT_EQ(r.outcome, CopyOutcome::Made);
        made.push_back(r.sorszam);
    }
    ASSERT_EQ(other.wait(), 0);

    std::map<std::string, int> numbers;
    forg->setOrder("");
    for (forg->goTop(); !forg->eof(); forg->skip()) ++numbers[forg->text("sorszam")];
    // 3 sources, 15 copies and 15 records of the child make 33 different numbers; a number given
    // out twice would lower this count.
    EXPECT_EQ(numbers.size(), size_t(3 + 2 * kEach));
    for (const auto& [n, count] : numbers) EXPECT_EQ(count, 1) << n;
    std::map<std::string, int> lines;
    forgtet->setOrder("");
    for (forgtet->goTop(); !forgtet->eof(); forgtet->skip()) ++lines[forgtet->text("sorszam")];
    // Each copy of 12 must have both its lines; the child adds headers only.
    for (const std::string& n : made) EXPECT_EQ(lines[n], 2) << n;
}

} // namespace
} // namespace wz::prescriptions
