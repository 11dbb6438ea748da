// F1 as a user presses it: over the menu, inside a screen, inside a screen opened over another
// and after it closed, and after a screen failed; the manual missing or no viewer to show it.
#ifndef Q_MOC_RUN
#include "core/rules/run_state.h"
#include "core/store/session.h"
#include "support/temp_dir.h"

#include <fstream>
#include <stdexcept>
#endif
#include "core/ui/help_key.h"
#include "core/ui/screen_registry.h"
#include "qt_test_main.h"
#include "support/scripted_message_boxes.h"

#include <QDialog>
#include <QLineEdit>
#include <QVBoxLayout>

using wz::ui::ScreenContext;

class HelpKeyTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void addressesNameTheChapterOfAnHtmlManual();
    void f1OpensTheChapterOfTheScreenInFront();
    void aMissingManualOrViewerIsSaid();

private:
    // Shows a small screen with a field, presses F1 in it and hands the field back.
    static QString pressF1InAScreen() {
        QDialog d;
        auto* field = new QLineEdit(&d);
        (new QVBoxLayout(&d))->addWidget(field);
        d.show();
        field->setFocus();
        QTest::keyClick(field, Qt::Key_F1);
        QTest::keyClick(field, Qt::Key_A);
        return field->text();
    }

    wz::test::TempDir dir_;
    std::vector<std::string> opened_;
    bool viewerWorks_ = true;
};

void HelpKeyTest::initTestCase() {
    std::ofstream(dir_.file("kezikonyv.html")) << "<html></html>";
    wz::ui::installHelpKey(*qApp, dir_.path(), [this](const std::string& address) {
        opened_.push_back(address);
        return viewerWorks_;
    });
}

void HelpKeyTest::addressesNameTheChapterOfAnHtmlManual() {
    QCOMPARE(wz::ui::helpAddress("/srv/wz/kezikonyv.html", "forg"),
             std::string("file:///srv/wz/kezikonyv.html#forg"));
    QCOMPARE(wz::ui::helpAddress("/srv/wz/kezikonyv.pdf", "forg"),
             std::string("file:///srv/wz/kezikonyv.pdf"));
    QCOMPARE(wz::ui::helpAddress("/srv/wz k/kézikönyv.html", "tbelszam"),
             std::string("file:///srv/wz%20k/k%C3%A9zik%C3%B6nyv.html#tbelszam"));
    // The HTML edition is preferred, for its anchors.
    wz::test::TempDir other;
    std::ofstream(other.file("kezikonyv.pdf")) << "%PDF";
    QCOMPARE(wz::ui::helpDocument(other.path()).filename().string(), std::string("kezikonyv.pdf"));
    std::ofstream(other.file("KEZIKONYV.HTML")) << "<html></html>";
    QCOMPARE(wz::ui::helpDocument(other.path()).filename().string(), std::string("KEZIKONYV.HTML"));
}

void HelpKeyTest::f1OpensTheChapterOfTheScreenInFront() {
    wz::store::Session session;
    wz::core::RunState state;
    wz::ui::ScreenRegistry registry;
    QStringList typed;
    registry.add("belso", [&](ScreenContext&) { typed << pressF1InAScreen(); });
    registry.add("kulso", [&](ScreenContext& c) {
        typed << pressF1InAScreen();
        (*registry.find("belso"))(c); // a screen opened over this one
        typed << pressF1InAScreen();
    });
    registry.add("hibas", [&](ScreenContext&) { throw std::runtime_error("elromlott"); });
    ScreenContext context{nullptr, session, state};
    opened_.clear();
    typed << pressF1InAScreen(); // over the menu
    (*registry.find("kulso"))(context);
    QVERIFY_THROWS_EXCEPTION(std::exception, (*registry.find("hibas"))(context));
    typed << pressF1InAScreen(); // the failed screen is not in front any more
    const std::string base = wz::ui::helpAddress(dir_.file("kezikonyv.html"), "");
    QCOMPARE(opened_, (std::vector<std::string>{base + "#fomenu", base + "#kulso", base + "#belso",
                                                base + "#kulso", base + "#fomenu"}));
    // F1 is the manual's: the field under it gets only the letter typed after it.
    QCOMPARE(typed, QStringList(5, QStringLiteral("a")));
    QVERIFY(wz::ui::runningScreens().empty());
}

void HelpKeyTest::aMissingManualOrViewerIsSaid() {
    wz::ui::ScriptedMessageBoxes boxes;
    opened_.clear();
    viewerWorks_ = false;
    pressF1InAScreen();
    viewerWorks_ = true;
    QCOMPARE(opened_.size(), size_t(1));
    std::remove(dir_.file("kezikonyv.html").c_str());
    pressF1InAScreen();
    QCOMPARE(opened_.size(), size_t(1)); // nothing to open
    QCOMPARE(boxes.shown.size(), size_t(2));
    QCOMPARE(boxes.shown[0].text,
             std::string("Nincs a kézikönyv megjelenítésére alkalmas program."));
    QCOMPARE(boxes.shown[1].text, "A kézikönyv nem található: " + dir_.file("kezikonyv.html"));
    std::ofstream(dir_.file("kezikonyv.html")) << "<html></html>";
}

WZ_QTEST_MAIN(HelpKeyTest)
#include "help_key_test.moc"
