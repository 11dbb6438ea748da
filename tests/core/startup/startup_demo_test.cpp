// Start-up over the demo installation that a new user starts with.
#include "core/platform/files.h"
#include "demo/demo_installation.h"
#include "startup_fixture.h"

#include <gtest/gtest.h>

namespace wz::core {
namespace {

namespace fs = std::filesystem;
using test_support::snapshot;
using test_support::StartupTest;

// The installation is built once and started twice, so the second run meets the files the first
// one left. The list of organisations must still have two records then, not four.
TEST_F(StartupTest, TheDemoInstallationStartsTwice) {
    DemoOptions options;
    options.productCount = 60;
    buildDemoInstallation(inst.main.string(), options);

    for (int run = 1; run <= 2; ++run) {
        SCOPED_TRACE(run);
        // Captions pile up over the runs; without this the second run would count four.
        ui.captions.clear();
        ASSERT_EQ(start(), Startup::Result::Ready) << errorText();
        EXPECT_EQ(errorText(), "");
        EXPECT_EQ(state.maktualis, std::string("D") + kDemoCodes[0]);
        ASSERT_EQ(ui.captions.size(), 2u);
        EXPECT_TRUE(
            ui.captions[1].starts_with(state.fejlec + "  ( TB kód - " + kDemoCodes[0] + " )  "))
            << ui.captions[1];
        EXPECT_EQ(snapshot(inst.main / "cegek.dbf").records.size(), 2u);
        // The second demo code is not the current organisation, yet its directory gets the
        // template too.
        EXPECT_TRUE(fileExists(inst.main / ("D" + std::string(kDemoCodes[1])) / "xtbforg.dbf"));
    }
}

} // namespace
} // namespace wz::core
