// The update screen with its real widgets: the settings it shows and saves, the refusals made
// before any connection, and downloads from a real FTP server on the loopback address.
#ifndef Q_MOC_RUN
#include "core/store/session.h"
#include "core/store/store_error.h"
#include "service/archive_7za.h"
#include "service/ftp_server_fixture.h"
#include "service/signature_check.h"
#include "support/installation.h"
#endif
#include "qt_test_main.h"
#include "service/screens/ftp_screen.h"
#include "support/scripted_message_boxes.h"
#include "ui_test_support.h"

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <filesystem>
#include <fstream>
#include <sstream>

using wz::service::FtpScreen;
using wz::ui::ShownBox;
namespace fs = std::filesystem;
namespace service = wz::service;

namespace {

// Drives FtpScreen by typing into its fields and clicking its buttons, then checks the message
// boxes, the files left on disk and whether the window stays open. Install lays out a main
// directory with a small source table, and Screen opens the form over it with Steps recording the
// feedback, so that a refused action can be shown to have reported nothing. Settings files have to
// be written before Screen is constructed, because its fields are already filled when the tests
// first look at them. Boxes are collected in the order they appear, and whole lists are compared,
// so an extra box fails a test too.
struct Steps : service::UpdateFeedback {
    std::vector<std::string> shown;
    void step(std::string_view t) override { shown.emplace_back(t); }
    void announce(std::string_view t) override { shown.emplace_back(t); }
};

// Binary mode keeps line ends and trailing bytes as they are on disk. A file that cannot be opened
// gives an empty string, so a missing file fails a comparison with any non-empty text instead of
// throwing.
std::string slurp(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// The stream is a temporary, closed at the end of the statement, so the bytes are in the file
// before the next line starts a server or a screen that reads it. An existing file is replaced.
void writeFile(const fs::path& p, std::string_view bytes) {
    std::ofstream(p, std::ios::binary) << bytes;
}

// Builds a micikkek table of three rows whose cikk is the code plus a running number: "REGI" gives
// REGI0, REGI1 and REGI2. Old and new tables differ only in this code, so one row is enough to
// tell which of them is in place.
void sourceTable(wz::test::InstallationBuilder& b, const std::string& dir,
                 const std::string& code) {
    b.tables(dir, {"micikkek"});
    auto f = b.rows(dir, "micikkek");
    for (int i = 0; i < 3; ++i) f.row().set("cikk", code + std::to_string(i));
    f.finish();
}

// Reads through a session of its own, separate from the one the screen works with, and returns the
// trimmed cikk of the top row.
std::string firstItem(const std::string& dbf) {
    wz::store::Session s;
    wz::store::OpenOptions o = wz::store::openOptions("m");
    // The check only looks, so it asks for no index repair on the table the screen left behind.
    o.repairIndex = false;
    auto& t = s.open(dbf, o);
    t.goTop();
    return t.trimmed("cikk");
}

// A main directory whose settings point at the loopback server, with the key and copier of
// the test, and the user's settings folder of its own.
struct Install {
    wz::test::InstallationBuilder main;
    wz::test::InstallationBuilder server;
    // Initialised from main, so it must stay declared after it: members are built in the order of
    // their declaration.
    std::string data = main.data();
    Install() {
        // The environment belongs to the whole process, so the latest Install decides the folder.
        // It has to be set before a screen is opened, or settings kept by an earlier test could
        // show up in this one.
        qputenv("XDG_CONFIG_HOME", QByteArray::fromStdString(main.tmp.mkdir("cfg")));
        sourceTable(main, data, "REGI");
    }
    fs::path dir() const { return main.main(); }
};

struct Screen {
    Steps steps;
    wz::store::Session session;
    // Declared last so that it is destroyed first, while the feedback it points to and its session
    // still exist.
    std::unique_ptr<FtpScreen> w;
    explicit Screen(const Install& in) {
        FtpScreen::Links links;
        links.feedback = &steps;
        w = std::make_unique<FtpScreen>(session, in.dir(), links);
        // Typing and focus changes need an active window, and the offscreen platform does not
        // provide one unasked.
        wz::ui::test::activate(w.get());
    }
};

// Types the text as keystrokes instead of assigning it, so length limits, masks and edit signals
// apply as they do for a user. Selecting everything first makes the new text replace the old, and
// taking the focus makes the previously edited field go through its leaving step.
void setText(QLineEdit* e, const QString& t) {
    e->setFocus();
    e->selectAll();
    wz::ui::test::typeText(e, t);
}

} // namespace

class FtpScreenTest : public QObject {
    Q_OBJECT
private slots:
    // Saving writes each setting to a text file of its own in the main directory. A second screen
    // over the same directory then shows that the password can be read back from what was saved.
    void showsTheSettingsAndSavesThemWithThePasswordSealed() {
        Install in;
        writeFile(in.dir() / "wzelbor.ini", "ftpszerver=frissites.example\r\nftpuser=letolto\r\n");
        wz::ui::ScriptedMessageBoxes boxes;
        Screen s(in);
        QCOMPARE(s.w->windowTitle(),
                 QString::fromUtf8("OEP-törzs letöltése, vagy rendszerfrissítés"));
        QCOMPARE(s.w->serverEdit()->text(), QStringLiteral("frissites.example"));
        // The ini file names only the server and the user, so this directory and the micikkek
        // below are the values used when nothing is set.
        QCOMPARE(s.w->directoryEdit()->text(), QStringLiteral("LETWZELBOR"));
        QCOMPARE(s.w->userEdit()->text(), QStringLiteral("letolto"));
        QCOMPARE(s.w->fileSettingEdit()->text(), QStringLiteral("micikkek"));
        QCOMPARE(s.w->passwordEdit()->echoMode(), QLineEdit::Password);
        QCOMPARE(s.w->serverEdit()->maxLength(), 60);
        QCOMPARE(s.w->saveButton()->toolTip(),
                 QString::fromUtf8("Véglegesíti az FTP-paramétereket"));
        // The blanks on both sides must not be saved: the file is expected to hold exactly the 13
        // characters of masik.example, with no line end.
        setText(s.w->serverEdit(), QStringLiteral(" masik.example "));
        setText(s.w->passwordEdit(), QString::fromUtf8("jelszó"));
        s.w->saveButton()->click();
        QCOMPARE(slurp(in.dir() / "ftpszerver.txt"), std::string("masik.example"));
        QCOMPARE(slurp(in.dir() / "ftpkvt.txt"), std::string("LETWZELBOR"));
        // Searches for the plain ASCII start of the password, so the result does not depend on how
        // the "ó" would be encoded.
        QVERIFY(slurp(in.dir() / "ftppw.txt").find("jelsz") == std::string::npos);
        Screen again(in);
        QCOMPARE(again.w->passwordEdit()->text(), QString::fromUtf8("jelszó"));
        // The access password is a separate field and must not pick up the FTP password just
        // saved.
        QVERIFY(again.w->accessPasswordEdit()->text().isEmpty());
        QVERIFY(boxes.shown.empty());
    }

    // The store's error in the save slot closes the screen and reaches whoever opened it.
    void failedSaveClosesTheScreenAndIsPassedOn() {
        Install in;
        // A directory under that name stops the write even for a user whom file permissions would
        // not hold back.
        in.main.tmp.mkdir("ftpszerver.txt.tmp"); // where the new file would be written first
        wz::ui::ScriptedMessageBoxes boxes;
        Screen s(in);
        // The zero timer fires once run() is processing events, so the save fails while run() is
        // on the stack and has a caller to throw to. A click before run() would raise the error
        // outside it.
        QTimer::singleShot(0, s.w.get(), [&] { s.w->saveButton()->click(); });
        QVERIFY_THROWS_EXCEPTION(wz::store::StoreError, s.w->run());
        QVERIFY(!s.w->isVisible());
        QVERIFY(boxes.shown.empty());
        QVERIFY(!fs::exists(in.dir() / "ftpszerver.txt"));
    }

    // Each of the three buttons meets a different obstacle: the period, the empty file name and
    // the copier missing from its place in the main directory. The list comparison fixes both the
    // order and one box for each click.
    void refusesBeforeAnyConnection() {
        Install in;
        wz::ui::ScriptedMessageBoxes boxes;
        Screen s(in);
        setText(s.w->periodEdit(), QStringLiteral("2212"));
        s.w->sourceButton()->click();
        s.w->otherButton()->click();
        s.w->updateButton()->click();
        const fs::path copier = in.dir() / "execopy";
        QCOMPARE(boxes.shown, (std::vector<ShownBox>{
                                  {"error", "", "Hibáa időszak!"},
                                  {"error", "", "Nincs fájlnév!"},
                                  {"warning", copier.string(), "Hiányzó modul!"},
                              }));
        QVERIFY(s.w->isVisible());
        // No step was reported, so none of the clicks got as far as the work itself, and the table
        // below still has its old rows.
        QVERIFY(s.steps.shown.empty());
        QCOMPARE(firstItem(in.data + "/micikkek.dbf"), std::string("REGI0"));
    }

    void blankPeriodIsTypedFromItsStartWhereverItIsClicked() {
        Install in;
        wz::ui::ScriptedMessageBoxes boxes;
        Screen s(in);
        QLineEdit* period = s.w->periodEdit();
        // Clicks four pixels from the right edge, where a line edit would normally put the cursor
        // behind the blank positions. The digits land correctly only if the screen moves the
        // cursor back to the start.
        QTest::mouseClick(period, Qt::LeftButton, {},
                          QPoint(period->width() - 4, period->height() / 2));
        QTest::keyClicks(period, QStringLiteral("2403"));
        // Only four digits were typed; the slash is supplied by the field, so 2403 reads as 24/03.
        QCOMPARE(period->text(), QStringLiteral("24/03"));
    }

    void targetFolderGetsItsSeparatorAndAMissingOneIsSaid() {
        Install in;
        const std::string folder = in.main.tmp.mkdir("ide");
        wz::ui::ScriptedMessageBoxes boxes;
        Screen s(in);
        // The comma at the end is replaced, not followed, by the separator: a folder typed as
        // "ide," must come out as "ide/".
        setText(s.w->targetEdit(), QString::fromStdString(folder + ","));
        // No button is involved: the folder is checked when the focus leaves its field, so moving
        // to another field is what sets it off.
        s.w->otherFileEdit()->setFocus();
        QCOMPARE(s.w->targetEdit()->text(), QString::fromStdString(folder + "/"));
        QVERIFY(boxes.shown.empty());
        setText(s.w->targetEdit(), QString::fromStdString(folder + "/nincs"));
        s.w->otherFileEdit()->setFocus();
        QCOMPARE(boxes.shown, (std::vector<ShownBox>{{"plain", "", "Nem létező könyvtár!"}}));
    }

    // Fetches a single file first and the packed source table second, on the same screen. The
    // first leaves the screen open, the second replaces the table in the data directory and closes
    // it.
    void downloadsFromTheServer() {
        Install in;
        const fs::path srv = in.server.tmp.mkdir("LETWZELBOR");
        const std::string src = in.server.tmp.mkdir("src");
        sourceTable(in.server, src, "UJ");
        // The archive's name has to match what the screen asks for: the file setting micikkek and
        // the period 24/03 give micikkek_24_03.zip. Its password is the one typed later into the
        // access password field, not the FTP password.
        QVERIFY(service::packArchive("7za", srv / "micikkek_24_03.zip", "jelszo",
                                     {src + "/micikkek.dbf", src + "/micikkek.cdx"}));
        writeFile(srv / "egyeb.txt", "other");
        wz::test::FtpServer server(in.server.main());
        // The server offers no TLS, so ftptls=nem is needed for the login to be attempted at all.
        writeFile(in.dir() / "wzelbor.ini",
                  "ftpszerver=" + server.address() +
                      "\r\nftpuser=letolto\r\nftppw=titok\r\nftptls=nem\r\n");
        const std::string folder = in.main.tmp.mkdir("ide");
        wz::ui::ScriptedMessageBoxes boxes;
        Screen s(in);
        setText(s.w->otherFileEdit(), QStringLiteral("egyeb.txt"));
        setText(s.w->targetEdit(), QString::fromStdString(folder));
        s.w->otherButton()->click();
        QVERIFY(fs::exists(folder + "/egyeb.txt"));
        QVERIFY(s.w->isVisible());
        // On a busy machine the transfer's wait window came and went: offscreen gives the
        // window no activation back by itself, as a desktop does.
        wz::ui::test::activate(s.w.get());
        // After a finished transfer the focus waits on the exit button.
        QVERIFY(s.w->exitButton()->hasFocus());
        setText(s.w->periodEdit(), QStringLiteral("2403"));
        setText(s.w->accessPasswordEdit(), QStringLiteral("jelszo"));
        s.w->sourceButton()->click();
        // The list still holds the box of the first download, since nothing cleared it in between.
        QCOMPARE(boxes.shown,
                 (std::vector<ShownBox>{
                     {"information", "", "Sikeres letöltés"},
                     {"information", "A letöltés sikeres.",
                      "Ne felejtsen el a Törzsadatok / Átárazás mewnüpontban aktualizálni!"}}));
        QVERIFY(!s.w->isVisible());
        // REGI0 would mean that the old table is still there.
        QCOMPARE(firstItem(in.data + "/micikkek.dbf"), std::string("UJ0"));
    }

    // A successful update shows no box. It is known by programEnds(), the closed window and the
    // new version number, which appears both in the field and in aktver.txt.
    void signedNewerProgramEndsTheProgram() {
        Install in;
        const fs::path srv = in.server.tmp.mkdir("LETWZELBOR");
        const fs::path keys = in.server.tmp.mkdir("keys");
        QVERIFY(service::makeKeyPair(keys / "k.secret", keys / "k.public"));
        // The version is carried by the file name: the last four digits of 240003 are the 0003
        // expected below.
        writeFile(srv / "wzelbor_240003.exe", "program 3");
        // The signature lies beside the program under the same name with .sig added, made with the
        // secret half of the pair whose public half goes into the ini file.
        QVERIFY(service::signFile(srv / "wzelbor_240003.exe",
                                  *service::readSecretKey(keys / "k.secret"),
                                  srv / "wzelbor_240003.exe.sig"));
        wz::test::FtpServer server(in.server.main());
        const fs::path copier = in.dir() / "masolo";
        // The copier must exist, as the update is refused without it. This one is a script with no
        // commands, so running it would change nothing.
        writeFile(copier, "#!/bin/sh\n");
        fs::permissions(copier, fs::perms::owner_all);
        std::string publicKey = slurp(keys / "k.public");
        // Takes off the last character of the key file so that only the text before it goes into
        // the frisskulcs line.
        publicKey.pop_back();
        writeFile(in.dir() / "wzelbor.ini",
                  "ftpszerver=" + server.address() +
                      "\r\nftpuser=letolto\r\nftppw=titok\r\nftptls=nem\r\n" +
                      "execopyprg=" + copier.string() + "\r\nfrisskulcs=" + publicKey + "\r\n");
        wz::ui::ScriptedMessageBoxes boxes;
        Screen s(in);
        s.w->updateButton()->click();
        QVERIFY(boxes.shown.empty());
        QCOMPARE(s.w->versionEdit()->text(), QStringLiteral("0003"));
        QVERIFY(s.w->programEnds());
        QVERIFY(!s.w->isVisible());
        QCOMPARE(slurp(in.dir() / "aktver.txt"), std::string("0003"));
    }

    // A server that stops in the middle of the download: the screen keeps running its events,
    // a wait window with "Mégse" comes up, and pressing it ends the download with nothing kept.
    void aStalledDownloadIsCancelledFromTheWaitWindow() {
        Install in;
        const fs::path srv = in.server.tmp.mkdir("LETWZELBOR");
        writeFile(srv / "egyeb.txt", std::string(50000, 'e'));
        writeFile(srv / "egyeb.txt.akad", "");
        wz::test::FtpServer server(in.server.main());
        writeFile(in.dir() / "wzelbor.ini", "ftpszerver=" + server.address() +
                                                "\r\nftpuser=letolto\r\nftppw=titok\r\n"
                                                "ftptls=nem\r\n");
        const std::string folder = in.main.tmp.mkdir("ide");
        wz::ui::ScriptedMessageBoxes boxes;
        Screen s(in);
        setText(s.w->otherFileEdit(), QStringLiteral("egyeb.txt"));
        setText(s.w->targetEdit(), QString::fromStdString(folder));
        // Counts timer events while the click below is still being handled. More than five ticks
        // at 50 ms means that events were served for about 300 ms or longer.
        int ticks = 0;
        QTimer clock;
        QObject::connect(&clock, &QTimer::timeout, [&] { ++ticks; });
        clock.start(50);
        bool cancelled = false;
        QTimer watch;
        // The click on the download button does not return until the transfer ends, so the
        // cancelling has to come from a timer served during it. The wait window comes up at some
        // later moment, hence the repeated look every 100 ms, and the flag limits the cancelling
        // to one press.
        QObject::connect(&watch, &QTimer::timeout, [&] {
            for (QWidget* w : QApplication::topLevelWidgets()) {
                if (cancelled || !w->isVisible() || w->objectName() != QStringLiteral("ftpvar"))
                    continue;
                w->findChild<QPushButton*>(QStringLiteral("megse"))->click();
                cancelled = true;
            }
        });
        watch.start(100);
        s.w->otherButton()->click();
        QVERIFY(cancelled);
        QVERIFY(ticks > 5); // the event loop ran while the server was silent
        QCOMPARE(boxes.shown,
                 (std::vector<ShownBox>{{"information", "", "Az FTP átvitel megszakítva."}}));
        QVERIFY(!fs::exists(folder + "/egyeb.txt"));
        QVERIFY(s.w->isVisible());
    }

    // Without TLS the login crosses in clear: only the user's choice, after a warning, allows it.
    void aConnectionWithoutTlsIsTheUsersChoice() {
        Install in;
        wz::test::FtpServer server(in.server.main());
        in.server.tmp.mkdir("LETWZELBOR");
        // No ftptls line here, unlike in the other downloads, so the screen starts from its
        // default with the box unticked.
        writeFile(in.dir() / "wzelbor.ini",
                  "ftpszerver=" + server.address() + "\r\nftpuser=letolto\r\nftppw=titok\r\n");
        const std::string folder = in.main.tmp.mkdir("ide");
        wz::ui::ScriptedMessageBoxes boxes;
        Screen s(in);
        QVERIFY(!s.w->plainConnectionBox()->isChecked());
        setText(s.w->otherFileEdit(), QStringLiteral("egyeb.txt"));
        setText(s.w->targetEdit(), QString::fromStdString(folder));
        s.w->otherButton()->click(); // refused: the server offers no TLS
        QCOMPARE(boxes.shown.back().kind, std::string("warning"));
        QCOMPARE(boxes.shown.back().title, std::string("A szerver nem elérhető!"));
        boxes.shown.clear();
        // A real click, because the warning belongs to the user's action of ticking the box.
        s.w->plainConnectionBox()->click();
        QCOMPARE(boxes.shown,
                 (std::vector<ShownBox>{{"warning", "", std::string(service::kPlainFtpWarning)}}));
        s.w->saveButton()->click();
        // Read back from the main directory and not from the widget, so it proves that the choice
        // was saved.
        QCOMPARE(service::ftpTlsSetting(in.dir()), service::FtpTls::Never);
        boxes.shown.clear();
        s.w->otherButton()->click(); // now connects, and finds no such file
        // The text differs from the earlier one about an unreachable server: the connection now
        // succeeds and only the file is missing, as LETWZELBOR is empty.
        QCOMPARE(boxes.shown, (std::vector<ShownBox>{{"warning", "", "A letöltés nem sikerült!"}}));
    }
};

WZ_QTEST_MAIN(FtpScreenTest)
#include "ftp_screen_test.moc"
