/*
 * Runs the entry, modification, deletion and re-recording of prescriptions on top of the Unigomb
 * record buttons. A button press goes to Unigomb, which calls back the hooks here before and after
 * its own steps; the hooks set up the fields and pass the rules to edit_ and the functions beside
 * it. forg holds the header and forgtet its lines, and both positions are shared by the display
 * code and edit_. Two members carry results across those callbacks: saved_ from the save hook to
 * save(), and autofelv_ from Find to Modify while a prescription is being re-recorded.
 */
#include "prescriptions/screens/entry_form.h"

#include "core/domain/country.h"
#include "core/domain/item.h"
#include "core/domain/money.h"
#include "core/domain/prescription_number.h"
#include "core/rules/code_lists.h"
#include "core/rules/format.h"
#include "core/rules/run_state.h"
#include "core/rules/text.h"
#include "core/store/session.h"
#include "core/ui/field_formats.h"
#include "core/ui/message_boxes.h"
#include "prescriptions/entry_tables.h"
#include "prescriptions/screens/entry_widgets.h"
#include "prescriptions/subsidy.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace wz::prescriptions {

using ui::qs;
using ui::Unigomb;

namespace {

constexpr const char* kUndoQuestion = "A vény a tételeivel együtt elvész.\nValóban visszaállítja?";

} // namespace

EntryForm::EntryForm(store::Session& session, core::RunState& state, core::Date today,
                     EntryFormLinks links, QWidget* parent)
    : ui::Screen(session, parent), session_(session), state_(state), today_(today),
      links_(std::move(links)) {
    setWindowTitle(QStringLiteral("Vények rögzítése"));
    setObjectName(QStringLiteral("forg"));
    try {
        openTables();
        build();
    } catch (...) {
        // The destructor does not run for an object whose constructor throws, so the tables opened
        // so far are released here.
        release();
        throw;
    }
}

EntryForm::~EntryForm() {
    release();
}

// The order matters: korrtip must be open before it is completed, the work copies must be written
// before they are opened, and edit_ comes last because it takes tables opened above it.
void EntryForm::openTables() {
    tables().open("micikkek", "micikkek", "cikk");
    for (const char* list : {"nyomtip", "engtip", "korrtip", "orszag"}) tables().kinyit(list);
    tables().open("cikkek", "cikkek", "cikk");
    tables().open("forg", "forg", "sorszam");
    tables().open("forgtet", "forgtet", "sorszam");
    tables().open("forghely", "forghely", "forghely");
    tables().kinyit("ceg");
    if (state_.vanbno) tables().open("bnotorzs", "bnotorzs", "bno");
    completeKorrtip(session_, korrtip());
    // Private to this workstation: a shared folder would let two workstations overwrite each
    // other's copies while both have the form open.
    workTermek_ = workDir_.filePath(QStringLiteral("cik_termek.dbf")).toStdString();
    workDij_ = workDir_.filePath(QStringLiteral("cik_dij.dbf")).toStdString();
    writeItemWorkCopies(session_.table("cikkek"), workDir_.path().toStdString());
    tables().open(workTermek_, "cik_termek", "cikknev");
    tables().open(workDij_, "cik_dij", "cikknev");
    edit_ = std::make_unique<PrescriptionEdit>(forg(), forgtet(), session_.table("cikkek"),
                                               ui::messageBoxes());
    edit_->setFundSource(&session_.table("micikkek"));
}

// The order follows who uses whom: gomb_ was given a pointer to runtime_, and edit_ was given the
// tables, so each goes before what it relies on. Unfinished changes are rolled back before the
// tables close.
void EntryForm::release() {
    gomb_.reset();
    runtime_.reset();
    edit_.reset();
    try {
        session_.rollbackAll();
        tables().closeAll();
    } catch (...) { // runs in the destructor; the session closes what is left at the end
    }
}

store::Table& EntryForm::forg() {
    return session_.table("forg");
}
store::Table& EntryForm::forgtet() {
    return session_.table("forgtet");
}
store::Table& EntryForm::korrtip() {
    return session_.table("korrtip");
}

core::Date EntryForm::tbzar() {
    return committedTbzar(session_.table("ceg"));
}

// bnotorzs is looked up with find() and not table(), because openTables() opens it only when
// vanbno is set.
SaveContext EntryForm::saveContext() {
    return {session_.table("ceg"), state_.vanbno, session_.find("bnotorzs")};
}

// False as long as gomb_ does not exist, so it can be called while the form is still being built.
bool EntryForm::editing() const {
    return gomb_ && gomb_->state() != Unigomb::State::Browsing;
}

void EntryForm::build() {
    auto* layout = new QVBoxLayout(this);
    auto* header = new QWidget(this);
    buildHeader(header);
    layout->addWidget(header);
    auto* lines = new QWidget(this);
    buildLines(lines);
    layout->addWidget(lines, 1);

    // The runtime must exist before Unigomb, which receives it, and is filled with the field rules
    // first.
    runtime_ = std::make_unique<ui::FormRuntime>(this);
    addFieldRules();
    gomb_ = std::make_unique<Unigomb>(this, session_, "forg", *this, runtime_.get());
    layout->addWidget(gomb_.get());

    // Every record button runs under the screen's catch; Save, Undo and Find do more than the
    // framework's own steps.
    void (Unigomb::*const steps[Unigomb::ButtonCount])() = {
        &Unigomb::top,  &Unigomb::prev,      &Unigomb::next,   &Unigomb::last,
        &Unigomb::find, &Unigomb::newRecord, &Unigomb::modify, &Unigomb::remove,
        &Unigomb::save, &Unigomb::undo,      &Unigomb::print,  &Unigomb::cancel};
    for (int b = 0; b < Unigomb::ButtonCount; ++b) {
        QAbstractButton* button = gomb_->button(Unigomb::Button(b));
        // Unigomb's own connection is cut first; otherwise one click would run its step and the
        // action below.
        QObject::disconnect(button, &QAbstractButton::clicked, gomb_.get(), nullptr);
        // The step is captured by value, so each button keeps its own. The table above must
        // therefore stay in the order of Unigomb::Button, whose values index it.
        std::function<void()> action = [this, step = steps[b]] { (gomb_.get()->*step)(); };
        if (b == Unigomb::Gomb_Save) action = [this] { save(); };
        if (b == Unigomb::Gomb_Undo) action = [this] { undo(); };
        if (b == Unigomb::Gomb_Find) action = [this] { findPrescription(); };
        on(button, &QAbstractButton::clicked, action);
    }
    on(felvitel_, &QPushButton::clicked, [this] { addLine(); });
    on(torles_, &QPushButton::clicked, [this] { deleteLine(); });
    on(szin_, &QPushButton::clicked, [this] { switchColour(); });
    on(cikval_, &QPushButton::clicked, [this] { switchItemMaster(); });

    // Another workstation may add newer prescriptions while this one browses: Next and Last
    // follow them.
    auto* navigation = new QTimer(this);
    navigation->setInterval(1000);
    on(navigation, &QTimer::timeout, [this] {
        // Left alone during an edit, while the form is hidden and when there is no prescription.
        if (!editing() && isVisible() && forg().hasRecord()) gomb_->aaaa_checkmovebutton();
    });
    navigation->start();

    forg().setOrder("sorszam");
    // The form opens on the last prescription in number order.
    forg().goBottom();
    sorszam_->setEnabled(false);
    gomb_->initialize();
    for (QWidget* w : {static_cast<QWidget*>(felvitel_), static_cast<QWidget*>(torles_)})
        w->setEnabled(false);
    refresh_form();
}

// Gives the label that shows one of the three header totals, and null for another field name.
QLabel* EntryForm::totalsLabel(std::string_view field) const {
    if (field == "sertek") return sertek_;
    if (field == "stbtam") return stbtam_;
    if (field == "sterit") return sterit_;
    return nullptr;
}

// Column 7 holds the button that showLines() put there; the result is null for a row that has
// none.
QPushButton* EntryForm::prescribedItemButton(int row) const {
    return qobject_cast<QPushButton*>(grid_->cellWidget(row, 7));
}

// --- showing ---------------------------------------------------------------------------------

void EntryForm::refresh_form() {
    // Does nothing until both parts exist, as they do not during construction. showLines() leaves
    // forgtet on the last line it drew, so the first line is sought again before its fields are
    // shown.
    if (!gomb_ || !edit_) return;
    showHeader();
    showLines();
    showTotals();
    edit_->goFirstLine();
    showLine();
}

void EntryForm::showTotals() {
    store::Table& t = forg();
    const bool has = t.hasRecord();
    sertek_->setText(has ? amountText(t.number("sertek")) : QString());
    stbtam_->setText(has ? amountText(t.number("stbtam")) : QString());
    sterit_->setText(has ? amountText(t.number("sterit")) : QString());
}

void EntryForm::showLines() {
    std::vector<uint32_t> recnos;
    // The record numbers are gathered first and then visited one by one; without a current
    // prescription the list is empty and the grid is cleared.
    if (forg().hasRecord()) recnos = edit_->lineRecnos();
    grid_->setRowCount(int(recnos.size()));
    store::Table& t = forgtet();
    int row = 0;
    for (uint32_t r : recnos) {
        t.goTo(r);
        const QString cells[] = {qs(t.trimmed("cikknev")),      numberText(t.number("menny")),
                                 qs(t.trimmed("kisz")),         amountText(t.number("ertek")),
                                 amountText(t.number("tbtam")), amountText(t.number("terit")),
                                 qs(t.trimmed("gyartszam")),    QString(),
                                 qs(t.trimmed("korr")),         qs(core::trim(t.text("tbsz")))};
        const std::string fcikk = t.trimmed("fcikk");
        // A line turns red when fcikk is filled in and differs from cikk; a blank fcikk never
        // colours it.
        const bool red = !fcikk.empty() && !core::sameText(fcikk, t.text("cikk"));
        for (int c = 0; c < 10; ++c) {
            auto* item = new QTableWidgetItem(cells[c]);
            // Every cell carries the record number of its line, so a grid cell can be traced back
            // to forgtet.
            item->setData(Qt::UserRole, r);
            if (c == 1 || (c >= 3 && c <= 5) || c == 9)
                item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            if (red) item->setForeground(QColor(0xc0, 0x28, 0x1e));
            grid_->setItem(row, c, item);
        }
        // A row keeps its button from one prescription to the next: a replaced cell widget
        // would only go when the event loop comes round, and show until then.
        auto* button = qobject_cast<QPushButton*>(grid_->cellWidget(row, 7));
        if (!button) {
            button = new QPushButton(QStringLiteral("Felírt cikk"));
            button->setFocusPolicy(Qt::NoFocus);
            // The button remembers its row and not a record, which is why it can serve the next
            // prescription shown in the same row.
            on(button, &QPushButton::clicked, [this, row] { prescribedItem(row); });
            grid_->setCellWidget(row, 7, button);
        }
        button->setEnabled(editing());
        ++row;
    }
    if (row > 0) grid_->selectRow(0);
}

void EntryForm::setBold(bool bold) {
    for (QPushButton* b : {felvitel_, torles_}) {
        QFont f = b->font();
        f.setBold(bold);
        b->setFont(f);
    }
}

void EntryForm::setAmountCaption() {
    const char* caption = "Javítás (Ft)";
    // A rental wins over a permit when both hold; with neither, the repair caption stays.
    if (edit_->rental())
        caption = "Kölcsönzés (Ft)";
    else if (edit_->permit())
        caption = "Eng. tám. (Ft)";
    amountCaption_->setText(QString::fromUtf8(caption));
}

void EntryForm::enableHeaderForTitle() {
    const int jog = edit_->jog();
    // kgyszam can be filled in only for the jog values 3, 7 and 8, and here only during an edit.
    kgyszam_->setEnabled(editing() && (jog == 3 || jog == 7 || jog == 8));
}

void EntryForm::enableFormType() {
    const std::string orszag = edit_->text("orszag");
    const bool hungarian = domain::isHungarianPatient(orszag);
    // For a Hungarian patient the form type does not apply: a value left from an earlier country
    // is cleared in the record and in the combo box together, so the two cannot differ.
    if (hungarian && editing() && !edit_->text("nyomtip").empty()) {
        forg().replace("nyomtip", std::string());
        setComboCode(nyomtip_, "");
    }
    nyomtip_->setEnabled(editing() && !hungarian);
}

void EntryForm::enableHeaderForKind() {
    // Called as the edit starts, before the framework counts the form as editing.
    const int jog = edit_->jog();
    kgyszam_->setEnabled(jog == 3 || jog == 7 || jog == 8);
    enableFormType();
    const std::string orszag = edit_->text("orszag");
    // enableFormType() has just disabled this field, as editing() is still false at this point, so
    // it is set again from the country alone: a blank country or "348" keeps it off, others turn
    // it on.
    nyomtip_->setEnabled(!(orszag.empty() || orszag == "348"));
    egyengtip_->setEnabled(edit_->permit());
    kolcsho_->setEnabled(!edit_->repair());
    kolcsaktho_->setEnabled(!edit_->repair());
}

void EntryForm::lineFieldsEnabled(bool on) {
    for (QWidget* w :
         std::initializer_list<QWidget*>{menny_, tbsz_, gyartszam_, amount_, lineKorr_})
        w->setEnabled(on);
}

// --- the framework's hooks -------------------------------------------------------------------

bool EntryForm::append_before_function() {
    // A new prescription starts without the serial number remembered from earlier lines and is not
    // a re-record.
    edit_->working().rememberedSerial.clear();
    autofelv_ = false;
    return true;
}

// Prepares the form once Unigomb has begun a new prescription. When no further number can be given
// out, the new record is undone and none of the set-up below takes place.
void EntryForm::set_etc_control() {
    try {
        prefillNewPrescription(forg(), today_);
    } catch (const domain::SorszamOverflow& e) {
        ui::messageBoxes().error(e.what(), "Hiba");
        gomb_->undo();
        return;
    }
    showHeader();
    enableHeaderForKind();
    setBold(true);
    cikval_->setVisible(false);
    felvitel_->setEnabled(true);
    torles_->setEnabled(true);
    // "1" marks a new prescription and "2" a modification; the mark is cleared when the edit ends.
    trk_ = "1";
    edit_->working().amount = store::Decimal();
    autofelv_ = false;
    rememberedKorr_ = edit_->correction();
    cikknev_->setEnabled(false);
    // The line fields start disabled for a new prescription, while a modification enables them at
    // once, since it cannot begin without a line.
    lineFieldsEnabled(false);
    lineKorr_->setVisible(false);
    lineKorrCaption_->setVisible(false);
    showLines();
}

// Decides whether a modification may begin. A plain one is refused in a closed period and when the
// prescription has no lines. A re-record skips the period check, because it goes on to edit a copy
// made here under another number. Each refusal of a re-record also clears autofelv_.
bool EntryForm::modify_before_function() {
    if (!autofelv_ && core::refuseClosedPeriod(edit_->date("datum"), tbzar(), ui::messageBoxes()))
        return false;
    if (!edit_->goFirstLine()) {
        ui::messageBoxes().error(kNoLinesOnModify, "Hiba");
        autofelv_ = false;
        return false;
    }
    if (autofelv_) {
        std::string number;
        try {
            number = makeRerecordCopy(session_, *edit_);
        } catch (const domain::SorszamOverflow& e) {
            ui::messageBoxes().error(e.what(), "Hiba");
            autofelv_ = false;
            return false;
        }
        ui::messageBoxes().information(rerecordNotice(number), "");
        // The copy is a different prescription from the one on the screen, so everything is shown
        // anew before the edit starts.
        refresh_form();
    }
    return true;
}

void EntryForm::set_etc_control2() {
    enableHeaderForKind();
    rememberedKorr_ = edit_->correction();
    lineKorr_->setVisible(edit_->correction());
    lineKorrCaption_->setVisible(edit_->correction());
    setBold(true);
    cikval_->setVisible(false);
    felvitel_->setEnabled(true);
    torles_->setEnabled(true);
    trk_ = "2";
    // The row buttons were drawn while the form was still browsing, and so disabled; they are
    // enabled here without redrawing the grid.
    for (int r = 0; r < grid_->rowCount(); ++r)
        if (auto* b = prescribedItemButton(r)) b->setEnabled(true);
    cikknev_->setEnabled(false);
    lineFieldsEnabled(true);
    // The line fields must show the record forgtet stands on, so the first line is made current
    // before they are filled.
    edit_->goFirstLine();
    showLine();
}

bool EntryForm::append_after_function() {
    return saveEdit();
}

bool EntryForm::modify_after_function() {
    return saveEdit();
}

bool EntryForm::saveEdit() {
    // The rules commit the edit themselves (a new number must be settled under the lock held
    // to the commit): the framework's own commit then finds nothing left to write.
    saved_ = savePrescription(session_, *edit_, saveContext());
    // The result stays in saved_ even when the save is refused, and save() reads the reason from
    // it. The remembered serial number is dropped only after success, so a refused save keeps it
    // for the continued edit.
    if (!saved_->saved()) return false;
    edit_->working().rememberedSerial.clear();
    return true;
}

bool EntryForm::delete_function() {
    autofelv_ = false;
    // The lines and the header go in one commit, so no line is ever left without its header;
    // the framework's own delete of the header after this changes nothing more.
    const uint32_t header = forg().recno();
    session_.begin();
    try {
        deletePrescription(*edit_);
        session_.commit();
    } catch (...) {
        // A failure part way takes back the lines already deleted, then goes on to the caller.
        session_.rollbackAll();
        throw;
    }
    // Returns to the header noted before the deletion, so that the step which follows works on the
    // same record.
    forg().goTo(header);
    return true;
}

bool EntryForm::find_function() {
    autofelv_ = false;
    if (!links_.find) {
        ui::messageBoxes().information("A keresés ebben a változatban még nem érhető el.", "");
        return true;
    }
    store::Table& t = forg();
    const uint32_t here = t.recno();
    const std::string chosen = links_.find();
    // "*" asks for a re-record of the prescription found. A blank answer means nothing was chosen,
    // and the table returns to where it stood; after other answers it stays where the search left
    // it.
    if (chosen == "*") {
        autofelv_ = true;
    } else if (core::isBlank(chosen) && here) {
        t.goTo(here);
    }
    return true;
}

bool EntryForm::print_function() {
    autofelv_ = false;
    if (!links_.print) {
        ui::messageBoxes().information("A lista ebben a változatban még nem érhető el.", "");
        return true;
    }
    links_.print();
    return true;
}

// --- Save and Undo ---------------------------------------------------------------------------

bool EntryForm::leaveFieldFor(QWidget* button) {
    // As a click does: the field is left first, and its check may keep the cursor there.
    button->setFocus(Qt::OtherFocusReason);
    // False when the check refuses the field's content, and then save() stops before anything is
    // written.
    return runtime_->validateFocused();
}

// Leaves the current field, lets Unigomb run its checks and the save hook, and then acts on the
// result in saved_. That is emptied beforehand, so finding it empty afterwards means the hook was
// not reached.
void EntryForm::save() {
    if (!editing() || !leaveFieldFor(gomb_->button(Unigomb::Gomb_Save))) return;
    saved_.reset();
    gomb_->save();       // the fields' checks, then the hook after saving, which saves
    if (!saved_) return; // a field check refused the save
    const SaveResult result = *saved_;
    saved_.reset();
    switch (result.check) {
    case SaveCheck::Ready:
        break;
    // The edit goes on after field errors, with the cursor in the lines. A missing fund item ends
    // it through abandonEdit(), and the remaining refusals put the focus on Undo.
    case SaveCheck::FieldErrors:
        grid_->setFocus();
        refresh_form();
        return;
    case SaveCheck::FundItemMissing:
        abandonEdit();
        return;
    default:
        gomb_->button(Unigomb::Gomb_Undo)->setFocus();
        refresh_form();
        return;
    }
    trk_.clear();
    autofelv_ = false;
    setBold(false);
    cikval_->setVisible(true);
    felvitel_->setEnabled(false);
    torles_->setEnabled(false);
    // The notice comes after the buttons are back in their browsing state, and only when the save
    // had to give a different number.
    if (result.renumbered) ui::messageBoxes().information(renumberedNotice(*result.renumbered), "");
    refresh_form();
}

void EntryForm::abandonEdit() {
    gomb_->undo();
    setBold(false);
    trk_.clear();
    cikval_->setVisible(true);
    felvitel_->setEnabled(false);
    torles_->setEnabled(false);
    // The copy of a re-record was made before the edit began, so undoing the edit does not remove
    // it; it is deleted separately, after the undo.
    if (autofelv_) {
        removeRerecordCopy(session_, *edit_);
        autofelv_ = false;
    }
    refresh_form();
}

// Asks first only for a new prescription that already has lines; an empty one and a modification
// are undone at once.
void EntryForm::undo() {
    if (!editing()) return;
    // One key must not throw away a new prescription whose lines were typed in.
    if (gomb_->state() == Unigomb::State::Appending && !edit_->lineRecnos().empty() &&
        !ui::messageBoxes().question(kUndoQuestion, "Visszaállítás", core::Messages::Answer::No))
        return;
    abandonEdit();
}

void EntryForm::findPrescription() {
    if (editing()) return;
    gomb_->find();
    // A re-record is the modification of the prescription just found, begun at once.
    if (autofelv_) gomb_->modify();
    // When the modification did not begin, the mark is dropped; left set, it would let a later
    // plain Modify skip the closed period check and make a copy.
    if (!editing()) autofelv_ = false;
}

// --- buttons of the form ---------------------------------------------------------------------

void EntryForm::switchColour() {
    coloured_ = !coloured_;
    // The rule is tied to the object name "forg" set in the constructor, so renaming the form
    // would switch the colour off; an empty style sheet brings back the normal look.
    setStyleSheet(coloured_ ? QStringLiteral("QDialog#forg { background: #e8f0e0; }") : QString());
}

// Not available during an edit, whose lines rely on the current item table. After the choice edit_
// is given cikkek again, so that it works with the table as the session now holds it.
void EntryForm::switchItemMaster() {
    if (editing() || !links_.chooseItemMaster) return;
    aktcik_ = links_.chooseItemMaster(aktcik_);
    edit_->setItems(session_.table("cikkek"));
    aktcikLabel_->setText(qs(aktcik_));
}

} // namespace wz::prescriptions
