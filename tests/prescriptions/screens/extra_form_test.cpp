// The specialist barcode form over a tiny forg: reading the barcode into the header, typing the
// data by hand with each field's check, the closing question, Esc, and bad barcodes.
#ifndef Q_MOC_RUN
#include "core/rules/run_state.h"
#include "core/schema/schema.h"
#include "core/store/session.h"
#include "core/ui/screen_registry.h"
#include "support/temp_dir.h"
#endif
#include "core/ui/field_formats.h"
#include "prescriptions/screens/extra_form.h"
#include "qt_test_main.h"
#include "support/scripted_message_boxes.h"
#include "ui_test_support.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

using wz::prescriptions::ExtraForm;
using wz::ui::ShownBox;
namespace store = wz::store;
namespace core = wz::core;

namespace {

// A fixed today makes the date results repeatable. 10 March 2024 is day 70 of the year (31 + 29 +
// 10), so day 058 of a barcode falls in 2024 and day 300 in 2023.
const core::Date kToday(2024, 3, 10);

// Day 058, TAJ, B 23 4 5, title 1, item, quantity 2, stamp, 3 months, software 042, one month
// back, no flags.
const char* const kBarcode = "058123456788662345111111111100212345030421"
                             "0";

// forg with one blank header, the item master with 111111111, the fund's source with 222222222.
struct Tables {
    // Members are destroyed in reverse order, so the session goes before the directory that holds
    // its files. Keep dir first.
    wz::test::TempDir dir;
    store::Session s;
    store::Table* forg;
    store::Table* items;
    store::Table* fund;

    // Each table is created on disk before it is opened, and a blank record is appended before
    // replace fills it. The two item numbers are kept apart: 111111111 exists only in cikkek and
    // 222222222 only in micikkek, which lets a test tell which source answered.
    Tables() {
        for (const char* name : {"forg", "cikkek", "micikkek"})
            core::createTable(core::tableDefn(name), dir.file(std::string(name) + ".dbf"));
        forg = &s.open(dir.file("forg.dbf"));
        forg->appendBlank();
        items = &s.open(dir.file("cikkek.dbf"), store::openOptions("cikkek", "cikk"));
        items->appendBlank();
        items->replace("cikk", std::string("111111111"));
        items->replace("cikknev", std::string("Könyökmankó"));
        items->replace("kisz", std::string("1 db"));
        fund = &s.open(dir.file("micikkek.dbf"), store::openOptions("micikkek", "cikk"));
        fund->appendBlank();
        fund->replace("cikk", std::string("222222222"));
        fund->replace("cikknev", std::string("Járókeret"));
        fund->replace("kisz", std::string("1 db"));
    }
    // Every field of the header as stored.
    std::string header() {
        // The length is passed explicitly, so a zero byte in the record would not cut the copy
        // short. The result is a copy and keeps its value when the record changes later.
        const uint8_t* r = forg->recordBytes();
        return std::string(reinterpret_cast<const char*>(r), forg->header().recordLength);
    }
};

// Gives an empty string for anything that is not a QLineEdit, so an empty result alone does not
// prove that the named field is a line edit.
QString text(ExtraForm& f, const char* name) {
    if (auto* e = qobject_cast<QLineEdit*>(f.field(name))) return e->text();
    return {};
}

// Types into the field and leaves it with Enter, as a barcode reader or a user does.
void enter(QWidget* field, const QString& value) {
    wz::ui::test::typeOver(field, value);
    QTest::keyClick(field, Qt::Key_Return);
    // Handles what Return left in the event queue, so the checks that follow see the settled focus
    // and visibility.
    QApplication::processEvents();
}

// Takes literals as UTF-8, so accented letters arrive as typed.
void enter(QWidget* field, const char* value) {
    enter(field, QString::fromUtf8(value));
}

// The form works on the tables of t, so each test declares t before the form and the form is
// destroyed first. trk is "1" for a new prescription and "2" for a modification.
std::unique_ptr<ExtraForm> openForm(Tables& t, const char* trk = "1") {
    auto form = std::make_unique<ExtraForm>(*t.forg, *t.items, t.fund, trk, kToday);
    wz::ui::test::activate(form.get());
    return form;
}

} // namespace

// Each test, and each data row, builds its own Tables, so nothing written into forg by one reaches
// the next. Where a question is expected, the answers are set before the form is used, and shown
// then tells which boxes came up and in what order.
class ExtraFormTest : public QObject {
    Q_OBJECT
private slots:
    void opensEmptyForANewPrescription() {
        Tables t;
        auto f = openForm(t);
        QVERIFY(f->windowFlags().testFlag(Qt::FramelessWindowHint));
        // The cursor waits in the barcode input, so a reader can send its characters without a
        // click first.
        QCOMPARE(f->focusWidget(), f->field("evk"));
        QVERIFY(f->field("prompt")->isVisible());
        QCOMPARE(text(*f, "hely"), QStringLiteral("I"));
        QCOMPARE(text(*f, "fmenny"), QStringLiteral("0"));
        QCOMPARE(text(*f, "swazon"), QStringLiteral("000"));
        // These stay hidden until there is something read to show; the barcode test checks that
        // fdat_olv appears after reading.
        for (const char* hidden : {"fdat_olv", "fmenny_olv", "hely_olv"})
            QVERIFY2(!f->field(hidden)->isVisible(), hidden);
    }

    // The barcode is cut by position: 3 characters for the day, 9 TAJ, 2 for the letter's
    // character code (66 is B), 4 for the rest of bno, 1 title, 9 item, 3 quantity, 5 stamp, 2
    // months, 3 software, 1 month back, 1 flags, 43 in all. Day 058 is 31 + 27, so 27 February.
    // With 7 as the last digit, bno gets H in place of its 4, szpecs a leading 1 and hely I; the
    // title 9 is stored as 7.
    void readsTheBarcodeIntoTheHeader_data() {
        QTest::addColumn<QString>("barcode");
        QTest::addColumn<QString>("fdat");
        QTest::addColumn<QString>("bno");
        QTest::addColumn<QString>("jog");
        QTest::addColumn<QString>("szpecs");
        QTest::addColumn<QString>("hely");
        QTest::addColumn<QString>("item");
        QTest::addColumn<bool>("notInMaster");
        QTest::newRow("own item, no flags")
            << kBarcode << "20240227"
            << "B2345"
            << "1"
            << "12345 "
            << "N" << QString::fromUtf8("Könyökmankó  # 1 db") << false;
        // Every flag, "ö" for the zeros, title 9, an item only the fund's source knows.
        QTest::newRow("all flags, fund item")
            << QString::fromUtf8("ö581234567886623459222222222öö212345ö3ö4217") << "20240227"
            << "B23H5"
            << "7"
            << "112345"
            << "I" << QString::fromUtf8("Járókeret  # 1 db") << true;
        // Day 300 lies after today: the year before.
        QTest::newRow("day after today")
            << QStringLiteral("3001234567886623451111111111002123450304210") << "20231027"
            << "B2345"
            << "1"
            << "12345 "
            << "N" << QString::fromUtf8("Könyökmankó  # 1 db") << false;
        // Ends inside the TAJ. The day is whole and still gives 27 February, while the missing
        // letter becomes "?", the title 1, and the rest blanks. A missing item leaves the name
        // empty and does not count as unknown.
        QTest::newRow("truncated") << "0581234"
                                   << "20240227"
                                   << "?    "
                                   << "1"
                                   << "      "
                                   << "N"
                                   << "" << false;
        // Letters where digits belong are still cut by position: characters 15 to 18 give "zxyz"
        // after the "?", and 32 to 36 give the stamp "yzxyz". The date equals day 0 of 2024, which
        // is 31 December 2023. The title becomes 0 here, not 1 as when it is missing, and the item
        // is reported as unknown.
        QTest::newRow("garbage") << "xyzxyzxyzxyzxyzxyzxyzxyzxyzxyzxyzxyzxyzxyzx"
                                 << "20231231"
                                 << "?zxyz"
                                 << "0"
                                 << "yzxyz "
                                 << "N" << QString::fromUtf8("Ismeretlen TTT !") << true;
    }
    void readsTheBarcodeIntoTheHeader() {
        QFETCH(QString, barcode);
        QFETCH(QString, fdat);
        QFETCH(QString, bno);
        QFETCH(QString, jog);
        QFETCH(QString, szpecs);
        QFETCH(QString, hely);
        QFETCH(QString, item);
        QFETCH(bool, notInMaster);
        Tables t;
        wz::ui::ScriptedMessageBoxes boxes;
        auto f = openForm(t);
        enter(f->field("evk"), barcode);
        // Reading ends the barcode step even for a bad barcode: the input and its prompt disappear
        // and the cursor goes to hely.
        QCOMPARE(f->focusWidget(), f->field("hely"));
        QVERIFY(!f->field("evk")->isVisible());
        QVERIFY(!f->field("prompt")->isVisible());
        QVERIFY(f->field("fdat_olv")->isVisible());
        QCOMPARE(text(*f, "tttnev"), item);
        QCOMPARE(f->field("nincstorzsben")->isVisible(), notInMaster);
        QCOMPARE(text(*f, "hely"), hely);
        // Written at once, before the closing question.
        QCOMPARE(QString::number(t.forg->date("fdat").ymd), fdat);
        // text() keeps the padding, so the expected values carry the blanks that fill bno to 5 and
        // szpecs to 6 characters.
        QCOMPARE(QString::fromStdString(t.forg->text("bno")), bno);
        QCOMPARE(QString::fromStdString(t.forg->number("jog").toString()), jog);
        QCOMPARE(QString::fromStdString(t.forg->text("szpecs")), szpecs);
        QCOMPARE(QString::fromStdString(t.forg->text("hely")), hely);
        // evk holds the barcode with its zeros restored. On a Hungarian layout the key that is 0
        // on a US keyboard gives ö, so a reader that sends US key positions types ö for each zero.
        QCOMPARE(QString::fromStdString(t.forg->trimmed("evk")),
                 QString::fromUtf8(barcode.toUtf8())
                     .replace(QString::fromUtf8("ö"), QStringLiteral("0")));
        // Truncated and garbage barcodes raise no box either; they show only in the fields.
        QVERIFY(boxes.shown.empty());
    }

    void yesWritesTheTypedFields() {
        Tables t;
        wz::ui::ScriptedMessageBoxes boxes;
        boxes.answers = {true};
        auto f = openForm(t);
        enter(f->field("evk"), kBarcode);
        QCOMPARE(text(*f, "honap"), QStringLiteral("3")); // from the barcode
        enter(f->field("fdat"), "2024.01.15");
        enter(f->field("fmenny"), "4");
        enter(f->field("hely"), "I");
        enter(f->field("szpecs"), "54321");
        // honap counts calendar months and ignores the days: 30 November to 15 January is less
        // than two full months, yet 12 * (2024 - 2023) + 1 - 11 gives 2, which replaces the 3 from
        // the barcode.
        enter(f->field("szjavdat"), "2023.11.30"); // two months before January
        QCOMPARE(text(*f, "honap"), QStringLiteral("2"));
        QCOMPARE(f->focusWidget(), f->field("tovabb"));
        // field() returns a plain QWidget, which has no click(). The scripted answer is used up
        // inside the call, so the result can be checked right after it.
        static_cast<QPushButton*>(f->field("tovabb"))->click();
        QCOMPARE(boxes.shown.size(), size_t(1));
        QCOMPARE(boxes.shown[0].text, std::string("Adatok rendben ?"));
        QCOMPARE(boxes.shown[0].title, std::string());
        QCOMPARE(f->result(), int(QDialog::Accepted));
        QCOMPARE(t.forg->date("fdat"), core::Date(2024, 1, 15));
        QCOMPARE(t.forg->text("szpecs"), std::string("54321 "));
        // Stored as two characters with a leading zero, unlike the "2" on the screen.
        QCOMPARE(t.forg->text("szjdat"), std::string("02"));
        QCOMPARE(t.forg->text("hely"), std::string("I"));
        // 400 with two decimals, that is 4.00.
        QCOMPARE(t.forg->number("fmenny"), store::Decimal(400, 2));
        // Comes from the barcode and survives the retyping of the other fields.
        QCOMPARE(t.forg->trimmed("taj"), std::string("123456788"));
    }

    // From January 2015 to January 2024 is 9 * 12 = 108 months, which does not fit the two
    // characters of szjdat, so both the screen and the record show 99.
    void monthsOverNineYearsAre99() {
        Tables t;
        wz::ui::ScriptedMessageBoxes boxes;
        boxes.answers = {true};
        auto f = openForm(t);
        // Leaving the barcode empty opens the fields for typing by hand.
        enter(f->field("evk"), "");
        enter(f->field("fdat"), "2024.01.15");
        enter(f->field("szjavdat"), "2015.01.15");
        QCOMPARE(text(*f, "honap"), QStringLiteral("99"));
        static_cast<QPushButton*>(f->field("tovabb"))->click();
        QCOMPARE(t.forg->text("szjdat"), std::string("99"));
        QCOMPARE(t.forg->trimmed("taj"), std::string()); // typed by hand: nothing decoded
    }

    void eachCheckKeepsTheCursor_data() {
        QTest::addColumn<QString>("before"); // "field=value" typed first, or ""
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("message"); // "" when accepted
        QTest::newRow("no date") << ""
                                 << "fdat"
                                 << ""
                                 << "A mező kitöltése kötelező!";
        // The same rule is checked from both sides, each with its own message: here the
        // recommendation is already there and the date is typed, in the next row the other way
        // round.
        QTest::newRow("date before the recommendation") << "szjavdat=2024.03.01"
                                                        << "fdat"
                                                        << "2024.02.01"
                                                        << "A javaslat dátuma későbbi!";
        QTest::newRow("recommendation after the date") << "fdat=2024.02.27"
                                                       << "szjavdat"
                                                       << "2024.03.01"
                                                       << "Nem lehet a felírásnál későbbi!";
        // The limit is inclusive: a recommendation made on the day of the prescription passes.
        QTest::newRow("recommendation on the day") << "fdat=2024.02.27"
                                                   << "szjavdat"
                                                   << "2024.02.27"
                                                   << "";
        QTest::newRow("short stamp") << ""
                                     << "szpecs"
                                     << "123"
                                     << "A szakorvosi pecsétszám rövid!";
        // The stamp may be left out, but one that is begun must not be too short.
        QTest::newRow("no stamp") << ""
                                  << "szpecs"
                                  << ""
                                  << "";
        QTest::newRow("substitutable X") << ""
                                         << "hely"
                                         << "X"
                                         << "A mező értéke csak I vagy N lehet!";
        QTest::newRow("substitutable blank") << ""
                                             << "hely"
                                             << ""
                                             << "A mező értéke csak I vagy N lehet!";
        QTest::newRow("negative quantity") << ""
                                           << "fmenny"
                                           << "-1"
                                           << "A felírt mennyiség nem lehet negatív szám!";
        // Only the absence of a box and the cursor moving on are checked, not what the field then
        // holds.
        QTest::newRow("letters in the quantity") << ""
                                                 << "fmenny"
                                                 << "3x"
                                                 << "";
    }
    void eachCheckKeepsTheCursor() {
        QFETCH(QString, before);
        QFETCH(QString, field);
        QFETCH(QString, value);
        QFETCH(QString, message);
        Tables t;
        wz::ui::ScriptedMessageBoxes boxes;
        auto f = openForm(t);
        enter(f->field("evk"), "");
        if (!before.isEmpty()) { // put in without leaving the field, so nothing else is asked
            const QStringList p = before.split(QLatin1Char('='));
            qobject_cast<QLineEdit*>(f->field(p[0].toLatin1().constData()))->setText(p[1]);
        }
        QWidget* w = f->field(field.toLatin1().constData());
        enter(w, value);
        if (message.isEmpty()) {
            QVERIFY(boxes.shown.empty());
            // An accepted value lets the cursor move on, so focus that stays put would mean a
            // silent refusal.
            QVERIFY(f->focusWidget() != w);
            return;
        }
        // Comparing the whole list also proves that the warning came once, and not again when the
        // cursor was put back.
        QCOMPARE(boxes.shown, (std::vector<ShownBox>{{"warning", "Hiba", message.toStdString()}}));
        QCOMPARE(f->focusWidget(), w);
    }

    void anImpossibleDateIsRefusedWithoutABox() {
        Tables t;
        wz::ui::ScriptedMessageBoxes boxes;
        auto f = openForm(t);
        enter(f->field("evk"), "");
        // 2023 is not a leap year, so this day does not exist. The cursor stays as with an empty
        // date, but without a message.
        enter(f->field("fdat"), "2023.02.29");
        QCOMPARE(f->focusWidget(), f->field("fdat"));
        QVERIFY(boxes.shown.empty());
    }

    void noStartsOverOrReturns_data() {
        QTest::addColumn<QString>("trk");
        QTest::newRow("new prescription") << "1";
        QTest::newRow("modification") << "2";
    }
    void noStartsOverOrReturns() {
        QFETCH(QString, trk);
        Tables t;
        // Filled before the form opens, because the form takes the stored barcode from the header
        // at opening.
        t.forg->replace("evk", std::string(kBarcode));
        t.forg->replace("hely", std::string("N"));
        wz::ui::ScriptedMessageBoxes boxes;
        boxes.answers = {false};
        auto f = openForm(t, trk.toLatin1().constData());
        if (trk == QLatin1String("1")) {
            QCOMPARE(text(*f, "evk"), QString::fromLatin1(kBarcode)); // the barcode read before
            enter(f->field("evk"), kBarcode);
        } else {
            // A modification has no barcode step, so the input is hidden from the start.
            QVERIFY(!f->field("evk")->isVisible());
        }
        static_cast<QPushButton*>(f->field("tovabb"))->click();
        QApplication::processEvents();
        QVERIFY(f->isVisible());
        // After No a new prescription goes back to an emptied barcode input, though forg held a
        // barcode, while a modification stays on its fields with the cursor on hely.
        if (trk == QLatin1String("1")) {
            QVERIFY(f->field("evk")->isVisible());
            QCOMPARE(text(*f, "evk"), QString());
            QCOMPARE(f->focusWidget(), f->field("evk"));
        } else {
            QCOMPARE(f->focusWidget(), f->field("hely"));
        }
    }

    void escapeClosesOnlyFromTheEmptyBarcodeInput() {
        Tables t;
        // Taken before the form opens, so a write at opening would show up too, such as the
        // default "I" of hely reaching the record.
        const auto before = t.header();
        wz::ui::ScriptedMessageBoxes boxes;
        auto f = openForm(t);
        // Typed without Enter, so the barcode is not yet read and the input is merely not empty;
        // Esc must then leave the form open.
        wz::ui::test::typeText(f->field("evk"), QStringLiteral("058"));
        QTest::keyClick(f->field("evk"), Qt::Key_Escape);
        QVERIFY(f->isVisible());
        QTest::keyClick(f->field("evk"), Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(f->field("evk"), Qt::Key_Delete);
        QTest::keyClick(f->field("evk"), Qt::Key_Escape);
        QVERIFY(!f->isVisible());
        QCOMPARE(f->result(), int(QDialog::Rejected));
        QCOMPARE(t.header(), before);
        QVERIFY(boxes.shown.empty());
    }

    // As the entry form calls it: the item master and the fund's source come from the session.
    void runExtraFindsItsTablesAndLeavesThemOpen() {
        Tables t;
        core::RunState state;
        state.sysdat = kToday;
        wz::ui::ScreenContext context{nullptr, t.s, state};
        wz::ui::ScriptedMessageBoxes boxes;
        boxes.answers = {true};
        QString item;
        // Has to be set up before runExtra, which does not return until the form closes; the steps
        // run while the form is modal. The name is copied out here because the test has no other
        // hold on the form.
        wz::ui::test::whenModal<ExtraForm>([&](ExtraForm* f) {
            wz::ui::test::activate(f);
            enter(f->field("evk"), kBarcode);
            item = text(*f, "tttnev");
            static_cast<QPushButton*>(f->field("tovabb"))->click();
        });
        wz::prescriptions::runExtra(context, *t.forg, "1");
        QCOMPARE(item, QString::fromUtf8("Könyökmankó  # 1 db"));
        QCOMPARE(t.forg->trimmed("taj"), std::string("123456788"));
        QVERIFY(t.s.isOpen("cikkek") && t.s.isOpen("micikkek"));
    }
};

// The Q_OBJECT class is defined in a .cpp, so its moc output must be included after it, or the
// meta-object would be missing at link time.
WZ_QTEST_MAIN(ExtraFormTest)
#include "extra_form_test.moc"
