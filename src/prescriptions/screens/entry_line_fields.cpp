// The lines of a prescription on the entry form: adding, picking the item, the line fields'
// checks, deleting a line and the prescribed item.
#include "core/domain/item.h"
#include "core/domain/money.h"
#include "core/rules/code_lists.h"
#include "core/rules/text.h"
#include "core/store/session.h"
#include "core/ui/field_formats.h"
#include "core/ui/message_boxes.h"
#include "prescriptions/entry_tables.h"
#include "prescriptions/screens/entry_form.h"
#include "prescriptions/screens/entry_widgets.h"
#include "prescriptions/subsidy.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>

namespace wz::prescriptions {

using store::Decimal;
using ui::Leave;
using ui::qs;

namespace {

core::Messages& say() {
    return ui::messageBoxes();
}

constexpr const char* kTbszHelp =
    "HM,ÜB,KGY jogcímeknél a termék/ref.termék normatív támogatási %-a,\n"
    "emelt,kiemelt,kettős jogcímeknél a jogcím szerinti támogatási %\nírandó be!";
constexpr const char* kEtbftHelp =
    "HM,ÜB,KGY jogcímeknél a termék/ref.termék normatív támogatása,\n"
    "emelt,kiemelt,kettős jogcímeknél a jogcím szerinti támogatás\nírandó be!";
constexpr const char* kSerialMissing = "A gyárt.szám kitöltése kötelező!\n\nEgyedi gyártás, "
                                       "javítás, kölcsönzés, ill.\n50000 Ft bruttó támogatás "
                                       "esetén bizonyos ISO kódoknál!";

// Accepts a decimal comma as well as a point: "1,5" is parsed as "1.5". Text that cannot be parsed
// gives a default Decimal, not an error.
Decimal typedNumber(const QLineEdit* e) {
    QString t = e->text().trimmed();
    t.replace(QLatin1Char(','), QLatin1Char('.'));
    const auto d = Decimal::parse(t.toStdString());
    return d ? *d : Decimal();
}

// An amount that is missing or unreadable counts as 0, which repairAmountProblem then judges
// against the quantity.
Decimal typedAmount(const ui::AmountEdit* e) {
    const auto a = e->amount();
    return Decimal(a ? *a : 0, 2);
}

bool negative(const Decimal& d) {
    return d.units() < 0;
}

} // namespace

// Tells whether forgtet stands on a usable line of this prescription. The order of the tests
// matters: the records must exist before their fields are read, and equal sorszam values show that
// the line belongs to the current header.
bool EntryForm::onLine() {
    store::Table& t = forgtet();
    // A line just added has no item until its name is left; its other fields wait for it.
    return forg().hasRecord() && t.hasRecord() && !t.deleted() &&
           core::sameText(t.text("sorszam"), forg().text("sorszam")) &&
           !core::isBlank(t.text("cikk"));
}

bool EntryForm::materialLine() {
    const uint32_t here = forgtet().recno();
    const auto lines = edit_->lineRecnos();
    edit_->goLine(here);
    return edit_->repair() && !lines.empty() && here == lines.front();
}

// Needs at least two lines, since a single line of a repair is the material line.
bool EntryForm::labourLine() {
    const uint32_t here = forgtet().recno();
    const auto lines = edit_->lineRecnos();
    edit_->goLine(here);
    return edit_->repair() && lines.size() > 1 && here != lines.front();
}

// Selects the line again after the grid and totals are redrawn, so that showLine works on the
// given line and not on wherever the redraws left the table.
void EntryForm::showLineChanged(uint32_t line) {
    showLines();
    showTotals();
    edit_->goLine(line);
    showLine();
}

// Appends an empty line and opens it for editing. The focus ends in the item name, because
// leaveItemName either fills the line with an item or removes it. The field being left must first
// agree to be left.
void EntryForm::addLine() {
    if (!editing() || !leaveFieldFor(felvitel_)) return;
    const auto lines = edit_->lineRecnos();
    // Counts the lines before the new one is added, so 0 means the new line will be the first.
    tetszam_ = int(lines.size());
    // The support code of the first line is kept in the working data, from where leaveItemName
    // copies it to the labour line of a repair.
    if (!lines.empty()) {
        edit_->goLine(lines.front());
        edit_->working().repairSupportCode = forgtet().text("tbsz");
    }
    // A repair consists of one material line and one labour line, so a third is refused before
    // anything is appended.
    if (edit_->repair() && tetszam_ >= 2) {
        say().warning("Javításnál nem lehet 2 tételnél több!", "Hiba");
        return;
    }
    edit_->appendLine();
    // The record number is noted at once, because redrawing the grid may move the table away from
    // the new line.
    const uint32_t added = forgtet().recno();
    showLines();
    edit_->goLine(added);
    showLine();
    cikknev_->setEnabled(true);
    lineFieldsEnabled(true);
    // The amount and etbft are typed on the material line, so they are offered for the first line;
    // on the second they are hidden and the support code is locked.
    if (edit_->repair()) {
        const bool first = tetszam_ == 0;
        amountCaption_->setText(QStringLiteral("Javítás (Ft)"));
        amountCaption_->setVisible(first);
        amount_->setVisible(first);
        amount_->setEnabled(first);
        tbsz_->setEnabled(first);
        etbft_->setVisible(first);
        etbft_->setEnabled(first);
        maxSupportCaption_->setVisible(true);
        maxSupport_->setVisible(true);
    }
    // For the first line in mode "1", an fttt beginning with 2, 3 or 4 is looked up and its name
    // offered. If no item is found the field stays empty.
    if (tetszam_ == 0 && trk_ == "1") {
        const std::string fttt = edit_->text("fttt");
        if (!fttt.empty() && (fttt[0] == '2' || fttt[0] == '3' || fttt[0] == '4')) {
            const auto item = domain::lookupItem(edit_->items(), fttt);
            cikknev_->setText(item ? qs(item->cikknev) : QString());
        }
    }
    cikknev_->setFocus(Qt::OtherFocusReason);
}

// Deletes the record forgtet stands on, so the caller must have selected the right line. If
// another line remains it becomes the current one, otherwise the line fields are disabled.
void EntryForm::removeAddedLine() {
    forgtet().deleteRecord();
    cikknev_->clear();
    cikknev_->setEnabled(false);
    if (!edit_->goFirstLine()) lineFieldsEnabled(false);
    showLines();
    showTotals();
    showLine();
}

// Turns the typed text into an item and copies its data to the new line. Empty text, a cancelled
// pick, an unknown code or a refusal by jogvizs removes the line and returns to the add button.
// The field is disabled once a line has been calculated, which makes this handler pass at once.
Leave EntryForm::leaveItemName() {
    if (!editing() || !cikknev_->isEnabled()) return Leave::accept();
    const std::string typed = lineText(cikknev_);
    if (typed.empty()) {
        removeAddedLine();
        return Leave::moveTo(felvitel_);
    }
    const uint32_t line = forgtet().recno();
    store::Table* source = &edit_->items();
    const bool repair = edit_->repair();
    // Repairs take their items from two other tables: cik_termek for the material line and cik_dij
    // for the labour line.
    const bool first = materialLine();
    if (repair) source = &session_.table(first ? "cik_termek" : "cik_dij");
    std::string code;
    // With a picker linked, the user's choice decides. Without one, the typed text must itself be
    // an item code.
    if (links_.pickItem) {
        code = links_.pickItem(typed, *source);
    } else if (domain::lookupItem(*source, typed)) {
        code = typed;
    }
    code = std::string(core::trim(code));
    // Picking may move the line table, so the line is selected again before jogvizs runs, and once
    // more after it, before the fields are written.
    edit_->goLine(line);
    const auto item = code.empty() ? std::nullopt : domain::lookupItem(*source, code);
    if (!item || !jogvizs(*edit_, code)) {
        edit_->goLine(line);
        removeAddedLine();
        return Leave::moveTo(felvitel_);
    }
    edit_->goLine(line);
    store::Table& t = forgtet();
    t.replace("kisz", item->kisz);
    t.replace("cikk", item->cikk);
    t.replace("cikknev", item->cikknev);
    t.replace("far", item->far.toDecimal());
    t.replace("tbar", item->tbar.toDecimal());
    t.replace("tbft", item->tbft.toDecimal());
    t.replace("tbsz", item->tbsz);
    t.replace("afa", item->afa);
    // The etbft and etbar fields start from the item's ordinary support values; the repair branch
    // below may replace etbft.
    t.replace("etbft", item->tbft.toDecimal());
    t.replace("etbar", item->tbar.toDecimal());
    t.replace("menny", Decimal());
    t.replace("gyartszam", std::string());
    t.replace("tip", std::string("A"));
    if (repair) {
        // A support code that is empty or has the value 0 is stored as "000". The leading "0"
        // keeps std::stoi from throwing on a code without digits.
        if (core::trim(item->tbsz).empty() ||
            std::stoi("0" + std::string(core::trim(item->tbsz))) == 0)
            t.replace("tbsz", std::string("000"));
        if (first) {
            // The prices of the material line are reset here, because its amount is typed by the
            // user and stored by leaveAmount.
            for (const char* f : {"far", "tbar", "tbft"}) t.replace(f, Decimal());
            // For a datum of 1 January 2013 or later, a tax code of 5 becomes 27 on the material
            // line; earlier dates keep the item's code. Codes are three characters wide, hence the
            // leading blanks in the comparison.
            if (edit_->date("datum") >= core::Date(2013, 1, 1) && t.text("afa") == "  5")
                t.replace("afa", std::string(" 27"));
        } else {
            // The labour line takes the support code that addLine saved from the material line,
            // and the serial number last accepted in leaveGyartszam. Tip "D" marks it, so that
            // later serial changes can reach it.
            t.replace("tbsz", edit_->working().repairSupportCode);
            t.replace("tip", std::string("D"));
            t.replace("gyartszam", edit_->working().rememberedSerial);
        }
        const int jog = edit_->jog();
        // In a repair, jog 5 and 8 take the item's r100ft and jog 6 and 7 its r90ft. Other codes
        // keep the tbft copied above.
        if (jog == 5 || jog == 8) t.replace("etbft", item->r100ft.toDecimal());
        if (jog == 6 || jog == 7) t.replace("etbft", item->r90ft.toDecimal());
    }
    showLines();
    edit_->goLine(line);
    showLine();
    if (item->egyedi && edit_->text("munkalap").empty())
        say().warning("Egyedi gyártású termék esetén a munkalap kitöltése kötelező!", "Hiba");
    return Leave::moveTo(menny_);
}

// Stores the quantity, checks it, and calculates the line where nothing more has to be typed for
// that. The quantity is stored before the checks, so a refused value is in the record while the
// focus is held.
Leave EntryForm::leaveMenny() {
    if (!editing() || !onLine()) return Leave::accept();
    const uint32_t line = forgtet().recno();
    if (!jogvizs(*edit_)) {
        abandonEdit();
        return Leave::accept();
    }
    const Decimal menny = typedNumber(menny_);
    forgtet().replace("menny", menny);
    const bool repair = edit_->repair();
    // Zero is allowed in a repair, where it can mean that no material was used.
    if (menny.isZero() && !repair) {
        say().warning("A mennyiség nem lehet 0!", "Hiba");
        return Leave::stay();
    }
    // The worksheet prefix depends on the item of the line, so for a rental the number is built
    // again here, replacing what munkalap held.
    if (edit_->rental()) {
        const std::string v = worksheetPrefix() + "000001";
        forg().replace("munkalap", v);
        munkalap_->setText(qs(v));
    }
    // A material line without quantity must not carry prices; repairAmountProblem applies the same
    // rule to the typed amount.
    if (menny.isZero() && materialLine())
        for (const char* f : {"far", "tbar", "tbft"}) forgtet().replace(f, Decimal());
    edit_->goLine(line);
    if (negative(menny) && !edit_->correction()) {
        say().warning("Negatív mennyiség csak korrekció kiválasztásával lehet!", "Hiba");
        return Leave::stay();
    }
    const Decimal hundred(100, 0);
    // Quantities beyond 100 in either direction need consent: 100 passes, 101 and -101 ask. No is
    // the default and holds the focus.
    if ((menny > hundred || -menny > hundred) &&
        !say().question("Biztos jó a mennyiség?", "Hiba", core::Messages::Answer::No))
        return Leave::stay();
    const bool labour = labourLine();
    // Ordinary lines and labour lines can be calculated now. A material line, or a line under a
    // permit outside a repair, is calculated in leaveAmount, once its amount is known.
    if ((!repair && !edit_->permit()) || labour) {
        tbszamol(*edit_);
        summaft(*edit_);
        edit_->goLine(line);
        // The labour charge is checked after the calculation, as artam_vizs runs on the calculated
        // line. If it is refused, the line is removed and the sums are made again without it.
        if (labour && !artam_vizs(*edit_)) {
            edit_->goLine(line);
            removeAddedLine();
            summaft(*edit_);
            showTotals();
            return Leave::moveTo(felvitel_);
        }
        cikknev_->setEnabled(false);
    }
    showLineChanged(line);
    return Leave::accept();
}

// Offers the last accepted serial number in an empty field. It is selected as a whole, so typing
// replaces it.
bool EntryForm::enterGyartszam() {
    if (editing() && gyartszam_->text().trimmed().isEmpty())
        gyartszam_->setText(qs(edit_->working().rememberedSerial));
    gyartszam_->selectAll();
    return true;
}

// Stores the serial number, looks for a duplicate line and passes the number on to the labour
// lines of a repair. If gysz_ell reports it missing, the user is warned and may go on, but nothing
// is stored.
Leave EntryForm::leaveGyartszam() {
    if (!editing() || !onLine()) return Leave::accept();
    const std::string number = lineText(gyartszam_);
    if (number.find(',') != std::string::npos) {
        say().warning("Hibás karakterek a gyártási számban!", "Hiba");
        return Leave::stay();
    }
    if (gysz_ell(*edit_, number)) {
        say().warning(kSerialMissing, "Hiba");
        return Leave::accept();
    }
    const uint32_t line = forgtet().recno();
    forgtet().replace("gyartszam", number);
    const std::string cikk = edit_->lineText("cikk");
    // The current line already holds the number and is counted too, so 1 means no duplicate and 2
    // means another line has the same item and number.
    int same = 0;
    for (uint32_t r : edit_->lineRecnos()) {
        edit_->goLine(r);
        if (core::sameText(edit_->lineText("cikk"), cikk) &&
            core::sameText(edit_->lineText("gyartszam"), number))
            ++same;
    }
    edit_->goLine(line);
    if (same > 1) {
        say().warning("Ezen a vényen van már ilyen tétel!\nCikk=" + cikk +
                          "     Gyári szám=" + number,
                      "Hiba");
        // A duplicate removes the line just entered, not the earlier one, and the rest are
        // recalculated.
        forgtet().deleteRecord();
        edit_->goFirstLine();
        recomputeAll(*edit_);
        refresh_form();
        return Leave::moveTo(felvitel_);
    }
    edit_->working().rememberedSerial = number;
    // The labour line of a repair belongs to the same device, so lines with tip "D" get the new
    // number as well.
    if (edit_->repair())
        for (uint32_t r : edit_->lineRecnos()) {
            edit_->goLine(r);
            if (edit_->lineText("tip") == "D") forgtet().replace("gyartszam", number);
        }
    edit_->goLine(line);
    showLines();
    edit_->goLine(line);
    // The line is finished here unless this is a correction, where the focus goes on normally so
    // that the correction code can be entered.
    if (!edit_->correction()) return Leave::moveTo(felvitel_);
    return Leave::accept();
}

// Checks that quantity and value on a material line are either both zero or both non-zero.
// Quantity 1 with value 0, or quantity 0 with value 500, sends the user back to the quantity; a
// negative value holds the focus. An empty result means the value may be stored.
std::optional<Leave> EntryForm::repairAmountProblem(const Decimal& value) {
    if (!materialLine()) return std::nullopt;
    const Decimal menny = edit_->lineNumber("menny");
    if (!menny.isZero() && value.isZero()) {
        say().warning("A mező kitöltése kötelező, ha mennyiséget is megadott!", "Hiba");
        return Leave::moveTo(menny_);
    }
    if (menny.isZero() && !value.isZero()) {
        say().warning("A mező tartalma csak 0 lehet, ha a mennyiség=0!", "Hiba");
        return Leave::moveTo(menny_);
    }
    if (negative(value)) {
        say().warning("A mező tartalma nem lehet negatív!", "Hiba");
        return Leave::stay();
    }
    return std::nullopt;
}

Leave EntryForm::leaveAmount() {
    if (!editing() || !onLine()) return Leave::accept();
    const Decimal amount = typedAmount(amount_);
    if (auto problem = repairAmountProblem(amount)) return *problem;
    const uint32_t line = forgtet().recno();
    // The amount is also kept in the working data, because leaveTbsz writes it back to far and
    // tbar before it calculates again.
    edit_->working().amount = amount;
    if (edit_->repair()) {
        forgtet().replace("far", amount);
        forgtet().replace("tbar", amount);
    }
    tbszamol(*edit_);
    summaft(*edit_);
    cikknev_->setEnabled(false);
    showLineChanged(line);
    return Leave::accept();
}

// The help text is shown while the maximum support is hidden; leaveTbsz reverses this once the
// code is accepted.
bool EntryForm::enterTbsz() {
    help_->setPlainText(QString::fromUtf8(kTbszHelp));
    help_->setVisible(true);
    maxSupport_->setVisible(false);
    tbsz_->selectAll();
    return true;
}

// Accepts a code found in kXtamsz with a value above 0. Hiding the help comes first, so it also
// disappears when there is no line to check.
Leave EntryForm::leaveTbsz() {
    help_->setVisible(false);
    if (!editing() || !onLine()) return Leave::accept();
    std::string code(core::trim(tbsz_->text().toStdString()));
    // Pads the code on the left to three characters, as the list is compared with the padded form:
    // "50" becomes " 50" and "5" becomes "  5". Longer text is left as typed.
    code.insert(0, code.size() < 3 ? 3 - code.size() : 0, ' ');
    forgtet().replace("tbsz", code);
    bool known = false;
    for (auto c : core::kXtamsz) known = known || c == code;
    const int value = std::atoi(code.c_str());
    if (!(value > 0 && known)) {
        help_->setVisible(true);
        say().warning("Hibás TB %", "Hiba");
        return Leave::stay();
    }
    const uint32_t line = forgtet().recno();
    // Puts the typed amount back into the prices, so that the new percentage is applied to it and
    // not to values from an earlier calculation.
    if (edit_->repair()) {
        forgtet().replace("far", edit_->working().amount);
        forgtet().replace("tbar", edit_->working().amount);
    }
    if (edit_->repair() || edit_->rental()) {
        tbszamol(*edit_);
        summaft(*edit_);
        showLines();
        showTotals();
        edit_->goLine(line);
    }
    maxSupport_->setVisible(edit_->repair());
    return Leave::accept();
}

bool EntryForm::enterEtbft() {
    help_->setPlainText(QString::fromUtf8(kEtbftHelp));
    help_->setVisible(true);
    maxSupport_->setVisible(false);
    return true;
}

// Stores the support typed for the line. Without a line to edit it still hides the help that
// enterEtbft opened and restores the maximum support field.
Leave EntryForm::leaveEtbft() {
    if (!editing() || !onLine()) {
        help_->setVisible(false);
        maxSupport_->setVisible(forg().hasRecord() && edit_->repair());
        return Leave::accept();
    }
    const Decimal value = typedAmount(etbft_);
    if (auto problem = repairAmountProblem(value)) return *problem;
    forgtet().replace("etbft", value);
    help_->setVisible(false);
    maxSupport_->setVisible(edit_->repair());
    // The maximum is worked out after etbft has been stored, so the figure shown belongs to the
    // value just typed.
    if (materialLine())
        maxSupport_->setText(
            qs(core::trim(domain::round2(maxClaimableSupport(*edit_)).toString())));
    return Leave::accept();
}

// In a correction each line needs a code. An empty field opens the chooser, which gets javitas and
// the line's tip; a typed code must exist in korrtip. Without a valid code the focus is held.
Leave EntryForm::leaveLineKorr() {
    if (!editing() || !onLine() || !edit_->correction()) return Leave::accept();
    std::string code = lineText(lineKorr_);
    if (code.empty()) {
        if (links_.chooseCorrectionCode)
            code = links_.chooseCorrectionCode(forg().text("javitas") + edit_->lineText("tip"));
        code = std::string(core::trim(code));
        if (code.empty()) {
            say().warning("A mező kitöltése kötelező!", "Hiba");
            return Leave::stay();
        }
        lineKorr_->setText(qs(code));
    } else {
        store::Table& types = korrtip();
        bool known = false;
        // The scan stops at the first match, but skip runs once more before the loop ends, so the
        // table is then past the match and must not be read as if it stood on it.
        for (types.goTop(); !types.eof() && !known; types.skip(1))
            known = core::sameText(types.text("kod"), code);
        if (!known) {
            say().warning("Nincs ilyen korr.típus!", "Hiba");
            return Leave::stay();
        }
    }
    forgtet().replace("korr", code);
    const uint32_t line = forgtet().recno();
    showLines();
    edit_->goLine(line);
    return Leave::moveTo(felvitel_);
}

// Deletes the line selected in the grid after asking. The record number comes from the user data
// of the row's first cell, so a row without that cell is ignored.
void EntryForm::deleteLine() {
    if (!editing() || !leaveFieldFor(torles_)) return;
    const int row = grid_->currentRow();
    if (row < 0 || !grid_->item(row, 0)) return;
    if (!say().question("Törli a tételt?", "", core::Messages::Answer::Yes)) return;
    const uint32_t line = grid_->item(row, 0)->data(Qt::UserRole).toUInt();
    edit_->goLine(line);
    // Deleting the material line removes the whole repair: a labour line left alone would become
    // the first line and be treated as material.
    if (materialLine()) {
        for (uint32_t r : edit_->lineRecnos()) {
            edit_->goLine(r);
            forgtet().deleteRecord();
        }
    } else {
        edit_->goLine(line);
        forgtet().deleteRecord();
    }
    // The sums are made after the deletion and before the redraw, so that the totals shown leave
    // out the deleted lines.
    summaft(*edit_);
    showLines();
    showTotals();
    edit_->goFirstLine();
    showLine();
    grid_->setFocus();
}

// Sets the prescribed item of a grid row, which is kept in fcikk apart from the dispensed item in
// cikk. The search starts from the present fcikk or, if that is empty, from cikk.
void EntryForm::prescribedItem(int row) {
    if (!editing() || !grid_->item(row, 0)) return;
    const uint32_t line = grid_->item(row, 0)->data(Qt::UserRole).toUInt();
    edit_->goLine(line);
    std::string parameter = edit_->lineText("fcikk");
    if (parameter.empty()) parameter = edit_->lineText("cikk");
    std::string code;
    if (links_.pickItem)
        code = links_.pickItem(parameter, edit_->items());
    else if (domain::lookupItem(edit_->items(), parameter))
        code = parameter;
    // The line is selected again because the picker may have moved the table. An empty result
    // leaves the earlier fcikk in place.
    edit_->goLine(line);
    code = std::string(core::trim(code));
    if (code.empty()) return;
    forgtet().replace("fcikk", code);
    showLines();
    edit_->goLine(line);
    showLine();
}

} // namespace wz::prescriptions
