// The settlement beside prescription entry on other workstations (real second processes): the
// run holds only what it rewrites, so recording goes on meanwhile, and a second settlement is
// told which workstation has it open.
#include "core/store/child_process.h"
#include "core/store/transaction_guard.h"
#include "settlement/settle_period.h"
#include "settlement/settlement_tables.h"
#include "support/scripted_messages.h"

#include "org_fixture.h"

#include <gtest/gtest.h>

#include <unistd.h>

namespace wz::settlement {
namespace {

using namespace test_support;
using wz::test::ChildProcess;

// What the entry form opens, shared, on another workstation; then one prescription recorded.
int recordAsEntryDoes(OrgFixture& org) {
    store::Session s;
    store::OpenedTables tables(s);
    for (const char* t : {"forg", "forgtet", "forghely", "cikkek", "ceg"})
        tables.kinyit(org.path(t), t);
    store::TransactionGuard tx(s);
    OrgFixture::append(s.table("forg"), {{"sorszam", text("     9")}, {"datum", date(2025, 2, 1)}});
    OrgFixture::append(s.table("forgtet"), {{"sorszam", text("     9")}});
    tx.commit();
    return 0;
}

void openHere(store::Session& s, store::OpenedTables& tables, OrgFixture& org) {
    openSettlement(s, tables, {org.dir.path(), org.dir.path(), false, false});
}

TEST(SettlementSharing, EntryGoesOnWhileTheSettlementIsOpenAndTheOtherWayRound) {
    OrgFixture org;
    org.prescription(1, {}, {{}});
    {
        // Entry open first on another workstation: the settlement opens and runs.
        ChildProcess entry([&] {
            store::Session s;
            store::OpenedTables tables(s);
            for (const char* t : {"forg", "forgtet", "forghely", "cikkek", "ceg"})
                tables.kinyit(org.path(t), t);
            ChildProcess::notifyParent();
            ::pause();
            return 0;
        });
        ASSERT_TRUE(entry.waitReady());
        store::Session s;
        store::OpenedTables tables(s);
        ASSERT_NO_THROW(openHere(s, tables, org));
        const SettledPeriod p = settlePeriod(s, {org.input(), "1", org.dir.path() + "/tbfelad"});
        EXPECT_EQ(p.result.records, 1);
        // With the settlement open here, another workstation records a prescription.
        ChildProcess recording([&] { return recordAsEntryDoes(org); });
        EXPECT_EQ(recording.wait(), 0);
        entry.kill();
        entry.wait();
    }
    store::Session check;
    EXPECT_EQ(check.open(org.path("forg")).visibleCount(), 2u);
}

TEST(SettlementSharing, ASecondSettlementIsToldWhoHasItOpen) {
    OrgFixture org;
    ChildProcess first([&] {
        store::Session s;
        store::OpenedTables tables(s);
        openHere(s, tables, org);
        SettlementHolder holder(org.dir.path());
        ChildProcess::notifyParent();
        ::pause();
        return 0;
    });
    ASSERT_TRUE(first.waitReady());
    const std::string holder = SettlementHolder::holderOf(org.dir.path());
    char host[256] = {};
    ::gethostname(host, sizeof host - 1);
    EXPECT_TRUE(holder.starts_with(host)) << holder;
    store::Session s;
    store::OpenedTables tables(s);
    try {
        openHere(s, tables, org);
        ADD_FAILURE() << "a second settlement opened";
    } catch (const SettlementInUse& e) {
        EXPECT_EQ(std::string(e.what()), "A TB elszámolás már nyitva van a(z) " + holder +
                                             " munkaállomáson. Próbálja újra, ha ott bezárták!");
    }
    EXPECT_TRUE(s.aliases().empty());
    first.kill();
    first.wait();
    // Once it is gone, the settlement opens here.
    EXPECT_NO_THROW(openHere(s, tables, org));
}

TEST(SettlementSharing, ASerialNumberThatCannotBeStoredIsNoSuccess) {
    OrgFixture org;
    org.prescription(1, {}, {{}});
    // The organisation settings are being edited on another workstation: its record is locked.
    ChildProcess settings([&] {
        store::Session s;
        store::Table& ceg = s.open(org.path("ceg"));
        ceg.goTop();
        if (!ceg.lockRecord()) return 1;
        ChildProcess::notifyParent();
        ::pause();
        return 0;
    });
    ASSERT_TRUE(settings.waitReady());
    store::Session s;
    store::OpenedTables tables(s);
    openHere(s, tables, org);
    const SettledPeriod p = settlePeriod(s, {org.input(), "1", org.dir.path() + "/tbfelad"});
    wz::test::ScriptedMessages messages;
    DeliveryContext ctx = deliveryContext(s, p, "1", false);
    ctx.messages = &messages;
    const std::string stick = org.dir.mkdir("stick");
    EXPECT_FALSE(deliver({Medium::Kind::Removable, stick, '\0'}, p.output, ctx));
    ASSERT_EQ(messages.shown.size(), 2u);
    EXPECT_TRUE(messages.shown[0].text.starts_with(
        "Az állományok elkészültek, de a TB elszámolás sorszáma nem menthető: "))
        << messages.shown[0].text;
    EXPECT_EQ(messages.shown[1].text, "Sikertelen TB. elszámolás készítés!");
    settings.kill();
    settings.wait();
    store::Session check;
    store::Table& ceg = check.open(org.path("ceg"));
    ceg.goTop();
    EXPECT_EQ(ceg.number("tbsorsz").units(), 4);
}

} // namespace
} // namespace wz::settlement
