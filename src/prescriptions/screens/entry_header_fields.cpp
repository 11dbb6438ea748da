// What the header fields of the entry form do when they are entered and left.
#include "core/domain/country.h"
#include "core/domain/item.h"
#include "core/rules/format.h"
#include "core/rules/identifiers.h"
#include "core/rules/run_state.h"
#include "core/rules/text.h"
#include "core/startup/table_routines.h"
#include "core/store/session.h"
#include "core/ui/field_formats.h"
#include "core/ui/message_boxes.h"
#include "prescriptions/screens/entry_form.h"
#include "prescriptions/screens/entry_widgets.h"
#include "prescriptions/subsidy.h"
#include "prescriptions/worksheet.h"

#include <QCheckBox>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>

namespace wz::prescriptions {

using ui::Leave;
using ui::qs;

namespace {

core::Messages& say() {
    return ui::messageBoxes();
}

// Decides in leaveJog, leaveDatum and leaveKgyszam whether kgyszam is used: for these three codes
// the field is enabled and must be filled, for other codes it is disabled and emptied.
bool publicCareTitle(int jog) {
    return jog == 3 || jog == 7 || jog == 8;
}

// Compares plain ranges, so the result does not depend on the locale, and the bytes of an accented
// UTF-8 letter fail.
bool asciiAlnum(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

// Scanners on a Hungarian keyboard type "ö" where the identifier has a zero.
std::string zeroForOe(std::string text) {
    // Each of the two letters, small and capital, is two bytes in UTF-8, so two bytes are replaced
    // by one digit. The search goes on from the same position, because the new "0" cannot match
    // again.
    for (const char* oe : {"\xc3\xb6", "\xc3\x96"})
        for (size_t at = text.find(oe); at != std::string::npos; at = text.find(oe, at))
            text.replace(at, 2, "0");
    return text;
}

// The stamp as stored: the mask's slash and blanks are not part of it.
std::string stampOf(const QLineEdit* e) {
    QString t = e->text();
    t.remove(QLatin1Char('/'));
    return std::string(core::trim(t.toStdString()));
}

// Empty text and text that is not a whole number both count as 0, so callers cannot tell them from
// a typed 0.
int wholeNumber(const QLineEdit* e) {
    bool ok = false;
    const int v = e->text().trimmed().toInt(&ok);
    return ok ? v : 0;
}

} // namespace

// Shared leave handler for fields without a check of their own: it stores the text under the given
// field name and lets the focus go.
Leave EntryForm::leaveText(QLineEdit* edit, const char* field) {
    if (editing()) forg().replace(field, lineText(edit));
    return Leave::accept();
}

// Stores the date first and checks it afterwards, so both the early exit and the period warning
// leave the new date in the record. An unreadable date holds the focus and leaves the record
// unchanged.
Leave EntryForm::leaveDatum() {
    if (!editing()) return Leave::accept();
    const auto d = datum_->date();
    if (!d) return Leave::stay(datum_->problem());
    forg().replace("datum", *d);
    // A capital E ends the field without the checks and the barcode form.
    if (lastText_ == QLatin1String("E")) return Leave::accept();
    // An empty tbzar date means there is no lower limit to check. Otherwise the first accepted day
    // is the one after it: with a result of 31 January, 31 January gives the warning and 1
    // February does not. The warning does not hold the focus.
    if (const core::Date closed = tbzar(); !closed.empty()) {
        const core::Date start = core::addDays(closed, 1);
        if (*d < start)
            say().warning("Hibás elszámolás dátum !\nElszámolási időszak kezdete :" +
                              core::formatDate(start),
                          "Hiba");
    }
    if (trk_ != "1") return Leave::accept();
    if (links_.extra) links_.extra(trk_);
    showHeader();
    // When evk is filled once links_.extra has run, the focus goes straight to bdat_. The kgyszam
    // rule of leaveJog is therefore applied here too, from the jog stored in the record.
    if (!core::isBlank(forg().text("evk"))) {
        if (publicCareTitle(edit_->jog())) {
            kgyszam_->setEnabled(true);
        } else {
            kgyszam_->setEnabled(false);
            forg().replace("kgyszam", std::string());
            kgyszam_->clear();
        }
        return Leave::moveTo(bdat_);
    }
    return Leave::accept();
}

// Returning false refuses the focus. A permit locks the field while jog is not 1, and a non-zero
// sertek locks it because the lines were calculated under the present jog.
bool EntryForm::enterJog() {
    if (!editing()) return true;
    if (edit_->permit() && edit_->jog() != 1) {
        say().error("Egyedi engedély esetén a jogcím csak normatív lehet!", "Hiba");
        return false;
    }
    if (!edit_->number("sertek").isZero()) {
        say().error("A jogcím csak az összes tétel törlése után módosítható!", "Hiba");
        return false;
    }
    return true;
}

// Stores the new jog, brings kgyszam into line with it, then recalculates the lines. The
// recalculation comes last so that jog and hr100 are already in the record when it runs.
Leave EntryForm::leaveJog() {
    if (!editing()) return Leave::accept();
    // The leading "0" keeps std::stoi from throwing on an empty combo code: "" becomes 0 and "3"
    // becomes "03", which is 3.
    const int jog = std::stoi("0" + comboCode(jog_));
    forg().replace("jog", store::Decimal(jog, 0));
    if (publicCareTitle(jog)) {
        kgyszam_->setEnabled(true);
    } else {
        kgyszam_->setEnabled(false);
        forg().replace("kgyszam", std::string());
        kgyszam_->clear();
    }
    // For this code the answer sets hr100, and No is the default. An identifier already entered in
    // orvos is kept, but pecset is overwritten with seven zeros in any case. showHeader then
    // brings the stored values onto the form.
    if (jog == 9) {
        const bool full =
            say().question("100 % elvi térítési díjas?", "Hadirokkant", core::Messages::Answer::No);
        forg().replace("hr100", full);
        if (edit_->text("orvos").empty()) forg().replace("orvos", core::kvaziv(session_, "90"));
        forg().replace("pecset", std::string("0000000"));
        showHeader();
    }
    hr100Label_->setVisible(edit_->hr100());
    recomputeAll(*edit_);
    showLines();
    showTotals();
    return Leave::accept();
}

// Fills an empty antsz from the record of the chosen forghely. Entry is allowed whatever the
// lookup finds, and a value already present is left alone.
bool EntryForm::enterAntsz() {
    if (!editing()) return true;
    const std::string place = edit_->text("forghely");
    if (!place.empty() && edit_->text("antsz").empty()) {
        store::Table& places = session_.table("forghely");
        // The seek moves the shared forghely table, so its position is noted here and set back
        // after the lookup. A record number of 0 means there is no position to return to.
        const uint32_t here = places.recno();
        if (places.seek(place) && !core::isBlank(places.text("antsz")))
            forg().replace("antsz", places.trimmed("antsz"));
        if (here) places.goTo(here);
        // Nine zeros are the fallback when the place has no number. They satisfy the check in
        // leaveAntsz, so the user can pass the field.
        if (edit_->text("antsz").empty()) forg().replace("antsz", std::string("000000000"));
        antsz_->setText(qs(edit_->text("antsz")));
    }
    return true;
}

// Accepts exactly nine ASCII letters or digits. The text is stored before the check, so a refused
// value is in the record while the focus is held.
Leave EntryForm::leaveAntsz() {
    if (!editing()) return Leave::accept();
    const std::string v = antsz_->text().toStdString();
    forg().replace("antsz", v);
    bool ok = v.size() == 9;
    for (char c : v) ok = ok && asciiAlnum(c);
    if (ok) return Leave::accept();
    say().warning("Hibás ÁNTSZ szám!", "Hiba");
    return Leave::stay();
}

// Stores the identifier and sets up the stamp fields that depend on it. The length from pecslen
// decides both input masks and how much of the identifier serves as the stamp.
Leave EntryForm::leaveOrvos() {
    if (!editing()) return Leave::accept();
    std::string orvos = lineText(orvos_);
    // In mode "1" an identifier that orvvan reports as already recorded needs the user's consent.
    // Answering no holds the focus before anything is stored.
    if (trk_ == "1" && orvvan(forg(), orvos) &&
        !say().warningQuestion("Már rögzített vényazonosító!\nRendben?", "",
                               core::Messages::Answer::Yes))
        return Leave::stay();
    orvos = zeroForOe(orvos);
    orvos_->setText(qs(orvos));
    forg().replace("orvos", orvos);
    // With j_fejl set, the orvell check is skipped. Otherwise a failing identifier holds the
    // focus, although it has already been stored and shown.
    if (!state_.j_fejl && !orvell(orvos)) {
        say().warning("Hibás vényazonosító!", "");
        return Leave::stay();
    }
    const int len = core::pecslen(orvos);
    // The mask has to be in place before the text is set further down, because QLineEdit fits new
    // text to the mask in force. The two digits after the slash are the suffix that leavePecset
    // completes.
    pecset_->setInputMask(len == 5 ? QStringLiteral("99999/99") : QStringLiteral("999999/99"));
    // An empty stamp is taken from the identifier, starting at its sixth character. With len 5,
    // "1234567890" gives "67890" and, with the suffix, "6789000". The size test keeps substr
    // within the string, and a stamp already entered is not replaced.
    if (edit_->text("pecset").empty() && orvos.size() > 5) {
        const std::string stamp = orvos.substr(5, size_t(len)) + "00";
        forg().replace("pecset", stamp);
    }
    pecset_->setText(qs(edit_->text("pecset")));
    szpecs_->setMaxLength(len);
    szpecs_->setInputMask(len == 5 ? QStringLiteral("99999") : QStringLiteral("999999"));
    return Leave::accept();
}

// Stores the number and, for patients that isHungarianPatient accepts, checks it with tajell. A
// failed check warns but does not hold the focus.
Leave EntryForm::leaveTaj() {
    if (!editing()) return Leave::accept();
    const std::string taj(core::trim(taj_->text().toStdString()));
    forg().replace("taj", taj);
    const std::string orszag = edit_->text("orszag");
    const bool hungarian = domain::isHungarianPatient(orszag);
    if (hungarian && !core::tajell(taj)) say().warning("Hibás TAJ szám!", "");
    return Leave::accept();
}

// Brings the stamp to the length given by the identifier plus a two-digit suffix. With len 6,
// "123456" becomes "12345600", "1234567" becomes "12345607", and eight digits stay as they are.
// Other lengths give a warning, yet are stored as typed and the user may go on.
Leave EntryForm::leavePecset() {
    if (!editing()) return Leave::accept();
    std::string stamp = stampOf(pecset_);
    const int len = core::pecslen(edit_->text("orvos"));
    const size_t n = stamp.size();
    bool ok = true;
    if (n == size_t(len))
        stamp += "00";
    else if (n == size_t(len) + 1)
        stamp = stamp.substr(0, size_t(len)) + "0" + stamp.substr(n - 1);
    else if (n != size_t(len) + 2)
        ok = false;
    if (!ok) say().warning("Hibás pecsét!", "");
    forg().replace("pecset", stamp);
    pecset_->setText(qs(stamp));
    return Leave::accept();
}

// Saves typing by putting the year of datum into an empty date field. A field whose text cannot be
// read as a date is left as it is, and leaveDate takes the year out again if nothing was added.
bool EntryForm::enterDateWithYear(ui::DateEdit* edit) {
    if (!editing()) return true;
    const auto d = edit->date();
    const core::Date datum = edit_->date("datum");
    if (d && d->empty() && !datum.empty()) {
        // For 2024 the text is "2024.  .  ", and cursor position 5 is just after the first dot,
        // where the month begins.
        edit->setText(QString::number(datum.year()) + QStringLiteral(".  .  "));
        // Focus-in selects the whole text after this runs: place the cursor once it has.
        QTimer::singleShot(0, edit, [edit] {
            edit->deselect();
            edit->setCursorPosition(5);
        });
    }
    return true;
}

// Counterpart of enterDateWithYear. The untouched year has to be recognised before the date is
// parsed, since it is not a complete date and the user could not leave the field.
Leave EntryForm::leaveDate(ui::DateEdit* edit, const char* field) {
    if (!editing()) return Leave::accept();
    // Only the year that entering typed in: the field is passed by, and stays empty.
    QString digits = edit->text();
    // Without dots and blanks the prefilled "2024.  .  " becomes "2024", which can be compared
    // with the year of datum.
    digits.remove(QLatin1Char('.')).remove(QLatin1Char(' '));
    const core::Date datum = edit_->date("datum");
    if (!datum.empty() && digits == QString::number(datum.year())) {
        edit->setDate(core::Date());
        forg().replace(field, core::Date());
        return Leave::accept();
    }
    const auto d = edit->date();
    if (!d) return Leave::stay(edit->problem());
    forg().replace(field, *d);
    return Leave::accept();
}

// Stores the text first, then requires digits. An empty value passes for a jog that does not use
// this field, as the digit loop then has nothing to refuse.
Leave EntryForm::leaveKgyszam() {
    if (!editing()) return Leave::accept();
    const std::string v = lineText(kgyszam_);
    forg().replace("kgyszam", v);
    if (v.empty() && publicCareTitle(edit_->jog())) {
        say().warning("A közgyógy.ig. mező kitöltése kötelező!", "Hiba");
        return Leave::stay();
    }
    for (char c : v)
        if (c < '0' || c > '9') {
            say().warning("Csak számjegy elfogadott!", "Hiba");
            return Leave::stay();
        }
    return Leave::accept();
}

// Builds the start of a worksheet number, using the isokod of the current line's item when there
// is a usable line. The line position is noted and set back, so callers find forgtet where they
// left it.
std::string EntryForm::worksheetPrefix() {
    std::string iso;
    const bool line = onLine();
    if (line) {
        const uint32_t here = forgtet().recno();
        const auto item = domain::lookupItem(edit_->items(), edit_->lineText("cikk"));
        if (item) iso = item->isokod;
        edit_->goLine(here);
    }
    // The namespace must be written out: inside the class the bare name would find this method and
    // not the free function.
    return prescriptions::worksheetPrefix(session_.table("ceg"), iso, line);
}

// For a rental, a number shorter than 18 characters is replaced by the prefix plus "000001", and
// the user is told how it is made up: 2 + 4 + 6 + 6 = 18. For a repair an empty number holds the
// focus.
Leave EntryForm::leaveMunkalap() {
    if (!editing()) return Leave::accept();
    std::string v = lineText(munkalap_);
    if (edit_->rental()) {
        const std::string prefix = worksheetPrefix();
        if (core::trim(v).size() < 18) {
            v = prefix + "000001";
            say().warning("A munkalap kitöltendő!\n\n= megyekód(2)+forg.hely(4)+ISOkód[1...6]"
                          "+termék egyedi sorszáma előnullázva(6)",
                          "Figyelem!");
        }
    }
    forg().replace("munkalap", v);
    munkalap_->setText(qs(v));
    if (edit_->repair() && v.empty()) {
        say().warning("Javítás/Karbantartás esetén a munkalap kitöltése kötelező!", "Hiba");
        return Leave::stay();
    }
    // A non-zero sertek means lines have been calculated, so the focus goes to the grid and not to
    // the next header field.
    if (!edit_->number("sertek").isZero()) return Leave::moveTo(grid_);
    return Leave::accept();
}

Leave EntryForm::leaveOrszag() {
    if (!editing()) return Leave::accept();
    forg().replace("orszag", comboCode(orszag_));
    enableFormType();
    return Leave::accept();
}

// Blocks a change from no permit number to having one while sertek is non-zero. A number already
// present can still be edited.
bool EntryForm::enterEgyengszam() {
    if (!editing()) return true;
    if (!edit_->number("sertek").isZero() && edit_->text("egyengszam").empty()) {
        say().error("A mező kitöltése csak az összes tétel törlése után lehetséges!", "Hiba");
        return false;
    }
    return true;
}

// Keeps the fields that depend on the permit number in step with it. Without a number the permit
// type is blanked and disabled; with one, jog is forced to 1, which is the value enterJog demands,
// and kgyszam and javitas are emptied.
Leave EntryForm::leaveEgyengszam() {
    if (!editing()) return Leave::accept();
    const std::string v = lineText(egyengszam_);
    forg().replace("egyengszam", v);
    if (v.empty()) {
        forg().replace("egyengtip", std::string("   "));
        setComboCode(egyengtip_, "");
        egyengtip_->setEnabled(false);
        javitas_->setVisible(true);
    } else {
        forg().replace("jog", store::Decimal(1, 0));
        setComboCode(jog_, "1");
        forg().replace("kgyszam", std::string());
        kgyszam_->clear();
        kgyszam_->setEnabled(false);
        forg().replace("javitas", std::string());
        javitas_->clear();
        egyengtip_->setEnabled(true);
    }
    setAmountCaption();
    return Leave::accept();
}

// Zero months, which is also the result for empty or unreadable text, resets the current month
// too, so that it cannot exceed the number of months.
Leave EntryForm::leaveKolcsho() {
    if (!editing()) return Leave::accept();
    const int months = wholeNumber(kolcsho_);
    forg().replace("kolcsho", store::Decimal(months, 0));
    if (months == 0) {
        forg().replace("kolcsaktho", store::Decimal(0, 0));
        kolcsaktho_->setText(QStringLiteral("0"));
    }
    setAmountCaption();
    showLine();
    return Leave::accept();
}

// The current month may equal the number of months but not pass it: 3 of 3 is accepted, 4 of 3
// holds the focus. The value is stored before the comparison.
Leave EntryForm::leaveKolcsaktho() {
    if (!editing()) return Leave::accept();
    const int month = wholeNumber(kolcsaktho_);
    forg().replace("kolcsaktho", store::Decimal(month, 0));
    if (month > wholeNumber(kolcsho_)) {
        say().warning("Az aktuális hónap száma nagyobb, mint a kölcsönzés hónapjainak száma",
                      "Hiba");
        return Leave::stay();
    }
    return Leave::accept();
}

// Outside a correction the code must be filled and pass alfanum, or the focus is held. In a
// correction that check is skipped, and an empty code is replaced by "00000" after a message.
Leave EntryForm::leaveBno() {
    if (!editing()) return Leave::accept();
    std::string bno = lineText(bno_);
    forg().replace("bno", bno);
    if (!edit_->correction() && (bno.empty() || !core::alfanum(bno))) {
        say().warning("Hibás karakterek a BNO kódban!", "Hiba");
        return Leave::stay();
    }
    if (bno.empty()) {
        say().warning("A mező kitöltése kötelező!", "Hiba");
        bno = "00000";
        forg().replace("bno", bno);
        bno_->setText(qs(bno));
        return Leave::accept();
    }
    // Checked against the bnotorzs table for the date in bdat, and just when vanbno is set and the
    // table is found. A failure warns without holding the focus.
    if (store::Table* master = session_.find("bnotorzs");
        state_.vanbno && master && !core::bnoparos(*master, bno, edit_->date("bdat")))
        say().warning("A megadott BNO nem érvényes a BNO törzsben!", "Hiba");
    return Leave::accept();
}

// Notes the stored value on entry so that leaveJavitas can tell whether the field went from empty
// to filled or back. The test of edit_ must come first, as there may be no edit yet.
bool EntryForm::enterJavitas() {
    rememberedJavitas_ = edit_ && forg().hasRecord() ? edit_->text("javitas") : std::string();
    return true;
}

// While sertek is non-zero, the field may not switch between empty and filled, because that
// decides whether the prescription is a repair. A change from J to K is allowed.
Leave EntryForm::leaveJavitas() {
    if (!editing()) return Leave::accept();
    std::string v = lineText(javitas_);
    if (!edit_->number("sertek").isZero() && v.empty() != rememberedJavitas_.empty()) {
        say().error("A tartalom változtatása csak az összes tétel törlése után lehetséges!",
                    "Hiba");
        v = rememberedJavitas_;
        javitas_->setText(qs(v));
    }
    if (!v.empty() && v != "J" && v != "K") {
        say().warning("A mező tartalma csak J, K vagy üres lehet!", "Hiba");
        javitas_->clear();
        forg().replace("javitas", std::string());
        return Leave::stay();
    }
    forg().replace("javitas", v);
    setAmountCaption();
    // Repair and rental exclude each other here, so the two month fields are open just while
    // javitas is empty.
    kolcsho_->setEnabled(v.empty());
    kolcsaktho_->setEnabled(v.empty());
    // A repair needs a worksheet number, so the user is sent to munkalap_, where leaveMunkalap
    // holds the focus until it is filled.
    if (!v.empty() && edit_->text("munkalap").empty()) {
        say().warning("Javítás/Karbantartás esetén a munkalap kitöltése kötelező!", "Hiba");
        return Leave::moveTo(munkalap_);
    }
    return Leave::accept();
}

// Handles a change of the correction mark, which affects the codes on the lines.
Leave EntryForm::leaveKorr() {
    if (!editing()) return Leave::accept();
    bool flag = korr_->isChecked();
    // No question is asked when the mark is unchanged, or when it is set for the first time in
    // mode "1". Other changes need consent: yes clears korr on every line, no puts the checkbox
    // back to the remembered state.
    if (flag != rememberedKorr_ && !(trk_ == "1" && !rememberedKorr_)) {
        if (say().question("Valóban módosítja a korrekció jelölést?", "Korrekció beállítás",
                           core::Messages::Answer::No)) {
            for (uint32_t r : edit_->lineRecnos()) {
                edit_->goLine(r);
                forgtet().replace("korr", std::string());
            }
            rememberedKorr_ = flag;
        } else {
            flag = rememberedKorr_;
            korr_->setChecked(flag);
        }
    } else {
        rememberedKorr_ = flag;
    }
    forg().replace("korr", flag);
    lineKorr_->setVisible(flag);
    lineKorrCaption_->setVisible(flag);
    // From here on the mode is "2", so a later change of the mark asks for consent, and the steps
    // tied to mode "1" in leaveDatum, leaveOrvos and addLine no longer run.
    trk_ = "2";
    showLines();
    return Leave::moveTo(felvitel_);
}

} // namespace wz::prescriptions
