/*
 * Edits the item master on one form: fields above, a grid of the records below, and a row of
 * record buttons that drives both. The table `cikkek` holds the current record; showRecord()
 * copies it into the fields and writeFields() copies them back. The buttons call the hook methods
 * (append_after_function(), find_function() and so on), and the form runtime runs the leave
 * checks, which accept everything unless a record is being edited. The tables are opened before
 * the grid and the buttons are built on them, and release() takes them down in the reverse order.
 */
#include "masterdata/screens/item_screen.h"

#include "core/domain/item.h"
#include "core/domain/text.h"
#include "core/rules/code_lists.h"
#include "core/rules/text.h"
#include "core/store/session.h"
#include "core/ui/field_formats.h"
#include "core/ui/message_boxes.h"
#include "core/ui/record_list.h"
#include "core/ui/table_grid.h"
#include "masterdata/fields.h"
#include "masterdata/item_rules.h"
#include "masterdata/screens/installation_files.h"
#include "masterdata/screens/master_reports.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace wz::masterdata {
namespace {

using store::Decimal;

std::string text(const QLineEdit* e) {
    return e->text().toStdString();
}

Decimal money(ui::Filler f) {
    return Decimal(f, 2);
}

// The consumer price as typed so far; an unreadable one counts as 0, so every support amount
// above nothing is refused until it is put right.
Decimal typedAmount(const ui::AmountEdit* e) {
    const auto a = e->amount();
    return money(a ? *a : 0);
}

// The full name, 200 characters, shown whole on a few lines.
constexpr int kFullNameLength = 200;
constexpr int kFullNameLine = 70;

QLineEdit* lineEdit(QWidget* parent, const char* name, ui::TextRules rules) {
    auto* e = new QLineEdit(parent);
    e->setObjectName(QString::fromLatin1(name));
    ui::applyTextRules(e, rules);
    return e;
}

ui::AmountEdit* amountEdit(QWidget* parent, const char* name) {
    auto* e = new ui::AmountEdit(parent);
    e->setObjectName(QString::fromLatin1(name));
    return e;
}

QCheckBox* checkBox(QWidget* parent, const char* name, const char* captionUtf8) {
    auto* c = new QCheckBox(QString::fromUtf8(captionUtf8), parent);
    c->setObjectName(QString::fromLatin1(name));
    return c;
}

QLabel* label(QWidget* parent, const char* captionUtf8) {
    return new QLabel(QString::fromUtf8(captionUtf8), parent);
}

// Return on the main keys and Enter on the number pad have different key codes in Qt, so both are
// tested.
bool isEnter(const QEvent* event) {
    if (event->type() != QEvent::KeyPress) return false;
    const int key = static_cast<const QKeyEvent*>(event)->key();
    return key == Qt::Key_Return || key == Qt::Key_Enter;
}

} // namespace

// The build order matters: tables, fields, grid, runtime, buttons. The runtime registers existing
// fields, and the buttons take the runtime and this screen's hooks. Until gomb_ is set, editing()
// is false and the leave checks accept.
ItemScreen::ItemScreen(store::Session& session, ItemPickerFn picker, QWidget* parent)
    : ui::Screen(session, parent), picker_(std::move(picker)) {
    tables().kinyit("ceg");
    tables().kinyit("cikkek", "cikkek", "cikknev");
    setWindowTitle(QStringLiteral("Cikkek"));
    setObjectName(QStringLiteral("cikkek"));

    auto* layout = new QVBoxLayout(this);
    buildFields();
    auto* fields = new QGridLayout;
    int row = 0;
    // Places a caption in column 0 and its field in column 1 of the current row. It does not
    // advance `row`, so more widgets can join the same line, as the amount and "Ft" do behind the
    // support type; the caller steps on.
    auto put = [&](const char* caption, QWidget* w, int span = 1) {
        fields->addWidget(label(this, caption), row, 0);
        fields->addWidget(w, row, 1, 1, span);
    };
    put("TTT", code_);
    ++row;
    put("Megnevezés", name_, 3);
    ++row;
    put("Kiszerelés", kisz_, 2);
    ++row;
    put("Fogyasztói ár", far_);
    ++row;
    put("Tb támogatás", tbsz_);
    fields->addWidget(tbft_, row, 2);
    fields->addWidget(label(this, "Ft"), row, 3);
    ++row;
    put("TB ár", tbar_);
    ++row;
    put("ÁFA", afa_);
    ++row;
    fields->addWidget(rkgy_, row, 1);
    fields->addWidget(rhon_, row, 2);
    fields->addWidget(ruba_, row, 3);
    ++row;
    fields->addWidget(r100_, row, 1);
    fields->addWidget(label(this, "Támogatás"), row, 2);
    fields->addWidget(r100ft_, row, 3);
    ++row;
    fields->addWidget(r90_, row, 1);
    fields->addWidget(label(this, "Támogatás"), row, 2);
    fields->addWidget(r90ft_, row, 3);
    ++row;
    put("ISO kód", isokod_);
    ++row;
    fields->addWidget(javit_, row, 1);
    fields->addWidget(egyedi_, row, 2);
    ++row;
    put("Teljes név", teljnev_, 3);
    layout->addLayout(fields);

    grid_ = new ui::TableGrid(
        table(),
        {ui::gridColumn("cikk", "TTT", 0), ui::gridColumn("cikknev", "Megnevezés", 0),
         ui::gridColumn("kisz", "Kiszerelés", 0),
         ui::gridColumn("far", "Fogyasztói ár", 0, ui::GridColumn::Format::Money)},
        this);
    layout->addWidget(grid_);

    runtime_ = std::make_unique<ui::FormRuntime>(this);
    // Every check here only refuses, so Save runs them all again for the fields never visited.
    auto refusing = [](std::function<ui::Leave()> check) {
        ui::FieldRules r;
        r.valid = std::move(check);
        r.checkOnSave = true;
        return r;
    };
    runtime_->addField(code_, refusing([this] { return leaveCode(); }));
    runtime_->addField(name_);
    runtime_->addField(kisz_);
    runtime_->addField(far_, refusing([this] {
                           if (!editing() || checkFar(typedAmount(far_)))
                               return ui::Leave::accept();
                           return ui::Leave::stay(
                               QString::fromUtf8("A fogyasztói ár 0-nál nagyobb kell legyen."));
                       }));
    runtime_->addField(tbsz_, refusing([this] { return leaveSupportType(); }));
    // The rule is passed as a plain function pointer; leaveAmount() calls it and also compares it
    // to choose the message.
    runtime_->addField(tbft_, refusing([this] { return leaveAmount(tbft_, checkSupportAmount); }));
    runtime_->addField(tbar_, refusing([this] { return leaveAmount(tbar_, checkTbar); }));
    runtime_->addField(afa_, refusing([this] {
                           // Index -1 means no choice, which is what showRecord() leaves when
                           // there is no record or the stored code is not in the list. Such an
                           // item can be looked at but not saved until a code is chosen.
                           if (!editing() || afa_->currentIndex() >= 0) return ui::Leave::accept();
                           return ui::Leave::stay(
                               QString::fromUtf8("Válassza ki az ÁFA kódot a listából."));
                       }));
    for (QCheckBox* c : {rkgy_, rhon_, ruba_, r100_}) runtime_->addField(c);
    runtime_->addField(r100ft_,
                       refusing([this] { return leaveAmount(r100ft_, checkSupportAmount); }));
    runtime_->addField(r90_);
    runtime_->addField(r90ft_,
                       refusing([this] { return leaveAmount(r90ft_, checkSupportAmount); }));
    runtime_->addField(isokod_);
    runtime_->addField(javit_);
    runtime_->addField(egyedi_);
    // Installed after the runtime's filter, so it sees Enter on "Javítás" first.
    javit_->installEventFilter(this);

    // Built last, because it takes the runtime and calls back into this screen through the hooks.
    gomb_ = std::make_unique<ui::Unigomb>(this, this->session(), "cikkek", *this, runtime_.get());
    layout->addWidget(gomb_.get());

    ui::linkListToButtons(*grid_, *gomb_, [this] { showRecord(); });

    table().goTop();
    // Designed disabled: the code is typed only into a new item (set_etc_control), the full
    // name comes from the fund master and is never typed.
    code_->setEnabled(false);
    teljnev_->setEnabled(false);
    gomb_->initialize();
    refresh_form();
    // When a constructor throws, C++ does not run the destructor of that object, so release() has
    // to be called here by hand before the error goes on.
    try {
        if (itemScreenOpensPicker(table())) gomb_->find();
    } catch (...) {
        // A picker that failed to open leaves nothing of this screen open behind it.
        release();
        throw;
    }
}

ItemScreen::~ItemScreen() {
    release();
}

// Shared by the destructor and the failed constructor. It leaves gomb_ and grid_ null, which
// refresh_form() and editing() test.
void ItemScreen::release() {
    // The buttons and the grid go before the tables they stand on.
    gomb_.reset();
    // Deleting a child widget also takes it off its parent's list, so the QWidget destructor does
    // not delete it a second time.
    delete grid_;
    grid_ = nullptr;
    try {
        // Pending changes are dropped before the tables close, so leaving the screen in the middle
        // of an edit does not keep a half-filled record.
        session().rollbackAll();
        tables().closeAll();
    } catch (...) { // it runs in the destructor; the session closes what is left at the end
    }
}

void ItemScreen::buildFields() {
    code_ = lineEdit(this, "cikk", {9, true, false});
    name_ = lineEdit(this, "cikknev", {40, false, false});
    kisz_ = lineEdit(this, "kisz", {20, false, false});
    far_ = amountEdit(this, "far");
    tbsz_ = lineEdit(this, "tbsz", {3, false, true});
    tbft_ = amountEdit(this, "tbft");
    tbar_ = amountEdit(this, "tbar");
    afa_ = new QComboBox(this);
    afa_->setObjectName(QStringLiteral("afa"));
    // The entries are the codes themselves, because writeFields() stores the chosen text and
    // showRecord() looks the stored code up by its text.
    for (std::string_view code : core::kXafa) afa_->addItem(ui::qs(code));
    rkgy_ = checkBox(this, "rkgy", "Közgyógy");
    rhon_ = checkBox(this, "rhon", "Honvédelmi");
    ruba_ = checkBox(this, "ruba", "Üzemi baleset");
    r100_ = checkBox(this, "r100", "EÜ. kiemelt");
    r100ft_ = amountEdit(this, "r100ft");
    r90_ = checkBox(this, "r90", "EÜ. emelt");
    r90ft_ = amountEdit(this, "r90ft");
    isokod_ = lineEdit(this, "isokod", {13, false, false});
    javit_ = checkBox(this, "cikkjavit", "Javítás");
    egyedi_ = checkBox(this, "egyedi", "Egyedi gyártás");
    teljnev_ = new ui::LongTextBox(kFullNameLength, kFullNameLine, this);
    teljnev_->setObjectName(QStringLiteral("teljnev"));
}

// Looked up by alias at each call, so the screen keeps no table reference of its own.
store::Table& ItemScreen::table() {
    return session().table("cikkek");
}

// True while a record is being added or modified. It is also false when gomb_ is null, during
// construction and after release(), so focus changes at those times trigger no check.
bool ItemScreen::editing() const {
    return gomb_ && gomb_->state() != ui::Unigomb::State::Browsing;
}

// The code is checked just while a new item is being added; for an existing one the field is not
// open to typing. stay() carries no text here because checkItemCode() is given the message boxes
// itself.
ui::Leave ItemScreen::leaveCode() {
    if (!gomb_ || gomb_->state() != ui::Unigomb::State::Appending) return ui::Leave::accept();
    return checkItemCode(table(), text(code_), ui::messageBoxes()) ? ui::Leave::accept()
                                                                   : ui::Leave::stay();
}

ui::Leave ItemScreen::leaveSupportType() {
    if (!editing()) return ui::Leave::accept();
    const auto type = checkSupportType(text(tbsz_), ui::messageBoxes());
    if (!type) return ui::Leave::stay();
    // The check hands back the type to use, which replaces what was typed, so the field shows the
    // value that writeFields() will take.
    tbsz_->setText(ui::qs(*type));
    return ui::Leave::accept();
}

// Accepts or refuses one amount against the consumer price as it stands in far_, not as stored.
// With 1000 in far_ and 1200 in the field the rule is called with (1200, 1000). An unreadable
// field is refused before the rule, with its own message. Lowering far_ later does not recheck an
// amount already left; that waits until the field is left again or Save repeats the checks.
ui::Leave ItemScreen::leaveAmount(const ui::AmountEdit* edit,
                                  bool (*rule)(const store::Decimal&, const store::Decimal&)) {
    if (!editing()) return ui::Leave::accept();
    const auto a = edit->amount();
    if (!a) return ui::Leave::stay(QString::fromUtf8("Ez nem összeg: %1").arg(edit->text()));
    if (rule(money(*a), typedAmount(far_))) return ui::Leave::accept();
    return ui::Leave::stay(rule == checkTbar
                               ? QString::fromUtf8("A TB ár 0-nál nagyobb és legfeljebb a "
                                                   "fogyasztói ár lehet.")
                               : QString::fromUtf8("A támogatás 0 és a fogyasztói ár között "
                                                   "lehet."));
}

// Enter on the "Javítás" box sends the cursor back to the consumer price. Returning true consumes
// the key, so neither the runtime's filter nor the box sees it; all other events go on to the base
// class.
bool ItemScreen::eventFilter(QObject* watched, QEvent* event) {
    if (watched == javit_ && isEnter(event)) {
        far_->setFocus(Qt::TabFocusReason);
        return true;
    }
    return ui::Screen::eventFilter(watched, event);
}

// Copies the form into the current record for both adding and modifying. The code is left out
// because append_after_function() writes it, and the full name because it is never typed here. The
// amounts go through typedAmount(), so an unreadable one would be stored as 0 if its check had not
// refused it first.
void ItemScreen::writeFields() {
    store::Table& t = table();
    t.replace("cikknev", text(name_));
    t.replace("kisz", text(kisz_));
    t.replace("far", typedAmount(far_));
    // Stored right-aligned, as the support type list holds it.
    t.replace("tbsz", domain::code3(text(tbsz_)));
    t.replace("tbft", typedAmount(tbft_));
    t.replace("tbar", typedAmount(tbar_));
    // With nothing selected the text is empty and would be stored as such; the check on afa_ is
    // what keeps that state from being saved.
    t.replace("afa", afa_->currentText().toStdString());
    t.replace("rkgy", rkgy_->isChecked());
    t.replace("rhon", rhon_->isChecked());
    t.replace("ruba", ruba_->isChecked());
    t.replace("r100", r100_->isChecked());
    // Item masters from before the "Eü.kiemelt" amount lack the field until repricing adds it.
    if (hasField(t, "r100ft")) t.replace("r100ft", typedAmount(r100ft_));
    t.replace("r90", r90_->isChecked());
    t.replace("r90ft", typedAmount(r90ft_));
    t.replace("isokod", text(isokod_));
    t.replace("cikkjavit", javit_->isChecked());
    if (hasField(t, "egyedi")) t.replace("egyedi", egyedi_->isChecked());
}

// The code is checked before the first replace(), so a refusal writes nothing from the form into
// the record. On success the code goes in first and the other fields follow.
bool ItemScreen::append_after_function() {
    // Save pressed while the cursor was elsewhere: the code may not have been checked yet.
    if (!checkItemCode(table(), text(code_), ui::messageBoxes())) {
        code_->setFocus(Qt::OtherFocusReason);
        return false;
    }
    table().replace("cikk", text(code_));
    writeFields();
    return true;
}

// Leaves `cikk` untouched: an existing item keeps its code.
bool ItemScreen::modify_after_function() {
    writeFields();
    return true;
}

// Runs the picker on the same table, which moves the current record while the user searches. The
// position is noted beforehand because nine blanks, the answer to a cancel, trim to empty and must
// bring the table back. Without a picker function the answer is empty too. If there was no record
// before, there is no position to return to and goTo() is skipped.
bool ItemScreen::find_function() {
    store::Table& t = table();
    const bool had = t.hasRecord();
    const uint32_t here = t.recno();
    const std::string chosen = picker_ ? picker_("") : std::string();
    if (core::trim(chosen).empty() && had) t.goTo(here);
    return true;
}

bool ItemScreen::print_function() {
    previewMasterDataReport("cikkek", table(), organisationName(session()), this);
    return true;
}

// For a new item: opens the code for typing and locks the grid, so that the list cannot be used to
// move off the record being filled in.
void ItemScreen::set_etc_control() {
    code_->setEnabled(true);
    grid_->setEnabled(false);
}

// Locks the grid in the same way but does not open the code field.
void ItemScreen::set_etc_control2() {
    grid_->setEnabled(false);
}

// Fills the form from the current record, or from a default Item when the table has none, which
// blanks the fields.
void ItemScreen::showRecord() {
    store::Table& t = table();
    // An older item master may lack r100ft and egyedi: the record reads them as 0 and unticked.
    const domain::Item item = t.hasRecord() ? domain::readItem(t) : domain::Item{};
    const auto str = [](const std::string& text) { return ui::qs(text); };
    code_->setText(str(item.cikk));
    name_->setText(str(item.cikknev));
    kisz_->setText(str(item.kisz));
    far_->setAmount(item.far.filler());
    // The support type keeps its alignment blanks, as it is stored.
    tbsz_->setText(str(item.tbsz));
    tbft_->setAmount(item.tbft.filler());
    tbar_->setAmount(item.tbar.filler());
    // findText() gives -1 for a code that is not in the list, so an unknown stored code shows as
    // an empty box instead of a wrong entry.
    afa_->setCurrentIndex(t.hasRecord() ? afa_->findText(str(item.afa)) : -1);
    rkgy_->setChecked(item.rkgy);
    rhon_->setChecked(item.rhon);
    ruba_->setChecked(item.ruba);
    r100_->setChecked(item.r100);
    r100ft_->setAmount(item.r100ft.filler());
    r90_->setChecked(item.r90);
    r90ft_->setAmount(item.r90ft.filler());
    isokod_->setText(str(item.isokod));
    javit_->setChecked(item.cikkjavit);
    egyedi_->setChecked(item.egyedi);
    teljnev_->setText(str(item.teljnev));
}

void ItemScreen::refresh_form() {
    // Does nothing while the buttons or the grid do not exist, which covers calls during
    // construction and after release().
    if (!gomb_ || !grid_) return;
    showRecord();
    ui::followRecord(*grid_, *gomb_);
}

} // namespace wz::masterdata
