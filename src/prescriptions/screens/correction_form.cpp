/*
 * Lets the user highlight a prescription, enter a settlement date and a correction code, and make
 * a correction copy from the three. Leaving the date field leads to the grid; the code is typed or
 * picked from korrtip, and makeCopy() hands everything to makeCorrectionCopy() and shows the
 * number that comes back. updateButton() alone decides whether a copy may be made, and runs again
 * when the code or the current prescription changes. The browser works on the same forg and
 * forgtet objects as this form, so a seek here moves the tables the browser was given.
 */
#include "prescriptions/screens/correction_form.h"

#include "core/domain/calendar.h"
#include "core/rules/format.h"
#include "core/store/opened_tables.h"
#include "core/store/session.h"
#include "core/ui/message_boxes.h"
#include "core/ui/table_grid.h"
#include "prescriptions/correction_copy.h"
#include "prescriptions/screens/correction_type_dialog.h"
#include "prescriptions/screens/prescription_browser.h"

#include <QApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QTableWidget>
#include <QVBoxLayout>

namespace wz::prescriptions {

CorrectionForm::CorrectionForm(store::Session& session, store::Date today, QWidget* parent)
    : ui::Screen(session, parent), session_(session) {
    setWindowTitle(QStringLiteral("Vény korrekciója"));
    setObjectName(QStringLiteral("venyvissza"));
    store::Table& ceg = tables().open("ceg");
    forg_ = &tables().open("forg", "forg", "sorszam");
    // An order already in force on forg is kept, while forgtet is put on sorszam in every case,
    // because the line lookups below seek by prescription number.
    if (forg_->order().empty()) forg_->setOrder("sorszam");
    forgtet_ = &tables().open("forgtet", "forgtet", "sorszam");
    forgtet_->setOrder("sorszam");
    korrtip_ = &tables().open("korrtip");
    ceg.goTop();
    const store::Date tbzar = ceg.hasRecord() ? ceg.date("tbzar") : store::Date();
    // The first open day is the day after tbzar: a tbzar of 2024.03.31 gives 2024.04.01. It stays
    // empty when ceg has no record or tbzar is blank, and then the form offers `today` and
    // leaveDate() checks nothing.
    firstOpenDay_ = tbzar.empty() ? store::Date() : domain::addDays(tbzar, 1);

    auto* layout = new QVBoxLayout(this);
    auto* top = new QGridLayout;
    date_ = new QLineEdit(this);
    date_->setObjectName(QStringLiteral("datum"));
    date_->setInputMask(QStringLiteral("9999.99.99"));
    date_->setText(ui::qs(core::formatDate(firstOpenDay_.empty() ? today : firstOpenDay_)));
    date_->setMinimumWidth(date_->fontMetrics().horizontalAdvance(QStringLiteral("0000.00.00")) +
                           16);
    code_ = new QLineEdit(this);
    code_->setObjectName(QStringLiteral("korr"));
    code_->setMaxLength(2);
    // One letter or digit, then at most one digit: "J1" and "7" can be typed, "JD" cannot.
    code_->setValidator(new QRegularExpressionValidator(
        QRegularExpression(QStringLiteral("[A-Za-z0-9][0-9]?")), code_));
    code_->setMinimumWidth(code_->fontMetrics().horizontalAdvance(QStringLiteral("MM")) + 16);
    choose_ = new QPushButton(QStringLiteral("Korrekció kód választás"), this);
    choose_->setObjectName(QStringLiteral("korrvalaszt"));
    choose_->setAutoDefault(false);
    top->addWidget(new QLabel(QStringLiteral("Elszám. dátuma"), this), 0, 0);
    top->addWidget(date_, 0, 1);
    top->addWidget(code_, 0, 3);
    top->addWidget(choose_, 0, 4);
    top->setColumnStretch(2, 1);
    top->setColumnStretch(5, 1);
    layout->addLayout(top);

    // A local copy of the pointer lets the callback do without `this`. The callback seeks, so it
    // moves forgtet, and it gives an empty text for a prescription that is not a correction or has
    // no lines.
    store::Table* lines = forgtet_;
    browser_ = new PrescriptionBrowser(
        *forg_, *forgtet_, QStringLiteral("Keresendő vény"),
        [lines](const store::Table& t) {
            if (!t.logical("korr")) return QString();
            return lines->seek(t.text("sorszam")) ? ui::qs(lines->trimmed("korr")) : QString();
        },
        this);
    layout->addWidget(browser_, 1);

    auto* bottom = new QHBoxLayout;
    bottom->addWidget(new QLabel(QStringLiteral("Sorszám:"), this));
    number_ = new QLabel(this);
    number_->setObjectName(QStringLiteral("sorszam"));
    number_->setMinimumWidth(number_->fontMetrics().horizontalAdvance(QStringLiteral("000000")));
    bottom->addWidget(number_);
    withdraw_ = new QPushButton(QStringLiteral("Az aktuális vény visszavonása"), this);
    withdraw_->setObjectName(QStringLiteral("visszavon"));
    withdraw_->setAutoDefault(false);
    bottom->addWidget(withdraw_);
    bottom->addStretch();
    exit_ = new QPushButton(QStringLiteral("Kilépés"), this);
    exit_->setObjectName(QStringLiteral("kilepes"));
    exit_->setAutoDefault(false);
    bottom->addWidget(exit_);
    layout->addLayout(bottom);
    info_ = new QLabel(QStringLiteral("A fenti sorszámon felvett korrekciós tétel adatait a "
                                      "korrekció típusnak megfelelően módosíthatja a "
                                      "\"Vények rögzítése\" menüpontban."),
                       this);
    info_->setObjectName(QStringLiteral("info"));
    info_->hide();
    layout->addWidget(info_);

    on(date_, &QLineEdit::editingFinished, [this] { leaveDate(); });
    on(code_, &QLineEdit::textChanged, [this] { updateButton(); });
    on(code_, &QLineEdit::returnPressed, [this] { browser_->focusGrid(); });
    on(choose_, &QPushButton::clicked, [this] { chooseCode(); });
    on(withdraw_, &QPushButton::clicked, [this] { makeCopy(); });
    on(exit_, &QPushButton::clicked, [this] { reject(); });
    on(browser_, &PrescriptionBrowser::currentChanged, [this] { updateButton(); });
    on(browser_, &PrescriptionBrowser::chosen, [this] { accept(); });
    on(browser_, &PrescriptionBrowser::cancelled, [this] { reject(); });
    // The table is placed on its first record before the browser and the button state are worked
    // out from it.
    forg_->goTop();
    browser_->refresh();
    updateButton();
}

CorrectionForm::~CorrectionForm() = default;

// Text that does not parse as a date, such as a half-filled mask, comes back as an empty date.
store::Date CorrectionForm::enteredDate() const {
    return core::parseDate(date_->text().toStdString()).value_or(store::Date());
}

void CorrectionForm::leaveDate() {
    // Left by a click into another field (the search box): the cursor goes where it was put.
    QWidget* now = QApplication::focusWidget();
    // The focus was read before any warning, since a message box takes the focus itself. The date
    // field, the code field and the picker button do not count as clicked away, so from them the
    // cursor goes on to the grid.
    const bool clickedAway = now && now != date_ && now != code_ && now != choose_;
    const store::Date d = enteredDate();
    if (!firstOpenDay_.empty() && d < firstOpenDay_)
        ui::messageBoxes().warning("Hibás elszámolás dátum !\nElszámolási időszak kezdete :" +
                                       core::formatDate(firstOpenDay_),
                                   "Hiba");
    if (clickedAway)
        now->setFocus(Qt::OtherFocusReason);
    else
        browser_->focusGrid();
}

// Walks the lines of the highlighted prescription up to the row selected in the browser. The first
// line's tip is kept as a fallback: with row 2 of three lines the result is the third line's tip,
// with row 5 of two lines it is the first one's. A prescription without lines gives "".
std::string CorrectionForm::currentLineTip() {
    if (!forg_->hasRecord()) return {};
    const std::string sorszam = forg_->text("sorszam");
    // currentRow() is -1 when no row is selected; that counts as the first line.
    const int wanted = std::max(0, browser_->lines()->currentRow());
    std::string tip;
    const uint32_t at = forgtet_->recno();
    if (forgtet_->seek(sorszam)) {
        for (int i = 0; !forgtet_->eof() && forgtet_->text("sorszam") == sorszam;
             forgtet_->skip(), ++i) {
            if (i == 0 || i == wanted) tip = forgtet_->trimmed("tip");
            if (i == wanted) break;
        }
    }
    // Puts forgtet back where it stood, since the walk moved it; a zero record number means there
    // is no place to return to.
    if (at) forgtet_->goTo(at);
    return tip;
}

void CorrectionForm::chooseCode() {
    std::string current =
        forg_->hasRecord() ? forg_->trimmed("javitas").substr(0, 1) : std::string();
    // A blank javitas is held by a space so that the tip stays the second character: " " and "D"
    // make " D", which the picker splits by position.
    if (current.empty()) current = " ";
    current += currentLineTip();
    const std::string code = runKorrkod(this, *korrtip_, current);
    if (code.empty()) {
        ui::messageBoxes().warning("korrekció választás kötelező!", "Hiba");
        choose_->setFocus(Qt::OtherFocusReason);
        return;
    }
    code_->setText(ui::qs(code));
    browser_->focusGrid();
}

// A copy needs a current prescription with a number, one that is not itself a correction, and a
// code that is not blank.
void CorrectionForm::updateButton() {
    const bool on = forg_->hasRecord() && !forg_->trimmed("sorszam").empty() &&
                    !forg_->logical("korr") && !code_->text().trimmed().isEmpty();
    withdraw_->setEnabled(on);
}

void CorrectionForm::makeCopy() {
    // The state is worked out afresh, so the decision rests on the record and code of this moment
    // and not on the last signal.
    updateButton();
    if (!withdraw_->isEnabled()) return;
    info_->hide();
    const std::string code = code_->text().trimmed().toStdString();
    const CopyResult r =
        makeCorrectionCopy(session_, *forg_, *forgtet_, code, enteredDate(), ui::messageBoxes());
    // The number is shown whatever the outcome; the list is refreshed only when a copy was made,
    // and the hint about further changes appears only for codes other than the plain withdrawal.
    number_->setText(ui::qs(r.sorszam).trimmed());
    if (r.outcome == CopyOutcome::Made) {
        if (code != kWithdrawalCode) info_->show();
        browser_->refresh();
    }
    browser_->focusGrid();
}

} // namespace wz::prescriptions
