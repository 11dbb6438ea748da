// The entry form over repairs, rentals and permits as the user browses and modifies them: what
// each field shows and lets the user change, the values it keeps, the worksheet number, the
// re-record begun from the search, and what Undo and a failure in a slot leave behind.
#include "entry_fixture.h"
#include "qt_test_main.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>

using namespace entry_test;

namespace {

// Beside the fixture's 1 and 2: 3 a repair (material line at a repair price of 20 000 with a
// base support of 20 000, labour line a fee), 4 a rental of three months, 5 a permit whose
// identifier has a six-digit stamp.
void kinds(Install& in) {
    in.header("     3", store::Date(2026, 12, 11),
              {{"javitas", txt("J")}, {"munkalap", txt("123456123456000001")}});
    in.line("     3", "310000001", "1", "",
            {{"far", dec("20000")},
             {"tbar", dec("20000")},
             {"tbft", dec("10000")},
             {"etbft", dec("20000")},
             {"etbar", dec("20000")},
             {"gyartszam", txt("R1")}});
    in.line("     3", "310000002", "1", "",
            {{"far", dec("3000")},
             {"tbar", dec("3000")},
             {"tbft", dec("2700")},
             {"tip", txt("D")},
             {"gyartszam", txt("R1")}});
    in.header("     4", store::Date(2026, 12, 12),
              {{"kolcsho", store::Decimal(3, 0)},
               {"kolcsaktho", store::Decimal(1, 0)},
               {"munkalap", txt("123456122222000001")}});
    in.line("     4", "310000003", "1", "",
            {{"far", dec("50000")}, {"tbar", dec("50000")}, {"gyartszam", txt("SN1")}});
    in.header("     5", store::Date(2026, 12, 13),
              {{"egyengszam", txt("E123")},
               {"orvos", txt("210010000000000000")},
               {"pecset", txt("80205300")}});
    in.line("     5", "310000001", "1", "", {{"tbft", dec("700")}});
}

bool shown(QWidget* w) {
    return w && w->isVisibleTo(w->window());
}

struct StoredLine {
    store::Decimal far, tbft;
};

StoredLine storedLine(Form& f, const char* sorszam, const char* cikk) {
    store::Session s;
    auto& t = s.open(f.in.org + "/forgtet.dbf", store::openOptions("t", "sorszam"));
    for (t.goTop(); !t.eof(); t.skip(1))
        if (t.text("sorszam") == sorszam && t.trimmed("cikk") == cikk)
            return {t.number("far"), t.number("tbft")};
    return {};
}

void goTo(Form& f, const char* sorszam) {
    const auto shownNumber = [&] { return f.field<QLineEdit>("sorszam")->text(); };
    f.press(U::Gomb_Top);
    const QString wanted = QString::fromLatin1(sorszam).trimmed();
    while (shownNumber() != wanted && f.b(U::Gomb_Next)->isEnabled()) f.press(U::Gomb_Next);
    QCOMPARE(shownNumber(), wanted);
}

} // namespace

class EntryKindsTest : public QObject {
    Q_OBJECT
private slots:
    // Modify of a repair keeps its material line's repair price: the amount field shows it,
    // leaving it or "TB %" warns of nothing, and Save stores the price with the new support.
    void modifyOfARepairKeepsItsRepairPrice() {
        Form f(kinds);
        goTo(f, "3");
        f.press(U::Gomb_Modify);
        auto* amount = f.field<wz::ui::AmountEdit>("amount");
        QVERIFY(shown(amount));
        QCOMPARE(static_cast<long long>(amount->amount().value_or(-1)), 2000000LL);
        QCOMPARE(f.w->amountCaption()->text(), QStringLiteral("Javítás (Ft)"));
        wz::ui::test::typeOver(amount, QStringLiteral("20000"));
        QTest::keyClick(amount, Qt::Key_Tab);
        QApplication::processEvents();
        f.retype("tbsz", QStringLiteral("50"));
        QCOMPARE(f.boxes.shown, std::vector<ShownBox>{});
        QCOMPARE(static_cast<long long>(amount->amount().value_or(-1)), 2000000LL);
        f.press(U::Gomb_Save);
        QCOMPARE(f.boxes.shown, std::vector<ShownBox>{});
        QCOMPARE(f.w->buttons().state(), U::State::Browsing);
        const StoredLine material = storedLine(f, "     3", "310000001");
        QCOMPARE(material.far, dec("20000"));
        QCOMPARE(material.tbft, dec("10000")); // 50 % of the price, under 60 % of the base
    }

    // Each prescription shows its own line's amount: never one left from the one before.
    void theAmountFieldShowsTheCurrentLinesStoredValue_data() {
        QTest::addColumn<QString>("sorszam");
        QTest::addColumn<bool>("amountShown");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<long long>("amount");
        QTest::newRow("repair: the repair price") << "3" << true << "Javítás (Ft)" << 2000000LL;
        QTest::newRow("plain after the repair") << "2" << false << "" << 0LL;
        QTest::newRow("rental: the unit price") << "4" << true << "Kölcsönzés (Ft)" << 5000000LL;
        QTest::newRow("permit: the permitted support")
            << "5" << true << "Eng. tám. (Ft)" << 70000LL;
    }
    void theAmountFieldShowsTheCurrentLinesStoredValue() {
        QFETCH(QString, sorszam);
        QFETCH(bool, amountShown);
        QFETCH(QString, caption);
        QFETCH(long long, amount);
        Form f(kinds);
        goTo(f, "3"); // the repair first, so a left-over value would show
        goTo(f, sorszam.toLatin1().constData());
        for (bool modifying : {false, true}) {
            if (modifying) f.press(U::Gomb_Modify);
            auto* field = f.field<wz::ui::AmountEdit>("amount");
            QCOMPARE(shown(field), amountShown);
            if (amountShown) QCOMPARE(f.w->amountCaption()->text(), caption);
            QCOMPARE(static_cast<long long>(field->amount().value_or(-1)), amount);
            QCOMPARE(static_cast<long long>(f.w->edit().working().amount.rescaled(2)->units()),
                     amount);
        }
        f.press(U::Gomb_Undo);
    }

    // What each kind of prescription lets the user see and change once Modify has begun.
    void modifyShowsAndEnablesWhatTheKindOfPrescriptionAllows_data() {
        QTest::addColumn<QString>("sorszam");
        QTest::addColumn<int>("row");
        QTest::addColumn<QString>("visible");
        QTest::addColumn<QString>("hidden");
        QTest::addColumn<QString>("enabled");
        QTest::addColumn<QString>("disabled");
        QTest::addColumn<bool>("maxSupport");
        QTest::newRow("plain") << "2" << 0 << "gyartszam"
                               << "tbsz etbft amount"
                               << "kolcsho kolcsaktho menny"
                               << "egyengtip" << false;
        QTest::newRow("repair, material line") << "3" << 0 << "tbsz etbft amount gyartszam"
                                               << ""
                                               << "tbsz etbft amount"
                                               << "kolcsho kolcsaktho egyengtip" << true;
        QTest::newRow("repair, labour line") << "3" << 1 << "tbsz"
                                             << "gyartszam etbft amount"
                                             << ""
                                             << "tbsz kolcsho kolcsaktho" << true;
        QTest::newRow("rental") << "4" << 0 << "tbsz etbft amount"
                                << ""
                                << "kolcsho kolcsaktho"
                                << "egyengtip" << false;
        QTest::newRow("permit") << "5" << 0 << "amount"
                                << "tbsz etbft"
                                << "egyengtip"
                                << "" << false;
    }
    void modifyShowsAndEnablesWhatTheKindOfPrescriptionAllows() {
        QFETCH(QString, sorszam);
        QFETCH(int, row);
        QFETCH(QString, visible);
        QFETCH(QString, hidden);
        QFETCH(QString, enabled);
        QFETCH(QString, disabled);
        QFETCH(bool, maxSupport);
        Form f(kinds);
        goTo(f, sorszam.toLatin1().constData());
        f.press(U::Gomb_Modify);
        QCOMPARE(f.w->buttons().state(), U::State::Modifying);
        if (row) f.w->linesGrid()->setCurrentCell(row, 0);
        const auto w = [&](const QString& name) { return f.w->field(name.toStdString()); };
        for (const QString& name : visible.split(QLatin1Char(' '), Qt::SkipEmptyParts))
            QVERIFY2(shown(w(name)), qPrintable(name));
        for (const QString& name : hidden.split(QLatin1Char(' '), Qt::SkipEmptyParts))
            QVERIFY2(!shown(w(name)), qPrintable(name));
        for (const QString& name : enabled.split(QLatin1Char(' '), Qt::SkipEmptyParts))
            QVERIFY2(w(name)->isEnabled(), qPrintable(name));
        for (const QString& name : disabled.split(QLatin1Char(' '), Qt::SkipEmptyParts))
            QVERIFY2(!w(name)->isEnabled(), qPrintable(name));
        QCOMPARE(shown(f.w->maxSupportLabel()), maxSupport);
        f.press(U::Gomb_Undo);
    }

    // The stamp shows in the mask of its own prescription's stamp length, however one moves.
    void theStampShowsInItsOwnPrescriptionsMask() {
        Form f(kinds);
        auto* pecset = f.field<QLineEdit>("pecset");
        goTo(f, "5");
        QCOMPARE(pecset->displayText(), QStringLiteral("802053/00"));
        f.press(U::Gomb_Prev);
        QCOMPARE(pecset->displayText(), QStringLiteral("12345/00"));
        f.press(U::Gomb_Next);
        QCOMPARE(pecset->displayText(), QStringLiteral("802053/00"));
    }

    // A rental's worksheet number begins with the settling code in clear, not as `ceg` keeps it.
    void aRentalsWorksheetBeginsWithTheSettlingCode() {
        Form f(kinds);
        goTo(f, "4");
        f.press(U::Gomb_Modify);
        f.retype("menny", QStringLiteral("1"));
        QCOMPARE(f.forg().trimmed("munkalap"), std::string("123456122222000001"));
        f.retype("munkalap", QStringLiteral("12"));
        QCOMPARE(f.boxes.shown.back().title, std::string("Figyelem!"));
        QCOMPARE(f.forg().trimmed("munkalap"), std::string("123456122222000001"));
    }

    // "Az aktuális vényt ismételten felveszi" copies the prescription found, at once, also one
    // of a closed period; Undo leaves nothing of the copy.
    void aRerecordFromTheSearchCopiesTheFoundPrescriptionAtOnce() {
        Form f(kinds);
        f.findAt = "     1"; // closed period, one line
        f.findResult = "*";
        f.press(U::Gomb_Find);
        QCOMPARE(f.w->buttons().state(), U::State::Modifying);
        QCOMPARE(f.boxes.shown.back(),
                 (ShownBox{"information", "",
                           "Az új tétel     6 számon felvéve.\nA célnak megfelelően módosítsa,\n"
                           "vagy ha téves felvitel, törölje ki!"}));
        QCOMPARE(f.forg().text("sorszam"), std::string("     6"));
        QCOMPARE(f.storedItems("     6"), std::vector<std::string>{"310000001"}); // 1's line
        QCOMPARE(f.w->linesGrid()->rowCount(), 1);
        f.press(U::Gomb_Undo);
        QCOMPARE(f.forg().visibleCount(), 5u);
        QCOMPARE(f.storedItems("     6"), std::vector<std::string>{});
        // A later Modify is a plain one again.
        f.findResult.clear();
        f.findAt.clear();
        goTo(f, "2");
        f.boxes.shown.clear();
        f.press(U::Gomb_Modify);
        QCOMPARE(f.forg().text("sorszam"), std::string("     2"));
        QCOMPARE(f.boxes.shown, std::vector<ShownBox>{});
        f.press(U::Gomb_Undo);
    }

    // After a save the whole-prescription check refused, the settlement date still opens the
    // barcode form, and Esc asks before it throws away the prescription and its line.
    void aRefusedSaveLosesNothingToOneKey() {
        Form f;
        f.press(U::Gomb_New);
        f.w->addLineButton()->click();
        f.retype("cikknev", QStringLiteral("310000001"));
        f.retype("menny", QStringLiteral("1"));
        QCOMPARE(f.extraCalls.size(), size_t(1));
        f.press(U::Gomb_Save);
        QCOMPARE(f.boxes.shown.back().kind, std::string("warning"));
        QCOMPARE(f.w->buttons().state(), U::State::Appending);
        f.retype("datum", QStringLiteral("20261216"));
        QCOMPARE(f.extraCalls.size(), size_t(2));
        f.boxes.answers = {false};
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        QApplication::processEvents();
        QCOMPARE(f.boxes.shown.back(),
                 (ShownBox{"question", "Visszaállítás",
                           "A vény a tételeivel együtt elvész.\nValóban visszaállítja?"}));
        QCOMPARE(f.w->buttons().state(), U::State::Appending);
        QCOMPARE(f.w->linesGrid()->rowCount(), 1);
        f.boxes.answers = {true};
        f.press(U::Gomb_Undo);
        QCOMPARE(f.w->buttons().state(), U::State::Browsing);
        QCOMPARE(f.forg().visibleCount(), 2u);
    }

    // A capital E typed last in "Elszám. dátuma" ends the field without its checks and the
    // barcode form, however the field is then left; any other last key opens the form.
    void aCapitalELeavesTheSettlementDateWithoutTheBarcodeForm_data() {
        QTest::addColumn<bool>("capitalE");
        QTest::addColumn<int>("leave");
        QTest::newRow("E, Tab") << true << int(Qt::Key_Tab);
        QTest::newRow("E, Enter") << true << int(Qt::Key_Return);
        QTest::newRow("e, Tab") << false << int(Qt::Key_Tab);
    }
    void aCapitalELeavesTheSettlementDateWithoutTheBarcodeForm() {
        QFETCH(bool, capitalE);
        QFETCH(int, leave);
        Form f;
        f.press(U::Gomb_New);
        QWidget* datum = f.field<QLineEdit>("datum");
        datum->setFocus(Qt::OtherFocusReason);
        QApplication::processEvents();
        // With the text as a keyboard gives it (QTest's own click gives "e" even with Shift).
        QTest::sendKeyEvent(QTest::Click, datum, Qt::Key_E,
                            capitalE ? QStringLiteral("E") : QStringLiteral("e"),
                            capitalE ? Qt::ShiftModifier : Qt::NoModifier);
        QTest::keyClick(datum, Qt::Key(leave));
        QApplication::processEvents();
        QCOMPARE(f.extraCalls.size(), size_t(capitalE ? 0 : 1));
    }

    // A keyboard user is never caught in the lines grid, and reaches the record buttons.
    void tabLeavesTheLinesGridBothWays() {
        Form f;
        QTableWidget* grid = f.w->linesGrid();
        for (Qt::Key k : {Qt::Key_Tab, Qt::Key_Backtab}) {
            grid->setFocus(Qt::OtherFocusReason);
            QApplication::processEvents();
            QTest::keyClick(grid, k);
            QApplication::processEvents();
            QVERIFY(QApplication::focusWidget() != grid);
            QVERIFY(!grid->isAncestorOf(QApplication::focusWidget()));
        }
        // The record buttons answer their keys here too: Page Up goes to the previous one.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_PageUp);
        QApplication::processEvents();
        QCOMPARE(f.field<QLineEdit>("sorszam")->text(), QStringLiteral("1"));
    }

    // A date field that entering gave the year is passed by, forwards or back, and stays
    // empty: the save's check asks for it.
    void aDateFieldWithOnlyTheGivenYearIsPassedBy_data() {
        QTest::addColumn<int>("key");
        QTest::newRow("Tab") << int(Qt::Key_Tab);
        QTest::newRow("Shift+Tab") << int(Qt::Key_Backtab);
    }
    void aDateFieldWithOnlyTheGivenYearIsPassedBy() {
        QFETCH(int, key);
        Form f;
        f.press(U::Gomb_New);
        QWidget* fdat = f.field("fdat");
        fdat->setFocus(Qt::TabFocusReason);
        QApplication::processEvents();
        QCOMPARE(f.field<QLineEdit>("fdat")->displayText(), QStringLiteral("2026.  .  "));
        QTest::keyClick(fdat, Qt::Key(key));
        QApplication::processEvents();
        QVERIFY(!f.focused("fdat"));
        QCOMPARE(f.boxes.shown, std::vector<ShownBox>{});
        QVERIFY(f.forg().date("fdat").empty());
        QCOMPARE(f.field<QLineEdit>("fdat")->text().remove(QLatin1Char('.')).trimmed(), QString());
    }

    // The quantity takes digits, a sign and a decimal comma only.
    void theQuantityTakesNoLetters() {
        Form f;
        f.press(U::Gomb_Modify);
        f.w->addLineButton()->click();
        f.retype("cikknev", QStringLiteral("310000001"));
        f.retype("menny", QStringLiteral("02x"));
        QCOMPARE(f.boxes.shown, std::vector<ShownBox>{});
        QCOMPARE(f.forgtet().number("menny"), dec("2"));
        f.press(U::Gomb_Undo);
    }

    // A click on Undo throws the edit away at once: the field it leaves is not checked first.
    void aClickOnUndoIsNotSwallowedByTheFieldsWarning() {
        Form f;
        f.press(U::Gomb_Modify);
        wz::ui::test::typeOver(f.field("antsz"), QStringLiteral("123"));
        QTest::mouseClick(f.b(U::Gomb_Undo), Qt::LeftButton);
        QApplication::processEvents();
        QCOMPARE(f.w->buttons().state(), U::State::Browsing);
        QCOMPARE(f.boxes.shown, std::vector<ShownBox>{});
        QCOMPARE(f.forg().trimmed("antsz"), std::string());
    }

    // The countries are listed by name in Hungarian order, whatever the table's order.
    void theCountriesAreListedByName() {
        Form f([](Install& in) {
            in.build.append(in.data, "orszag",
                            {{"nev", txt("Észtország")}, {"orszag", txt("233")}});
            in.build.append(in.data, "orszag",
                            {{"nev", txt("Csehország")}, {"orszag", txt("203")}});
        });
        auto* list = f.field<QComboBox>("orszag");
        QStringList names;
        for (int i = 0; i < list->count(); ++i) names << list->itemText(i);
        QCOMPARE(names,
                 (QStringList{QString(), QStringLiteral("Ausztria"), QStringLiteral("Csehország"),
                              QStringLiteral("Észtország"), QStringLiteral("Magyarország")}));
    }

    // A prescription another workstation saves after the last one shown: Next and Last follow.
    void nextFollowsAPrescriptionSavedElsewhere() {
        Form f;
        QVERIFY(!f.b(U::Gomb_Next)->isEnabled());
        {
            store::Session other;
            auto& h = other.open(f.in.org + "/forg.dbf", store::openOptions("h", "sorszam"));
            other.begin();
            h.appendBlank();
            h.replace("sorszam", std::string("     3"));
            h.replace("datum", store::Date(2026, 12, 14));
            other.commit();
        }
        QTRY_VERIFY(f.b(U::Gomb_Next)->isEnabled());
        QVERIFY(f.b(U::Gomb_Last)->isEnabled());
        f.press(U::Gomb_Last);
        QCOMPARE(f.field<QLineEdit>("sorszam")->text(), QStringLiteral("3"));
    }

    // A store failure inside an action closes the form and reaches its opener.
    void aStoreErrorInAnActionReachesTheOpener() {
        Form f;
        f.w.reset();
        EntryFormLinks links;
        links.find = []() -> std::string {
            throw store::StoreError(store::ErrorCode::Io, "forg.dbf", "a lemez megtelt");
        };
        f.w = std::make_unique<EntryForm>(f.session, f.state, kToday, links);
        QTimer::singleShot(0, [&] { f.b(U::Gomb_Find)->click(); });
        bool reached = false;
        try {
            f.w->run();
        } catch (const store::StoreError& e) {
            reached = std::string(e.what()).find("a lemez megtelt") != std::string::npos;
        }
        QVERIFY(reached);
        QVERIFY(!f.w->isVisible());
    }
};

WZ_QTEST_MAIN(EntryKindsTest)
#include "entry_kinds_test.moc"
