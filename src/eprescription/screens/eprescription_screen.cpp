/*
 * Runs the screen that takes a downloaded export into a work table, lets the user go through its
 * rows and mark or reassign them, and then loads them into the turnover. read() has readExport
 * build evx and openGrid shows it; showCurrent then fills the detail area from evx's current
 * record, and load() hands the same table to loadWorkRows. The table position is the shared state:
 * grid, detail labels, marking and the choice of place all work on the record evx stands on. evx
 * has to be closed, and the grid gone, before a read or load touches it, which closeGrid does. The
 * work table lives in a folder of the screen's own, so the tables are closed before that folder
 * goes.
 */
#include "eprescription/screens/eprescription_screen.h"

#include "core/domain/item.h"
#include "core/error/error.h"
#include "core/rules/date.h"
#include "core/rules/format.h"
#include "core/rules/period.h"
#include "core/rules/run_state.h"
#include "core/rules/text.h"
#include "core/schema/schema.h"
#include "core/startup/error_texts.h"
#include "core/store/io/utf8.h"
#include "core/store/session.h"
#include "core/ui/field_formats.h"
#include "core/ui/field_width.h"
#include "core/ui/form_runtime.h"
#include "core/ui/message_boxes.h"
#include "core/ui/table_grid.h"
#include "eprescription/load_step.h"
#include "eprescription/read_step.h"
#include "eprescription/screens/country_dialog.h"
#include "eprescription/selection.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QFileInfo>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>
#include <climits>
#include <exception>

namespace wz::eprescription {
namespace {

// The display the screen is made for, and the room a window manager's frame takes from it.
constexpr int kDisplayWidth = 1280;
constexpr int kWindowFrame = 16;

// A long read or load moves the bar and lets the window paint; a click meanwhile must not
// start anything, so user input waits.
class BarProgress : public core::Progress {
public:
    explicit BarProgress(QProgressBar* bar) : bar_(bar) {}
    // A total of 0 puts the bar in its busy state, where it has no end value. The callers set the
    // range back to 0..1 once the work is over, since the bar would otherwise keep running after a
    // read that ended early.
    void progress(size_t done, size_t total) override {
        if (total == 0) {
            bar_->setRange(0, 0); // lines of a file not yet counted: a busy bar
        } else {
            bar_->setRange(0, clamp(total));
            bar_->setValue(clamp(done));
        }
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    }

private:
    // The bar counts in int, and a larger size_t could turn negative in the conversion. Capping
    // both numbers the same way still lets the bar reach its end.
    static int clamp(size_t v) { return int(std::min<size_t>(v, INT_MAX)); }
    QProgressBar* bar_;
};

// A text of the file that is no number its field takes ("1e308") is shown as it is written,
// never as the number its first digits make; its row carries the problem.
bool shownAsWritten(std::string_view text) {
    // quantityText and amountText both ask this before they call hundredthsOf, so only text that
    // passes the check is turned into hundredths.
    return checkNumber(text, {19, 2}, true) != NumberFault::None;
}

// A quantity of the file as a number with a decimal comma, without trailing zeros or digit
// groups: "2", "1,5", "1234,25".
QString quantityText(std::string_view text) {
    if (shownAsWritten(text)) return ui::qs(core::trim(text));
    const long long h = hundredthsOf(text);
    // Whole numbers leave here without decimals: "2,00" is 200 hundredths and gives "2". What goes
    // on has at least one decimal that is not zero, so cutting a single zero below is enough:
    // "1,50" is 150 hundredths, becomes "1,50" again and ends as "1,5", while "1234,25" keeps both
    // digits.
    if (h % 100 == 0) return QString::number(h / 100);
    QString s =
        QString::number(double(h) / 100.0, 'f', 2).replace(QLatin1Char('.'), QLatin1Char(','));
    if (s.endsWith(QLatin1Char('0'))) s.chop(1);
    return s;
}

// Same rule as for quantities, but the number goes through formatAmount, so the file's amounts
// look like those of the item master shown beside them.
QString amountText(std::string_view text) {
    if (shownAsWritten(text)) return ui::qs(core::trim(text));
    return ui::qs(core::formatAmount(hundredthsOf(text)));
}

// A value of the detail area: its room is fixed, so the window keeps its size from row to row.
QLabel* valueLabel(QWidget* parent, const char* name, int chars = 12) {
    auto* l = new QLabel(parent);
    l->setObjectName(QString::fromUtf8(name));
    l->setTextInteractionFlags(Qt::TextSelectableByMouse);
    l->setMinimumWidth(l->fontMetrics().horizontalAdvance(ui::textSample(chars)));
    // A line of accented capitals is taller than an empty label: its room is kept from the start.
    l->setText(QString::fromUtf8("ÁŐÉÍgy"));
    // The height is measured while the sample text is still in the label; clearing it first would
    // give the height of an empty one.
    l->setMinimumHeight(l->sizeHint().height());
    l->clear();
    // With the width policy Ignored the layout doesn't look at the text's length, so a long value
    // can't widen the window. The minimum width set above is then the only room the label claims.
    l->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    return l;
}

// Captions each followed by its amount. Amounts are short: their room is that of the largest
// one, whatever they hold.
void addAmounts(QHBoxLayout* row, QWidget* parent,
                std::initializer_list<std::pair<const char*, QLabel*>> amounts) {
    for (auto [caption, label] : amounts) {
        row->addWidget(new QLabel(QString::fromUtf8(caption), parent));
        // The fixed width and policy replace the wider minimum and the Ignored policy that
        // valueLabel gave. Labels passed in here must therefore come from valueLabel first and be
        // added afterwards, not the other way round.
        label->setFixedWidth(
            label->fontMetrics().horizontalAdvance(QStringLiteral("9 999 999,99")));
        label->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
        label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        row->addWidget(label);
        row->addSpacing(12);
    }
}

// Shown or hidden as the row asks, keeping its room either way.
void keepRoomWhenHidden(QWidget* w) {
    // sizePolicy() returns a copy, so the changed policy has to be set back on the widget. Without
    // the retained size the rows below would jump each time showCurrent shows or hides one of
    // these parts.
    QSizePolicy p = w->sizePolicy();
    p.setRetainSizeWhenHidden(true);
    w->setSizePolicy(p);
}

QPushButton* button(const char* text, const char* name, QWidget* parent) {
    auto* b = new QPushButton(QString::fromUtf8(text), parent);
    b->setObjectName(QString::fromUtf8(name));
    b->setAutoDefault(false); // Enter in a field moves on, it does not press a button
    return b;
}

// The review list's columns. The file's long texts get a usual width, not their whole field.
std::vector<ui::GridColumn> listColumns() {
    using F = ui::GridColumn::Format;
    // The order here is the order on the screen, and the settings below address columns by
    // position: a column put in before "Menny." would shift the samples, the alignment and the
    // compute function onto the wrong ones. "Menny." has no field name because its text is
    // computed from kiadmeny.
    std::vector<ui::GridColumn> columns = {
        ui::gridColumn("kuldnev", "Küldő", 0),
        ui::gridColumn("kiadnev", "Kiadó", 0),
        ui::gridColumn("kivd", "Kiadás", 0, F::Date),
        ui::gridColumn("e_veny", "E-vény", 0),
        ui::gridColumn("taj", "TAJ", 0),
        ui::gridColumn("kiadcikkn", "Termék", 0),
        ui::gridColumn("kiadttt", "TTT", 0),
        ui::gridColumn("", "Menny.", 0, F::Number),
        ui::gridColumn("kiadme", "Kisz.", 0),
        ui::gridColumn("forghely", "Forg.hely", 0),
    };
    columns[0].sample = QString::fromUtf8("Országos Egészségbiztosító");
    columns[1].sample = QString::fromUtf8("Gyógyászati Segédeszköz Bolt");
    columns[3].sample = QStringLiteral("200000000000000000");
    columns[4].sample = QStringLiteral("123456789");
    // Item names: those of the item master, in the room of a usual one.
    columns[5].sample = ui::textSample(34);
    columns[6].sample = QStringLiteral("000000000");
    columns[8].sample = QStringLiteral("darab");
    columns[7].alignment = Qt::AlignRight | Qt::AlignVCenter;
    columns[7].sample = QStringLiteral("9999,5");
    columns[7].compute = [](const store::Table& t) { return quantityText(t.text("kiadmeny")); };
    return columns;
}

// openGrid opens the work table under this alias and closeGrid finds it by the same one. It is
// also the name readExport closes before it rebuilds the table, so the three have to agree.
constexpr const char* kEvxAlias = "evx";

} // namespace

// The order of the steps matters: the work folder comes first because the paths are made from it,
// then the tables, then the template, which is opened further down to measure the list. The fields
// are registered with the runtime once they exist, and the remembered file and period are filled
// in last.
EPrescriptionScreen::EPrescriptionScreen(store::Session& session, core::RunState& state,
                                         QWidget* parent)
    : ui::Screen(session, parent), state_(state) {
    if (!workDir_.isValid())
        throw core::Error(workDir_.path().toStdString(),
                          "no work folder: " + workDir_.errorString().toStdString());
    paths_ = importPathsFor(state.fokonyvtar, state.aktdata, workDir_.path().toStdString());
    ceg_ = &tables().open(core::tablePath(paths_.orgDir, "ceg"), "ev_scr_ceg");
    store::Table& places =
        tables().open(core::tablePath(paths_.orgDir, "forghely"), "ev_scr_forghely", "forghely");
    // showCurrent seeks the item codes of the rows in this table, so it has to be opened in the
    // order "cikk".
    cikkek_ = &tables().open(core::tablePath(paths_.orgDir, "cikkek"), "ev_scr_cikkek", "cikk");
    orszag_ = &tables().open(core::tablePath(paths_.dataDir, "orszag"), "ev_scr_orszag");
    nyomtip_ = &tables().open(core::tablePath(paths_.dataDir, "nyomtip"), "ev_scr_nyomtip");
    createTemplate(paths_);

    setObjectName(QStringLiteral("eveny"));
    setWindowTitle(QString::fromUtf8("Letöltött E-vények beolvasása a forgalomba"));
    auto* layout = new QVBoxLayout(this);

    auto* top = new QGridLayout;
    top->addWidget(new QLabel(QString::fromUtf8("Fájlnév ( *.CSV ):"), this), 0, 0);
    file_ = new QLineEdit(this);
    file_->setObjectName(QStringLiteral("fajlnev"));
    file_->setMinimumWidth(file_->fontMetrics().horizontalAdvance(QLatin1Char('x')) * 70);
    top->addWidget(file_, 0, 1, 1, 4);
    browse_ = button("Tallóz", "talloz", this);
    top->addWidget(browse_, 0, 5);
    top->addWidget(new QLabel(QString::fromUtf8("Időszak:"), this), 1, 0);
    from_ = new ui::DateEdit(this);
    from_->setObjectName(QStringLiteral("datum1"));
    to_ = new ui::DateEdit(this);
    to_->setObjectName(QStringLiteral("datum2"));
    top->addWidget(from_, 1, 1);
    top->addWidget(new QLabel(QStringLiteral("-"), this), 1, 2);
    top->addWidget(to_, 1, 3);
    top->addWidget(new QLabel(QString::fromUtf8("Forgalmazói hely"), this), 2, 0);
    place_ = new QComboBox(this);
    place_->setObjectName(QStringLiteral("forghely"));
    place_->addItem(QString(), QString());
    // The list shows "name (code)" but carries the bare code as data. Everything that writes or
    // compares a place uses the data; placeName turns a code back into the shown text.
    for (places.goTop(); !places.eof(); places.skip())
        place_->addItem(ui::qs(places.trimmed("forgnev") + " (" + places.trimmed("forghely") + ")"),
                        ui::qs(places.trimmed("forghely")));
    // Two entries mean the blank one and a single place, so there is nothing to choose and that
    // place is set. With two or more places the blank stays chosen.
    if (place_->count() == 2) place_->setCurrentIndex(1);
    top->addWidget(place_, 2, 1, 1, 4);
    top->setColumnStretch(4, 1);
    layout->addLayout(top);

    auto* actions = new QHBoxLayout;
    readButton_ = button("Beolvas / átnéz", "beolvas", this);
    markButton_ = button("Tételt töröl / vissza", "torol", this);
    loadButton_ = button("Forgalomba betölt", "betolt", this);
    exit_ = button("Kilépés", "kilep", this);
    actions->addWidget(readButton_);
    actions->addWidget(markButton_);
    actions->addWidget(loadButton_);
    actions->addStretch();
    actions->addWidget(exit_);
    layout->addLayout(actions);

    gridArea_ = new QVBoxLayout;
    // Holds the list's place until a read has rows, so the window keeps its size.
    placeholder_ = new QFrame(this);
    placeholder_->setObjectName(QStringLiteral("listPlaceholder"));
    placeholder_->setFrameShape(QFrame::StyledPanel);
    {
        // The room of the list is that of its columns over the empty template, as far as the
        // display's width allows; beyond it the columns scroll.
        store::Table& empty =
            tables().open(core::tablePath(paths_.workDir, "eveny"), "ev_scr_eveny");
        // This grid is only measured and never put into the layout; it is gone at the end of the
        // block. Using the same listColumns() as the real list makes the reserved room fit it.
        const ui::TableGrid sample(empty, listColumns());
        const QMargins m = layout->contentsMargins();
        // The margins and the frame are part of the window's width: with margins of 9 on each
        // side, 1280 - 18 - 16 leaves 1246 for the list. A narrower list keeps its own width.
        const int widest = kDisplayWidth - m.left() - m.right() - kWindowFrame;
        QSize room = sample.minimumSizeHint();
        room.setWidth(std::min(room.width(), widest));
        placeholder_->setMinimumSize(room);
    }
    gridArea_->addWidget(placeholder_);
    layout->addLayout(gridArea_, 1);

    // The detail area of the current row.
    auto* detail = new QGridLayout;
    // The names given here are those of the widgets, not field bindings: showCurrent reads each
    // evx field itself and sets the text.
    rpsta_ = valueLabel(this, "rpsta", 20);
    irintezm_ = valueLabel(this, "irintezm", 50);
    p_veny_ = valueLabel(this, "p_veny", 30);
    nev_ = valueLabel(this, "nev", 40);
    kiadcikkn_ = valueLabel(this, "kiadcikkn", 60);
    pecset_ = valueLabel(this, "pecset", 24);
    jogcim_ = valueLabel(this, "jogcim", 26);
    fileFar_ = valueLabel(this, "far");
    fileTamog_ = valueLabel(this, "tamog");
    fileTerit_ = valueLabel(this, "terit");
    fileKvazi_ = valueLabel(this, "kvazi");
    forgnev_ = valueLabel(this, "forgnev", 48);
    detail->addWidget(rpsta_, 0, 0);
    detail->addWidget(irintezm_, 0, 1, 1, 3);
    detail->addWidget(p_veny_, 1, 0);
    detail->addWidget(nev_, 1, 1, 1, 3);
    detail->addWidget(kiadcikkn_, 2, 0, 1, 3);
    detail->addWidget(pecset_, 2, 3);
    detail->addWidget(new QLabel(QString::fromUtf8("Jogcím:"), this), 3, 0);
    detail->addWidget(jogcim_, 3, 1, 1, 3);
    auto* amounts = new QHBoxLayout;
    addAmounts(amounts, this,
               {{"Fogy. ár", fileFar_},
                {"Támogatás:", fileTamog_},
                {"Térítés:", fileTerit_},
                {"Kvázi:", fileKvazi_}});
    amounts->addStretch();
    detail->addLayout(amounts, 4, 0, 1, 4);
    detail->addWidget(forgnev_, 5, 0, 1, 4);
    layout->addLayout(detail);

    auto* lower = new QHBoxLayout;
    notInMaster_ = new QLabel(QString::fromUtf8("Nincs a törzsben"), this);
    notInMaster_->setObjectName(QStringLiteral("nincsTorzsben"));
    notInMaster_->setStyleSheet(QStringLiteral("color: #b00000; font-weight: bold;"));
    keepRoomWhenHidden(notInMaster_);
    notInMaster_->hide();
    ownItem_ = new QGroupBox(QString::fromUtf8(" Saját cikk "), this);
    ownItem_->setObjectName(QStringLiteral("sajatCikk"));
    auto* own = new QHBoxLayout(ownItem_);
    ownTbsz_ = valueLabel(ownItem_, "tbsz");
    ownFar_ = valueLabel(ownItem_, "cikkFar");
    ownTbft_ = valueLabel(ownItem_, "tbft");
    ownTerit_ = valueLabel(ownItem_, "cikkTerit");
    ownKvazi_ = valueLabel(ownItem_, "cikkKvazi");
    addAmounts(own, ownItem_,
               {{"TB %", ownTbsz_},
                {"Fogy. ár", ownFar_},
                {"Támogatás:", ownTbft_},
                {"Térítés:", ownTerit_},
                {"Kvázi:", ownKvazi_}});
    keepRoomWhenHidden(ownItem_);
    ownItem_->hide();
    lower->addWidget(ownItem_);
    lower->addWidget(notInMaster_);
    lower->addStretch();
    layout->addLayout(lower);

    problemFrame_ = new QFrame(this);
    problemFrame_->setObjectName(QStringLiteral("hibaKeret"));
    problemFrame_->setFrameShape(QFrame::Box);
    problemFrame_->setStyleSheet(
        QStringLiteral("#hibaKeret { background: #ffe0e0; border: 2px solid #c00000; }"));
    auto* problemRow = new QHBoxLayout(problemFrame_);
    problemCaption_ = new QLabel(QString::fromUtf8(" Hiba: "), problemFrame_);
    problemCaption_->setStyleSheet(QStringLiteral("font-weight: bold;"));
    problem_ = valueLabel(problemFrame_, "hiba", 80);
    problemRow->addWidget(problemCaption_);
    problemRow->addWidget(problem_, 1);
    keepRoomWhenHidden(problemFrame_);
    problemFrame_->hide();
    layout->addWidget(problemFrame_);

    auto* bottom = new QHBoxLayout;
    // The caption is also the key of the counter, so setCounters and counter() have to use exactly
    // these texts, colon included.
    for (const char* caption : {"Olvasott:", "Hibás:", "Már létező:", "Törölt:", "Betöltött:"}) {
        bottom->addWidget(new QLabel(QString::fromUtf8(caption), this));
        auto* value = new QLabel(QStringLiteral("0"), this);
        value->setMinimumWidth(fontMetrics().horizontalAdvance(QStringLiteral("999999")));
        bottom->addWidget(value);
        bottom->addSpacing(12);
        counters_[QString::fromUtf8(caption)] = value;
    }
    bar_ = new QProgressBar(this);
    bar_->setRange(0, 1);
    bar_->setValue(0);
    bottom->addWidget(bar_, 1);
    layout->addLayout(bottom);

    runtime_ = std::make_unique<ui::FormRuntime>(this);
    runtime_->addField(file_);
    // The hook runs whenever the start is left, so an end typed earlier is replaced, even if the
    // start was not changed. Leaving the 10th of a month with 30 days puts the end on the 30th; an
    // empty or invalid start leaves the end as it is.
    runtime_->addField(from_, {{}, [this] {
                                   // The end follows the start: the last day of its month.
                                   const auto d = from_->date();
                                   if (d && !d->empty()) to_->setDate(core::eom(*d));
                                   return ui::Leave::accept();
                               }});
    // Equal dates pass, as both days belong to the period. Blank or invalid dates pass too, so the
    // user isn't held in an unfilled field; read() turns them away itself.
    runtime_->addField(to_, {{}, [this] {
                                 const auto a = from_->date();
                                 const auto b = to_->date();
                                 if (a && b && !a->empty() && !b->empty() && *b < *a) {
                                     ui::messageBoxes().information("Hibás dátum!", "");
                                     return ui::Leave::stay();
                                 }
                                 return ui::Leave::accept();
                             }});
    // The place is written into the row on leaving the field as well as on choosing an entry.
    // guard() wraps the call because it writes to a table and can throw inside the hook.
    runtime_->addField(place_, {{}, [this] {
                                    guard([this] { placeChosen(); });
                                    return ui::Leave::accept();
                                }});
    runtime_->setEscape([this] { reject(); });

    on(browse_, &QPushButton::clicked, [this] { browse(); });
    // Reading and loading both start with the check of the field that has the focus, so an end
    // before the start stops the click here and no work begins.
    on(readButton_, &QPushButton::clicked, [this] {
        if (runtime_->validateFocused()) read();
    });
    on(markButton_, &QPushButton::clicked, [this] { toggleMark(); });
    on(loadButton_, &QPushButton::clicked, [this] {
        if (runtime_->validateFocused()) load();
    });
    // activated comes only from a choice made by the user, also when the same entry is picked
    // again. Setting the index in code, as the constructor does for a single place, doesn't write
    // to a row.
    on(place_, &QComboBox::activated, [this] { placeChosen(); });
    on(exit_, &QPushButton::clicked, [this] { reject(); });

    // The remembered file and the next period to settle.
    const std::string evpath = ceg_->trimmed("evpath");
    if (!evpath.empty()) file_->setText(ui::qs(evpath));
    const core::Period period = core::idoszak(ceg_->date("tbzar"), ceg_->trimmed("tbdb"));
    from_->setDate(period.datum1);
    to_->setDate(period.datum2);
    // There is nothing to mark or load until a read has brought rows; read() switches both buttons
    // on.
    markButton_->setEnabled(false);
    loadButton_->setEnabled(false);
}

EPrescriptionScreen::~EPrescriptionScreen() {
    // closeGrid deletes the grid before its table is closed, and closeAll then closes the screen's
    // own tables. The members, the work folder among them, are destroyed only after this body has
    // ended.
    try {
        // Every table is closed before the work folder goes with its files.
        closeGrid();
        tables().closeAll();
    } catch (...) { // a destructor must not throw; the session closes what is left at the end
    }
}

// Three cases: nothing remembered gives the program's main folder, a remembered folder is used as
// it is, and a remembered file gives the folder it lies in. A path that no longer exists counts as
// a file, so its parent is tried.
QString EPrescriptionScreen::startFolder() const {
    const QString remembered = ui::qs(ceg_->trimmed("evpath"));
    if (remembered.isEmpty()) return QString::fromStdString(state_.fokonyvtar);
    const QFileInfo info(remembered);
    return info.isDir() ? remembered : info.absolutePath();
}

void EPrescriptionScreen::rememberFile(const QString& path) {
    const std::string p = path.toStdString();
    // A path longer than the field is not stored rather than stored cut.
    if (store::utf8Length(p) > size_t(ceg_->field(ceg_->fieldIndex("evpath")).length)) return;

    if (!ceg_->lockRecord()) return; // another workstation edits the record: not remembered now
    // The lock is given back by record number, so the number is noted before the write.
    const uint32_t here = ceg_->recno();
    ceg_->replace("evpath", store::Value(p));
    ceg_->unlockRecord(here);
}

void EPrescriptionScreen::browse() {
    ui::FileRequest request;
    request.title = QString::fromUtf8("Letöltött E-vények kiválasztása");
    request.folder = startFolder().toStdString();
    request.filter = QStringLiteral("E-vény export (*.csv *.CSV)");
    request.acceptCaption = QStringLiteral("Megnyit");
    const auto path = files().openFile(this, request);
    // A cancelled choice gives an empty text: the file field is emptied and the rows of the last
    // read go as well, but the path remembered earlier stays in the table.
    const QString chosen = path ? QString::fromStdString(path->string()) : QString();
    file_->setText(chosen);
    if (!chosen.isEmpty()) rememberFile(chosen);
    // Another file: the rows of the last read are no longer what is to be loaded.
    closeGrid();
    readDone_ = false;
    // closeGrid leaves the labels alone, so the details of the old row have to be blanked here.
    showCurrent();
    markButton_->setEnabled(false);
    loadButton_->setEnabled(false);
}

// Can be called at any time, also twice or before any read: both parts check whether there is
// something to close. The grid goes first because it draws from the table. evx_ is null
// afterwards, which showCurrent, toggleMark, placeChosen and load take as "no rows".
void EPrescriptionScreen::closeGrid() {
    if (grid_) {
        gridArea_->removeWidget(grid_);
        delete grid_;
        grid_ = nullptr;
        placeholder_->show();
    }
    evx_ = nullptr;
    if (session().isOpen(kEvxAlias)) session().close(kEvxAlias);
}

// Needs evx on disk and its alias free, so a closeGrid or a read comes before it. The grid keeps
// working on the table opened here and must not outlive it.
void EPrescriptionScreen::openGrid() {
    evx_ = &session().open(core::tablePath(paths_.workDir, "evx"), store::openOptions(kEvxAlias));
    grid_ = new ui::TableGrid(*evx_, listColumns(), this);
    grid_->setObjectName(QStringLiteral("lista"));
    // The list takes the room kept for it and scrolls its columns: a read never resizes the
    // window.
    grid_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
    grid_->setMinimumSize(placeholder_->minimumSize());
    // A row with any problem text gets a pale red background. The strike-through below depends on
    // jel alone, so a row can have both.
    grid_->setRowColour([](const store::Table& t) -> std::optional<QColor> {
        if (core::isBlank(t.text("hiba"))) return std::nullopt;
        return QColor(255, 204, 204);
    });
    grid_->setStruckThrough([](const store::Table& t) { return markedLeftOut(t.text("jel")); });
    placeholder_->hide();
    gridArea_->addWidget(grid_);
    on(grid_, &ui::TableGrid::currentRecordChanged, [this] { showCurrent(); });
    evx_->goTop();
    grid_->syncToTable();
    // Called directly as well as by the signal, so the details are filled even if the grid reports
    // no change of record.
    showCurrent();
}

QString EPrescriptionScreen::placeName(const QString& code) const {
    // Starts at 1 to pass over the blank entry. A code that is not in the list, an empty one
    // included, is shown as it is.
    for (int i = 1; i < place_->count(); ++i)
        if (place_->itemData(i).toString() == code) return place_->itemText(i);
    return code;
}

// Fills the whole detail area from the record evx stands on, and blanks it when there is no table
// or no record; only fixed captions such as "Papírvény: " remain then. It has to be called after
// each change of evx's position or content that the grid doesn't signal.
void EPrescriptionScreen::showCurrent() {
    const bool has = evx_ && evx_->hasRecord();
    auto text = [this, has](const char* f) { return has ? ui::qs(evx_->trimmed(f)) : QString(); };
    rpsta_->setText(text("rpsta"));
    irintezm_->setText(text("irintezm"));
    p_veny_->setText(QString::fromUtf8("Papírvény: ") + text("p_veny"));
    nev_->setText(text("nev"));
    kiadcikkn_->setText(text("kiadcikkn"));
    pecset_->setText(QString::fromUtf8("Pecsét: ") +
                     ui::qs(core::trim(has ? evx_->text("irpecs") : std::string())) +
                     QStringLiteral(" / ") + text("irpecssz"));
    fileFar_->setText(has ? amountText(evx_->text("far")) : QString());
    fileTamog_->setText(has ? amountText(evx_->text("tamog")) : QString());
    fileTerit_->setText(has ? amountText(evx_->text("terit")) : QString());
    fileKvazi_->setText(has ? amountText(evx_->text("kvazi")) : QString());
    forgnev_->setText(has ? placeName(text("forghely")) : QString());

    const QString hiba = text("hiba");
    const QString jogcim = text("jogcim");
    // The missing item is recognised by a part of the problem text, so it is found even when the
    // row has other problems noted beside it. Changing that wording in the read would break the
    // switch between the two parts below.
    const bool missing = has && hiba.contains(QString::fromUtf8("Cikkhi"));
    notInMaster_->setVisible(missing);
    // With a record, exactly one of the two parts shows; without one, neither does.
    ownItem_->setVisible(has && !missing);
    jogcim_->setText(jogcim);
    // For a missing item the labels of the own item keep the values of an earlier row. They are
    // hidden then, and detailText leaves them out.
    if (has && !missing) {
        const int jog = jognum(core::asciiUpper(evx_->trimmed("jogcim")));
        jogcim_->setText(jogcim + QStringLiteral(" (") + QString::number(jog) +
                         QStringLiteral(")"));
        std::optional<domain::Item> item;
        const std::string code = evx_->trimmed("kiadttt");
        // An empty code is not sought. If the seek finds nothing, a default item is shown in place
        // of the values of the row before.
        if (!code.empty() && cikkek_->seek(code)) item = domain::readItem(*cikkek_);
        const domain::Item m = item.value_or(domain::Item{});
        ownTbsz_->setText(ui::qs(core::trim(m.tbsz)));
        ownFar_->setText(ui::qs(core::formatAmount(m.far.filler())));
        ownTbft_->setText(ui::qs(core::formatAmount(m.tbft.filler())));
        // The item master's share for the patient is worked out as price less support: 1000,00 and
        // 700,00 give 300,00.
        ownTerit_->setText(ui::qs(core::formatAmount((m.far - m.tbft).filler())));
        ownKvazi_->clear();
    }
    problem_->setText(hiba);
    problemFrame_->setVisible(!hiba.isEmpty());
}

// Writes the chosen place into the current row only; the other rows keep theirs. Before a read it
// does nothing, and the choice then goes into the request that read() makes.
void EPrescriptionScreen::placeChosen() {
    if (!readDone_ || !evx_ || !evx_->hasRecord()) return;
    evx_->replace("forghely", store::Value(place_->currentData().toString().toStdString()));
    grid_->refresh();
    showCurrent();
}

void EPrescriptionScreen::setCounters(size_t olvasott, size_t hibas, size_t marLetezo,
                                      size_t torolt, size_t betoltott) {
    // Looking up a caption that isn't there would add a null label and setNum would then fail, so
    // these keys must match the constructor's list.
    counters_[QString::fromUtf8("Olvasott:")]->setNum(int(olvasott));
    counters_[QString::fromUtf8("Hibás:")]->setNum(int(hibas));
    counters_[QString::fromUtf8("Már létező:")]->setNum(int(marLetezo));
    counters_[QString::fromUtf8("Törölt:")]->setNum(int(torolt));
    counters_[QString::fromUtf8("Betöltött:")]->setNum(int(betoltott));
}

QString EPrescriptionScreen::counter(const QString& caption) const {
    // find() adds nothing for an unknown caption, which gives an empty text.
    auto it = counters_.find(caption);
    return it == counters_.end() ? QString() : it->second->text();
}

// Both buttons go off at the start and come back only at the end, after rows were read. Each
// return in between therefore leaves marking and loading switched off.
void EPrescriptionScreen::read() {
    markButton_->setEnabled(false);
    loadButton_->setEnabled(false);
    ReadRequest request;
    request.file = file_->text().trimmed().toStdString();
    const auto from = from_->date();
    const auto to = to_->date();
    // An invalid date becomes an empty one and so stops the read in the same way as a blank field.
    request.from = from.value_or(store::Date{});
    request.to = to.value_or(store::Date{});
    request.forghely = place_->currentData().toString().toStdString();
    if (request.from.empty() || request.to.empty() || request.file.empty()) return;

    // The read rebuilds evx, so the grid and the table have to be let go first; showCurrent then
    // clears the details while the read runs.
    closeGrid();
    readDone_ = false;
    showCurrent();
    BarProgress progress(bar_);
    const ReadResult result =
        readExport(session(), paths_, request, ui::messageBoxes(), state_.err_ret, &progress);
    // Ends the busy state that a total of 0 may have left. The bar ends full after a read with
    // rows and empty otherwise.
    bar_->setRange(0, 1);
    bar_->setValue(result.status == ReadStatus::Read ? 1 : 0);
    // A file that could not be taken in is named, and the screen goes on without rows.
    if (result.status == ReadStatus::Unreadable)
        ui::messageBoxes().warning("Nem feldolgozható fájl: " + request.file, "");
    if (result.status != ReadStatus::Read) return;
    readDone_ = true;
    openGrid();
    markButton_->setEnabled(true);
    loadButton_->setEnabled(true);
    grid_->setFocus(Qt::OtherFocusReason);
}

void EPrescriptionScreen::toggleMark() {
    if (!evx_ || !evx_->hasRecord()) return;
    // The qualified name is needed: inside the class the plain one means this method, which takes
    // no table.
    eprescription::toggleMark(*evx_);
    grid_->refresh();
    showCurrent();
}

void EPrescriptionScreen::load() {
    if (!evx_) return;
    // Noted before closeGrid, which sets evx_ to null.
    const uint32_t here = evx_->recno();
    setCounters(0, 0, 0, 0, 0);
    // The load reads the work table itself; the list lets go of it meanwhile.
    closeGrid();
    DialogCountryChooser countries(session(), *orszag_, *nyomtip_, this);
    BarProgress progress(bar_);
    LoadResult result;
    bool failed = false;
    // Caught here and not left to the caller, because the list has to be opened again after a
    // failure too. The counters then stay at the zeros set above.
    try {
        result = loadWorkRows(session(), paths_, place_->currentData().toString().toStdString(),
                              ui::messageBoxes(), countries, &progress);
    } catch (const std::exception& e) {
        failed = true;
        ui::messageBoxes().error(
            std::string("A betöltés nem sikerült, a forgalom nem változott.\n") +
                core::failureText(e),
            "");
    }
    bar_->setRange(0, 1);
    bar_->setValue(result.status == LoadStatus::Loaded ? 1 : 0);
    const bool loaded = !failed && result.status == LoadStatus::Loaded;
    // A load that ended without an exception shows its counts even if its status is not Loaded.
    if (!failed) {
        const LoadCounters& n = result.counters;
        setCounters(n.olvasott, n.hibas, n.marLetezo, n.torolt, n.betoltott);
    }
    // Loaded is loaded, whatever happens to the list now: the rows are not offered again.
    if (loaded) loadButton_->setEnabled(false);
    openGrid();
    // openGrid puts the list on the first row; this goes back to the row the user was on. If that
    // was record 7 and the table now has 5, the list stays at the top, as it does for 0.
    if (here != 0 && here <= evx_->recordCount()) {
        evx_->goTo(here);
        grid_->syncToTable();
        showCurrent();
    }
    if (loaded) exit_->setFocus(Qt::OtherFocusReason);
}

QString EPrescriptionScreen::detailText() const {
    QStringList lines;
    for (QLabel* l : {rpsta_, irintezm_, p_veny_, nev_, kiadcikkn_, pecset_, jogcim_, fileFar_,
                      fileTamog_, fileTerit_, fileKvazi_, forgnev_})
        lines << l->text();
    // isHidden() tells what was asked for with setVisible, even while the window itself is not on
    // the screen; isVisible() would be false for all parts until then. itemMissingShown and
    // problemShown rely on the same thing.
    if (!notInMaster_->isHidden()) lines << notInMaster_->text();
    if (!ownItem_->isHidden())
        for (QLabel* l : {ownTbsz_, ownFar_, ownTbft_, ownTerit_, ownKvazi_}) lines << l->text();
    if (!problemFrame_->isHidden()) lines << problemCaption_->text() + problem_->text();
    return lines.join(QLatin1Char('\n'));
}

bool EPrescriptionScreen::itemMissingShown() const {
    return !notInMaster_->isHidden();
}

bool EPrescriptionScreen::problemShown() const {
    return !problemFrame_->isHidden();
}

// The screen lives only for this call: when run() returns, its destructor closes the tables and
// the work folder goes. Session and state are held by reference and must outlast it.
void runEPrescriptionScreen(store::Session& session, core::RunState& state, QWidget* parent) {
    EPrescriptionScreen screen(session, state, parent);
    screen.run();
}

} // namespace wz::eprescription
