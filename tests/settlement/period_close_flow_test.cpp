// A month settled by the engine, its files checked and saved back unchanged, the period
// closed: the prescriptions of the month can no longer be modified and the next run proposes
// the following month.
#include "core/platform/files.h"
#include "org_fixture.h"
#include "settlement/file_check_reader.h"
#include "settlement/file_check_save.h"
#include "settlement/file_names.h"
#include "settlement/period_close.h"
#include "settlement/settle_period.h"
#include "settlement/settlement_file.h"
#include "settlement/settlement_tables.h"
#include "support/scripted_messages.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

using namespace wz::settlement;
using namespace wz::settlement::test_support;
using wz::core::Date;

namespace {

TEST(PeriodCloseFlow, SettledMonthIsCheckedClosedAndLocked) {
    for (bool nine : {false, true}) {
        SCOPED_TRACE(nine ? "400-character records" : "382-character records");
        OrgFixture org;
        org.prescription(1, {}, {{}, {{"cikk", text("312345679")}}});
        org.prescription(2, {{"datum", date(2025, 1, 20)}}, {{}});
        const std::string tbfelad = org.dir.mkdir("tbfelad");
        FileNames names;
        {
            wz::store::Session s;
            wz::store::OpenedTables tables(s);
            RunInput in = org.input();
            in.settings.nineCharStamp = nine;
            openSettlement(s, tables, {org.dir.path(), org.dir.path(), nine, false});
            settlePeriod(s, {in, "1", tbfelad});
            names = tbfeladNames(in.settings.datum1, '4');
        }
        const std::string header = tbfelad + "/" + names.header;
        const std::string items = tbfelad + "/" + names.items;
        const std::string headerBytes = wz::core::readFileBytes(header),
                          itemBytes = wz::core::readFileBytes(items);

        // The engine's files read back whole and are rewritten byte for byte.
        wz::test::ScriptedMessages m;
        auto h = readHeaderCheck(header, m);
        auto it = readItemCheck(items, nine, m);
        ASSERT_TRUE(h && it);
        EXPECT_TRUE(m.shown.empty());
        EXPECT_EQ(it->recordCount(), 3u);
        EXPECT_EQ(h->values[5], "000003");
        EXPECT_EQ(it->ftsum, 3 * 40000);
        EXPECT_EQ(saveHeaderCheck(*h, header, org.dir.path(), m), CheckSave::Saved);
        EXPECT_EQ(saveItemCheck(*it, items, org.dir.path(), m), CheckSave::Saved);
        EXPECT_EQ(wz::core::readFileBytes(header), headerBytes);
        EXPECT_EQ(wz::core::readFileBytes(items), itemBytes);

        // Read in the other layout, the lines are cut at the wrong places.
        wz::test::ScriptedMessages other;
        auto wrong = readItemCheck(items, !nine, other);
        ASSERT_TRUE(wrong);
        EXPECT_TRUE(wrong->markerAppended);
        EXPECT_EQ(saveItemCheck(*wrong, items, org.dir.path(), other), CheckSave::SizeDiffers);
        EXPECT_EQ(wz::core::readFileBytes(items), itemBytes);

        wz::store::Session s;
        const std::string ceg = org.path("ceg");
        wz::core::Period p = proposeClosePeriod(s, ceg);
        // The fixture's organisation has closed nothing yet: the user types the month.
        p = {Date(2025, 1, 1), Date(2025, 1, 31)};
        EXPECT_EQ(closePeriod(s, ceg, p, tbfelad, m), PeriodClose::Closed);
        EXPECT_TRUE(std::filesystem::is_empty(tbfelad));

        wz::store::Table& forg = s.open(org.path("forg"));
        wz::store::Table& c = s.open(ceg);
        c.goTop();
        const Date tbzar = c.date("tbzar");
        for (forg.goTop(); !forg.eof(); forg.skip())
            EXPECT_TRUE(wz::core::refuseClosedPeriod(forg.date("datum"), tbzar, m));
        EXPECT_FALSE(wz::core::refuseClosedPeriod(Date(2025, 2, 1), tbzar, m));
        EXPECT_EQ(wz::core::idoszak(tbzar, c.trimmed("tbdb")),
                  (wz::core::Period{Date(2025, 2, 1), Date(2025, 2, 28)}));
    }
}

} // namespace
