/*
 * Takes a specialist's barcode, or the same values typed by hand, into the header record forg_.
 * Leaving the barcode input decodes it, fills the controls and writes the header at once; the
 * checks on the later fields then guard the corrections, and finish() asks for confirmation before
 * it writes the editable values over the header. months_ is shared by these steps: it comes from
 * the barcode, the header or the two dates, and finish() stores it as szjdat. runExtra supplies
 * the tables and keeps them open while the form runs.
 */
#include "prescriptions/screens/extra_form.h"

#include "core/rules/format.h"
#include "core/rules/run_state.h"
#include "core/rules/text.h"
#include "core/store/opened_tables.h"
#include "core/store/store_error.h"
#include "core/ui/control_walk.h"
#include "core/ui/field_formats.h"
#include "core/ui/field_width.h"
#include "core/ui/message_boxes.h"
#include "core/ui/screen_registry.h"
#include "prescriptions/extra_barcode.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

namespace wz::prescriptions {
namespace {

constexpr const char* kTitle = "Hiba";

// The quantity as the field shows it: decimals only when there are any, with a comma.
QString quantityText(store::Decimal q) {
    // Counts in hundredths: 3.00 is 300 units, divides by 100 and shows as 3, while 2.50 is 250
    // units and keeps its decimals as 2,50.
    const auto cents = q.rescaled(2);
    // A value that cannot be brought to two decimals is shown as it stands, without the change to
    // a comma.
    if (!cents) return ui::qs(q.toString());
    if (cents->units() % 100 == 0) return QString::number(cents->units() / 100);
    std::string s = cents->toString();
    std::replace(s.begin(), s.end(), '.', ',');
    return ui::qs(s);
}

QString dateText(core::Date d) {
    return ui::qs(core::formatDate(d));
}

} // namespace

// Creates the controls first, then the leave checks that use them, and chooses the starting state
// last, because startOver() and showHeader() write into those controls. Blanks around trk are
// ignored when it is compared with "1".
ExtraForm::ExtraForm(store::Table& forg, store::Table& items, store::Table* fundSource,
                     std::string_view trk, core::Date today, QWidget* parent)
    : ui::Screen(parent, Qt::Dialog | Qt::FramelessWindowHint), forg_(forg), items_(items),
      fundSource_(fundSource), newPrescription_(core::trim(trk) == "1"), today_(today) {
    setObjectName(QStringLiteral("extra"));
    auto* layout = new QVBoxLayout(this);
    auto* heading = new QLabel(QStringLiteral("Extra vonalkód "), this);
    heading->setObjectName(QStringLiteral("heading"));
    QFont bold = heading->font();
    bold.setBold(true);
    heading->setFont(bold);
    layout->addWidget(heading);

    prompt_ = new QLabel(QStringLiteral(" Kérem olvassa be az extra vonalkódot! Ha nincs, üssön "
                                        "Enter-t!      Kilépés: Esc"),
                         this);
    prompt_->setObjectName(QStringLiteral("prompt"));
    layout->addWidget(prompt_);
    barcode_ = new QLineEdit(this);
    barcode_->setObjectName(QStringLiteral("evk"));
    barcode_->setMaxLength(50);
    ui::fitToLength(barcode_);
    layout->addWidget(barcode_);
    ui::keepPlaceWhenHidden(prompt_);
    ui::keepPlaceWhenHidden(barcode_);

    auto* grid = new QGridLayout;
    layout->addLayout(grid);
    int row = 0;
    // row is captured by reference, so a caption has to be added before the row++ that closes its
    // line; after it, the caption would land one row too low.
    auto caption = [&](const char* text) {
        grid->addWidget(new QLabel(QString::fromUtf8(text), this), row, 0);
    };

    fdat_ = new ui::DateEdit(this);
    fdat_->setObjectName(QStringLiteral("fdat"));
    // A read-only copy of the decoded value stands in column 3 beside the editable field in column
    // 1, so a correction can be compared with what the barcode held.
    fdatRead_ = addLine("fdat_olv", 10, false);
    caption("Felírás dátuma:");
    grid->addWidget(fdat_, row, 1);
    decodedCaptions_.push_back(new QLabel(QStringLiteral("Felírás dátuma:"), this));
    grid->addWidget(decodedCaptions_.back(), row, 2);
    grid->addWidget(fdatRead_, row++, 3);

    taj_ = addLine("taj", 9, false);
    caption("TAJ szám:");
    grid->addWidget(taj_, row++, 1);
    bno_ = addLine("bno", 5, false);
    caption("BNO kód:");
    grid->addWidget(bno_, row++, 1);

    fttt_ = addLine("fttt", 9, false);
    itemName_ = addLine("tttnev", 63, false);
    notInMaster_ = new QLabel(QStringLiteral(" Saját törzsben   nem szereplő !"), this);
    notInMaster_->setObjectName(QStringLiteral("nincstorzsben"));
    ui::keepPlaceWhenHidden(notInMaster_);
    caption("TTT kód:");
    grid->addWidget(fttt_, row, 1);
    grid->addWidget(notInMaster_, row++, 2, 1, 2);
    grid->addWidget(itemName_, row++, 1, 1, 3);

    jog_ = addLine("jog", 30, false);
    caption("Jogcím:");
    grid->addWidget(jog_, row++, 1, 1, 2);

    quantity_ = addLine("fmenny", 8, true);
    // Allows up to five digits and two decimals after a comma or a point, so 12345,67 just fills
    // the eight characters. The pattern also matches an empty field, a lone minus and negative
    // numbers, which is why leaveQuantity() still has to judge the text.
    quantity_->setValidator(new QRegularExpressionValidator(
        QRegularExpression(QStringLiteral("-?\\d{0,5}([,.]\\d{0,2})?")), quantity_));
    quantityRead_ = addLine("fmenny_olv", 8, false);
    caption("Felírt menny.:");
    grid->addWidget(quantity_, row, 1);
    decodedCaptions_.push_back(new QLabel(QStringLiteral("Felírt menny.:"), this));
    grid->addWidget(decodedCaptions_.back(), row, 2);
    grid->addWidget(quantityRead_, row++, 3);

    hely_ = addLine("hely", 1, true);
    ui::applyTextRules(hely_, {1, false, true});
    helyRead_ = addLine("hely_olv", 1, false);
    caption("Helyettesíthető:");
    grid->addWidget(hely_, row, 1);
    decodedCaptions_.push_back(new QLabel(QStringLiteral("Helyettesíthető:"), this));
    grid->addWidget(decodedCaptions_.back(), row, 2);
    grid->addWidget(helyRead_, row++, 3);

    szpecs_ = addLine("szpecs", 6, true);
    ui::applyTextRules(szpecs_, {6, true, false});
    caption("Szakorvos pecsétszáma:");
    grid->addWidget(szpecs_, row++, 1);

    recommended_ = new ui::DateEdit(this);
    recommended_->setObjectName(QStringLiteral("szjavdat"));
    caption("Szakorvosi javaslat dátuma:");
    grid->addWidget(recommended_, row++, 1);

    validFrom_ = addLine("ervkezd", 10, false);
    caption("GYSEtörzs érv. kezdete:");
    grid->addWidget(validFrom_, row++, 1);
    swazon_ = addLine("swazon", 3, false);
    caption("Vényíró szoftver OEP-száma:");
    grid->addWidget(swazon_, row++, 1);
    monthsShown_ = addLine("honap", 2, false);
    grid->addWidget(monthsShown_, row++, 1);

    tovabb_ = new QPushButton(QStringLiteral("Tovább"), this);
    tovabb_->setObjectName(QStringLiteral("tovabb"));
    tovabb_->setAutoDefault(false);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(tovabb_);
    layout->addLayout(buttons);
    for (QWidget* w : {static_cast<QWidget*>(fdatRead_), static_cast<QWidget*>(quantityRead_),
                       static_cast<QWidget*>(helyRead_)})
        ui::keepPlaceWhenHidden(w);
    for (QLabel* l : decodedCaptions_) ui::keepPlaceWhenHidden(l);

    // The checks run as a field is left and decide whether the focus may go on. Only the controls
    // the user can change, and the button, are registered; the read-only lines have nothing to
    // check.
    runtime_ = std::make_unique<ui::FormRuntime>(this);
    runtime_->addField(barcode_, {{}, [this] { return leaveBarcode(); }});
    runtime_->addField(fdat_, {{}, [this] { return leaveFdat(); }});
    runtime_->addField(quantity_, {{}, [this] { return leaveQuantity(); }});
    runtime_->addField(hely_, {{}, [this] {
                                   const QString h = hely_->text();
                                   // An empty field is refused too, so one of the two letters has
                                   // to be present before the focus can leave.
                                   if (h != QLatin1String("I") && h != QLatin1String("N"))
                                       return refuse("A mező értéke csak I vagy N lehet!");
                                   return ui::Leave::accept();
                               }});
    runtime_->addField(szpecs_, {{}, [this] {
                                     const std::string s = szpecs_->text().toStdString();
                                     // The stamp number is optional: blank passes, one to four
                                     // characters are refused, and five or six are accepted.
                                     if (!core::isBlank(s) && core::trim(s).size() < 5)
                                         return refuse("A szakorvosi pecsétszám rövid!");
                                     return ui::Leave::accept();
                                 }});
    runtime_->addField(recommended_, {{}, [this] { return leaveRecommendation(); }});
    // Leaving the button by Enter or Tab asks as a click does.
    runtime_->addField(tovabb_, {{}, [this] { return finish(); }});
    // Goes through the overridden reject(), so Esc obeys the condition set there.
    runtime_->setEscape([this] { reject(); });
    on(tovabb_, &QPushButton::clicked, [this] {
        // A click can arrive while another field still has the focus and has not been checked.
        // That field is validated first, and a refusal stops the click before the question is
        // asked.
        if (focusWidget() != tovabb_ && !runtime_->validateFocused()) return;
        const ui::Leave after = finish();
        // On a click there is no field being left, so the move that finish() asks for is carried
        // out here by hand.
        if (after.kind == ui::Leave::Kind::MoveTo && after.target)
            after.target->setFocus(Qt::OtherFocusReason);
    });
    ui::keepDisabledTextBlack(this);

    // Three starts are possible: a new prescription without a barcode begins blank, a new one that
    // already has evk shows the header with the barcode input still open, and a modification shows
    // the header with that input hidden and starts at hely_.
    if (newPrescription_ && core::isBlank(forg_.text("evk"))) {
        startOver();
    } else {
        showHeader();
        showDecodedCopies(false);
        const bool ask = newPrescription_;
        prompt_->setVisible(ask);
        barcode_->setVisible(ask);
        barcode_->setText(ui::qs(core::trimRight(forg_.text("evk"))));
        (ask ? static_cast<QWidget*>(barcode_) : hely_)->setFocus(Qt::OtherFocusReason);
    }
}

ExtraForm::~ExtraForm() = default;

// The name becomes the object name by which field() finds the line. The line is not placed in a
// layout here; the caller does that.
QLineEdit* ExtraForm::addLine(const char* name, int length, bool editable) {
    auto* edit = new QLineEdit(this);
    edit->setObjectName(QString::fromLatin1(name));
    edit->setMaxLength(length);
    if (!editable) {
        edit->setReadOnly(true);
        ui::showReadOnly(edit);
    }
    ui::fitToLength(edit);
    return edit;
}

// Returns nullptr when no child widget has that object name.
QWidget* ExtraForm::field(const char* name) const {
    return findChild<QWidget*>(QString::fromLatin1(name));
}

// Once the barcode input is hidden, as after it was left or in a modification, this does nothing,
// and the form ends through a confirmed finish().
void ExtraForm::reject() {
    if (barcode_->isVisible() && focusWidget() == barcode_ && barcode_->text().isEmpty())
        ui::Screen::reject();
}

// The box has already told the reason, so the result carries no text of its own; checks return it
// directly to keep the focus in the field.
ui::Leave ExtraForm::refuse(const char* text) {
    ui::messageBoxes().warning(text, kTitle);
    return ui::Leave::stay();
}

// Resets the controls and months_ to the values of an untouched form: quantity 0, hely "I", swazon
// "000". It does not write to forg_.
void ExtraForm::startOver() {
    barcode_->clear();
    for (QLineEdit* e : {taj_, bno_, fttt_, itemName_, jog_, szpecs_, validFrom_}) e->clear();
    fdat_->setDate(core::Date());
    recommended_->setDate(core::Date());
    quantity_->setText(QStringLiteral("0"));
    hely_->setText(QStringLiteral("I"));
    swazon_->setText(QStringLiteral("000"));
    months_ = 0;
    monthsShown_->setText(QStringLiteral("0"));
    notInMaster_->hide();
    showDecodedCopies(false);
    prompt_->show();
    barcode_->show();
    // Comes last, when the input is visible again. The move takes the focus off the button if
    // finish() made the call, which is what asking_ is for.
    barcode_->setFocus(Qt::OtherFocusReason);
}

// A header written before (the form opened again, or a modification) shows what it holds.
void ExtraForm::showHeader() {
    fdat_->setDate(forg_.date("fdat"));
    taj_->setText(ui::qs(core::trimRight(forg_.text("taj"))));
    bno_->setText(ui::qs(core::trimRight(forg_.text("bno"))));
    showItem(forg_.text("fttt"));
    jog_->setText(ui::qs(forg_.number("jog").toString()));
    quantity_->setText(quantityText(forg_.number("fmenny")));
    hely_->setText(ui::qs(core::trimRight(forg_.text("hely"))));
    szpecs_->setText(ui::qs(core::trim(forg_.text("szpecs"))));
    swazon_->setText(ui::qs(core::trimRight(forg_.text("swazon"))));
    // The header keeps the recommendation as a number of months, not as a date, so recommended_ is
    // not filled here. Text such as "04" gives 4, and blank gives 0.
    const std::string szjdat = std::string(core::trim(forg_.text("szjdat")));
    months_ = szjdat.empty() ? 0 : std::atoi(szjdat.c_str());
    monthsShown_->setText(QString::number(months_));
}

// The copies mean something only after a barcode was decoded in this run of the form, so
// leaveBarcode() shows them and the other paths hide them.
void ExtraForm::showDecodedCopies(bool shown) {
    fdatRead_->setVisible(shown);
    quantityRead_->setVisible(shown);
    helyRead_->setVisible(shown);
    for (QLabel* l : decodedCaptions_) l->setVisible(shown);
}

// A blank code clears the name and hides the warning, since there is no item that could be missing
// from the master.
void ExtraForm::showItem(const std::string& fttt) {
    fttt_->setText(ui::qs(core::trimRight(fttt)));
    if (core::isBlank(fttt)) {
        itemName_->clear();
        notInMaster_->hide();
        return;
    }
    bool inOwnMaster = false;
    // The lookup reports through inOwnMaster whether the item is in items_. It starts as false, so
    // the warning shows unless the lookup sets it.
    itemName_->setText(ui::qs(prescribedItemCaption(items_, fundSource_, fttt, inOwnMaster)));
    notInMaster_->setVisible(!inOwnMaster);
}

// Works only with two readable, filled dates. Otherwise months_ keeps the count from the barcode
// or the header, which has no date behind it. Both callers refuse a recommendation later than the
// prescription before they call this.
void ExtraForm::recomputeMonths() {
    const auto f = fdat_->date();
    const auto r = recommended_->date();
    if (!f || !r || f->empty() || r->empty()) return;
    months_ = monthsSinceRecommendation(*f, *r);
    monthsShown_->setText(QString::number(months_));
}

ui::Leave ExtraForm::leaveBarcode() {
    // Read before anything else, because the steps below move the focus and hide the input.
    const std::string text = barcode_->text().toStdString();
    // The input has done its work once left. The focus goes on first, so that hiding the input
    // does not hand it to the next field in the chain.
    hely_->setFocus(Qt::OtherFocusReason);
    prompt_->hide();
    barcode_->hide();
    // An empty input means there is no barcode: nothing is decoded or written, and the values are
    // typed by hand from hely_ on.
    if (text.empty()) return ui::Leave::moveTo(hely_);

    const ExtraBarcode d = decodeExtraBarcode(text, today_, ui::messageBoxes());
    barcode_->setText(ui::qs(d.evk));
    fdat_->setDate(d.fdat);
    // Each decoded value that can be corrected goes into two controls, the editable field and its
    // read-only copy; later edits change only the first.
    fdatRead_->setText(dateText(d.fdat));
    taj_->setText(ui::qs(d.taj));
    bno_->setText(ui::qs(d.bno));
    showItem(d.fttt);
    jog_->setText(ui::qs(std::string(1, d.jogDigit) + " " + d.jogName));
    quantity_->setText(quantityText(d.fmenny));
    quantityRead_->setText(quantityText(d.fmenny));
    hely_->setText(ui::qs(d.hely));
    helyRead_->setText(ui::qs(d.hely));
    szpecs_->setText(ui::qs(core::trim(d.szpecs)));
    validFrom_->setText(dateText(d.validFrom));
    swazon_->setText(ui::qs(d.swazon));
    const std::string szjdat = std::string(core::trim(d.szjdat));
    // The months come ready from the barcode, and blank counts as 0. They stand until both dates
    // are filled and one of them is left.
    months_ = szjdat.empty() ? 0 : std::atoi(szjdat.c_str());
    monthsShown_->setText(QString::number(months_));
    showDecodedCopies(true);
    // The header gets the decoded data now, before any correction. finish() later replaces fdat,
    // szpecs, szjdat, hely and fmenny with what the controls then hold.
    writeExtraToHeader(forg_, d);
    return ui::Leave::moveTo(hely_);
}

// Tells unreadable text, which keeps the focus with the date field's own message, from an empty
// date, which is refused because this date is required.
ui::Leave ExtraForm::leaveFdat() {
    const auto f = fdat_->date();
    if (!f) return ui::Leave::stay(fdat_->problem());
    if (f->empty()) return refuse("A mező kitöltése kötelező!");
    const auto r = recommended_->date();
    // Equal dates pass. An unreadable or empty recommendation is not compared here;
    // leaveRecommendation() makes the same comparison from the other side.
    if (r && !r->empty() && *f < *r) return refuse("A javaslat dátuma későbbi!");
    recomputeMonths();
    return ui::Leave::accept();
}

// This date may stay empty, unlike the prescription date.
ui::Leave ExtraForm::leaveRecommendation() {
    const auto r = recommended_->date();
    if (!r) return ui::Leave::stay(recommended_->problem());
    const auto f = fdat_->date();
    if (!r->empty() && f && !f->empty() && *r > *f)
        return refuse("Nem lehet a felírásnál későbbi!");
    recomputeMonths();
    return ui::Leave::accept();
}

ui::Leave ExtraForm::leaveQuantity() {
    const QString text = quantity_->text().trimmed();
    // A blank field counts as zero, and zero is accepted; only negative numbers and text that does
    // not parse are refused.
    const auto q = text.isEmpty() ? std::optional(store::Decimal(0, 0))
                                  : store::Decimal::parse(text.toStdString());
    if (!q) return ui::Leave::stay(QStringLiteral("Nem szám"));
    if (*q < store::Decimal(0, 0)) return refuse("A felírt mennyiség nem lehet negatív szám!");
    return ui::Leave::accept();
}

// Asks once, with No as the default answer. Yes writes the header and closes the form. No keeps it
// open: a new prescription starts again at the barcode, a modification keeps its values and
// returns to hely_.
ui::Leave ExtraForm::finish() {
    // Starting over moves the focus off the button, which would ask again.
    if (asking_) return ui::Leave::accept();
    asking_ = true;
    const bool yes =
        ui::messageBoxes().question("Adatok rendben ?", "", core::Messages::Answer::No);
    if (!yes) {
        if (newPrescription_) startOver();
        // Lowered only after startOver(), whose focus change can bring the button's leave check
        // back into this method.
        asking_ = false;
        return ui::Leave::moveTo(newPrescription_ ? static_cast<QWidget*>(barcode_) : hely_);
    }
    asking_ = false;
    const auto f = fdat_->date();
    const QString q = quantity_->text().trimmed();
    // Follows the same rule as leaveQuantity(), so a blank field is stored as 0.
    const auto quantity =
        q.isEmpty() ? std::optional(store::Decimal(0, 0)) : store::Decimal::parse(q.toStdString());
    forg_.replace("fdat", f.value_or(core::Date()));
    forg_.replace("szpecs", szpecs_->text().toStdString());
    // Stores the count held in months_, whichever step set it last, not a date.
    forg_.replace("szjdat", szjdatText(months_));
    forg_.replace("hely", hely_->text().toStdString());
    forg_.replace("fmenny", quantity.value_or(store::Decimal(0, 0)));
    // Closes the form only after all five fields are in the record.
    accept();
    return ui::Leave::accept();
}

void runExtra(ui::ScreenContext& context, store::Table& forg, std::string_view trk) {
    store::OpenedTables tables(context.session);
    // A table the session already has open is used as it is; only one opened here goes through
    // tables.
    store::Table& items =
        context.session.isOpen("cikkek") ? context.session.table("cikkek") : tables.open("cikkek");
    store::Table* fundSource = nullptr;
    if (context.session.isOpen("micikkek")) {
        fundSource = &context.session.table("micikkek");
    } else {
        try {
            fundSource = &tables.open("micikkek");
        } catch (const store::StoreError&) {
            // Without the fund's product source an unknown item only reads as unknown.
        }
    }
    // The form keeps references to these tables for its lookups, so closeAll() has to wait until
    // run() has returned.
    ExtraForm form(forg, items, fundSource, trk, context.state.sysdat, context.parent);
    form.run();
    tables.closeAll();
}

} // namespace wz::prescriptions
