// The demo installation's export imported as a user does it: the screen opened by its name as
// the menu opens it, the file offered at once, read, loaded with the question and the country
// dialog answered, and the new prescriptions in forg and forgtet for the entry form.
#ifndef Q_MOC_RUN
#include "core/rules/run_state.h"
#include "core/schema/schema.h"
#include "core/store/session.h"
#include "demo/demo_installation.h"
#include "support/temp_dir.h"
#endif
#include "core/ui/field_formats.h"
#include "core/ui/screen_registry.h"
#include "core/ui/table_grid.h"
#include "eprescription/screens/country_dialog.h"
#include "eprescription/screens/eprescription_screen.h"
#include "eprescription/screens/register_eprescription.h"
#include "qt_test_main.h"
#include "support/scripted_message_boxes.h"
#include "ui_test_support.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <map>
#include <set>

using wz::eprescription::CountryDialog;
using wz::eprescription::EPrescriptionScreen;
namespace store = wz::store;
namespace core = wz::core;

// Runs one import from the generated demo installation through the screen registry and checks the
// window's figures and the tables left behind. The records of forg are taken before the run and
// subtracted afterwards, so the comparison holds just what the import added. Opening the screen
// blocks until it is closed, so a handler registered beforehand does the user's clicks and stores
// what it sees in locals of the test. Those locals are compared once the screen has returned.
class DemoImportTest : public QObject {
    Q_OBJECT
private slots:
    void theDemoExportLoadsFromTheMenu();
};

void DemoImportTest::theDemoExportLoadsFromTheMenu() {
    wz::test::TempDir dir;
    core::buildDemoInstallation(dir.path(), core::DemoOptions{1, 300});
    const std::string org = dir.path() + "/D" + core::kDemoCodes[0];
    // Each call opens the table in a session of its own, so it reads the stored records and not
    // the screen's view. A multiset keeps equal entries apart. For forg the country and form type
    // follow the id, as in 202500000000000005|04001 for country 040 and type 01.
    auto stored = [&](const char* table) {
        store::Session s;
        store::Table& t = s.open(core::tablePath(org, table));
        std::multiset<std::string> out;
        for (t.goTop(); !t.eof(); t.skip())
            if (!t.trimmed("sorszam").empty())
                out.insert(t.trimmed("orvos") +
                           (std::string(table) == "forg"
                                ? "|" + t.trimmed("orszag") + t.trimmed("nyomtip")
                                : std::string()));
        return out;
    };
    const std::multiset<std::string> before = stored("forg");

    store::Session session;
    core::RunState state = core::initialRunState(dir.path(), core::Date(20250205), "");
    state.aktdata = org + "/";
    wz::ui::ScreenRegistry registry;
    wz::eprescription::registerEPrescriptionScreens(registry);
    wz::ui::ScriptedMessageBoxes boxes;
    QStringList counters;
    int listed = 0, red = 0;
    // Registered before the screen is opened, because that call does not return until the exit
    // button is clicked below.
    wz::ui::test::whenModal<EPrescriptionScreen>([&](EPrescriptionScreen* w) {
        QVERIFY(w->fileField()->text().endsWith(QStringLiteral("evenyek_demo.csv")));
        QCOMPARE(w->fromField()->text(), QStringLiteral("2025.01.01"));
        w->readButton()->click();
        QVERIFY(w->grid());
        auto* m = w->grid()->model();
        listed = m->rowCount();
        for (int r = 0; r < listed; ++r) red += m->index(r, 0).data(Qt::BackgroundRole).isValid();
        // The country dialog opens inside the load, so its handler has to be waiting before the
        // load button is clicked.
        wz::ui::test::whenModal<CountryDialog>([](CountryDialog* d) {
            // Chosen by code and not by position; these two codes come back joined as 04001 in the
            // record of the foreign patient.
            d->countryBox()->setCurrentIndex(d->countryBox()->findData(QStringLiteral("040")));
            d->formTypeBox()->setCurrentIndex(d->formTypeBox()->findData(QStringLiteral("01")));
            d->okButton()->click();
        });
        boxes.answers = {true}; // load the rows that need completing
        w->loadButton()->click();
        // The counters are read here because the window is closed by the next click.
        for (const char* c : {"Olvasott:", "Hibás:", "Már létező:", "Törölt:", "Betöltött:"})
            counters << w->counter(QString::fromUtf8(c));
        w->exitButton()->click();
    });
    wz::ui::ScreenContext context{nullptr, session, state};
    (*registry.find("eveny"))(context);

    // Ten rows: one of the month before and a withdrawn one are left out; an item missing from
    // the item master and an id too short are red.
    QCOMPARE(listed, 15);
    QCOMPARE(red, 2);
    // The last figure, 13, equals the number of ids expected in forg below.
    QCOMPARE(counters, (QStringList{QStringLiteral("14"), QStringLiteral("1"), QStringLiteral("1"),
                                    QStringLiteral("0"), QStringLiteral("13")}));
    std::vector<std::string> texts;
    for (const auto& b : boxes.shown) texts.push_back(b.kind + ": " + b.text);
    QCOMPARE(texts.size(), size_t(3));
    // The id has 14 digits where the loaded ones have 18; it is named in a warning and is absent
    // from the added records. The text before it is the question answered above.
    QCOMPARE(texts[1], std::string("warning: E-vény hosszhiba: 20250000000007"));
    QCOMPARE(texts[2], std::string("information: A beolvasás megtörtént."));

    std::multiset<std::string> added = stored("forg");
    // Erasing by iterator removes one copy per earlier record; erasing by value would drop equal
    // new ones too. It relies on the import leaving the earlier records as they were.
    for (const std::string& b : before) added.erase(added.find(b));
    QCOMPARE(added,
             (std::multiset<std::string>{
                 "202500000000000001|348", "202500000000000002|348", "202500000000000003|348",
                 "212345678901234567|348", "202500000000000005|04001", "202500000000000006|348",
                 "202500000000000010|348", "202500000000000011|348", "202500000000000012|348",
                 "202500000000000013|348", "202500000000000014|348", "202500000000000015|348",
                 "202500000000000016|348"}));
    // Each legal title's text, as the service writes it, loads as that title.
    std::map<std::string, int> titles;
    {
        store::Session s;
        store::Table& forg = s.open(core::tablePath(org, "forg"));
        // The prefix is 16 characters long, so the rest of an 18-digit id is its last two digits:
        // 202500000000000012 becomes 12. The paper-style id starting with 2123 is passed over.
        for (forg.goTop(); !forg.eof(); forg.skip())
            if (forg.trimmed("orvos").starts_with("2025000000000000"))
                titles[forg.trimmed("orvos").substr(16)] =
                    int(forg.number("jog").rescaled(0)->units());
    }
    QCOMPARE(titles, (std::map<std::string, int>{{"01", 1},
                                                 {"02", 1},
                                                 {"03", 3},
                                                 {"05", 1},
                                                 {"06", 1},
                                                 {"10", 2},
                                                 {"11", 4},
                                                 {"12", 5},
                                                 {"13", 6},
                                                 {"14", 7},
                                                 {"15", 8},
                                                 {"16", 9}}));
}

// The class with Q_OBJECT is defined in this source file, so the moc output has to be included
// after it.
WZ_QTEST_MAIN(DemoImportTest)
#include "demo_import_test.moc"
