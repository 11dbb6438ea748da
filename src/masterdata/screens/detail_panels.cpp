/*
 * Builds two panels that display a record and fills them from Detail and FundPanel values. The
 * constructors lay out captions, text fields and check boxes on a grid and give each value widget
 * an object name. The show methods find the widgets again by these names, so a name used in
 * building must be spelt the same in filling. Every widget is created with the panel as its
 * parent, so Qt deletes it together with the panel.
 */
#include "masterdata/screens/detail_panels.h"

#include "core/domain/money.h"
#include "core/rules/format.h"
#include "core/ui/field_formats.h"
#include "core/ui/field_width.h"
#include "core/ui/message_boxes.h"
#include "masterdata/picker.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <array>

namespace wz::masterdata {
namespace {

constexpr int kAmountDigits = 7;     // prices up to 9 999 999,99
constexpr int kNameLength = 40;      // cikknev
constexpr int kFullNameLength = 200; // teljnev
constexpr int kFullNameLine = 60;

QString money(const store::Decimal& d) {
    return ui::qs(core::formatAmount(domain::Money::fromDecimal(d).filler()));
}

QString date(const store::Date& d) {
    return ui::qs(core::formatDate(d));
}

// What a shown field holds, and so how wide it is.
enum class Shape { Amount, Date, Code, Name };

// The widest amount, date, code or name the panels show.
QString sampleOf(Shape shape) {
    // Name leaves the switch and takes the return at the end, so the function has a result for
    // every shape.
    switch (shape) {
    case Shape::Amount:
        return ui::amountSample(kAmountDigits);
    case Shape::Date:
        return ui::dateSample();
    case Shape::Code:
        // Three characters are enough for codes such as "100", "FIX" or "TAM".
        return ui::textSample(3, false, true);
    case Shape::Name:
        break;
    }
    return ui::textSample(kNameLength);
}

// The name must be unique among the line edits of one panel, because a lookup by name returns a
// single widget. The caption is a separate label that the caller places.
QLineEdit* addField(QWidget* owner, const char* name, Shape shape) {
    auto* e = new QLineEdit(owner);
    e->setObjectName(QString::fromLatin1(name));
    ui::showReadOnly(e);
    // Right alignment lets amounts in the same column line up at their last digits.
    if (shape == Shape::Amount) e->setAlignment(Qt::AlignRight);
    ui::fitToSample(e, sampleOf(shape));
    return e;
}

ui::LongTextBox* addLongText(QWidget* owner, const char* name) {
    auto* e = new ui::LongTextBox(kFullNameLength, kFullNameLine, owner);
    e->setObjectName(QString::fromLatin1(name));
    return e;
}

QCheckBox* addFlag(QWidget* owner, const char* name, const char* caption) {
    auto* c = new QCheckBox(QString::fromUtf8(caption), owner);
    c->setObjectName(QString::fromLatin1(name));
    // Shown, never changed here.
    c->setAttribute(Qt::WA_TransparentForMouseEvents);
    // The attribute above stops only the mouse; without this line a box reached with the Tab key
    // could still be toggled with the space bar. The box is not disabled, so it is not drawn
    // greyed out.
    c->setFocusPolicy(Qt::NoFocus);
    return c;
}

QLabel* label(QWidget* owner, const char* caption) {
    // Captions contain accented letters and are read as UTF-8, while object names are plain ASCII,
    // for which Latin-1 is enough.
    return new QLabel(QString::fromUtf8(caption), owner);
}

void setText(const QWidget* owner, const char* name, const QString& text) {
    // One call serves both kinds of text widget: a line edit is looked for first, then a long text
    // box. A name that matches neither is passed over silently, so a misspelt name shows up as a
    // field that stays empty.
    if (auto* e = owner->findChild<QLineEdit*>(QString::fromLatin1(name))) {
        e->setText(text);
        // Setting the text leaves the cursor at its end, and a text wider than the field would
        // then show its tail instead of its beginning.
        e->setCursorPosition(0);
    } else if (auto* b = owner->findChild<ui::LongTextBox*>(QString::fromLatin1(name))) {
        b->setText(text);
    }
}

void setFlag(const QWidget* owner, const char* name, bool on) {
    if (auto* c = owner->findChild<QCheckBox*>(QString::fromLatin1(name))) c->setChecked(on);
}

// Shared by both panels, which works because each of them creates these six fields under the same
// names.
void showAmounts(const QWidget* owner, const Amounts& a) {
    setText(owner, "far", money(a.far));
    setText(owner, "terit", money(a.terit));
    setText(owner, "tbft", money(a.tbft));
    setText(owner, "nettoFar", money(a.nettoFar));
    setText(owner, "nettoTerit", money(a.nettoTerit));
    setText(owner, "nettoTbft", money(a.nettoTbft));
}

} // namespace

DetailPanel::DetailPanel(Kind kind, QWidget* parent) : QWidget(parent), kind_(kind) {
    const bool fund = kind == Kind::Fund;
    auto* g = new QGridLayout(this);
    g->setContentsMargins(0, 0, 0, 0);
    int row = 0;
    // Places one or two captioned fields on the current row and moves on to the next. The row
    // counter is captured by reference, so direct additions to the grid between calls must advance
    // it themselves. A null right widget leaves columns 2 and 3 empty.
    auto pair = [&](const char* leftCaption, QWidget* left, const char* rightCaption,
                    QWidget* right) {
        g->addWidget(label(this, leftCaption), row, 0);
        g->addWidget(left, row, 1);
        if (right) {
            g->addWidget(label(this, rightCaption), row, 2);
            g->addWidget(right, row, 3);
        }
        ++row;
    };
    pair("Bruttó fogy. ár", addField(this, "far", Shape::Amount), "Nettó fogy. ár",
         addField(this, "nettoFar", Shape::Amount));
    pair("Bruttó tér. díj", addField(this, "terit", Shape::Amount), "Nettó tér. díj",
         addField(this, "nettoTerit", Shape::Amount));
    pair("Bruttó TB tám.", addField(this, "tbft", Shape::Amount), "Nettó TB tám.",
         addField(this, "nettoTbft", Shape::Amount));
    pair("TB %", addField(this, "tbsz", Shape::Code), fund ? "ÁFA" : "ÁFA %",
         addField(this, "afa", Shape::Code));
    // pair() has already moved to the next row, so row - 1 is the row of the VAT field, and the
    // sign goes just to the right of it.
    if (fund) g->addWidget(label(this, "%"), row - 1, 4);
    pair(fund ? "Bruttó támogatás (Eü.em.)" : "Tám.(EÜ.em.)",
         addField(this, "r90ft", Shape::Amount),
         fund ? "Bruttó támogatás (Eü.kiem.)" : "Tám.(EÜ kiem.)",
         addField(this, "r100ft", Shape::Amount));
    g->addWidget(addFlag(this, "cikkjavit", "Javítás"), row, 1);
    g->addWidget(addFlag(this, "egyedi", "Egyedi gyártás"), row, 3);
    ++row;
    if (fund)
        pair("Érvénybelépés", addField(this, "datum", Shape::Date), "Utolsó átárazás",
             addField(this, "ufd", Shape::Date));
    else
        pair("Utolsó átárazás", addField(this, "ufd", Shape::Date), nullptr, nullptr);
    g->addWidget(label(this, "Teljes név"), row, 0, Qt::AlignTop);
    // Spans columns 1 to 4, which includes the column used by the percent sign of the fund kind.
    g->addWidget(addLongText(this, "teljnev"), row, 1, 1, 4);
}

void DetailPanel::showRecord(const Detail& d, const store::Date& datum) {
    showAmounts(this, d.amounts);
    setText(this, "tbsz", ui::qs(d.tbsz));
    setText(this, "afa", ui::qs(d.afa));
    setText(this, "r90ft", money(d.r90ft));
    setText(this, "r100ft", money(d.r100ft));
    setText(this, "teljnev", ui::qs(d.teljnev));
    setText(this, "ufd", date(d.ufd));
    // Only the fund kind creates this field; for the other kind the datum argument has no effect.
    if (kind_ == Kind::Fund) setText(this, "datum", date(datum));
    setFlag(this, "cikkjavit", d.javitas);
    setFlag(this, "egyedi", d.egyedi);
}

void DetailPanel::clear() {
    // Widgets are found by type, not by name, so a field of one of these three types added to the
    // constructor is cleared without a change here.
    for (QLineEdit* e : findChildren<QLineEdit*>()) e->clear();
    for (ui::LongTextBox* e : findChildren<ui::LongTextBox*>()) e->clear();
    for (QCheckBox* c : findChildren<QCheckBox*>()) c->setChecked(false);
}

QLineEdit* DetailPanel::field(const char* name) const {
    // Gives null when no line edit has the name, as for "datum" on a panel that is not of the fund
    // kind.
    return findChild<QLineEdit*>(QString::fromLatin1(name));
}

QCheckBox* DetailPanel::flag(const char* name) const {
    return findChild<QCheckBox*>(QString::fromLatin1(name));
}

ui::LongTextBox* DetailPanel::fullName() const {
    return findChild<ui::LongTextBox*>(QStringLiteral("teljnev"));
}

// A narrower arrangement than DetailPanel: captions in column 0, gross amounts in column 1 and net
// amounts in column 2. The title and the column headings take rows 0 and 1, so the values start at
// row 2.
FundPanelView::FundPanelView(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("oep_panel"));
    auto* g = new QGridLayout(this);
    g->setContentsMargins(0, 0, 0, 0);
    g->addWidget(label(this, "Aktuális OEP adatok:"), 0, 0, 1, 4);
    g->addWidget(label(this, " Btto"), 1, 1);
    g->addWidget(label(this, " Ntto"), 1, 2);
    int row = 2;
    // Each triple holds a caption and the names of its gross and net fields, which must be the
    // names showAmounts() writes to.
    for (auto [caption, gross, net] :
         {std::array<const char*, 3>{"Fogy. ár", "far", "nettoFar"},
          std::array<const char*, 3>{"Térítés", "terit", "nettoTerit"},
          std::array<const char*, 3>{"TB tám.", "tbft", "nettoTbft"}}) {
        g->addWidget(label(this, caption), row, 0);
        g->addWidget(addField(this, gross, Shape::Amount), row, 1);
        g->addWidget(addField(this, net, Shape::Amount), row, 2);
        ++row;
    }
    g->addWidget(label(this, "TB %"), row, 0);
    g->addWidget(addField(this, "tbsz", Shape::Code), row, 1);
    ++row;
    g->addWidget(label(this, "ÁFA"), row, 0);
    g->addWidget(addField(this, "afa", Shape::Code), row, 1);
    g->addWidget(label(this, "%"), row, 2);
    ++row;
    g->addWidget(label(this, "Jogcímek"), row++, 0);
    g->addWidget(addFlag(this, "rkgy", "Kgy."), row, 0);
    g->addWidget(addFlag(this, "rhon", "Honv."), row, 1);
    g->addWidget(addFlag(this, "ruba", "Üz.b."), row, 2);
    ++row;
    // The flag itself serves as the caption of the amount beside it; the r90 row below is built
    // the same way.
    g->addWidget(addFlag(this, "r100", "EÜ.kiem"), row, 0);
    g->addWidget(addField(this, "r100ft", Shape::Amount), row, 1);
    ++row;
    g->addWidget(addFlag(this, "r90", "EÜ.em."), row, 0);
    g->addWidget(addField(this, "r90ft", Shape::Amount), row, 1);
    ++row;
    g->addWidget(addFlag(this, "cikkjavit", "Javítás"), row, 0);
    g->addWidget(addFlag(this, "egyedi", "Egyedi gyártás"), row, 1);
    ++row;
    // The name is the widest field, so it takes a row of its own across all three columns.
    g->addWidget(addField(this, "cikknev", Shape::Name), row++, 0, 1, 3);
    g->addWidget(label(this, "Érv. lépés"), row, 0);
    g->addWidget(addField(this, "datum", Shape::Date), row, 1);
    ++row;
    g->addWidget(label(this, "Ut. átárazás"), row, 0);
    g->addWidget(addField(this, "ufd", Shape::Date), row, 1);
}

// The inherited Detail values and the fund's own are written together. The full name, teljnev, has
// no widget in this view and is not shown.
void FundPanelView::showRecord(const FundPanel& p) {
    showAmounts(this, p.amounts);
    setText(this, "tbsz", ui::qs(p.tbsz));
    setText(this, "afa", ui::qs(p.afa));
    setText(this, "r100ft", money(p.r100ft));
    setText(this, "r90ft", money(p.r90ft));
    setText(this, "cikknev", ui::qs(p.cikknev));
    setText(this, "datum", date(p.datum));
    setText(this, "ufd", date(p.ufd));
    setFlag(this, "rkgy", p.rkgy);
    setFlag(this, "rhon", p.rhon);
    setFlag(this, "ruba", p.ruba);
    setFlag(this, "r100", p.r100);
    setFlag(this, "r90", p.r90);
    setFlag(this, "cikkjavit", p.javitas);
    setFlag(this, "egyedi", p.egyedi);
}

QLineEdit* FundPanelView::field(const char* name) const {
    // Null for a name the constructor did not give to a line edit.
    return findChild<QLineEdit*>(QString::fromLatin1(name));
}

QCheckBox* FundPanelView::flag(const char* name) const {
    return findChild<QCheckBox*>(QString::fromLatin1(name));
}

} // namespace wz::masterdata
