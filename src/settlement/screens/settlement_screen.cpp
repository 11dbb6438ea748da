/*
 * Runs one settlement from a single form and hands its files to a chosen target. The constructor
 * opens the settlement tables and builds the form; startRun then settles the period, shows the
 * reports and keeps result_ and output_, which writeToMedium and exportSpreadsheet rely on. The
 * entries of targets_ match the rows of the drive list one to one, and row 0 stands for a trial
 * run that delivers nothing. In e-report mode startRun delivers at once and sendEreport hands off
 * afterwards; otherwise the user presses the write button once the run is over. Long work goes
 * through ui::runWaiting, and the screen closes itself when nothing is left to do.
 */
#include "settlement/screens/settlement_screen.h"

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
#include "core/ui/control_walk.h"
#include "core/ui/field_formats.h"
#include "core/ui/field_width.h"
#include "core/ui/form_runtime.h"
#include "core/ui/message_boxes.h"
#include "core/ui/shell_dialogs.h"
#include "settlement/delivery_cd.h"
#include "settlement/screens/ereport_screen.h"
#include "settlement/screens/settlement_reports.h"
#include "settlement/settlement_file.h"
#include "settlement/xls_export.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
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

// The wait window of long work: a title and the file being written. Inside a job run by
// ui::runWaiting it retitles that job's window, which stays until the job is over.
class WaitWindow : public core::Progress {
public:
    // The running form is borrowed, not owned, so this object must not outlive the job that
    // supplied it. The callers below create it inside the job for that reason.
    explicit WaitWindow(QWidget* parent, ui::WaitForm* running = nullptr)
        : parent_(parent), running_(running) {}
    // Without a running form each call opens a new window in place of the one held in form_. With
    // one, form_ stays empty, so hide() has no effect on the job's window.
    void show(std::string_view title, std::string_view text) override {
        if (running_) {
            running_->setTitle(qs(title));
            running_->setText(qs(text));
            return;
        }
        form_ = ui::waitform(qs(title), qs(text), parent_);
    }
    void hide() override { form_.reset(); }

private:
    QWidget* parent_;
    ui::WaitForm* running_;
    std::unique_ptr<ui::WaitForm> form_;
};

// Lets core::diskfree put its question through the application's message boxes; true means the
// user chose OK.
class BoxPrompt : public core::MediumPrompt {
public:
    bool errorOkCancel(std::string_view text, std::string_view title) override {
        return ui::messageBoxes().okCancel(text, title);
    }
};

// Keeps a reference to the volumes but its own copy of the name, so the volumes must outlive it.
// Both checks look the drive up by name each time they are called.
class VolumeAccess : public DriveAccess {
public:
    VolumeAccess(const core::Volumes& v, std::string name) : volumes_(v), name_(std::move(name)) {}
    bool ready() override { return core::diskready(volumes_, ui::messageBoxes(), name_); }
    bool empty() override {
        BoxPrompt prompt;
        return core::diskfree(volumes_, prompt, name_);
    }

private:
    const core::Volumes& volumes_;
    std::string name_;
};

// Builds a box for 0 to max without arrows. The width is that of the digits of max plus two spare
// ones and 16 pixels: for max 999 that is five nines, for 9999999 it is nine.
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

// Read-only, because startRun fills it with a path the run produced; the width of 40 letters M
// leaves room for a typical path.
QLineEdit* pathBox(QWidget* owner, const char* name) {
    auto* e = new QLineEdit(owner);
    e->setObjectName(QLatin1String(name));
    e->setReadOnly(true);
    e->setMinimumWidth(e->fontMetrics().horizontalAdvance(QLatin1Char('M')) * 40);
    return e;
}

} // namespace

// The order matters: the tables are opened first, the fields read from ceg come next, and
// buildForm goes last because it shows the proposed period, the serial number and tbdb_ and
// compares tbkod_.
SettlementScreen::SettlementScreen(store::Session& session, core::RunState& state,
                                   const TbelszamServices& services, QWidget* parent)
    : ui::Screen(session, parent), state_(state), services_(services) {
    setObjectName(QStringLiteral("tbelszam"));
    setWindowTitle(QString::fromUtf8("TB elszámolás"));
    const std::string org = state_.aktdata;
    openSettlement(
        session, tables(),
        {org, core::subdirPath(state_.fokonyvtar, "DATA"), state_.pecset6, state_.vanbno});
    // Made only after openSettlement has returned, so nothing is held if opening throws; it is
    // released when the screen is destroyed.
    holder_ = std::make_unique<SettlementHolder>(org);
    store::Table& ceg = session.table("ceg");
    ceg.goTop();
    tbdb_ = ceg.trimmed("tbdb");
    // Decrypted once here, since the settings keys, the XLS button check and the run's input all
    // use the plain code.
    tbkod_ = core::decrypt(ceg.trimmed("tbkod"));
    afakor_ = ceg.trimmed("afakor");
    if (afakor_.empty()) afakor_ = "00";
    cegSerial_ = ceg.number("tbsorsz").units();
    // units() carries the decimals as extra digits, so one division by ten per decimal place
    // leaves the whole number: 1200 units at scale 2 become 12. Any fraction is cut off, not
    // rounded.
    for (int s = ceg.number("tbsorsz").scale(); s > 0; --s) cegSerial_ /= 10;
    proposed_ = core::idoszak(ceg.date("tbzar"), tbdb_);
    buildForm();
}

SettlementScreen::~SettlementScreen() = default;

// Builds the widgets from top to bottom. Signals are connected only after their list is filled,
// because the slots use widgets that are created further down.
void SettlementScreen::buildForm() {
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
    // Gives both dates the same check on leaving the field. An unreadable date keeps the focus
    // there; a readable one that differs from the proposal only brings a warning and is accepted.
    // The lambda copies the pointer and the date because the loop variables are gone when it runs.
    for (auto [edit, proposedDate] :
         {std::pair{datum1_, proposed_.datum1}, std::pair{datum2_, proposed_.datum2}}) {
        ui::DateEdit* e = edit;
        const core::Date p = proposedDate;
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
    // Row 0 is blank with empty data and means that no single place is chosen; placeChosen and
    // updateKind test for an index above 0, so it must stay first.
    place_->addItem(QString(), QString());
    store::Table& places = session().table("forghely");
    for (places.goTop(); !places.eof(); places.skip())
        place_->addItem(qs(places.trimmed("forgnev")), qs(places.trimmed("forghely")));
    places.goTop();
    grid->addWidget(label("Forgalmazói hely"), row, 0);
    grid->addWidget(place_, row++, 1, 1, 2);
    // Connected after the rows are in: adding the first row already changes the current index, and
    // placeChosen would then reach for drive_, which does not exist yet.
    on(place_, &QComboBox::currentIndexChanged, [this] { placeChosen(); });

    drive_ = new QComboBox(this);
    drive_->setObjectName(QStringLiteral("drive"));
    // A chosen folder's path may be long: the list keeps its width and shows the whole path
    // as its tip, and the kind beside it always has room for its longest word.
    drive_->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    drive_->setMinimumContentsLength(44);
    kind_ = new QLabel(QString::fromUtf8("Próba"), this);
    kind_->setObjectName(QStringLiteral("kind"));
    kind_->setMinimumWidth(kind_->fontMetrics().horizontalAdvance(QString::fromUtf8("Merevlemez")) +
                           8);
    // Filled before the connection below, since updateKind also needs the serial box, which is
    // created later. The call at the end of buildForm makes up for the missed signal.
    fillDrives();
    grid->addWidget(label("Adatlemez meghajtó"), row, 0);
    grid->addWidget(drive_, row, 1);
    grid->addWidget(kind_, row++, 2);
    on(drive_, &QComboBox::currentIndexChanged, [this] { updateKind(); });
    // The views are watched for two things: the moment the drive popup hides, and Esc while a list
    // is open. The drive list itself is watched below for Enter and Space.
    for (QComboBox* list : {place_, drive_}) list->view()->installEventFilter(this);
    drive_->installEventFilter(this);
    on(drive_, &QComboBox::activated, [this](int index) { driveActivated(index); });

    tbsorsz_ = numberBox(this, "tbsorsz", 9999999);
    // Proposes the number after the one stored in ceg: a stored 12 gives 13. The user may
    // overwrite it.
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

    auto* buttons = new QHBoxLayout;
    exit_ = addButton(buttons, QString(), "kilep", [this] { reject(); });
    exit_->setIcon(style()->standardIcon(QStyle::SP_DialogCloseButton));
    exit_->setToolTip(QString::fromUtf8("Kilépés"));
    buttons->addStretch();
    // The field that still has the focus is checked first, so a date being typed cannot slip into
    // the run unchecked.
    ok_ = addButton(buttons, QStringLiteral("OK"), "ok", [this] {
        if (runtime_->validateFocused()) startRun();
    });
    write_ = addButton(buttons, QString(), "lemez", [this] { writeToMedium(); });
    write_->setIcon(style()->standardIcon(QStyle::SP_DriveFDIcon));
    write_->setToolTip(QString::fromUtf8("Adatlemez írása"));
    write_->setEnabled(false);
    xls_ = addButton(buttons, QStringLiteral("XLS"), "xls", [this] { exportSpreadsheet(); });
    xls_->setEnabled(false);
    ereport_ = addButton(buttons, QString::fromUtf8("E-jelentés\nküldés"), "ejelent",
                         [this] { sendEreport(); });
    ereport_->setEnabled(false);

    const std::string xlsCode(core::trim(
        core::getiniFile(core::entryPath(state_.fokonyvtar, core::kIniFileName), kXlsCodeSetting)));
    // Shown only when the setting is present and equals this settling code; an empty setting never
    // matches, even if the code is empty too. Visibility also decides whether a trial run closes
    // the screen, see startRun.
    xls_->setVisible(!xlsCode.empty() && xlsCode == tbkod_);
    // The two modes exclude each other: with e-reports there are no attachments and no medium to
    // write, without them there is no hand-off button. exportSpreadsheet relies on the unused
    // button being hidden.
    if (state_.xejelent) {
        attachments->hide();
        write_->hide();
    } else {
        ereport_->hide();
    }
    // The boxes that updateKind switches on and off together with the serial number.
    attachmentWidgets_ = {onkorrjkv_, egyedidb_};
    for (QWidget* w : std::initializer_list<QWidget*>{datum1_, datum2_, place_, drive_, tbsorsz_,
                                                      onkorrjkv_, egyedidb_, bnoellen_})
        ui::keepDisabledTextBlack(w);

    auto* outer = new QVBoxLayout(this);
    outer->addLayout(grid);
    outer->addLayout(buttons);

    // Sets the first label, tip and enabled states; it can run only now that the serial box and
    // attachmentWidgets_ exist.
    updateKind();
}

// Rebuilds targets_ and the list from it in the same order, so a row number is also an index into
// targets_. Any new kind must be pushed before the list is filled, and the empty entry must remain
// first.
void SettlementScreen::fillDrives() {
    targets_.clear();
    targets_.push_back({});
    if (state_.xejelent) {
        // The name X is just the row's text; medium() takes the directory from state_.tbutv, not
        // from this volume.
        targets_.push_back({Target::Ereport, {"X", {}, core::VolumeKind::Other}, {}});
    } else {
        // The key ends in the settling code, so each code has its own folder: code 1234 is looked
        // up under tbmappa_1234. An empty value leaves the row asking for a folder.
        const std::string remembered =
            core::settingValue(state_.fokonyvtar, std::string(kFolderSetting) + tbkod_);
        // Without a volume source the list still offers the folder row, and the image row if discs
        // are enabled.
        if (services_.volumes) {
            for (const core::Volume& v : services_.volumes->list()) {
                const char letter = core::driveLetter(v.name);
                switch (v.kind) {
                case core::VolumeKind::Removable:
                    targets_.push_back({Target::Removable, v, {}});
                    break;
                case core::VolumeKind::Fixed:
                    // Only C of the lettered disks; a disk without letters is reached as a folder.
                    if (letter == 'C') targets_.push_back({Target::Fixed, v, {}});
                    break;
                case core::VolumeKind::Optical:
                    if (state_.tbcd) targets_.push_back({Target::Optical, v, {}});
                    break;
                default:
                    break;
                }
            }
            if (state_.tbcd)
                for (const core::Volume& w : services_.volumes->writers())
                    targets_.push_back({Target::Writer, w, {}});
        }
        targets_.push_back({Target::Folder, {}, remembered});
        if (state_.tbcd)
            targets_.push_back(
                {Target::Image,
                 {},
                 core::settingValue(state_.fokonyvtar, std::string(kImageFolderSetting) + tbkod_)});
    }
    drive_->clear();
    for (const Target& t : targets_) drive_->addItem(targetText(t));
}

// An empty folder gives the invitation to choose one, so the text must be set again whenever
// t.folder changes, as chooseFolderFor does.
QString SettlementScreen::targetText(const Target& t) const {
    switch (t.kind) {
    case Target::Folder:
        return t.folder.empty() ? QString::fromUtf8("Mappa választása...")
                                : QString::fromUtf8("Mappa: ") + qs(t.folder);
    case Target::Image:
        return t.folder.empty() ? QString::fromUtf8("ISO kép mappába...")
                                : QString::fromUtf8("ISO kép: ") + qs(t.folder);
    default:
        return qs(t.volume.name);
    }
}

// Returns a copy, and an empty target when no row is current. After chooseFolderFor the caller has
// to ask again, since its earlier copy still has the old folder.
SettlementScreen::Target SettlementScreen::chosen() const {
    const int i = drive_->currentIndex();
    return i >= 0 && size_t(i) < targets_.size() ? targets_[size_t(i)] : Target{};
}

void SettlementScreen::driveActivated(int index) {
    // Picked from the open list: the folder is asked at once. Walking the closed list with the
    // arrows asks nothing; Enter on the entry (or OK) does.
    if (popupClosed_.isValid() && popupClosed_.elapsed() < 500) chooseFolderFor(index);
}

// Asks for the folder of a folder or image row and stores it in targets_ and in the user's
// settings. Cancelling keeps a folder chosen earlier; if there was none, the list falls back to
// row 0.
void SettlementScreen::chooseFolderFor(int index) {
    if (index < 0 || size_t(index) >= targets_.size()) return;
    // A reference on purpose: the new folder has to land in targets_ itself.
    Target& t = targets_[size_t(index)];
    if (t.kind != Target::Folder && t.kind != Target::Image) return;
    ui::FileRequest request;
    request.title = t.kind == Target::Folder ? QString::fromUtf8("A TB állományok mappája")
                                             : QString::fromUtf8("Az ISO kép mappája");
    request.folder = t.folder;
    const auto folder = files().chooseFolder(this, request);
    if (folder) {
        t.folder = folder->string();
        drive_->setItemText(index, targetText(t));
        const std::string key =
            std::string(t.kind == Target::Folder ? kFolderSetting : kImageFolderSetting) + tbkod_;
        // With no settings file available the choice still holds for this screen, it is just not
        // remembered. The error code keeps a failed directory creation from throwing.
        if (const fs::path settings = core::userSettingsFile(); !settings.empty()) {
            std::error_code ec;
            fs::create_directories(settings.parent_path(), ec);
            core::setiniFile(settings, key, t.folder);
        }
    } else if (t.folder.empty()) {
        drive_->setCurrentIndex(0); // nothing chosen: a trial run again
    }
    // Changing a row's text or folder does not change the current index, so no signal would
    // refresh the label and the enabled boxes.
    updateKind();
}

// Derives the label, the tip and the enabled boxes from the current row. A folder or image row
// without a folder counts as a trial run, just as in startRun.
void SettlementScreen::updateKind() {
    const Target t = chosen();
    const char* kind = "Próba";
    switch (t.kind) {
    case Target::Ereport:
        kind = "E-Jelentés";
        break;
    case Target::Removable:
        kind = core::driveLetter(t.volume.name) == 'A' ? "Floppy" : "PEN";
        break;
    case Target::Fixed:
        kind = "Merevlemez";
        break;
    case Target::Optical:
    case Target::Writer:
        kind = "CD";
        break;
    case Target::Folder:
        kind = t.folder.empty() ? "Próba" : "Mappa";
        break;
    case Target::Image:
        kind = t.folder.empty() ? "Próba" : "ISO kép";
        break;
    case Target::None:
        break;
    }
    kind_->setText(QString::fromUtf8(kind));
    drive_->setToolTip(drive_->currentText());
    // With a place chosen the boxes belong to placeChosen, which has switched them off; touching
    // them here would undo that. In e-report mode they are left alone as well.
    if (!state_.xejelent && place_->currentIndex() <= 0) {
        const bool any =
            t.kind != Target::None &&
            !((t.kind == Target::Folder || t.kind == Target::Image) && t.folder.empty());
        tbsorsz_->setEnabled(any);
        for (QWidget* w : attachmentWidgets_) w->setEnabled(any);
    }
}

// Translates a list row into what deliver() expects. Drives pass their root, folder and image rows
// the chosen path, and the e-report row the directory from the run state.
Medium SettlementScreen::medium(const Target& t) const {
    const char letter = core::driveLetter(t.volume.name);
    switch (t.kind) {
    case Target::Ereport:
        return {Medium::Kind::Ereport, state_.tbutv, '\0'};
    case Target::Removable:
        if (letter == 'A' || letter == 'B')
            return {Medium::Kind::Diskette, t.volume.root.string(), letter};
        return {Medium::Kind::Removable, t.volume.root.string(), letter};
    case Target::Fixed:
        return {Medium::Kind::Fixed, t.volume.root.string(), letter};
    case Target::Optical:
    case Target::Writer:
        return {Medium::Kind::Disc, t.volume.root.string(), letter};
    case Target::Folder:
        return {Medium::Kind::Folder, t.folder, '\0'};
    case Target::Image:
        return {Medium::Kind::Image, t.folder, '\0'};
    case Target::None:
        break;
    }
    // Only an empty target ends here; startRun asks for a medium only for the e-report row, and
    // writeToMedium turns an empty target away first.
    return {Medium::Kind::Ereport, {}, '\0'};
}

// Choosing a place moves the drive list to row 0, which may call updateKind while the place is
// already set, so the boxes stay as they are until switched off here. Going back to the blank row
// ends in updateKind, because outside e-report mode row 0 must disable the serial number again.
void SettlementScreen::placeChosen() {
    const bool one = place_->currentIndex() > 0;
    if (one) drive_->setCurrentIndex(0);
    // A run for one place is always a trial run.
    drive_->setEnabled(!one);
    tbsorsz_->setEnabled(!one);
    onkorrjkv_->setEnabled(!one);
    if (!one) updateKind();
}

// Freezes the input so that the form keeps showing what the run was made with; startRun does not
// unlock it afterwards.
void SettlementScreen::lockFields() {
    for (QWidget* w : std::initializer_list<QWidget*>{datum1_, datum2_, place_, drive_, tbsorsz_,
                                                      onkorrjkv_, egyedidb_, bnoellen_})
        w->setEnabled(false);
}

// Settles the period, shows the reports, then either delivers (e-report) or enables the write
// button. Returns without doing anything if a date is missing or empty.
void SettlementScreen::startRun() {
    const auto d1 = datum1_->date(), d2 = datum2_->date();
    if (!d1 || !d2 || d1->empty() || d2->empty()) return;
    write_->setEnabled(false);
    xls_->setEnabled(false);
    // OK on a row that still lacks a folder asks for it first. If the user cancels, the list is
    // back on row 0 and the run is dropped before any field is locked, so a second OK makes a
    // deliberate trial run.
    if (const Target t = chosen();
        (t.kind == Target::Folder || t.kind == Target::Image) && t.folder.empty()) {
        chooseFolderFor(drive_->currentIndex());
        if (chosen().kind != Target::Folder && chosen().kind != Target::Image) return;
    }
    // Read again, because the folder may just have been chosen.
    const Target target = chosen();
    const bool drive =
        target.kind != Target::None &&
        !((target.kind == Target::Folder || target.kind == Target::Image) && target.folder.empty());
    lockFields();

    SettleInput in;
    in.run.settings.datum1 = *d1;
    in.run.settings.datum2 = *d2;
    in.run.settings.tbkod = tbkod_;
    in.run.settings.afakor = afakor_;
    in.run.settings.tbdb = tbdb_;
    in.run.settings.tbsorsz = tbsorsz_->value();
    in.run.settings.nineCharStamp = state_.pecset6;
    // The blank row yields an empty string, which leaves the run without a single place.
    in.run.forghely = str(place_->currentData().toString());
    in.run.checkBno = state_.vanbno && bnoellen_->isChecked();
    in.tbdb = tbdb_;
    in.tbfeladDir = state_.tb_path;

    std::optional<SettledPeriod> settled;
    std::string tbfeladProblem;
    ui::runWaiting(qs("Elszámolás"), qs("Kérem várjon, a vények feldolgozása folyik..."), this,
                   [&](ui::WaitForm&) {
                       try {
                           settled = settlePeriod(session(), in);
                       } catch (const DeliveryFailure& e) {
                           // The run itself is done and its tables hold it; only the tbfelad
                           // copy is missing.
                           tbfeladProblem = e.what();
                       }
                   });
    if (!settled) {
        settled.emplace();
        settled->output = readSettlementOutput(session());
    }
    result_ = settled->result;
    output_ = settled->output;

    store::Table& ceg = session().table("ceg");
    ceg.goTop();
    SummaryHeading h;
    h.nev = qs(ceg.trimmed("gyfnev"));
    h.tnev = qs(ceg.trimmed("tulnev"));
    h.cim = qs(ceg.trimmed("irsz") + " " + ceg.trimmed("varos") + ", " + ceg.trimmed("utca"));
    h.onkorrjkv = onkorrjkv_->value();
    h.egyedidb = egyedidb_->value();
    if (services_.reports) {
        // The error list comes before the summary, and only when it has records; the summary is
        // shown every time. Without a report sink neither is made.
        store::Table& tbhiba = session().table("tbhiba");
        if (tbhiba.recordCount() > 0)
            services_.reports->show(errorListReport(
                tbhiba, h.nev, periodText(result_->settings.datum1, result_->settings.datum2)));
        services_.reports->show(summaryReport(*result_, h));
    }
    if (!tbfeladProblem.empty()) ui::messageBoxes().error(tbfeladProblem, "TB elszámolás");
    if (settled->tbfelad) {
        headerPath_->setText(qs(settled->tbfelad->header));
        itemsPath_->setText(qs(settled->tbfelad->items));
    }

    xls_->setEnabled(true);
    // After a run for a real target OK stays off, so the same screen cannot settle twice for
    // delivery; after a trial it may be pressed again.
    if (drive) ok_->setEnabled(false);
    if (state_.xejelent) {
        // The trial row delivers nothing here, so the hand-off button stays disabled. Otherwise it
        // is enabled only by a successful delivery, and a failed one closes the screen as
        // rejected.
        if (target.kind == Target::Ereport) {
            DeliveryContext ctx = deliveryContext(session(), *settled, tbdb_, state_.evan);
            ctx.messages = &ui::messageBoxes();
            bool ok = false;
            ui::runWaiting(qs("Másolás"), qs("Kérem várjon..."), this, [&](ui::WaitForm& form) {
                // Needs the job's form and therefore lives inside the job; ctx.progress points to
                // it only while deliver() runs, and ctx is not used afterwards.
                WaitWindow copying(this, &form);
                ctx.progress = &copying;
                ok = deliver(medium(target), output_, ctx);
            });
            ereport_->setEnabled(ok);
            if (!ok) return reject();
        }
    } else {
        write_->setEnabled(drive);
    }
    // A trial run is over once its reports are out, unless the spreadsheet is still wanted.
    if (!drive && !xls_->isVisible()) accept();
}

// Writes the output kept by startRun to the chosen medium. It needs a finished run and a real
// target; e-report targets are delivered by startRun instead.
void SettlementScreen::writeToMedium() {
    const Target t = chosen();
    if (!result_ || t.kind == Target::None || t.kind == Target::Ereport) return;
    // Switched off before the work starts, so a second press cannot begin another copy.
    write_->setEnabled(false);
    SettledPeriod settled;
    settled.result = *result_;
    DeliveryContext ctx = deliveryContext(session(), settled, tbdb_, state_.evan);
    ctx.messages = &ui::messageBoxes();
    DeliveryServices services;
    // The services hold only pointers to this object and to access, so both are declared here,
    // outside the branches, to live until deliver() has returned.
    const CdWriter writer{
        core::outsideProgramPath(state_.fokonyvtar, core::OutsideProgram::CdWriter),
        state_.fokonyvtar, services_.cdInterval, services_.cdTimeout};
    std::unique_ptr<VolumeAccess> access;
    const Medium m = medium(t);
    // Only diskettes get the ready and empty checks; other media go to deliver() without them.
    if (m.kind == Medium::Kind::Diskette && services_.volumes) {
        access = std::make_unique<VolumeAccess>(*services_.volumes, t.volume.name);
        services.diskette = access.get();
    }
    if (m.kind == Medium::Kind::Disc || m.kind == Medium::Kind::Image) {
        // A real disc and a disc image both go through the outside writer program.
        services.writer = &writer;
        // A drive's folder stands for the disc where there is one; a writer's device is
        // looked at by the writer itself.
        const std::string root = m.root;
        if (t.kind == Target::Optical)
            services.discEmpty = [root] {
                std::error_code ec;
                return fs::is_directory(root, ec) ? fs::is_empty(root, ec) : true;
            };
        // Widgets may be touched only on the GUI thread, so the label is shown through onGuiThread
        // rather than directly from the job.
        services.writerStarted = [this] { ui::onGuiThread([this] { cdLabel_->show(); }); };
    }
    ui::runWaiting(qs("Másolás"), qs("Kérem várjon..."), this, [&](ui::WaitForm& form) {
        WaitWindow wait(this, &form);
        ctx.progress = &wait;
        deliver(m, output_, ctx, services);
    });
    cdLabel_->hide();
    // The screen closes once deliver() has returned, whatever its result; another attempt needs a
    // new run.
    accept();
}

bool SettlementScreen::eventFilter(QObject* watched, QEvent* event) {
    // The time stamp that driveActivated compares with; it must be taken on every hide, since a
    // stale one would make a mouse pick look like arrow keys.
    if (watched == drive_->view() && event->type() == QEvent::Hide) popupClosed_.restart();
    if (watched == drive_ && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        const Target t = chosen();
        if ((key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space) &&
            (t.kind == Target::Folder || t.kind == Target::Image)) {
            guard([&] { chooseFolderFor(drive_->currentIndex()); });
            // Consumed, so that Enter or Space opens the folder dialog and not also the list. On
            // other rows these keys keep their usual effect.
            return true;
        }
    }
    // Esc in an open list is the list's: it closes, and the screen's Esc does not fire.
    if (event->type() == QEvent::ShortcutOverride &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
        for (QComboBox* list : {place_, drive_}) {
            if (watched != list->view()) continue;
            guard([&] { list->hidePopup(); });
            // An accepted ShortcutOverride makes Qt deliver the key as an ordinary press instead
            // of firing the shortcut. That press may then reach keyPressEvent, which swallows it.
            event->accept();
            return true;
        }
    }
    return ui::Screen::eventFilter(watched, event);
}

void SettlementScreen::keyPressEvent(QKeyEvent* event) {
    // Every other Esc is the form's shortcut; one that gets here closed a list already.
    if (event->key() == Qt::Key_Escape) {
        // Stops here instead of going on to the base class, so closing a list does not close the
        // screen too.
        event->accept();
        return;
    }
    ui::Screen::keyPressEvent(event);
}

// Exports the records the run left in the tables, so it does nothing before a run. A store error
// is reported and leaves the screen open, and the button can be pressed again.
void SettlementScreen::exportSpreadsheet() {
    if (!result_) return;
    try {
        ui::runWaiting(qs("Másolás"), qs("Kérem várjon..."), this, [&](ui::WaitForm& form) {
            WaitWindow wait(this, &form);
            exportXls(session().table("tbforg"), session().table("cikkek"),
                      core::entryPath(state_.fokonyvtar, "XLSTB").string(), proposed_.datum1,
                      proposed_.datum2, &ui::messageBoxes(), &wait);
        });
    } catch (const store::StoreError& e) {
        ui::messageBoxes().error(core::failureText(e), "XLS állomány készítés");
        return;
    }
    // A button counts only if it is both visible and enabled, as each mode hides the other's.
    // While a delivery or hand-off is still possible the screen stays; after a trial run both are
    // disabled and the export closes it.
    const bool more = (write_->isVisible() && write_->isEnabled()) ||
                      (ereport_->isVisible() && ereport_->isEnabled());
    if (!more) accept();
}

// Without a password prompt nothing happens; the test comes first because the prompt is
// dereferenced after it. A hand-off that returns false leaves the screen open for another try.
void SettlementScreen::sendEreport() {
    if (services_.password &&
        handOffFor(session(), session().table("ceg"), state_, *services_.password))
        accept();
}

} // namespace wz::settlement
