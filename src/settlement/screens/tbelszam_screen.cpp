/*
 * Drives one settlement dialog from form to delivery. The constructor recreates and opens the
 * settlement tables, takes its defaults from `ceg` and builds the form. OK leads to `startRun`,
 * which locks the fields, runs the settlement, shows the reports, writes the local copy and leaves
 * `result_` and `output_` behind. Writing to a medium, the spreadsheet and the e-report come after
 * that run, and their buttons stay disabled until it has been made. The chosen drive decides
 * between a trial run and one that can be delivered.
 */
#include "settlement/screens/tbelszam_screen.h"

#include "core/platform/drive_routines.h"
#include "core/platform/files.h"
#include "core/platform/settings.h"
#include "core/rules/crypt.h"
#include "core/rules/ini.h"
#include "core/rules/run_state.h"
#include "core/rules/text.h"
#include "core/schema/schema.h"
#include "core/startup/error_texts.h"
#include "core/store/store_error.h"
#include "core/store/transaction_guard.h"
#include "core/ui/control_walk.h"
#include "core/ui/field_formats.h"
#include "core/ui/field_width.h"
#include "core/ui/form_runtime.h"
#include "core/ui/message_boxes.h"
#include "core/ui/shell_dialogs.h"
#include "settlement/delivery_cd.h"
#include "settlement/screens/jelent_screen.h"
#include "settlement/screens/tbelszam_reports.h"
#include "settlement/xls_export.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QStyle>
#include <QVBoxLayout>

namespace wz::settlement {

namespace fs = std::filesystem;
using ui::qs;

namespace {

std::string str(const QString& s) {
    return s.toStdString();
}

// The wait window of long work: a title and the file being written.
class WaitWindow : public Progress {
public:
    // Handed to long work either directly or as `ctx.progress`. The form goes away with this
    // object too, so leaving the scope early by a return or an exception also removes the window.
    explicit WaitWindow(QWidget* parent) : parent_(parent) {}
    void show(std::string_view title, std::string_view text) override {
        // A repeated show replaces the previous form: the new one is created first and the old one
        // is released by the assignment.
        form_ = ui::waitform(qs(title), qs(text), parent_);
    }
    void hide() override { form_.reset(); }

private:
    QWidget* parent_;
    std::unique_ptr<ui::WaitForm> form_;
};

class BoxPrompt : public core::MediumPrompt {
public:
    // Passes the question on to the application's message boxes, so the disk rules need to know
    // nothing of Qt.
    bool errorOkCancel(std::string_view text, std::string_view title) override {
        return ui::messageBoxes().okCancel(text, title);
    }
};

class VolumeAccess : public DriveAccess {
public:
    // Holds the volume list by reference, so it must not outlive the services. `writeToMedium`
    // creates one for a single delivery.
    VolumeAccess(const core::Volumes& v, std::string name) : volumes_(v), name_(std::move(name)) {}
    bool ready() override { return core::diskready(volumes_, ui::messageBoxes(), name_); }
    bool empty() override {
        // The prompt only has to live for this call; `diskfree` puts its questions through it and
        // its answer becomes the result.
        BoxPrompt prompt;
        return core::diskfree(volumes_, prompt, name_);
    }

private:
    const core::Volumes& volumes_;
    std::string name_;
};

// "A:" gives 'A'; a mount path has no letter.
char letterOf(const std::string& name) {
    // "c:" gives 'C' while "/media/usb" gives '\0', which callers test as "no letter". The cast
    // keeps `toupper` defined for bytes above 127.
    return name.size() == 2 && name[1] == ':'
               ? char(std::toupper(static_cast<unsigned char>(name[0])))
               : '\0';
}

// The width follows from the range: a maximum of 999 has three digits and gets room for five nines
// plus 16 pixels, 9999999 gets room for nine.
QSpinBox* numberBox(QWidget* owner, const char* name, int max) {
    auto* b = new QSpinBox(owner);
    b->setObjectName(QLatin1String(name));
    b->setRange(0, max);
    b->setButtonSymbols(QAbstractSpinBox::NoButtons);
    b->setAlignment(Qt::AlignRight);
    // As wide as its largest number, not as the row.
    b->setFixedWidth(b->fontMetrics().horizontalAdvance(
                         QString(QString::number(max).size() + 2, QLatin1Char('9'))) +
                     16);
    return b;
}

QLineEdit* pathBox(QWidget* owner, const char* name) {
    auto* e = new QLineEdit(owner);
    e->setObjectName(QLatin1String(name));
    e->setReadOnly(true);
    e->setMinimumWidth(e->fontMetrics().horizontalAdvance(QLatin1Char('M')) * 40);
    return e;
}

} // namespace

TbelszamScreen::TbelszamScreen(store::Session& session, core::RunState& state,
                               const TbelszamServices& services, QWidget* parent)
    : QDialog(parent), session_(session), state_(state), services_(services) {
    setObjectName(QStringLiteral("tbelszam"));
    setWindowTitle(QString::fromUtf8("TB elszámolás"));
    const std::string org = state_.aktdata;
    // Recreating comes before opening, as the handles kept in `tables_` must belong to the new
    // tables. The destructor gives the same handles back.
    recreateSettlementTables(org);
    tables_ = openSettlementTables(session_, org, core::subdirPath(state_.fokonyvtar, "DATA"),
                                   state_.pecset6, state_.vanbno);
    store::Table& ceg = session_.table("ceg");
    // The defaults below are read from the first record of `ceg`, so the cursor has to be placed
    // there first. `tbkod` is stored encrypted and kept here in plain form, for the run and for
    // the comparison that shows the XLS button.
    ceg.goTop();
    tbdb_ = ceg.trimmed("tbdb");
    tbkod_ = core::decrypt(ceg.trimmed("tbkod"));
    afakor_ = ceg.trimmed("afakor");
    if (afakor_.empty()) afakor_ = "00";
    // The number arrives as units with a decimal scale. One division by ten for each decimal
    // leaves the whole part: units 12300 with scale 2 give 123.
    cegSerial_ = ceg.number("tbsorsz").units();
    for (int s = ceg.number("tbsorsz").scale(); s > 0; --s) cegSerial_ /= 10;
    proposed_ = core::idoszak(ceg.date("tbzar"), tbdb_);
    buildForm();
}

TbelszamScreen::~TbelszamScreen() {
    try {
        session_.becsuk(tables_);
    } catch (...) {
        // Closing never throws out of a destructor; the store has reported it.
    }
}

// Creates the widgets, fills the lists and only then connects their signals, because the handlers
// reach widgets that are created further down. The starting state is therefore set by hand with
// `updateKind` at the very end, when everything it touches exists.
void TbelszamScreen::buildForm() {
    runtime_ = new ui::FormRuntime(this);
    runtime_->setEscape([this] { reject(); });
    auto* grid = new QGridLayout;
    int row = 0;
    auto label = [this](const char* t) { return new QLabel(QString::fromUtf8(t), this); };

    datum1_ = new ui::DateEdit(this);
    datum1_->setObjectName(QStringLiteral("datum1"));
    datum2_ = new ui::DateEdit(this);
    datum2_->setObjectName(QStringLiteral("datum2"));
    datum1_->setDate(proposed_.datum1);
    datum2_->setDate(proposed_.datum2);
    auto* period = new QHBoxLayout;
    period->addWidget(datum1_);
    period->addWidget(new QLabel(QStringLiteral("-"), this));
    period->addWidget(datum2_);
    period->addStretch();
    grid->addWidget(label("Időszak"), row, 0);
    grid->addLayout(period, row++, 1, 1, 2);
    for (auto [edit, proposedDate] :
         {std::pair{datum1_, proposed_.datum1}, std::pair{datum2_, proposed_.datum2}}) {
        ui::DateEdit* e = edit;
        const core::Date p = proposedDate;
        // A date that cannot be read holds the user in the field with the editor's own message. A
        // readable date other than the proposed one only brings a warning and is accepted. The
        // closure owns copies of the pointer and the date because it runs long after this loop has
        // ended.
        runtime_->addField(e, {{}, [e, p] {
                                   const auto d = e->date();
                                   if (!d) return ui::Leave::stay(e->problem());
                                   if (*d != p)
                                       ui::messageBoxes().warning(
                                           "Nem megfelelő elszámolási időszak!", "Hiba");
                                   return ui::Leave::accept();
                               }});
    }

    place_ = new QComboBox(this);
    place_->setObjectName(QStringLiteral("forghely"));
    // Index 0 is an entry without name or code and stands for "no single place"; `placeChosen` and
    // `updateKind` both test for an index above 0.
    place_->addItem(QString(), QString());
    store::Table& places = session_.table("forghely");
    for (places.goTop(); !places.eof(); places.skip())
        place_->addItem(qs(places.trimmed("forgnev")), qs(places.trimmed("forghely")));
    // Puts the shared cursor back to the first record after the walk has left it at the end.
    places.goTop();
    grid->addWidget(label("Forgalmazói hely"), row, 0);
    grid->addWidget(place_, row++, 1, 1, 2);
    // Connected only after the list is filled: adding the first item changes the current index,
    // and `placeChosen` would then use `drive_` before it is created.
    connect(place_, &QComboBox::currentIndexChanged, this, [this] { placeChosen(); });

    drive_ = new QComboBox(this);
    drive_->setObjectName(QStringLiteral("drive"));
    kind_ = new QLabel(QString::fromUtf8("Próba"), this);
    kind_->setObjectName(QStringLiteral("kind"));
    fillDrives();
    grid->addWidget(label("Adatlemez meghajtó"), row, 0);
    grid->addWidget(drive_, row, 1);
    grid->addWidget(kind_, row++, 2);
    connect(drive_, &QComboBox::currentIndexChanged, this, [this] { updateKind(); });

    tbsorsz_ = numberBox(this, "tbsorsz", 9999999);
    // Proposes the number after the stored one, so a stored 41 shows 42. It is only a proposal
    // until a delivery calls `storeSerial`.
    tbsorsz_->setValue(int(cegSerial_ + 1));
    grid->addWidget(label("TB elszámolás sorszáma"), row, 0);
    grid->addWidget(tbsorsz_, row++, 1);

    auto* attachments = new QGroupBox(QString::fromUtf8("Mellékletek"), this);
    auto* ag = new QGridLayout(attachments);
    onkorrjkv_ = numberBox(attachments, "onkorrjkv", 999);
    egyedidb_ = numberBox(attachments, "egyedidb", 999);
    ag->addWidget(new QLabel(QString::fromUtf8("Önkorrekciós jegyzőkönyvek száma"), attachments), 0,
                  0);
    ag->addWidget(onkorrjkv_, 0, 1);
    ag->addWidget(new QLabel(QString::fromUtf8("Egyedi engedélyek fénymásolata"), attachments), 1,
                  0);
    ag->addWidget(egyedidb_, 1, 1);
    grid->addWidget(attachments, row++, 0, 1, 3);

    bnoellen_ = new QCheckBox(QString::fromUtf8("BNO törzs ellenőrzés"), this);
    bnoellen_->setObjectName(QStringLiteral("bnoellen"));
    // Without `vanbno` the box is both unchecked and hidden, and `startRun` tests the flag once
    // more before it asks for the check.
    bnoellen_->setChecked(state_.vanbno);
    bnoellen_->setVisible(state_.vanbno);
    grid->addWidget(bnoellen_, row++, 1, 1, 2);

    auto* tbdb = new QLineEdit(qs(tbdb_), this);
    tbdb->setObjectName(QStringLiteral("tbdb"));
    ui::showReadOnly(tbdb);
    grid->addWidget(label("Elszámolások száma"), row, 0);
    grid->addWidget(tbdb, row++, 1);

    headerPath_ = pathBox(this, "fejfile");
    itemsPath_ = pathBox(this, "frgfile");
    grid->addWidget(label("TB adatállományok"), row, 0);
    grid->addWidget(headerPath_, row++, 1, 1, 2);
    grid->addWidget(label("helye:"), row, 0);
    grid->addWidget(itemsPath_, row++, 1, 1, 2);

    cdLabel_ = new QLabel(QStringLiteral("CD írás indul...."), this);
    cdLabel_->setObjectName(QStringLiteral("cdiras"));
    cdLabel_->hide();
    grid->addWidget(cdLabel_, row++, 0, 1, 3);

    exit_ = new QPushButton(style()->standardIcon(QStyle::SP_DialogCloseButton), QString(), this);
    exit_->setObjectName(QStringLiteral("kilep"));
    exit_->setToolTip(QString::fromUtf8("Kilépés"));
    ok_ = new QPushButton(QStringLiteral("OK"), this);
    ok_->setObjectName(QStringLiteral("ok"));
    write_ = new QPushButton(style()->standardIcon(QStyle::SP_DriveFDIcon), QString(), this);
    write_->setObjectName(QStringLiteral("lemez"));
    write_->setToolTip(QString::fromUtf8("Adatlemez írása"));
    write_->setEnabled(false);
    xls_ = new QPushButton(QStringLiteral("XLS"), this);
    xls_->setObjectName(QStringLiteral("xls"));
    xls_->setEnabled(false);
    ereport_ = new QPushButton(QString::fromUtf8("E-jelentés\nküldés"), this);
    ereport_->setObjectName(QStringLiteral("ejelent"));
    ereport_->setEnabled(false);
    // Push buttons in a dialog are auto-default in Qt, so Enter in an edit field could press one
    // of them. Switching that off keeps Enter from starting a run or leaving the form.
    for (QPushButton* b : {exit_, ok_, write_, xls_, ereport_}) b->setAutoDefault(false);

    const std::string xlsCode(core::trim(
        core::getiniFile(core::entryPath(state_.fokonyvtar, core::kIniFileName), kXlsCodeSetting)));
    // The button appears only when the configured code equals the decrypted `tbkod_`. The test for
    // an empty code is needed because a missing setting would otherwise match an empty `tbkod_`.
    xls_->setVisible(!xlsCode.empty() && xlsCode == tbkod_);
    // The two ways of delivery exclude each other: with `xejelent` the attachments and the medium
    // button disappear, otherwise the e-report button does. Later code relies on this when it asks
    // which buttons are visible.
    if (state_.xejelent) {
        attachments->hide();
        write_->hide();
    } else {
        ereport_->hide();
    }
    attachmentWidgets_ = {onkorrjkv_, egyedidb_};
    for (QWidget* w : std::initializer_list<QWidget*>{datum1_, datum2_, place_, drive_, tbsorsz_,
                                                      onkorrjkv_, egyedidb_, bnoellen_})
        ui::keepDisabledTextBlack(w);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(exit_);
    buttons->addStretch();
    for (QPushButton* b : {ok_, write_, xls_, ereport_}) buttons->addWidget(b);

    auto* outer = new QVBoxLayout(this);
    outer->addLayout(grid);
    outer->addLayout(buttons);

    connect(exit_, &QPushButton::clicked, this, &QDialog::reject);
    connect(ok_, &QPushButton::clicked, this, [this] {
        // The field that still has the focus may not have gone through its leave rule yet, so it
        // is checked here before the run reads the form.
        if (runtime_->validateFocused()) startRun();
    });
    connect(write_, &QPushButton::clicked, this, [this] { writeToMedium(); });
    connect(xls_, &QPushButton::clicked, this, [this] { exportSpreadsheet(); });
    connect(ereport_, &QPushButton::clicked, this, [this] { sendEreport(); });
    updateKind();
}

// Keeps `targets_` and the items of `drive_` in the same order, since `chosen` uses the combo box
// index to look up the target. The first entry is a default target without a volume, which means a
// trial run. With `xejelent` the only other entry is "X" and the volumes are not asked for at all.
void TbelszamScreen::fillDrives() {
    targets_.clear();
    targets_.push_back({});
    if (state_.xejelent) {
        targets_.push_back({Target::Ereport, {"X", {}, core::VolumeKind::Other}});
    } else if (services_.volumes) {
        for (const core::Volume& v : services_.volumes->list()) {
            const char letter = letterOf(v.name);
            switch (v.kind) {
            case core::VolumeKind::Removable:
                targets_.push_back({Target::Removable, v});
                break;
            case core::VolumeKind::Fixed:
                // Where there are letters only C is offered; elsewhere every fixed volume.
                if (letter == 'C' || letter == '\0') targets_.push_back({Target::Fixed, v});
                break;
            case core::VolumeKind::Optical:
                // Optical drives are offered only where the run state allows CD delivery.
                if (state_.tbcd) targets_.push_back({Target::Optical, v});
                break;
            default:
                break;
            }
        }
    }
    drive_->clear();
    for (const Target& t : targets_) drive_->addItem(qs(t.volume.name));
}

TbelszamScreen::Target TbelszamScreen::chosen() const {
    const int i = drive_->currentIndex();
    // An empty combo box has index -1, which must not reach the vector. It gives the same default
    // target as the first entry.
    return i >= 0 && size_t(i) < targets_.size() ? targets_[size_t(i)] : Target{};
}

// Names the chosen target and adjusts the fields that only matter for a delivery. Removable
// volumes count as "Floppy" only under the letter A; other letters and mount paths without a
// letter are "PEN".
void TbelszamScreen::updateKind() {
    const Target t = chosen();
    const char* kind = "Próba";
    switch (t.kind) {
    case Target::Ereport:
        kind = "E-Jelentés";
        break;
    case Target::Removable:
        kind = letterOf(t.volume.name) == 'A' ? "Floppy" : "PEN";
        break;
    case Target::Fixed:
        kind = "Merevlemez";
        break;
    case Target::Optical:
        kind = "CD";
        break;
    case Target::None:
        break;
    }
    kind_->setText(QString::fromUtf8(kind));
    // The serial number and the attachments can be edited only with a drive chosen. The block is
    // skipped while a single place is selected, so it does not reopen what `placeChosen` has
    // disabled, and with `xejelent`, where the fields do not depend on the drive.
    if (!state_.xejelent && place_->currentIndex() <= 0) {
        const bool drive = t.kind != Target::None;
        tbsorsz_->setEnabled(drive);
        for (QWidget* w : attachmentWidgets_) w->setEnabled(drive);
    }
}

void TbelszamScreen::placeChosen() {
    const bool one = place_->currentIndex() > 0;
    // Going back to the first entry can fire `updateKind`. That leaves the fields alone because
    // the place index is already above 0, and the disabling below then holds.
    if (one) drive_->setCurrentIndex(0);
    // A run for one place is always a trial run.
    drive_->setEnabled(!one);
    tbsorsz_->setEnabled(!one);
    onkorrjkv_->setEnabled(!one);
    // Runs after the fields were enabled above, so that it can disable them again when no drive is
    // chosen.
    if (!one) updateKind();
}

// The form stays locked after the run because `writeToMedium` reads the drive again later; it has
// to be the one the run was started with.
void TbelszamScreen::lockFields() {
    for (QWidget* w : std::initializer_list<QWidget*>{datum1_, datum2_, place_, drive_, tbsorsz_,
                                                      onkorrjkv_, egyedidb_, bnoellen_})
        w->setEnabled(false);
}

// Collects what the deliveries need. Once there is a result its own period is used, before that
// the proposed one. The callback holds `this`, so the context must not outlive the screen.
// `progress` is left for the caller, who owns the wait window it points to.
DeliveryContext TbelszamScreen::context() {
    DeliveryContext c;
    c.tbdb = tbdb_;
    c.datum1 = result_ ? result_->settings.datum1 : proposed_.datum1;
    c.datum2 = result_ ? result_->settings.datum2 : proposed_.datum2;
    c.evan = state_.evan;
    c.messages = &ui::messageBoxes();
    c.storeSerial = [this] { storeSerial(); };
    return c;
}

// Reached from the delivery through the context's callback, so a run alone does not advance the
// number in `ceg`. It stores the number the run used, not what the box shows, in a transaction of
// its own.
void TbelszamScreen::storeSerial() {
    if (!result_) return;
    store::Table& ceg = session_.table("ceg");
    store::TransactionGuard tx(session_);
    storeSerialNumber(ceg, result_->settings.tbsorsz);
    tx.commit();
}

void TbelszamScreen::startRun() {
    const auto d1 = datum1_->date(), d2 = datum2_->date();
    // A missing or empty date ends the attempt before anything is locked, so the user can still
    // correct it.
    if (!d1 || !d2 || d1->empty() || d2->empty()) return;
    write_->setEnabled(false);
    xls_->setEnabled(false);
    const Target target = chosen();
    lockFields();

    RunInput in;
    in.settings.datum1 = *d1;
    in.settings.datum2 = *d2;
    in.settings.tbkod = tbkod_;
    in.settings.afakor = afakor_;
    in.settings.tbdb = tbdb_;
    in.settings.tbsorsz = tbsorsz_->value();
    in.settings.nineCharStamp = state_.pecset6;
    // The list shows the place's name but carries its code as item data; the run gets the code,
    // which is empty for the first entry.
    in.forghely = str(place_->currentData().toString());
    in.checkBno = state_.vanbno && bnoellen_->isChecked();

    WaitWindow wait(this);
    wait.show("Elszámolás", "Kérem várjon, a vények feldolgozása folyik...");
    result_ = runSettlement(session_, in);
    // The output is read back from the tables the run has filled and kept for the later
    // deliveries, so those do not settle again.
    output_ = readSettlementOutput(session_);
    wait.hide();

    store::Table& ceg = session_.table("ceg");
    ceg.goTop();
    SummaryHeading h;
    h.nev = qs(ceg.trimmed("gyfnev"));
    h.tnev = qs(ceg.trimmed("tulnev"));
    // Composes the address from three fields: "7621", "Pécs" and "Fő utca 1" give "7621 Pécs, Fő
    // utca 1".
    h.cim = qs(ceg.trimmed("irsz") + " " + ceg.trimmed("varos") + ", " + ceg.trimmed("utca"));
    h.onkorrjkv = onkorrjkv_->value();
    h.egyedidb = egyedidb_->value();
    // Without a report service the run goes on silently. The error list comes before the summary,
    // and only when `tbhiba` has records.
    if (services_.reports) {
        store::Table& tbhiba = session_.table("tbhiba");
        if (tbhiba.recordCount() > 0) services_.reports->show(errorListReport(tbhiba, h.nev));
        services_.reports->show(summaryReport(*result_, h));
    }

    DeliveryContext ctx = context();
    std::error_code ec;
    fs::create_directories(state_.tb_path, ec);
    // This copy is made for trial runs as well. When no files come back the two path boxes simply
    // stay empty.
    if (auto files = writeTbfelad(state_.tb_path, output_, ctx)) {
        headerPath_->setText(qs(files->header));
        itemsPath_->setText(qs(files->items));
    }

    const bool drive = target.kind != Target::None;
    xls_->setEnabled(true);
    // A run with a drive can be made only once in this dialog. After a trial run OK stays enabled,
    // so it can be repeated with the same locked values.
    if (drive) ok_->setEnabled(false);
    if (state_.xejelent) {
        if (target.kind == Target::Ereport) {
            WaitWindow copying(this);
            // The context points into this block's wait window, so it must not be used for a
            // delivery after the block has ended.
            ctx.progress = &copying;
            const bool ok = e_lemez(state_.tbutv, output_, ctx);
            ereport_->setEnabled(ok);
            // A failed copy closes the dialog at once as rejected and skips the check for a
            // finished trial run.
            if (!ok) return reject();
        }
    } else {
        write_->setEnabled(drive);
    }
    // A trial run is over once its reports are out, unless the spreadsheet is still wanted.
    if (!drive && !xls_->isVisible()) accept();
}

// Needs a finished run and a real volume; anything else is ignored. The button is disabled before
// the work starts because events can be processed while a CD is written, and a second click would
// begin another delivery.
void TbelszamScreen::writeToMedium() {
    const Target t = chosen();
    if (!result_ || t.kind == Target::None || t.kind == Target::Ereport) return;
    write_->setEnabled(false);
    DeliveryContext ctx = context();
    WaitWindow wait(this);
    ctx.progress = &wait;
    if (t.kind == Target::Optical) {
        CdWriter writer{core::outsideProgramPath(state_.fokonyvtar, core::OutsideProgram::CdWriter),
                        state_.fokonyvtar, services_.cdInterval, services_.cdTimeout};
        const std::string root = t.volume.root.string();
        CdTarget target{root, [root] {
                            std::error_code ec;
                            // A root that is not a directory counts as empty, while one that
                            // exists but cannot be listed counts as not empty. The path is
                            // captured by value because the target carries this check into the
                            // delivery.
                            return fs::is_directory(root, ec) ? fs::is_empty(root, ec) : true;
                        }};
        deliverToCd(writer, target, output_, ctx, [this] {
            cdLabel_->show();
            // The event loop does not run during the delivery, so the label would not be painted
            // without this.
            QApplication::processEvents();
        });
        cdLabel_->hide();
    } else if (services_.volumes) {
        DriveTarget drive;
        // A mount path has no letter and is passed on as 'E'; `root` still carries the real path.
        drive.letter = letterOf(t.volume.name) ? letterOf(t.volume.name) : 'E';
        drive.removable = t.kind == Target::Removable;
        drive.root = t.volume.root.string();
        VolumeAccess access(*services_.volumes, t.volume.name);
        deliverToDrive(drive, access, output_, ctx);
    }
    accept();
}

void TbelszamScreen::exportSpreadsheet() {
    if (!result_) return;
    WaitWindow wait(this);
    try {
        exportXls(session_.table("tbforg"), session_.table("cikkek"),
                  core::entryPath(state_.fokonyvtar, "XLSTB").string(), proposed_.datum1,
                  proposed_.datum2, &ui::messageBoxes(), &wait);
    } catch (const store::StoreError& e) {
        // The wait window has to go before the error box opens. The dialog then stays open, so the
        // export or another delivery can still be tried.
        wait.hide();
        ui::messageBoxes().error(core::failureText(e), "XLS állomány készítés");
        return;
    }
    // Asks for visible as well as enabled because one of the two buttons is hidden in each mode.
    // The dialog closes only when no other delivery is left to choose.
    const bool more = (write_->isVisible() && write_->isEnabled()) ||
                      (ereport_->isVisible() && ereport_->isEnabled());
    if (!more) accept();
}

void TbelszamScreen::sendEreport() {
    // Without a password service the click does nothing. When the hand-off reports no success the
    // dialog stays open and the button can be pressed again.
    if (services_.password &&
        handOffFor(session_, session_.table("ceg"), state_, *services_.password))
        accept();
}

} // namespace wz::settlement
