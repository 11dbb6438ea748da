// The user manual against the program: every screen of the menu and every screen the registry
// can open (F1 opens the manual at its routine name) has its chapter, every picture the manual
// shows is there, and every link inside it leads somewhere.
#include "app/program_screens.h"
#include "core/platform/volumes.h"
#include "core/ui/help_key.h"
#include "core/ui/legibility.h"
#include "core/ui/menu.h"
#include "core/ui/screen_registry.h"

#include <QApplication>
#include <QDialog>
#include <QScrollBar>
#include <QTextBrowser>
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <sstream>
#include <string>

namespace {

namespace fs = std::filesystem;
using namespace wz;

const fs::path kManual = fs::path(WZ_SOURCE_DIR) / "docs" / "kezikonyv" / "kezikonyv.html";

std::string manualText() {
    std::ifstream in(kManual);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The values of one attribute throughout the page.
std::set<std::string> attributes(const std::string& html, const std::string& name) {
    // A plain search: std::regex draws a false "maybe uninitialized" from GCC 12 under the
    // sanitizers.
    std::set<std::string> out;
    const std::string start = name + "=\"";
    for (size_t at = html.find(start); at != std::string::npos; at = html.find(start, at)) {
        if (at > 0 &&
            (std::isalnum(static_cast<unsigned char>(html[at - 1])) || html[at - 1] == '-')) {
            at += start.size();
            continue;
        }
        at += start.size();
        const size_t end = html.find('"', at);
        if (end == std::string::npos) break;
        out.insert(html.substr(at, end - at));
        at = end + 1;
    }
    return out;
}

TEST(Manual, EveryScreenHasItsChapter) {
    ui::ScreenRegistry screens;
    core::FolderVolumes volumes({});
    app::registerProgramScreens(screens, volumes);

    const std::set<std::string> ids = attributes(manualText(), "id");
    ASSERT_FALSE(ids.empty()) << kManual;
    const std::vector<std::string> registered = screens.names();
    ASSERT_TRUE(std::count(registered.begin(), registered.end(), "forg")); // all registered
    std::set<std::string> wanted(registered.begin(), registered.end());
    for (const QString& name : ui::Menu::letterOrder()) wanted.insert(name.toStdString());
    wanted.insert(ui::kMenuChapter);
    for (const std::string& name : wanted) EXPECT_TRUE(ids.count(name)) << "no chapter " << name;
}

TEST(Manual, EveryPictureIsThereAndEveryLinkLeadsSomewhere) {
    const std::string html = manualText();
    const std::set<std::string> pictures = attributes(html, "src");
    ASSERT_TRUE(pictures.count("kepek/entry-form.png"));
    for (const std::string& p : pictures)
        EXPECT_TRUE(fs::is_regular_file(kManual.parent_path() / p)) << "no picture " << p;
    const std::set<std::string> ids = attributes(html, "id");
    for (const std::string& link : attributes(html, "href"))
        if (link.starts_with("#")) {
            EXPECT_TRUE(ids.count(link.substr(1))) << "no anchor " << link;
        }
}

// F1's window opens the manual at the chapter asked for, pictures and all.
TEST(Manual, TheHelpWindowOpensAtTheChapter) {
    auto scrolledTo = [](const std::string& chapter) {
        std::unique_ptr<QDialog> d(ui::helpWindow(ui::helpAddress(kManual, chapter), nullptr));
        d->show();
        QApplication::processEvents();
        auto* text = d->findChild<QTextBrowser*>(QStringLiteral("kezikonyv"));
        EXPECT_TRUE(text->toPlainText().contains(QString::fromUtf8("Hibaüzenetek és teendők")));
        ui::test::keepPicture(d.get(), QString::fromStdString("sugo-" + chapter));
        return text->verticalScrollBar()->value();
    };
    const int top = scrolledTo("elso-nap"), entry = scrolledTo("forg"),
              errors = scrolledTo("hibak");
    EXPECT_LT(top, entry);
    EXPECT_LT(entry, errors);
}

} // namespace
