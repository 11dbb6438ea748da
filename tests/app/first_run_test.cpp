// The first start on a workstation: the dialog that creates a new installation or opens an
// existing main directory, and the main directory remembered in the user's settings.
#include "app/first_run_dialog.h"
#include "app/main_directory_choice.h"
#include "core/platform/settings.h"
#include "core/schema/new_installation.h"
#include "core/startup/main_directory.h"
#include "support/temp_dir.h"

#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QSettings>
#include <QTest>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace {

namespace fs = std::filesystem;
using namespace wz;

// Qt reads the folder of the user's settings once per process, so every test of this program
// shares one temporary XDG_CONFIG_HOME, set before anything asks QSettings.
class FirstRun : public ::testing::Test {
protected:
    static inline test::TempDir* config = nullptr;
    test::TempDir tmp;
    fs::path root{tmp.path()};

    static void SetUpTestSuite() {
        config = new test::TempDir;
        ::setenv("XDG_CONFIG_HOME", config->path().c_str(), 1);
    }
    static void TearDownTestSuite() {
        delete config;
        config = nullptr;
    }
    void SetUp() override {
        QSettings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("wzelbor"),
                  QStringLiteral("wzelbor"))
            .clear();
    }
    fs::path settingsFile() const { return fs::path(config->path()) / "wzelbor" / "wzelbor.ini"; }
};

struct DialogCase {
    const char* name;
    bool createNew;
    std::string folder; // under the test's folder; "inst" is an installation, "used" holds a file
    std::string code;
    const char* problem; // the start of the text shown, or nullptr when the dialog closes
};

TEST_F(FirstRun, TheDialogOpensOnlyAnInstallationAndCreatesOnlyInANewOrEmptyFolder) {
    const DialogCase cases[] = {
        {"open existing", false, "inst", "", nullptr},
        {"open a folder without installation", false, "used", "",
         "A mappában nincs wzelbor főkönyvtár: "},
        {"open without folder", false, "", "", "Adja meg a főkönyvtár mappáját!"},
        {"create new", true, "uj/fokonyvtar", "654321", nullptr},
        {"create with a short code", true, "uj2", "65432", "Az elszámoló (TB) kód hat számjegy!"},
        {"create over files", true, "used", "654321",
         "Új telepítés csak üres vagy új mappába kerülhet: "},
    };
    for (const DialogCase& c : cases) {
        SCOPED_TRACE(c.name);
        test::TempDir here;
        const fs::path base(here.path());
        core::createEmptyInstallation((base / "inst").string(), "123456");
        fs::create_directory(base / "used");
        std::ofstream(base / "used" / "levelek.txt") << "a user's own file";

        const QString folder =
            c.folder.empty() ? QString() : QString::fromStdString((base / c.folder).string());
        app::FirstRunDialog dialog(folder);
        dialog.show();
        auto* tbkod = dialog.findChild<QLineEdit*>(QStringLiteral("tbkod"));
        ASSERT_TRUE(tbkod);
        EXPECT_FALSE(tbkod->isEnabled()) << "an existing main directory brings its own codes";
        if (c.createNew) dialog.findChild<QRadioButton*>(QStringLiteral("ujTelepites"))->click();
        EXPECT_EQ(tbkod->isEnabled(), c.createNew);
        tbkod->setText(QString::fromStdString(c.code));
        // Return in the last field, as a user ends the dialog, is the "Indítás" button.
        dialog.activateWindow();
        tbkod->setFocus();
        QTest::keyClick(tbkod, Qt::Key_Return);

        const QString problem = dialog.findChild<QLabel*>(QStringLiteral("hiba"))->text();
        if (c.problem) {
            EXPECT_TRUE(dialog.isVisible());
            EXPECT_TRUE(problem.startsWith(QString::fromUtf8(c.problem))) << problem.toStdString();
            EXPECT_FALSE(fs::exists(base / "uj2"));
            EXPECT_EQ(std::distance(fs::directory_iterator(base / "used"), {}), 1);
        } else {
            EXPECT_FALSE(dialog.isVisible()) << problem.toStdString();
            EXPECT_EQ(dialog.result(), QDialog::Accepted);
            EXPECT_EQ(dialog.mainDirectory(), base / c.folder);
            EXPECT_TRUE(core::isInstallation(dialog.mainDirectory()));
            if (c.createNew) {
                EXPECT_TRUE(fs::exists(base / c.folder / "D654321" / "ceg.dbf"));
            }
        }
    }
}

TEST_F(FirstRun, TheChosenMainDirectoryIsRememberedAndUsedFromAnyFolder) {
    const fs::path home = root / "home";
    const fs::path share = root / "share";
    fs::create_directory(home);
    core::createEmptyInstallation(share.string(), "123456");
    int asked = 0;
    fs::path offered;
    auto ask = [&](std::optional<fs::path> answer) {
        return [&, answer](const fs::path& last) {
            ++asked;
            offered = last;
            return answer;
        };
    };

    // Started inside an installation: used as it is, nothing asked or remembered.
    EXPECT_EQ(app::chooseMainDirectory(share, ask(home)), share);
    EXPECT_EQ(asked, 0);
    EXPECT_FALSE(app::rememberedMainDirectory());

    // The user gives up: nothing remembered, asked again next time.
    EXPECT_EQ(app::chooseMainDirectory(home, ask(std::nullopt)), std::nullopt);
    EXPECT_EQ(asked, 1);
    EXPECT_FALSE(app::rememberedMainDirectory());

    EXPECT_EQ(app::chooseMainDirectory(home, ask(share)), share);
    EXPECT_EQ(asked, 2);
    EXPECT_TRUE(fs::exists(settingsFile())) << "in the freedesktop config folder";
    EXPECT_EQ(app::chooseMainDirectory(home, ask(home)), share) << "remembered";
    EXPECT_EQ(asked, 2);

    // The share is not mounted: asked again, the old folder offered.
    fs::rename(share, root / "share.old");
    EXPECT_EQ(app::chooseMainDirectory(home, ask(std::nullopt)), std::nullopt);
    EXPECT_EQ(asked, 3);
    EXPECT_EQ(offered, share);
}

TEST_F(FirstRun, TheOutsideProgramsCanBeSetForTheWorkstationInTheUsersSettings) {
    const fs::path main = root / "main";
    core::createEmptyInstallation(main.string(), "123456");
    EXPECT_EQ(core::userSettingsFile(), settingsFile());
    EXPECT_EQ(core::ejelentDirectory(main), main / "ejelent") << "the default without settings";

    app::rememberMainDirectory(main); // the file as QSettings writes it, with its [General]
    {
        std::ofstream out(settingsFile(), std::ios::app);
        out << "ejelentdir=/opt/ejelent\ncreatecdprg=/usr/local/bin/createcd\n";
    }
    EXPECT_EQ(core::ejelentDirectory(main), fs::path("/opt/ejelent"));
    EXPECT_EQ(core::outsideProgramPath(main, core::OutsideProgram::CdWriter),
              fs::path("/usr/local/bin/createcd"));
    EXPECT_EQ(app::rememberedMainDirectory(), main) << "the program's own key kept";

    // The main directory's setting is for every workstation and comes first.
    std::ofstream(main / "wzelbor.ini") << "ejelentdir=/srv/ejelent\r\n";
    EXPECT_EQ(core::ejelentDirectory(main), fs::path("/srv/ejelent"));
}

} // namespace
