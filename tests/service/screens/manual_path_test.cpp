// Which manual the documentation viewer offers: the main directory's own edition, else the one
// installed with the program, over a small installed tree.
#include "core/store/session.h"
#include "qt_test_main.h"
#include "service/screens/manual_screen.h"
#include "support/temp_dir.h"

#include <QLineEdit>

namespace fs = std::filesystem;

class ManualPathTest : public QObject {
    Q_OBJECT
private slots:
    void mainDirectoryFirstThenTheInstalledManual() {
        struct Case {
            const char* name;
            std::vector<std::string> files; // under the temporary folder
            std::string expected;
        };
        const std::string installed = "usr/share/wzelbor/kezikonyv/";
        const std::vector<Case> cases = {
            {"nothing anywhere", {}, "main/kezikonyv.pdf"},
            {"installed html only", {installed + "kezikonyv.html"}, installed + "kezikonyv.html"},
            {"installed pdf before html",
             {installed + "kezikonyv.html", installed + "kezikonyv.pdf"},
             installed + "kezikonyv.pdf"},
            {"main directory's html before the installed pdf",
             {"main/KEZIKONYV.HTML", installed + "kezikonyv.pdf"},
             "main/KEZIKONYV.HTML"},
            {"main directory's pdf",
             {"main/kezikonyv.pdf", "main/kezikonyv.html"},
             "main/kezikonyv.pdf"},
        };
        for (const Case& c : cases) {
            wz::test::TempDir dir;
            dir.mkdir("main");
            const fs::path bin = dir.mkdir("usr/bin");
            for (const std::string& f : c.files) {
                fs::create_directories((fs::path(dir.path()) / f).parent_path());
                dir.write(f, "manual");
            }
            QVERIFY2(wz::service::manualPath(dir / "main", bin) == fs::path(dir / c.expected),
                     c.name);
        }
    }

    void theScreenOffersTheInstalledManualOfThisProgram() {
        // A test program is not installed: its own folder holds no manual, so the main
        // directory's name stands in the field.
        wz::test::TempDir dir;
        wz::store::Session session;
        wz::service::ManualScreen s(session, dir.path());
        QCOMPARE(s.pathEdit()->text(), QString::fromStdString(dir / "kezikonyv.pdf"));
    }
};

WZ_QTEST_MAIN(ManualPathTest)
#include "manual_path_test.moc"
