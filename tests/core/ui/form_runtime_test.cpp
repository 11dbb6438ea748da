// Field enter and leave checks, Enter like Tab, Esc, the input shapes of fields, and the
// control walk.
#ifndef Q_MOC_RUN
#include "core/rules/date.h"
#endif
#include "core/ui/control_walk.h"
#include "core/ui/field_formats.h"
#include "core/ui/form_runtime.h"
#include "legibility.h"
#include "qt_test_main.h"
#include "support/scripted_message_boxes.h"
#include "ui_test_support.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>
#include <memory>

using namespace wz::ui;
using wz::ui::test::activate;
using wz::ui::test::typeText;

namespace {

// Three fields in a row and a button, the shape of most entry forms.
struct ThreeFields {
    // The dialog owns the fields and the button through Qt's parent link, so the plain pointers
    // below stay valid for as long as this member lives.
    QDialog form;
    QLineEdit* a;
    QLineEdit* b;
    QLineEdit* c;
    QPushButton* ok;
    // Declared after the dialog, so it is built on an existing form and destroyed before the form
    // takes its fields down.
    FormRuntime runtime{&form};
    // Builds the form with the cursor in the first field. No field is registered with the runtime
    // here; each test calls addField itself with the checks it needs.
    ThreeFields() {
        auto* l = new QVBoxLayout(&form);
        // Walks the addresses of the pointer members, so that each new field is stored in the
        // struct and not in a loop copy.
        for (QLineEdit** e : {&a, &b, &c}) {
            *e = new QLineEdit(&form);
            l->addWidget(*e);
        }
        ok = new QPushButton(QStringLiteral("OK"), &form);
        l->addWidget(ok);
        // Comes before setFocus because Qt gives keyboard focus only inside an active window;
        // otherwise focusWidget() would not report the field.
        activate(&form);
        a->setFocus();
        QApplication::processEvents();
    }
    // Runs the pending events before it reads the focus, so a focus change that was put off to the
    // event loop has already landed when a test compares it.
    QWidget* focused() {
        QApplication::processEvents();
        return QApplication::focusWidget();
    }
};

} // namespace

// Qt Test runs the private slots as tests. A slot ending in _data supplies the rows that its
// partner reads with QFETCH, one run for each row. The tests build their own fields, so none
// depends on what another left behind.
class FormRuntimeTest : public QObject {
    Q_OBJECT
private slots:
    // Return, keypad Enter and Shift+Tab walk a, b, c and back to b. A long text box is the
    // exception: there Return belongs to the text.
    void enterMovesOnLikeTab() {
        ThreeFields f;
        for (QLineEdit* e : {f.a, f.b, f.c}) f.runtime.addField(e);
        QTest::keyClick(f.a, Qt::Key_Return);
        QCOMPARE(f.focused(), f.b);
        // The keypad key has a key code of its own, Key_Enter, so it needs a check beside
        // Key_Return.
        QTest::keyClick(f.b, Qt::Key_Enter, Qt::KeypadModifier);
        QCOMPARE(f.focused(), f.c);
        // Qt reports Shift+Tab as Key_Backtab and not as Key_Tab with a modifier.
        QTest::keyClick(f.c, Qt::Key_Backtab, Qt::ShiftModifier);
        QCOMPARE(f.focused(), f.b);

        auto* memo = new QPlainTextEdit(&f.form);
        f.form.layout()->addWidget(memo);
        f.runtime.addField(memo);
        memo->setFocus();
        QTest::keyClick(memo, Qt::Key_Return);
        // The cursor has not moved, and the single line break below shows that the key reached the
        // text box itself.
        QCOMPARE(f.focused(), memo);
        QCOMPARE(memo->toPlainText(), QStringLiteral("\n"));
    }

    void fieldRefusesToBeEntered() {
        // Collects the boxes in shown, so the test can compare them and no real box waits for a
        // click.
        ScriptedMessageBoxes boxes;
        ThreeFields f;
        f.runtime.addField(f.a);
        // The pair holds the enter check first and the leave check second. The field has no leave
        // check here, so the refusal can come from the enter check alone.
        f.runtime.addField(f.b, {[] {
                                     messageBoxes().error("A mező nem módosítható!", "");
                                     return false;
                                 },
                                 {}});
        QTest::keyClick(f.a, Qt::Key_Return);
        QCOMPARE(f.focused(), f.a); // back where it came from
        // Exactly one box: sending the cursor back to a must not run the enter check of b a second
        // time.
        QCOMPARE(boxes.shown.size(), size_t(1));
        QCOMPARE(boxes.shown[0].text, std::string("A mező nem módosítható!"));
    }

    // One check, whose answer the test changes between steps, takes the field through the three
    // outcomes: stay, move to a named field, accept.
    void leaveCheckOutcomes() {
        ScriptedMessageBoxes boxes;
        ThreeFields f;
        // Captured by reference below, so a new value assigned later is what the next run of the
        // check returns.
        Leave outcome = Leave::stay();
        int checks = 0;
        f.runtime.addField(f.a, {{}, [&] {
                                     ++checks;
                                     return outcome;
                                 }});
        f.runtime.addField(f.b);
        f.runtime.addField(f.c);

        // Stay: Enter and Tab are swallowed, and a focus moved away comes back.
        QTest::keyClick(f.a, Qt::Key_Return);
        QCOMPARE(f.focused(), f.a);
        QTest::keyClick(f.a, Qt::Key_Tab);
        QCOMPARE(f.focused(), f.a);
        // Here the focus is moved directly, with no key press to swallow. The runtime has to
        // notice the loss afterwards and bring the cursor back, which focused() gives it time to
        // do.
        f.c->setFocus(Qt::MouseFocusReason);
        QCOMPARE(f.focused(), f.a);
        QVERIFY(!f.runtime.validateFocused()); // an action must not go on
        // Four attempts were made: Return, Tab, the focus change and validateFocused. The lower
        // bound allows the check to run more than once for an attempt.
        QVERIFY(checks >= 4);

        // MoveTo: the cursor goes to the named field, not the next one.
        outcome = Leave::moveTo(f.c);
        // Plain order would lead to b, so landing on c proves that the target named by the check
        // wins.
        QTest::keyClick(f.a, Qt::Key_Return);
        QCOMPARE(f.focused(), f.c);

        // Accept: on to the next field.
        f.a->setFocus();
        // The cursor came back from c, which has no check; the Return below asks a again and gets
        // this new answer.
        outcome = Leave::accept();
        QTest::keyClick(f.a, Qt::Key_Return);
        QCOMPARE(f.focused(), f.b);
    }

    // Sending the cursor back to a makes b lose the focus in turn. If that ran the check of b,
    // which also refuses, the two fields would pull the cursor to and fro.
    void twoInvalidFieldsDoNotBounce() {
        ThreeFields f;
        int checksA = 0, checksB = 0;
        f.runtime.addField(f.a, {{}, [&] {
                                     ++checksA;
                                     return Leave::stay();
                                 }});
        f.runtime.addField(f.b, {{}, [&] {
                                     ++checksB;
                                     return Leave::stay();
                                 }});
        f.b->setFocus(Qt::MouseFocusReason);
        QCOMPARE(f.focused(), f.a);
        // Gives late focus events time to arrive, so a bounce that starts only after the first
        // event round is seen too.
        QTest::qWait(20);
        QCOMPARE(f.focused(), f.a);
        // One repeat is tolerated, a growing count is not. The check of b must not have run at
        // all, since the user never really worked in it.
        QVERIFY(checksA <= 2);
        QCOMPARE(checksB, 0);
    }

    // The typed column holds digits alone, because the field supplies the points. The other column
    // is how the explanation must begin.
    void impossibleDateIsRefusedAndSaysWhy_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("says");
        QTest::newRow("month 13") << "20261345" << QString::fromUtf8("Nincs ilyen nap");
        // Even in the leap year 2024 February ends on the 29th, so this is a full date that does
        // not exist.
        QTest::newRow("30 February") << "20240230" << QString::fromUtf8("Nincs ilyen nap");
        // Six of the eight digits: year and month are there and the day is missing, which calls
        // for different words than an impossible day.
        QTest::newRow("half typed") << "202402" << QString::fromUtf8("Hiányos dátum");
    }
    void impossibleDateIsRefusedAndSaysWhy() {
        // The cursor stays without a box; the field itself shows why, until it is put right.
        ScriptedMessageBoxes boxes;
        QFETCH(QString, typed);
        QFETCH(QString, says);
        QDialog form;
        auto* l = new QVBoxLayout(&form);
        auto* date = new DateEdit(&form);
        auto* next = new QLineEdit(&form);
        l->addWidget(date);
        l->addWidget(next);
        FormRuntime runtime(&form);
        // The check refuses without giving a reason, so the words expected in the tool tip are not
        // passed in by this call.
        runtime.addField(date,
                         {{}, [date] { return date->date() ? Leave::accept() : Leave::stay(); }});
        runtime.addField(next);
        activate(&form);
        date->setFocus();
        // The digits go in from the cursor, so typing has to start at the first position of the
        // year.
        date->setCursorPosition(0);
        QTest::keyClicks(date, typed);
        QTest::keyClick(date, Qt::Key_Tab);
        QApplication::processEvents();
        QCOMPARE(QApplication::focusWidget(), date);
        QVERIFY(boxes.shown.empty());
        // A refused field is marked in three ways, checked here and below: markedField names it,
        // its tool tip says why, and it carries a child named problemFrame.
        QCOMPARE(runtime.markedField(), date);
        QVERIFY2(date->toolTip().startsWith(says), qPrintable(date->toolTip()));
        QVERIFY(date->findChild<QWidget*>(QStringLiteral("problemFrame")));
        // A real day, 29 February of a leap year. The mark is checked after the next Tab, when the
        // leave check has accepted the field.
        date->setDate(wz::core::Date(2024, 2, 29));
        QTest::keyClick(date, Qt::Key_Tab);
        QApplication::processEvents();
        QCOMPARE(QApplication::focusWidget(), next);
        QCOMPARE(runtime.markedField(), nullptr);
        QVERIFY(date->toolTip().isEmpty());
        QVERIFY(!date->findChild<QWidget*>(QStringLiteral("problemFrame")));
    }

    // A save does not depend on where the cursor is: validateForSave runs the checks of fields the
    // user has not visited. It stops at the refusing field, moves the cursor there and marks it
    // with the reason.
    void saveRunsTheRefusingChecksInOrder() {
        // From the first field: the second refuses and takes the cursor with its reason; the
        // third, whose check asks questions, is left to its own leaving.
        ThreeFields f;
        bool bValid = false;
        int asked = 0;
        f.runtime.addField(f.a);
        // The last value, true, lets a save run this check; the false given for c keeps its check
        // out.
        f.runtime.addField(
            f.b, {{},
                  [&] { return bValid ? Leave::accept() : Leave::stay(QStringLiteral("rossz")); },
                  true});
        f.runtime.addField(f.c, {{},
                                 [&] {
                                     ++asked;
                                     return Leave::stay();
                                 },
                                 false});
        QVERIFY(!f.runtime.validateForSave());
        QCOMPARE(f.focused(), f.b);
        QCOMPARE(f.runtime.markedReason(), QStringLiteral("rossz"));
        bValid = true;
        // The check of b already accepts by now, so the cursor may leave it. With bValid still
        // false this move would be refused.
        f.a->setFocus();
        QVERIFY(f.runtime.validateForSave());
        // Still zero after both saves, the refused one and the one that went through, so c was
        // passed over and not merely never reached.
        QCOMPARE(asked, 0);
        QCOMPARE(f.runtime.markedField(), nullptr);
        // A disabled field is not the user's to put right.
        bValid = false;
        // The check of b would refuse again, yet the save below succeeds, so the check of a
        // disabled field is not counted.
        f.b->setEnabled(false);
        QVERIFY(f.runtime.validateForSave());
    }

    void escapeDoesWhatTheFormSays() {
        ThreeFields f;
        int pressed = 0;
        f.runtime.setEscape([&] { ++pressed; });
        QTest::keyClick(f.b, Qt::Key_Escape);
        QCOMPARE(pressed, 1);
        // By default QDialog closes itself on Esc. That it is still open shows that the handler
        // took the key's place.
        QVERIFY(f.form.isVisible());
    }

    void dateField_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<int>("ymd");
        QTest::newRow("a day") << "20241230" << true << 20241230;
        QTest::newRow("leap day") << "20240229" << true << 20240229;
        QTest::newRow("no such day") << "20230229" << false << 0;
        QTest::newRow("month 13") << "20241301" << false << 0;
        QTest::newRow("incomplete") << "202412" << false << 0;
        // Nothing typed is a valid answer with the value 0, unlike a half typed date, which has no
        // value at all.
        QTest::newRow("blank is the empty date") << "" << true << 0;
    }
    void dateField() {
        QFETCH(QString, typed);
        QFETCH(bool, valid);
        QFETCH(int, ymd);
        // Used without a form or runtime, so this tests what the field itself makes of the digits.
        DateEdit e;
        e.show();
        e.setFocus();
        e.setCursorPosition(0);
        QTest::keyClicks(&e, typed);
        // Ten characters however little was typed: 4 for the year, 2 each for month and day, and
        // two points.
        QCOMPARE(e.displayText().size(), 10);
        QCOMPARE(e.displayText().mid(4, 1), QStringLiteral("."));
        const auto d = e.date();
        QCOMPARE(d.has_value(), valid);
        if (valid) QCOMPARE(d->ymd, ymd);
    }

    void dateFieldShowsAStoredDate() {
        DateEdit e;
        e.setDate(wz::core::Date(2024, 3, 5));
        QCOMPARE(e.displayText(), QStringLiteral("2024.03.05"));
        e.setDate(wz::core::Date());
        // An empty date still yields a value whose ymd is 0. A missing value would mean that the
        // text is not a date.
        QVERIFY(e.date() && e.date()->ymd == 0);
    }

    void amountField() {
        QDialog form;
        auto* l = new QVBoxLayout(&form);
        auto* amount = new AmountEdit(&form);
        auto* other = new QLineEdit(&form);
        l->addWidget(amount);
        l->addWidget(other);
        activate(&form);
        amount->setFocus();
        QTest::keyClicks(amount, QStringLiteral("1234567,5"));
        // Leaving the field is what groups the digits and fills up the decimals: 1234567,5 becomes
        // 1 234 567,50.
        other->setFocus();
        QApplication::processEvents();
        QCOMPARE(amount->text(), QStringLiteral("1 234 567,50"));
        // Amounts are counted in hundredths: 1 234 567,50 is 123456750.
        QCOMPARE(amount->amount().value(), 123456750);
        // Letters, an eighth whole digit and a third decimal are not taken.
        amount->clear();
        amount->setFocus();
        QTest::keyClicks(amount, QStringLiteral("12a345678,999"));
        // The letter, the 8 and the last 9 are dropped. The cursor is still in the field, so the
        // digits are not grouped yet.
        QCOMPARE(amount->text(), QStringLiteral("1234567,99"));
        amount->clear();
        QCOMPARE(amount->amount().value(), 0);
        amount->setAmount(-1500);
        QCOMPARE(amount->text(), QStringLiteral("-15,00"));
    }

    void fieldsAreAsWideAsTheirWidestValue() {
        // In a layout that gives them only what they ask for, each field shows its widest value
        // whole; a field squeezed below that is found cut.
        QDialog form;
        auto* l = new QHBoxLayout(&form);
        auto* amount = new AmountEdit(&form);
        auto* date = new DateEdit(&form);
        auto* name = new QLineEdit(&form);
        // The rules are the greatest length, digits only, and capitals, in that order.
        applyTextRules(name, {40, false, false});
        auto* code = new QLineEdit(&form);
        applyTextRules(code, {9, true, false});
        for (QWidget* w : {static_cast<QWidget*>(amount), static_cast<QWidget*>(date),
                           static_cast<QWidget*>(name), static_cast<QWidget*>(code)}) {
            // Minimum makes the size hint the lower limit, so the layout cannot press a field
            // below the width it asks for.
            w->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Fixed);
            l->addWidget(w);
        }
        amount->setText(QStringLiteral("9 999 999,99"));
        date->setText(QStringLiteral("2024.12.31"));
        // Exactly 40 characters, the full length the rule for this field allows.
        name->setText(QStringLiteral("Kerekesszék, kézi hajtású, összecsukható"));
        code->setText(QStringLiteral("999999999"));
        // The smallest size the layout accepts leaves no spare room that could hide a hint that is
        // too small.
        form.resize(form.minimumSizeHint());
        activate(&form);
        QCOMPARE(wz::ui::test::cutTexts(&form), QStringList());
        amount->setFixedWidth(amount->width() / 2);
        QApplication::processEvents();
        // Just the halved field is reported, so the empty list above was not empty because the
        // walk finds nothing.
        QCOMPARE(wz::ui::test::cutTexts(&form).size(), 1);
    }

    void textRules() {
        QLineEdit upper, digits;
        applyTextRules(&upper, {5, false, true});
        applyTextRules(&digits, {9, true, false});
        upper.show();
        typeText(&upper, QStringLiteral("árvíztűrő"));
        // Five characters fit; the accented letters become capitals as well.
        QCOMPARE(upper.text(), QStringLiteral("ÁRVÍZ"));
        typeText(&digits, QStringLiteral("12x34-5678901"));
        // The x and the hyphen are dropped and do not use up length; the final 0 and 1 come after
        // the ninth digit.
        QCOMPARE(digits.text(), QStringLiteral("123456789"));
    }

    void controlWalkOrderAndFirstInTabOrder() {
        QDialog form;
        auto* l = new QVBoxLayout(&form);
        auto* label = new QLabel(QStringLiteral("Név:"), &form);
        auto* name = new QLineEdit(&form);
        auto* group = new QGroupBox(&form); // an option group: its buttons are walked
        auto* r1 = new QRadioButton(QStringLiteral("Egy"), group);
        auto* r2 = new QRadioButton(QStringLiteral("Kettő"), group);
        auto* tabs = new QTabWidget(&form);
        auto* page1 = new QWidget;
        auto* onPage1 = new QLineEdit(page1);
        auto* page2 = new QWidget;
        auto* combo = new QComboBox(page2);
        combo->setEditable(true); // its inner line edit is not a control of its own
        auto* spin = new QSpinBox(page2);
        tabs->addTab(page1, QStringLiteral("Első"));
        tabs->addTab(page2, QStringLiteral("Második"));
        auto* grid = new QTableView(&form);
        auto* check = new QCheckBox(&form);
        auto* buttons = new QWidget(&form); // stands for the record buttons
        auto* skipped = new QPushButton(buttons);
        for (QWidget* w :
             std::initializer_list<QWidget*>{label, name, group, tabs, grid, check, buttons})
            l->addWidget(w);
        Q_UNUSED(skipped);

        // Group and tabs are replaced by what they hold, including the page that is not in front.
        // The label, the table and everything under the excluded widget are left out.
        const std::vector<QWidget*> expected{name, r1, r2, onPage1, combo, spin, check};
        QVERIFY(dataControls(&form, buttons) == expected);

        // The first enabled control of the form itself; tab pages do not count.
        activate(&form);
        name->setEnabled(false);
        r1->setEnabled(false);
        r2->setEnabled(false);
        // The line edit on the first tab page and the table are enabled and were made earlier, yet
        // neither is chosen.
        QCOMPARE(firstInTabOrder(&form, buttons), check);
        check->setEnabled(false);
        QCOMPARE(firstInTabOrder(&form, buttons), nullptr);
        // Puts name directly after check in the tab chain, so the answer must follow that chain
        // and not the order of creation.
        QWidget::setTabOrder(check, name);
        check->setEnabled(true);
        name->setEnabled(true);
        QCOMPARE(firstInTabOrder(&form, buttons), check);
    }

    void disabledTextStaysBlack() {
        // The screens open over the menu, whose style sheet would take the palette's place.
        QDialog menu;
        menu.setStyleSheet(QStringLiteral("QGroupBox { font-weight: bold; }"));
        QDialog form(&menu);
        auto* e = new QLineEdit(QStringLiteral("Kovács"), &form);
        // Called before the line edit is disabled and before the check box exists, so its effect
        // has to reach later changes and later children.
        keepDisabledTextBlack(&form);
        e->setEnabled(false);
        auto* c = new QCheckBox(QStringLiteral("Közgyógy"), &form);
        c->move(0, 40);
        c->setEnabled(false);
        form.resize(200, 80);
        form.show();
        QApplication::processEvents();
        QCOMPARE(e->palette().color(QPalette::Disabled, QPalette::Text), QColor(Qt::black));
        // As drawn: the darkest pixel of the field's text is black, not the style's grey.
        for (QWidget* w : {static_cast<QWidget*>(e), static_cast<QWidget*>(c)}) {
            // The palette alone proves little, since a style may draw with other colours; the
            // picture shows what reaches the screen.
            const QImage img = w->grab().toImage();
            int darkest = 255;
            for (int y = 0; y < img.height(); ++y)
                for (int x = 0; x < img.width(); ++x)
                    darkest = std::min(darkest, qGray(img.pixel(x, y)));
            // qGray runs from 0 for black to 255 for white. The limit of 60 leaves room for the
            // soft edges of drawn letters.
            QVERIFY2(darkest < 60, qPrintable(QString::number(darkest)));
        }
    }
};

// The class with Q_OBJECT is defined in this source file, so the generated moc code has to be
// included below it.
WZ_QTEST_MAIN(FormRuntimeTest)
#include "form_runtime_test.moc"
