// The controls of the entry form, where they stand, and how the record is shown in them.
#include "core/rules/code_lists.h"
#include "core/rules/format.h"
#include "core/rules/identifiers.h"
#include "core/rules/run_state.h"
#include "core/rules/text.h"
#include "core/store/session.h"
#include "core/ui/field_formats.h"
#include "core/ui/message_boxes.h"
#include "prescriptions/screens/entry_form.h"
#include "prescriptions/screens/entry_widgets.h"
#include "prescriptions/subsidy.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QTableWidget>

namespace wz::prescriptions {

using ui::qs;

namespace {

// The four parts add up to 2 + 4 + 6 + 6 = 18 characters, the length munkalap_ is created with in
// buildHeader; the two have to change together.
const char* const kMunkalapTip = "Munkalap = megyekód(2)+forg.hely(4)+ISOkód[1...6]+termék egyedi "
                                 "sorszáma előnullázva(6)";

} // namespace

// Works in two passes: first each control is created and the code lists are filled, then the
// controls are placed row by row in a grid. Only empty controls result; showHeader puts the values
// in. Qt chains Tab focus in the order of creation unless told otherwise, so moving a creation
// line can change where Tab goes, even when the grid positions stay the same.
void EntryForm::buildHeader(QWidget* box) {
    sorszam_ = entryLine(box, "sorszam", 6);
    datum_ = new ui::DateEdit(box);
    // The date controls are constructed directly, so each gets its object name by hand; field()
    // finds a control by that name and would return null without it.
    datum_->setObjectName(QStringLiteral("datum"));
    forghely_ = codeList(box, "forghely");
    {
        // The table belongs to the session, so the loop moves a record position that other users
        // of the table may share; it is put back on the first record afterwards. The name is what
        // the list shows, the code is what goes into the record.
        store::Table& places = session_.table("forghely");
        for (places.goTop(); !places.eof(); places.skip(1))
            addCode(forghely_, places.trimmed("forgnev"), places.trimmed("forghely"));
        places.goTop();
    }
    jog_ = codeList(box, "jog");
    // The codes are the plain digits "1" to "9". showHeader selects the entry with
    // std::to_string(edit_->jog()), so both sides must keep the same form: 3 is found as "3", and
    // would not be as "03".
    for (int j = 1; j <= 9; ++j) addCode(jog_, core::xjogcim(j), std::to_string(j));
    antsz_ = entryLine(box, "antsz", 9);
    orvos_ = entryLine(box, "orvos", 18);
    taj_ = entryLine(box, "taj", 20);
    // Nine characters fit the longer of the two stamp masks, 999999/99. The mask itself follows
    // the record and is set by setStampMasks.
    pecset_ = entryLine(box, "pecset", 9);
    fdat_ = new ui::DateEdit(box);
    fdat_->setObjectName(QStringLiteral("fdat"));
    bdat_ = new ui::DateEdit(box);
    bdat_->setObjectName(QStringLiteral("bdat"));
    kdat_ = new ui::DateEdit(box);
    kdat_->setObjectName(QStringLiteral("kdat"));
    szuldat_ = new ui::DateEdit(box);
    szuldat_->setObjectName(QStringLiteral("szuldat"));
    kgyszam_ = entryLine(box, "kgyszam", 13);
    munkalap_ = entryLine(box, "munkalap", 18);
    munkalap_->setToolTip(QString::fromUtf8(kMunkalapTip));
    orszag_ = codeList(box, "orszag");
    fillCodes(orszag_, session_.table("orszag"), "nev", "orszag", true);
    sortByName(orszag_);
    nyomtip_ = codeList(box, "nyomtip");
    fillCodes(nyomtip_, session_.table("nyomtip"), "tipus", "kod", true);
    // The length is decided once, when the control is created, from the run state; showing another
    // record does not revise it.
    egyengszam_ = entryLine(box, "egyengszam", state_.pecset6 ? 25 : 10);
    egyengtip_ = codeList(box, "egyengtip");
    fillCodes(egyengtip_, session_.table("engtip"), "szoveg", "kod", true);
    kolcsho_ = entryLine(box, "kolcsho", 3, true);
    kolcsaktho_ = entryLine(box, "kolcsaktho", 3, true);
    bno_ = entryLine(box, "bno", 5, false, true);
    javitas_ = entryLine(box, "javitas", 1, false, true);
    korr_ = new QCheckBox(QStringLiteral("Korrekció ?"), box);
    korr_->setObjectName(QStringLiteral("korr"));
    szpecs_ = entryLine(box, "szpecs", 6, true);
    fmenny_ = entryLine(box, "fmenny", 8);
    hely_ = entryLine(box, "hely", 1, false, true);
    hr100Label_ = caption(box, "100 %");
    hr100Label_->setStyleSheet(QStringLiteral("color: #c0281e; font-weight: bold;"));

    auto* g = new QGridLayout(box);
    g->setContentsMargins(0, 0, 0, 0);
    int row = 0;
    // Places a caption and its control side by side, the caption in the given column and the
    // control in the next. The row is captured by reference, so each ++row below moves the
    // following calls down. With column 4 and span 3, the caption stands in column 4 and the
    // control covers columns 5 to 7.
    const auto put = [&](int col, const char* text, QWidget* w, int span = 1) {
        g->addWidget(caption(box, text), row, col);
        g->addWidget(w, row, col + 1, 1, span);
    };
    put(0, "Sorszám", sorszam_);
    put(2, "Elszám. dátuma", datum_);
    put(4, "Forgalmazói hely", forghely_, 3);
    ++row;
    put(0, "Jogcím", jog_);
    // Goes into column 2, which this row leaves free between the entitlement list and the
    // identifier; showHeader decides whether it is seen.
    g->addWidget(hr100Label_, row, 2);
    put(4, "9 jegyű azon.", antsz_);
    g->addWidget(caption(box, "(ÁNTSZ)"), row, 6);
    ++row;
    put(0, "Vény", orvos_);
    put(2, "TAJ", taj_);
    put(4, "Pecsét", pecset_);
    ++row;
    put(0, "Felírás dátuma", fdat_);
    put(2, "Beváltás dátuma", bdat_);
    put(4, "Kiadás dátuma", kdat_);
    ++row;
    put(0, "Születési dátum", szuldat_);
    put(2, "Közgyógy ig.", kgyszam_);
    put(4, "Munkalap", munkalap_, 3);
    ++row;
    put(0, "Ország", orszag_);
    put(2, "Nyomtatvány", nyomtip_);
    put(4, "Egy.eng száma", egyengszam_, 3);
    ++row;
    put(0, "Egy.eng típusa", egyengtip_, 3);
    // The two rental fields were created as children of the outer box; adding them to this group's
    // layout makes them children of the group. field() still finds them, because its search goes
    // through all levels. The group covers columns 4 to 7, beside the approval type, which ends at
    // column 3.
    auto* rental = new QGroupBox(QStringLiteral(" Kölcsönzés "), box);
    auto* rl = new QHBoxLayout(rental);
    rl->setContentsMargins(6, 2, 6, 2);
    rl->addWidget(caption(rental, "Hónapok száma"));
    rl->addWidget(kolcsho_);
    rl->addWidget(caption(rental, "Aktuális hónap"));
    rl->addWidget(kolcsaktho_);
    g->addWidget(rental, row, 4, 1, 4);
    ++row;
    put(0, "BNO", bno_);
    put(2, "(J)avítás/(K)arbantartás", javitas_);
    g->addWidget(korr_, row, 4);
    ++row;
    put(0, "Szakorv.pecsét", szpecs_);
    put(2, "Felírt menny.", fmenny_);
    put(4, "Helyettesíthető", hely_);
    // Only column 7 stretches, so spare width goes to the controls that reach it: the ones placed
    // from column 5 with span 3, and the rental group. The short fields keep their size.
    g->setColumnStretch(7, 1);
}

// Builds the lower part from top to bottom: grid, totals, the fields of one line with the help
// box, then the buttons. The grid only selects; its current row moves the line table, and showLine
// fills the fields below from there. The visibility set here is just a start, since showLine
// decides it again for each line.
void EntryForm::buildLines(QWidget* box) {
    auto* v = new QVBoxLayout(box);
    v->setContentsMargins(0, 0, 0, 0);
    v->addWidget(caption(box, "Tételek"));
    grid_ = new QTableWidget(0, 10, box);
    grid_->setObjectName(QStringLiteral("tetelek"));
    grid_->setHorizontalHeaderLabels(
        {QStringLiteral("Megnevezés"), QStringLiteral("Menny."), QStringLiteral("Kisz."),
         QStringLiteral("Érték"), QStringLiteral("TB támogatás"), QStringLiteral("Térítés"),
         QStringLiteral("Gyártási szám"), QStringLiteral("Felírt cikk"), QStringLiteral("Korr"),
         QStringLiteral("TB%")});
    // Cells are never typed into. A line is changed through the fields below the grid, where the
    // leave checks registered in addFieldRules run.
    grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid_->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid_->setSelectionMode(QAbstractItemView::SingleSelection);
    // The arrows move between the lines; Tab leaves the grid, as in every other field.
    grid_->setTabKeyNavigation(false);
    grid_->verticalHeader()->setVisible(false);
    grid_->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    const QFontMetrics fm(font());
    // Narrow number columns leave the item's name its room.
    const int widths[] = {0, 7, 8, 11, 11, 11, 14, 11, 5, 5};
    // Widths are counted in digits of the current font, plus 16 pixels of margin: with a digit 7
    // pixels wide, the quantity column gets 7 * 7 + 16 = 65. The loop starts at 1 because column 0
    // stretches, so its 0 in the table is not used.
    for (int c = 1; c < 10; ++c)
        grid_->setColumnWidth(c, fm.horizontalAdvance(QLatin1Char('0')) * widths[c] + 16);
    // Room for fifteen lines: corrections and rentals can have many.
    grid_->setMinimumHeight(grid_->verticalHeader()->defaultSectionSize() * 15 +
                            grid_->horizontalHeader()->sizeHint().height() +
                            2 * grid_->frameWidth());
    // Runs for a change made by the user and for one made by code. The line table has to be moved
    // before showLine is called, because showLine reads whichever record the table stands on.
    on(grid_, &QTableWidget::currentCellChanged, [this](int row, int, int, int) {
        // Qt reports row -1 when no cell is current, as after the rows are removed, and a row may
        // be current before its items are set. Neither has a record number to go to.
        if (row < 0 || !grid_->item(row, 0)) return;
        // The first cell of each row carries the record number of its line under Qt::UserRole.
        // Code that fills the grid must set it, or the selection would lead to record 0.
        edit_->goLine(grid_->item(row, 0)->data(Qt::UserRole).toUInt());
        showLine();
    });
    v->addWidget(grid_, 1);

    auto* totals = new QHBoxLayout;
    totals->addStretch();
    totals->addWidget(caption(box, "Összesen:"));
    sertek_ = caption(box, "");
    stbtam_ = caption(box, "");
    sterit_ = caption(box, "");
    for (QLabel* l : {sertek_, stbtam_, sterit_}) {
        // Sized for a sample amount with eight whole digits, so the labels do not shift as the
        // totals grow up to that.
        l->setMinimumWidth(fm.horizontalAdvance(QStringLiteral("99 999 999,99")) + 12);
        l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        l->setFrameShape(QFrame::StyledPanel);
        totals->addWidget(l);
    }
    v->addLayout(totals);

    cikknev_ = entryLine(box, "cikknev", 40);
    menny_ = entryLine(box, "menny", 8);
    // Accepts an optional minus, up to four digits, and a point or comma with up to two decimals.
    // "-9999,99" passes and is exactly the eight characters the field is created with; a fifth
    // whole digit is refused. Every part is optional, so an empty field or a lone "-" passes too,
    // and leaveMenny can meet both.
    menny_->setValidator(new QRegularExpressionValidator(
        QRegularExpression(QStringLiteral("-?[0-9]{0,4}([.,][0-9]{0,2})?")), menny_));
    kisz_ = caption(box, "");
    gyartszam_ = entryLine(box, "gyartszam", 18);
    amountCaption_ = caption(box, "Javítás (Ft)");
    amount_ = new ui::AmountEdit(box, 8);
    amount_->setObjectName(QStringLiteral("amount"));
    tbsz_ = entryLine(box, "tbsz", 3, true);
    etbft_ = new ui::AmountEdit(box, 8);
    etbft_->setObjectName(QStringLiteral("etbft"));
    maxSupportCaption_ = caption(box, "Max. elszámolható támogatás:");
    maxSupport_ = caption(box, "");
    lineKorrCaption_ = caption(box, "Korr.típus");
    lineKorr_ = entryLine(box, "linekorr", 2, false, true);
    fcikk_ = caption(box, "");
    cikk_ = caption(box, "");

    // Created without a parent, since box already has its main layout; lineRow->addLayout below
    // takes it over.
    auto* g = new QGridLayout;
    g->addWidget(caption(box, "Cikk"), 0, 0);
    g->addWidget(cikknev_, 0, 1, 1, 3);
    g->addWidget(caption(box, "Mennyiség"), 0, 4);
    g->addWidget(menny_, 0, 5);
    g->addWidget(kisz_, 0, 6);
    // These captions are kept as members, unlike "Cikk" and "Mennyiség", because showLine hides
    // and shows them together with their fields.
    gyartszamCaption_ = caption(box, "Gyártási szám");
    tbszCaption_ = caption(box, "TB %");
    etbftCaption_ = caption(box, "Támogatás");
    g->addWidget(gyartszamCaption_, 1, 0);
    g->addWidget(gyartszam_, 1, 1);
    g->addWidget(amountCaption_, 1, 2);
    g->addWidget(amount_, 1, 3);
    g->addWidget(tbszCaption_, 1, 4);
    g->addWidget(tbsz_, 1, 5);
    g->addWidget(etbftCaption_, 2, 0);
    g->addWidget(etbft_, 2, 1);
    g->addWidget(maxSupportCaption_, 2, 2);
    g->addWidget(maxSupport_, 2, 3);
    g->addWidget(lineKorrCaption_, 2, 4);
    g->addWidget(lineKorr_, 2, 5);
    // The line's prescribed item code and its item code, beside its fields.
    g->addWidget(fcikk_, 1, 6);
    g->addWidget(cikk_, 2, 6);

    // Beside the line's fields, so the form stays within a 1280 x 1024 display.
    help_ = new QPlainTextEdit(box);
    help_->setObjectName(QStringLiteral("help"));
    help_->setReadOnly(true);
    // A click in the help text must not take the focus, since that would count as leaving the
    // field being edited and run its check.
    help_->setFocusPolicy(Qt::NoFocus);
    help_->setFixedWidth(
        fm.horizontalAdvance(
            QStringLiteral("HM,ÜB,KGY jogcímeknél a termék/ref.termék normatív támogatási %-a,")) +
        24);
    help_->setMaximumHeight(fm.height() * 4 + 12);
    help_->setVisible(false);
    auto* lineRow = new QHBoxLayout;
    lineRow->addLayout(g, 1);
    lineRow->addWidget(help_, 0, Qt::AlignTop);
    v->addLayout(lineRow);

    // What appears and goes with the kind of prescription or the field in use keeps its room,
    // so the window never changes its size while it is used.
    for (QWidget* w : std::initializer_list<QWidget*>{
             help_, amountCaption_, amount_, tbszCaption_, tbsz_, etbftCaption_, etbft_,
             maxSupportCaption_, maxSupport_, lineKorrCaption_, lineKorr_, gyartszamCaption_,
             gyartszam_}) {
        // sizePolicy() returns a copy, so the changed policy has to be set back. The loop must
        // stay after the creation of all the controls it lists, as it uses their pointers at once.
        QSizePolicy p = w->sizePolicy();
        p.setRetainSizeWhenHidden(true);
        w->setSizePolicy(p);
    }

    auto* buttons = new QHBoxLayout;
    felvitel_ = new QPushButton(QStringLiteral("Felvitel"), box);
    torles_ = new QPushButton(QStringLiteral("Törlés"), box);
    szin_ = new QPushButton(QStringLiteral("Szín"), box);
    cikval_ = new QPushButton(QStringLiteral("Cikktörzs váltás"), box);
    cikval_->setToolTip(QString::fromUtf8("Cikktörzs választás az arhívumból (korábbi hónap)"));
    // Starts with the same name as aktcik_, so the label is right before any other item master is
    // chosen.
    aktcikLabel_ = caption(box, "CIKKEK");
    for (QPushButton* b : {felvitel_, torles_, szin_, cikval_}) buttons->addWidget(b);
    buttons->addWidget(caption(box, "Aktuális cikktörzs:"));
    buttons->addWidget(aktcikLabel_);
    buttons->addStretch();
    v->addLayout(buttons);
}

// Searches by object name through all levels below the form, and returns null when no control has
// that name. Some names differ from the table's fields: the line's correction type is "linekorr",
// while its field is "korr".
QWidget* EntryForm::field(std::string_view name) const {
    return findChild<QWidget*>(qs(name));
}

// Ties each control to the handler that checks and stores it when the cursor leaves, and for some
// also to one asked on entry. The controls and runtime_ must exist before this is called, because
// their pointers are used directly.
void EntryForm::addFieldRules() {
    // The checks run from the form runtime's event filter: under the screen's catch, as a
    // slot would.
    const auto rule = [this](std::function<ui::Leave()> valid, std::function<bool()> when = {}) {
        ui::FieldRules r;
        r.valid = [this, valid = std::move(valid)] {
            // The answer starts as accepted, so a check that ends in an error caught by guard does
            // not hold the cursor in the field.
            ui::Leave out = ui::Leave::accept();
            guard([&] { out = valid(); });
            return out;
        };
        if (when)
            r.when = [this, when = std::move(when)] {
                // The opposite default to leaving: an entry check that fails with an error answers
                // false. Fields without an entry check keep an empty r.when.
                bool out = false;
                guard([&] { out = when(); });
                return out;
            };
        return r;
    };
    ui::FormRuntime& rt = *runtime_;
    rt.addField(datum_, rule([this] { return leaveDatum(); }));
    rt.addField(forghely_, rule([this] {
                    // The same control is also passed through while browsing, when the record must
                    // not be written; hence the editing() test here and in the other handlers
                    // written inline.
                    if (editing()) forg().replace("forghely", comboCode(forghely_));
                    return ui::Leave::accept();
                }));
    rt.addField(jog_, rule([this] { return leaveJog(); }, [this] { return enterJog(); }));
    rt.addField(antsz_, rule([this] { return leaveAntsz(); }, [this] { return enterAntsz(); }));
    rt.addField(orvos_, rule([this] { return leaveOrvos(); }));
    rt.addField(taj_, rule([this] { return leaveTaj(); }));
    rt.addField(pecset_, rule([this] { return leavePecset(); }));
    // The copies "edit = edit" and "name = name" are needed because a structured binding cannot be
    // captured by its plain name before C++20. They also give each rule its own control, and the
    // names are literals, so the stored pointers stay valid.
    for (auto [edit, name] : {std::pair{fdat_, "fdat"}, {bdat_, "bdat"}, {kdat_, "kdat"}})
        rt.addField(edit, rule([this, edit = edit, name = name] { return leaveDate(edit, name); },
                               [this, edit = edit] { return enterDateWithYear(edit); }));
    rt.addField(szuldat_, rule([this] { return leaveDate(szuldat_, "szuldat"); }));
    rt.addField(kgyszam_, rule([this] { return leaveKgyszam(); }));
    rt.addField(munkalap_, rule([this] { return leaveMunkalap(); }));
    rt.addField(orszag_, rule([this] { return leaveOrszag(); }));
    rt.addField(nyomtip_, rule([this] {
                    if (editing()) forg().replace("nyomtip", comboCode(nyomtip_));
                    return ui::Leave::accept();
                }));
    rt.addField(egyengszam_,
                rule([this] { return leaveEgyengszam(); }, [this] { return enterEgyengszam(); }));
    rt.addField(egyengtip_, rule([this] {
                    if (editing()) forg().replace("egyengtip", comboCode(egyengtip_));
                    return ui::Leave::accept();
                }));
    rt.addField(kolcsho_, rule([this] { return leaveKolcsho(); }));
    rt.addField(kolcsaktho_, rule([this] { return leaveKolcsaktho(); }));
    rt.addField(bno_, rule([this] { return leaveBno(); }));
    rt.addField(javitas_,
                rule([this] { return leaveJavitas(); }, [this] { return enterJavitas(); }));
    rt.addField(korr_, rule([this] { return leaveKorr(); }));
    rt.addField(szpecs_, rule([this] { return leaveText(szpecs_, "szpecs"); }));
    rt.addField(fmenny_, rule([this] {
                    if (editing()) {
                        // Text that does not parse as a number is stored as a default Decimal, and
                        // the field may still be left.
                        const auto d = store::Decimal::parse(lineText(fmenny_));
                        forg().replace("fmenny", d ? *d : store::Decimal());
                    }
                    return ui::Leave::accept();
                }));
    rt.addField(hely_, rule([this] { return leaveText(hely_, "hely"); }));

    rt.addField(cikknev_, rule([this] { return leaveItemName(); }));
    rt.addField(menny_, rule([this] { return leaveMenny(); }));
    rt.addField(gyartszam_,
                rule([this] { return leaveGyartszam(); }, [this] { return enterGyartszam(); }));
    rt.addField(amount_, rule([this] { return leaveAmount(); }));
    rt.addField(tbsz_, rule([this] { return leaveTbsz(); }, [this] { return enterTbsz(); }));
    rt.addField(etbft_, rule([this] { return leaveEtbft(); }, [this] { return enterEtbft(); }));
    rt.addField(lineKorr_, rule([this] { return leaveLineKorr(); }));

    for (QWidget* w : std::initializer_list<QWidget*>{datum_, bno_, korr_})
        w->installEventFilter(this);
}

// An exception must not travel through Qt's event delivery, so the work runs inside guard. After a
// caught error the result stays false and the key goes on to the control.
bool EntryForm::eventFilter(QObject* watched, QEvent* event) {
    bool eaten = false;
    guard([&] { eaten = filterKey(watched, event); });
    return eaten;
}

// Returning true swallows the key, false lets the control have it. Only key presses of the three
// controls registered at the end of addFieldRules get special treatment.
bool EntryForm::filterKey(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress) return QDialog::eventFilter(watched, event);
    auto* key = static_cast<QKeyEvent*>(event);
    if (watched == datum_) {
        // The key that leaves the field is not the last one pressed in it: "E" then Tab or
        // Enter still ends the field without its checks.
        const int k = key->key();
        // Any other key replaces the remembered text, including those without text: after "E" and
        // then Left, lastText_ is empty. So the "E" counts only when it was the last key before
        // leaving.
        if (k != Qt::Key_Tab && k != Qt::Key_Backtab && k != Qt::Key_Return && k != Qt::Key_Enter)
            lastText_ = key->text();
    } else if (watched == bno_) {
        // Letters, digits and the keys that move or edit; the space and the rest are ignored.
        static const int allowed[] = {
            Qt::Key_Return,    Qt::Key_Enter, Qt::Key_Escape, Qt::Key_Up,     Qt::Key_Left,
            Qt::Key_Right,     Qt::Key_Home,  Qt::Key_End,    Qt::Key_Insert, Qt::Key_Delete,
            Qt::Key_Backspace, Qt::Key_Tab,   Qt::Key_Backtab};
        // These are matched by key code, before the text test below, because their text is empty
        // or a control character and would be swallowed there.
        for (int k : allowed)
            if (key->key() == k) return false;
        const QString t = key->text();
        if (t.size() == 1 && t[0].isLetterOrNumber()) return false;
        return true;
    } else if (watched == korr_ && editing()) {
        // Compared by text, so the number pad works as well. The key is swallowed once the box is
        // set; leaveKorr still runs when the field is left.
        if (key->text() == QLatin1String("1") || key->text() == QLatin1String("0")) {
            korr_->setChecked(key->text() == QLatin1String("1"));
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

// Fills every header control from the record forg() stands on, or clears them when there is none.
// Each edit_ query is guarded by has, so nothing is asked about a missing record.
void EntryForm::showHeader() {
    store::Table& t = forg();
    const bool has = t.hasRecord();
    const auto text = [&](const char* f) { return has ? qs(t.trimmed(f)) : QString(); };
    const auto date = [&](const char* f) { return has ? t.date(f) : core::Date(); };
    sorszam_->setText(has ? qs(core::trim(t.text("sorszam"))) : QString());
    datum_->setDate(date("datum"));
    setComboCode(forghely_, has ? t.trimmed("forghely") : "");
    setComboCode(jog_, has ? std::to_string(edit_->jog()) : "");
    antsz_->setText(text("antsz"));
    orvos_->setText(text("orvos"));
    taj_->setText(text("taj"));
    pecset_->setText(text("pecset"));
    fdat_->setDate(date("fdat"));
    bdat_->setDate(date("bdat"));
    kdat_->setDate(date("kdat"));
    szuldat_->setDate(date("szuldat"));
    kgyszam_->setText(text("kgyszam"));
    munkalap_->setText(text("munkalap"));
    setComboCode(orszag_, has ? t.trimmed("orszag") : "");
    setComboCode(nyomtip_, has ? t.trimmed("nyomtip") : "");
    egyengszam_->setText(text("egyengszam"));
    setComboCode(egyengtip_, has ? t.trimmed("egyengtip") : "");
    kolcsho_->setText(has ? numberText(t.number("kolcsho")) : QString());
    kolcsaktho_->setText(has ? numberText(t.number("kolcsaktho")) : QString());
    bno_->setText(text("bno"));
    javitas_->setText(text("javitas"));
    korr_->setChecked(has && edit_->correction());
    szpecs_->setText(text("szpecs"));
    fmenny_->setText(has ? numberText(t.number("fmenny")) : QString());
    hely_->setText(text("hely"));
    hr100Label_->setVisible(has && edit_->hr100());
    setStampMasks();
    // Set a second time because the first went in under the previous record's mask. Going from a
    // five-digit stamp to a six-digit one, the old mask 99999/99 has room for seven digits, while
    // the new value needs eight.
    pecset_->setText(text("pecset"));
    setAmountCaption();
}

void EntryForm::setStampMasks() {
    // Without a record the test stops before the identifier is read, and the five-digit form
    // applies. Any length other than 5 gets the six-digit masks.
    const bool five = !forg().hasRecord() || core::pecslen(edit_->text("orvos")) == 5;
    pecset_->setInputMask(five ? QStringLiteral("99999/99") : QStringLiteral("999999/99"));
    szpecs_->setInputMask(five ? QStringLiteral("99999") : QStringLiteral("999999"));
    szpecs_->setMaxLength(five ? 5 : 6);
}

// Shows the line forgtet() stands on and chooses the visible fields by the kind of prescription
// and line. It also resets the support code and amount in edit_->working() from the stored line,
// so calling it before a typed amount is stored discards that amount.
void EntryForm::showLine() {
    store::Table& t = forgtet();
    const bool header = forg().hasRecord();
    // The line table can stand on a line of another prescription, for instance when the current
    // one has no lines. Only a matching number makes the line count; otherwise the fields are
    // emptied.
    const bool has =
        header && t.hasRecord() && core::sameText(t.text("sorszam"), forg().text("sorszam"));
    const auto text = [&](const char* f) { return has ? qs(t.trimmed(f)) : QString(); };
    // The amount controls take whole hundredths: 1234.5 is rescaled to 1234.50 and passed as
    // 123450. A value that cannot be rescaled shows as zero.
    const auto units = [&](const char* f) {
        return has ? t.number(f).rescaled(2).value_or(store::Decimal()).units() : 0;
    };
    cikknev_->setText(text("cikknev"));
    menny_->setText(has ? numberText(t.number("menny")) : QString());
    kisz_->setText(text("kisz"));
    gyartszam_->setText(text("gyartszam"));
    tbsz_->setText(has ? qs(core::trim(t.text("tbsz"))) : QString());
    etbft_->setAmount(units("etbft"));
    lineKorr_->setText(text("korr"));
    fcikk_->setText(text("fcikk"));
    cikk_->setText(text("cikk"));

    // The amount field and the support fields follow the kind of prescription and of line;
    // what the amount field holds is the current line's stored value, never a value left over
    // from another line or prescription.
    const bool repair = header && edit_->repair();
    const bool rental = header && edit_->rental();
    const bool permit = header && edit_->permit();
    const bool labour = repair && has && t.trimmed("tip") == "D";
    WorkingValues& work = edit_->working();
    work.repairSupportCode = has ? t.text("tbsz") : std::string("000");
    work.amount = store::Decimal();
    bool amountShown = false, supportShown = false;
    // Labour has to be tested first, because such a line also belongs to a repair and would
    // otherwise get the amount field. The permit branch is reached only when the prescription is
    // neither a rental nor a repair.
    if (labour) {
        supportShown = true; // the material line's code, shown but not typed here
    } else if (rental || repair) {
        amountShown = supportShown = true;
        if (has) work.amount = t.number("far");
    } else if (permit) {
        // The permitted unit support: what the computation stores as the line's support.
        amountShown = true;
        if (has) work.amount = t.number("tbft");
    }
    setAmountCaption();
    amount_->setAmount(work.amount.rescaled(2).value_or(store::Decimal()).units());
    // The casts give the braced list one element type; a label and an edit pointer together would
    // not let the loop deduce it.
    for (QWidget* w : {static_cast<QWidget*>(amountCaption_), static_cast<QWidget*>(amount_)})
        w->setVisible(amountShown);
    for (QWidget* w : {static_cast<QWidget*>(tbszCaption_), static_cast<QWidget*>(tbsz_)})
        w->setVisible(supportShown);
    for (QWidget* w : {static_cast<QWidget*>(etbftCaption_), static_cast<QWidget*>(etbft_)})
        w->setVisible(supportShown && !labour);
    for (QWidget* w : {static_cast<QWidget*>(gyartszamCaption_), static_cast<QWidget*>(gyartszam_)})
        w->setVisible(!labour);
    if (menny_->isEnabled()) { // only while editing: browsing keeps every field disabled
        tbsz_->setEnabled(!labour);
        amount_->setEnabled(!labour);
        etbft_->setEnabled(!labour);
    }
    maxSupportCaption_->setVisible(repair);
    maxSupport_->setVisible(repair);
    if (has && repair && !labour) {
        // The line position is noted before the maximum is computed over the whole edit and
        // restored afterwards, so the next change to a field still goes to the line shown here.
        const uint32_t here = t.recno();
        maxSupport_->setText(amountText(maxClaimableSupport(*edit_)));
        edit_->goLine(here);
    } else {
        // A repair with no line, or standing on its labour line, shows a zero maximum; in other
        // kinds the hidden label is emptied so no old figure remains.
        maxSupport_->setText(repair ? amountText(store::Decimal()) : QString());
    }
    const bool korrShown = header && edit_->correction();
    lineKorr_->setVisible(korrShown);
    lineKorrCaption_->setVisible(korrShown);
}

} // namespace wz::prescriptions
