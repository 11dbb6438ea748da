/*
 * Collects the criteria of a prescription list on a form and prints either the detailed list or a
 * summary. The constructor opens the tables and fills the choices, the leave handlers complete the
 * period and the item, and print() turns the controls into one ListCriteria that selects the lines
 * for both kinds of report. Print and exit both close the form.
 */
#include "prescriptions/screens/list_form.h"

#include "core/domain/calendar.h"
#include "core/rules/code_lists.h"
#include "core/rules/format.h"
#include "core/rules/run_state.h"
#include "core/store/opened_tables.h"
#include "core/store/session.h"
#include "core/ui/message_boxes.h"
#include "prescriptions/screens/prescription_reports.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace wz::prescriptions {
namespace {

// The mask admits only digits and keeps the two points in place, so the text has the shape of the
// formatted dates written into it.
QLineEdit* dateEdit(QWidget* parent, const char* name) {
    auto* e = new QLineEdit(parent);
    e->setObjectName(QString::fromUtf8(name));
    e->setInputMask(QStringLiteral("9999.99.99"));
    e->setMinimumWidth(e->fontMetrics().horizontalAdvance(QStringLiteral("0000.00.00")) + 16);
    return e;
}

// Text that is not a readable date becomes the empty date, so callers test empty() and need no
// error path.
store::Date dateOf(const QLineEdit* e) {
    return core::parseDate(e->text().toStdString()).value_or(store::Date());
}

} // namespace

// Returns when the form has closed. The form lives only for this call and takes over the picker.
void runForglist(ui::ScreenContext& context, ListForm::ItemPicker picker) {
    store::Session& session = context.session;
    core::RunState& state = context.state;
    // The program runs in its main directory, so that is where the summary stays when the run
    // state does not name it.
    ListForm form(session, state.fokonyvtar.empty() ? std::string(".") : state.fokonyvtar,
                  state.sysdat, std::move(picker), context.parent);
    form.run();
}

ListForm::ListForm(store::Session& session, std::string mainDir, store::Date today,
                   ItemPicker picker, QWidget* parent)
    : ui::Screen(session, parent), session_(session), mainDir_(std::move(mainDir)),
      picker_(std::move(picker)),
      output_([](const ui::Report& r, QWidget* over) { ui::previewReport(r, over); }) {
    setWindowTitle(QStringLiteral("Nyomtatás"));
    setObjectName(QStringLiteral("forglist"));
    // The name for the report heading comes from the first record; with no record the heading has
    // no organisation name.
    store::Table& ceg = tables().open("ceg");
    ceg.goTop();
    if (ceg.hasRecord()) organisation_ = ui::qs(ceg.trimmed("gyfnev"));
    // Opened before the controls are built because print() and leaveItem() later ask the session
    // for these tables by name, and the place list below is filled from forghely.
    tables().open("forg", "forg", "sorszam");
    tables().open("forgtet", "forgtet", "sorszam");
    tables().open("cikkek", "cikkek", "cikk");
    store::Table& places = tables().open("forghely", "forghely", "forghely");

    auto* layout = new QVBoxLayout(this);
    auto* g = new QGridLayout;
    int row = 0;
    from_ = dateEdit(this, "tol");
    to_ = dateEdit(this, "ig");
    // The period starts as the whole current month: on the 17th of a month with 30 days it runs
    // from the 1st to the 30th.
    from_->setText(ui::qs(core::formatDate(domain::bom(today))));
    to_->setText(ui::qs(core::formatDate(domain::eom(today))));
    auto* period = new QHBoxLayout;
    period->addWidget(from_);
    period->addWidget(new QLabel(QStringLiteral("-"), this));
    period->addWidget(to_);
    period->addStretch();
    g->addWidget(new QLabel(QStringLiteral("Időszak"), this), row, 0);
    g->addLayout(period, row++, 1);

    place_ = new QComboBox(this);
    place_->setObjectName(QStringLiteral("forghely"));
    // The blank first row carries an empty code, so leaving it selected passes an empty forghely.
    place_->addItem(QString(), QString());
    // The row shows code and name together, but its data is the code alone, and that is what
    // criteria() reads.
    for (places.goTop(); !places.eof(); places.skip())
        place_->addItem(ui::qs(places.trimmed("forghely") + "  " + places.trimmed("forgnev")),
                        ui::qs(places.trimmed("forghely")));
    g->addWidget(new QLabel(QStringLiteral("Forgalmazói hely"), this), row, 0);
    g->addWidget(place_, row++, 1);

    jog_ = new QComboBox(this);
    jog_->setObjectName(QStringLiteral("jog"));
    // criteria() passes the row index as jog, so this blank row has to stay first: it makes 0 mean
    // no choice and 1 the first entry of kXjogcim. Sorting the list would change the meaning of
    // the numbers.
    jog_->addItem(QString());
    for (std::string_view t : core::kXjogcim) jog_->addItem(ui::qs(t));
    g->addWidget(new QLabel(QStringLiteral("Jogcím"), this), row, 0);
    g->addWidget(jog_, row++, 1);

    item_ = new QLineEdit(this);
    item_->setObjectName(QStringLiteral("cikknev"));
    item_->setMaxLength(40);
    item_->setMinimumWidth(item_->fontMetrics().horizontalAdvance(QString(40, u'n')));
    itemCode_ = new QLabel(this);
    itemCode_->setObjectName(QStringLiteral("cikk"));
    itemCode_->setMinimumWidth(itemCode_->fontMetrics().horizontalAdvance(QString(9, u'0')));
    auto* itemRow = new QHBoxLayout;
    itemRow->addWidget(item_);
    itemRow->addWidget(itemCode_);
    itemRow->addStretch();
    g->addWidget(new QLabel(QStringLiteral("Cikk"), this), row, 0);
    g->addLayout(itemRow, row++, 1);

    corrections_ = new QCheckBox(QStringLiteral("Csak korrekciós tételek"), this);
    corrections_->setObjectName(QStringLiteral("korr"));
    g->addWidget(corrections_, row++, 1);

    afa_ = new QComboBox(this);
    afa_->setObjectName(QStringLiteral("afa"));
    afa_->addItem(QString());
    // Here the shown text itself is the criterion, so it is trimmed as it is added; the blank row
    // gives an empty text.
    for (std::string_view a : core::kXafa) afa_->addItem(ui::qs(a).trimmed());
    auto* vat = new QHBoxLayout;
    vat->addWidget(afa_);
    vat->addWidget(new QLabel(QStringLiteral("%"), this));
    vat->addStretch();
    g->addWidget(new QLabel(QStringLiteral("ÁFA"), this), row, 0);
    g->addLayout(vat, row++, 1);

    taj_ = new QLineEdit(this);
    taj_->setObjectName(QStringLiteral("taj"));
    taj_->setMaxLength(20);
    taj_->setMinimumWidth(taj_->fontMetrics().horizontalAdvance(QString(20, u'0')));
    g->addWidget(new QLabel(QStringLiteral("TAJ"), this), row, 0);
    g->addWidget(taj_, row++, 1, Qt::AlignLeft);

    summary_ = new QCheckBox(QStringLiteral("cikkenként"), this);
    summary_->setObjectName(QStringLiteral("osszesit"));
    auto* sum = new QHBoxLayout;
    sum->addWidget(new QLabel(QStringLiteral("Összesítés jogcímenként, "), this));
    sum->addWidget(summary_);
    sum->addStretch();
    g->addLayout(sum, row++, 1);
    layout->addLayout(g);

    auto* buttons = new QHBoxLayout;
    print_ = new QPushButton(QStringLiteral("Nyomtatás"), this);
    print_->setObjectName(QStringLiteral("nyomtat"));
    // In a dialog, an auto-default button can be pressed by Enter from another field. With it off,
    // Enter in a field only finishes that field.
    print_->setAutoDefault(false);
    exit_ = new QPushButton(QStringLiteral("Kilépés"), this);
    exit_->setObjectName(QStringLiteral("kilepes"));
    exit_->setAutoDefault(false);
    buttons->addWidget(print_);
    buttons->addStretch();
    buttons->addWidget(exit_);
    layout->addLayout(buttons);

    // editingFinished comes on Enter and again when the focus leaves, so these handlers have to
    // bear being called twice for the same text.
    on(from_, &QLineEdit::editingFinished, [this] { leaveFrom(); });
    on(item_, &QLineEdit::editingFinished, [this] { leaveItem(); });
    on(print_, &QPushButton::clicked, [this] { print(); });
    on(exit_, &QPushButton::clicked, [this] { reject(); });
}

ListForm::~ListForm() = default;

// Leaving the start date sets the end to the last day of the same month, so a start on the 10th of
// a 30-day month gives the 30th. An end typed earlier is replaced; a different one has to be
// entered afterwards. An empty or unreadable start leaves the end alone.
void ListForm::leaveFrom() {
    const store::Date from = dateOf(from_);
    if (!from.empty()) to_->setText(ui::qs(core::formatDate(domain::eom(from))));
}

// A typed name is looked up in the item picker; the chosen item's code becomes the criterion.
void ListForm::leaveItem() {
    const QString typed = item_->text().trimmed();
    // The name put into the field by an earlier pick is recognised here, so the picker does not
    // open again when the field is merely passed through.
    if (typed.isEmpty() || typed == pickedName_) return;
    // Without the item picker the typed text is taken as the item's code.
    const std::string code = picker_ ? picker_(typed.toStdString(), this) : typed.toStdString();
    const QString trimmedCode = ui::qs(code).trimmed();
    // An empty code means nothing was picked, and the method ends before it changes any value.
    if (trimmedCode.isEmpty()) return;
    itemCodeValue_ = trimmedCode.toStdString();
    itemCode_->setText(trimmedCode);
    // The name is taken from the current record of cikkek only if that record holds the chosen
    // code, since the table may stand elsewhere. Otherwise the typed text serves as the name.
    store::Table* cikkek = session_.find("cikkek");
    if (cikkek && cikkek->hasRecord() && cikkek->trimmed("cikk") == itemCodeValue_)
        pickedName_ = ui::qs(cikkek->trimmed("cikknev"));
    else
        pickedName_ = typed;
    // Setting the text from code does not emit editingFinished, so this does not call the handler
    // again.
    item_->setText(pickedName_);
}

// Reads the controls as they stand. An unreadable date arrives as the empty date, and an unused
// choice as 0 or an empty text.
ListCriteria ListForm::criteria() const {
    ListCriteria c;
    c.from = dateOf(from_);
    c.to = dateOf(to_);
    c.forghely = place_->currentData().toString().toStdString();
    c.jog = jog_->currentIndex();
    // The item criterion holds only while its name is shown.
    if (!item_->text().trimmed().isEmpty()) c.cikk = itemCodeValue_;
    c.correctionsOnly = corrections_->isChecked();
    c.afa = afa_->currentText().toStdString();
    c.taj = taj_->text().trimmed().toStdString();
    return c;
}

// Relies on forg and forgtet, which the constructor opened.
void ListForm::print() {
    const ListCriteria c = criteria();
    store::Table& forg = session_.table("forg");
    store::Table& forgtet = session_.table("forgtet");
    const ListHeading heading{organisation_, c.from, c.to, c.jog};
    if (summary_->isChecked()) {
        // The lines are summed once, and the stored summary tables and the printed report both
        // come from the same rows, so they agree. The detailed list writes no tables.
        const std::vector<SummaryRow> summary = summariseLines(forg, forgtet, c);
        writeSummaryTables(summary, mainDir_);
        output_(forgosszReport(summary, heading), this);
    } else {
        output_(forglistReport(forg, forgtet, c, heading), this);
    }
    accept();
}

} // namespace wz::prescriptions
