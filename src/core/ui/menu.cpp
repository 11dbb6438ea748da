/*
 * Builds the main menu from one static button table and drives it through the phases Opening,
 * Ready and FormOpen. The constructor leaves the buttons hidden while a timer grows the logo;
 * beallitas(false) then shows them and sets Ready. Clicks and letter keys meet in choose(), which
 * runs one screen through openScreen() and refreshes with beallitas(true). phase_ keeps a second
 * screen from starting under an open one. closing_ tells code that regains control after a screen
 * or a failure handler that the menu is already shut and must not be touched again.
 */
#include "core/ui/menu.h"

#include "core/rules/run_state.h"
#include "core/store/opened_tables.h"
#include "core/store/session.h"
#include "core/ui/analog_clock.h"
#include "core/ui/button_pictures.h"
#include "core/ui/menu_button.h"
#include "core/ui/message_boxes.h"
#include "core/ui/screen_registry.h"
#include "core/ui/shell_dialogs.h"

#include <QApplication>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMainWindow>
#include <QPainter>
#include <QTimer>
#include <QVBoxLayout>

namespace wz::ui {

namespace {

// One row per button. The name is also the object name that button() looks for, the key
// openScreen() looks up in the registry, and the word used in letterOrder(), enabledIn() and the
// neighbour columns, so a rename has to be made in all of them.
struct ButtonDef {
    const char16_t* name;
    int group; // -1: Kilépés, apart from the groups
    // A '|' marks a break between caption lines; openScreen() turns it into a space when it quotes
    // the caption in a message.
    const char16_t* tag;
    // Letters may repeat (R, E and X each stand on two buttons); letterOrder() decides which of
    // them is tried first.
    char16_t letter;
    const char16_t* left;
    const char16_t* up;
    const char16_t* right;
    const char16_t* down;
};

// Group, caption, letter and the neighbour in each direction ("" where a move does nothing).
const ButtonDef kButtons[] = {
    {u"cikkek", 0, u"Cikkek", u'C', u"dbu", u"kilep", u"forg", u"oep"},
    {u"oep", 0, u"OEP törzs", u'O', u"indexel", u"cikkek", u"tbelszam", u"atarazas"},
    {u"atarazas", 0, u"Átárazás", u'Á', u"mentes", u"oep", u"jelent", u"forghely"},
    {u"forghely", 0, u"Forgalmazói helyek", u'H', u"mentvissza", u"atarazas", u"tblemez",
     u"elszkod"},
    {u"elszkod", 0, u"Elszámolási kódok", u'K', u"pad", u"forghely", u"eveny", u"ceg"},
    {u"ceg", 0, u"Rendszerjellemzők,|elszámoló szervezet adatai", u'J', u"nevjegy", u"elszkod",
     u"venyvissza", u"kilep"},
    {u"forg", 1, u"Vények rögzítése", u'R', u"cikkek", u"venyvissza", u"elszamzar", u"tbelszam"},
    {u"tbelszam", 1, u"TB elszámolás", u'T', u"oep", u"forg", u"evzaras", u"jelent"},
    {u"jelent", 1, u"E - jelentés", u'E', u"atarazas", u"tbelszam", u"mentes", u"tblemez"},
    {u"tblemez", 1, u"TB adatellenőrzés", u'A', u"forghely", u"jelent", u"mentvissza", u"eveny"},
    {u"eveny", 1, u"E-vények beolvasása", u'E', u"", u"tblemez", u"pad", u"venyvissza"},
    {u"venyvissza", 1, u"Vény visszavonása", u'X', u"ceg", u"eveny", u"nevjegy", u"forg"},
    {u"elszamzar", 2, u"Elszámolás lezárása", u'Z', u"forg", u"evzaras", u"dbu", u"evzaras"},
    {u"evzaras", 2, u"Évzárás", u'É', u"tbelszam", u"elszamzar", u"indexel", u"elszamzar"},
    {u"dbu", 3, u"Szervíz műveletek", u'S', u"elszamzar", u"nevjegy", u"cikkek", u"indexel"},
    {u"indexel", 3, u"Állományrendezés", u'R', u"evzaras", u"dbu", u"oep", u"mentes"},
    {u"mentes", 3, u"Adatmentés", u'M', u"jelent", u"indexel", u"atarazas", u"mentvissza"},
    {u"mentvissza", 3, u"Adatok visszatöltése", u'V', u"tblemez", u"mentes", u"forghely", u"pad"},
    {u"pad", 3, u"Dokumentáció", u'D', u"eveny", u"mentvissza", u"", u"nevjegy"},
    {u"nevjegy", 3, u"Névjegy", u'N', u"ceg", u"venyvissza", u"ceg", u"dbu"},
    {u"ftp", 3, u"Frissítés letöltése|FTP-szerverről", u'F', u"", u"mentvissza", u"", u"pad"},
    {u"install", 3, u"Install", u'I', u"kilep", u"nevjegy", u"kilep", u"dbu"},
    {u"kilep", -1, u"Kilépés", u'X', u"nevjegy", u"ceg", u"nevjegy", u"cikkek"},
};

// The position is the group number used in kButtons: 0 is Törzsadatok, 3 is Szervíz. Reordering
// the titles moves the buttons to other frames.
const char16_t* const kGroupTitles[] = {u"Törzsadatok", u"Vény műveletek", u"Zárások", u"Szervíz"};

QString u16(const char16_t* s) {
    return QString::fromUtf16(s);
}

// Also the number of animation steps, since growLogo() adds one pixel per timer tick.
constexpr int kLogoHeight = 60;
constexpr int kLogoPauseMs = 600;
// Two caption lines need 40 pixels; the Szervíz column (eight buttons in developer mode) and
// the bottom row fit the main window's 550 pixels.
constexpr int kButtonHeight = 42;
// The size of the main window the menu fills.
constexpr int kWindowWidth = 800;
constexpr int kWindowHeight = 550;
// The captions shrink no further than this to fit a narrow window.
constexpr double kSmallestCaptionPoints = 7;

// Draws the logo in code, so no picture file is needed. Its height is kLogoHeight, the height at
// which the animation stops.
QPixmap makerLogo() {
    QPixmap pm(260, kLogoHeight);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(QColor(0x1f, 0x4e, 0x8f));
    p.setPen(Qt::NoPen);
    p.drawRoundedRect(QRectF(0, 0, 260, kLogoHeight), 12, 12);
    QFont f = QApplication::font();
    f.setPointSize(26);
    f.setBold(true);
    p.setFont(f);
    p.setPen(Qt::white);
    p.drawText(pm.rect(), Qt::AlignCenter, QStringLiteral("Zelbor"));
    return pm;
}

} // namespace

// Must name every button, since a button left out could not be reached by its letter. The order
// differs from kButtons and matters for shared letters: kilep comes before venyvissza, so X closes
// the menu.
const QStringList& Menu::letterOrder() {
    static const QStringList order = {
        QStringLiteral("cikkek"),    QStringLiteral("oep"),        QStringLiteral("forg"),
        QStringLiteral("forghely"),  QStringLiteral("atarazas"),   QStringLiteral("elszkod"),
        QStringLiteral("kilep"),     QStringLiteral("jelent"),     QStringLiteral("ceg"),
        QStringLiteral("evzaras"),   QStringLiteral("dbu"),        QStringLiteral("indexel"),
        QStringLiteral("mentes"),    QStringLiteral("mentvissza"), QStringLiteral("pad"),
        QStringLiteral("ftp"),       QStringLiteral("tbelszam"),   QStringLiteral("tblemez"),
        QStringLiteral("elszamzar"), QStringLiteral("nevjegy"),    QStringLiteral("install"),
        QStringLiteral("eveny"),     QStringLiteral("venyvissza")};
    return order;
}

// An archive year switches off the buttons listed here. install depends on j_fejl alone, archive
// or not, and a name that is in neither case is enabled.
bool Menu::enabledIn(const QString& name, const core::RunState& state) {
    static const QStringList archiveOff = {
        QStringLiteral("forg"),       QStringLiteral("tbelszam"), QStringLiteral("jelent"),
        QStringLiteral("tblemez"),    QStringLiteral("eveny"),    QStringLiteral("venyvissza"),
        QStringLiteral("elszamzar"),  QStringLiteral("evzaras"),  QStringLiteral("mentes"),
        QStringLiteral("mentvissza"), QStringLiteral("ftp")};
    if (name == QLatin1String("install")) return state.j_fejl;
    if (archiveOff.contains(name)) return !state.archiveMode();
    return true;
}

Menu::Menu(store::Session& session, core::RunState& state, const ScreenRegistry& screens,
           QWidget* parent)
    : QDialog(parent, Qt::Window | Qt::FramelessWindowHint), session_(session), state_(state),
      screens_(screens) {
    setObjectName(QStringLiteral("menu"));
    setModal(true);
    returnFocusToOpeners();
    // The captions are fitted to the width the menu has (fitCaptions), so the menu never asks
    // the main window for more than its own 800 x 550.
    setMinimumSize(kWindowWidth, kWindowHeight);
    resize(kWindowWidth, kWindowHeight);
    setStyleSheet(QStringLiteral("QDialog#menu { background: #eef2f7; }"
                                 "QGroupBox { font-weight: bold; border: 1px solid #b8c4d4;"
                                 " border-radius: 6px; margin-top: 14px; padding: 4px; }"
                                 "QGroupBox::title { subcontrol-origin: margin; left: 10px; }"));

    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(10, 8, 10, 8);
    root->setSpacing(6);
    logo_ = new QLabel(this);
    logo_->setPixmap(makerLogo());
    logo_->setAlignment(Qt::AlignCenter);
    // Unscaled and centred, the picture is uncovered from its middle as the label grows instead of
    // being squeezed.
    logo_->setScaledContents(false);
    // The animation counts up from this zero height.
    logo_->setFixedHeight(0);
    root->addWidget(logo_, 0, Qt::AlignHCenter);

    groupsRow_ = new QHBoxLayout;
    groupsRow_->setSpacing(6);
    // Runs parallel to groups_, so one group number finds both the frame and its layout.
    std::vector<QVBoxLayout*> groupLayouts;
    for (const char16_t* title : kGroupTitles) {
        auto* box = new QGroupBox(u16(title), this);
        auto* l = new QVBoxLayout(box);
        l->setSpacing(4);
        l->setContentsMargins(6, 8, 4, 6);
        // Each frame is as wide as its captions need; what is left is shared out evenly.
        groupsRow_->addWidget(box, 1, Qt::AlignTop);
        groups_.push_back(box);
        groupLayouts.push_back(l);
    }
    root->addLayout(groupsRow_);
    root->addStretch();

    auto* bottom = new QGridLayout;
    for (const ButtonDef& d : kButtons) {
        const QString name = u16(d.name);
        QWidget* parentWidget = d.group >= 0 ? static_cast<QWidget*>(groups_[size_t(d.group)])
                                             : static_cast<QWidget*>(this);
        auto* b = new MenuGombKozepes(name, u16(d.tag), QChar(d.letter), parentWidget);
        // Taken before any fitting has changed it; fitCaptions() starts from this font each time.
        if (buttons_.empty()) captionFont_ = b->lab->font();
        b->setNeighbours(u16(d.left), u16(d.up), u16(d.right), u16(d.down));
        const bool red = name == QLatin1String("evzaras") || name == QLatin1String("mentvissza");
        const Pictogram picture = menuPictogram(name);
        b->setPictures(menuFacePicture(picture, red, true, 96),
                       menuFacePicture(picture, red, false, 96));
        b->setFixedHeight(kButtonHeight);
        // Hidden explicitly, so showing the frame later is not enough: beallitas(false) has to
        // show each button itself.
        b->hide();
        if (d.group >= 0)
            groupLayouts[size_t(d.group)]->addWidget(b);
        else
            bottom->addWidget(b, 0, 0, 2, 1, Qt::AlignLeft | Qt::AlignBottom);
        b->com->installEventFilter(this); // the menu sees every key before the button
        connect(b, &MenuGombKozepes::chosen, this, [this, b] { choose(b); });
        buttons_.push_back(b);
    }
    // Added after the last button, so the spare height gathers below the buttons.
    for (QVBoxLayout* l : groupLayouts) l->addStretch();
    for (QGroupBox* g : groups_) g->hide();

    firm_ = new QLabel(u16(kFirmName), this);
    archive_ = new QLabel(this);
    archive_->setStyleSheet(QStringLiteral("color: #c0281e; font-weight: bold; font-size: 16pt;"));
    archive_->setVisible(false);
    orgName_ = new QLabel(this);
    orgName_->setAlignment(Qt::AlignRight | Qt::AlignBottom);
    orgName_->setStyleSheet(QStringLiteral("font-weight: bold; font-size: 12pt;"));
    clock_ = new AnalogClock(this);
    clock_->setFixedSize(72, 72);
    clock_->hide();
    bottom->addWidget(firm_, 0, 1, Qt::AlignLeft | Qt::AlignBottom);
    bottom->addWidget(archive_, 1, 1, Qt::AlignLeft | Qt::AlignBottom);
    bottom->addWidget(orgName_, 1, 2, Qt::AlignRight | Qt::AlignBottom);
    bottom->addWidget(clock_, 0, 3, 2, 1, Qt::AlignRight | Qt::AlignBottom);
    bottom->setColumnStretch(2, 1);
    root->addLayout(bottom);

    // Set only here: a later change of the archive state would alter the enabling in beallitas()
    // but not this label.
    if (state_.archiveMode()) {
        archive_->setText(QStringLiteral("ARCHÍV ") + qs(state_.arhivev));
        archive_->setVisible(true);
    }

    // Repaints the clock once a second. It first starts in beallitas(false) and rests while a
    // screen is open.
    clockTimer_ = new QTimer(this);
    clockTimer_->setInterval(1000);
    connect(clockTimer_, &QTimer::timeout, clock_, qOverload<>(&QWidget::update));
    connect(clock_, &AnalogClock::clicked, this, &Menu::closeMenu);

    logoTimer_ = new QTimer(this);
    logoTimer_->setInterval(1);
    connect(logoTimer_, &QTimer::timeout, this, &Menu::growLogo);
    logoTimer_->start();
}

Menu::~Menu() = default;

// The constructor made the menu a frameless top-level window; the plain widget flag lets it sit
// inside the main window. The window owns its central widget and would delete the menu with
// itself, hence the need to take it back.
void Menu::fillWindow(QMainWindow* window) {
    setWindowFlags(Qt::Widget);
    window->setCentralWidget(this);
}

void Menu::resizeEvent(QResizeEvent* e) {
    QDialog::resizeEvent(e);
    fitCaptions();
}

// Tries the captions from the full size downwards in half points. At 800 pixels wide, the margins
// leave 780 and the three gaps between the frames take 18, so the four frames must fit into 762.
// Starting from captionFont_ on each call lets the captions grow again when the window widens.
void Menu::fitCaptions() {
    // Only the shown buttons count in the frames' layouts; before the opening ends none is.
    if (phase_ == Phase::Opening || buttons_.empty()) return;
    const QMargins m = layout()->contentsMargins();
    const int available = width() - m.left() - m.right();
    QFont f = captionFont_;
    for (double points = captionFont_.pointSizeF();; points -= 0.5) {
        f.setPointSizeF(points);
        for (MenuGombKozepes* b : buttons_) b->setCaptionFont(f);
        int needed = groupsRow_->spacing() * static_cast<int>(groups_.size() - 1);
        for (QGroupBox* g : groups_) {
            // Layouts cache their size; without this the width measured would be that of the
            // previous font.
            g->layout()->invalidate();
            needed += g->minimumSizeHint().width();
        }
        // At the lower limit the loop ends even if the captions are still too wide: from 7 points
        // the next step would be 6.5.
        if (needed <= available || points - 0.5 < kSmallestCaptionPoints) break;
    }
    groupsRow_->invalidate();
}

int Menu::logoHeight() const {
    return logo_->height();
}

MenuGombKozepes* Menu::button(const QString& name) const {
    for (MenuGombKozepes* b : buttons_)
        if (b->objectName() == name) return b;
    return nullptr;
}

QString Menu::organisationName() const {
    return orgName_->text();
}

// Reads the maximum height because setFixedHeight() changes it at once, while height() follows
// only when the layout runs. The 60th tick reaches the full height, stops the timer and starts the
// pause; the phase is tested after it because finishOpening() may have shown the menu meanwhile.
void Menu::growLogo() {
    const int h = logo_->maximumHeight() + 1;
    logo_->setFixedHeight(h);
    if (h >= kLogoHeight) {
        logoTimer_->stop();
        QTimer::singleShot(kLogoPauseMs, this, [this] {
            if (phase_ == Phase::Opening) beallitas(false);
        });
    }
}

// Does nothing once the opening is over, so a second call is harmless. beallitas(false) stops the
// logo timer.
void Menu::finishOpening() {
    if (phase_ != Phase::Opening) return;
    logo_->setFixedHeight(kLogoHeight);
    beallitas(false);
}

void Menu::beallitas(bool formClosed) {
    if (formClosed) {
        session_.closeAll();
    } else {
        logoTimer_->stop();
        logo_->hide();
        for (QGroupBox* g : groups_) g->show();
        for (MenuGombKozepes* b : buttons_)
            b->setVisible(b->objectName() != QLatin1String("install") || state_.j_fejl);
        clock_->show();
        clockTimer_->start();
        // Must come after the buttons are shown and before fitCaptions(), which returns at once
        // while the phase is Opening.
        phase_ = Phase::Ready;
        fitCaptions();
    }
    // Stays empty when ceg has no record, which blanks the label rather than keeping the former
    // name.
    QString name;
    try {
        store::OpenedTables tables(session_);
        store::Table& ceg = tables.open("ceg");
        ceg.goTop();
        if (ceg.hasRecord()) name = qs(ceg.trimmed("gyfnev"));
        tables.closeAll();
    } catch (...) {
        // Called from timers and after screens: a failure must reach the error handler here.
        if (!failure_) throw;
        failure_();
        // The handler may have closed the menu. If it has not, the refresh goes on and the
        // enabling is still brought up to date.
        if (closing_) return;
    }
    // state_ refers to the caller's object, so changes made during a screen count here. Only the
    // enabling follows them; whether install is visible was settled at the end of the opening.
    for (MenuGombKozepes* b : buttons_) b->setEnabled(enabledIn(b->objectName(), state_));
    orgName_->setText(name);
    if (!formClosed) {
        // Prescription entry is where the day's work starts; in an archive it is disabled.
        MenuGombKozepes* first = button(QStringLiteral("forg"));
        // cikkek is never disabled by enabledIn(). The choice has to follow the enabling above, as
        // a disabled button cannot take the focus.
        if (!first->isEnabled()) first = button(QStringLiteral("cikkek"));
        first->com->setFocus(Qt::OtherFocusReason);
    }
    update();
}

// May be called from inside a running screen, while choose() is still waiting in openScreen().
// closing_ is what choose(), chooseByLetter() and beallitas() test when control comes back to
// them.
void Menu::closeMenu() {
    closing_ = true;
    clockTimer_->stop();
    accept();
}

// Ignores a null, disabled or hidden button, and any choice made during the opening or while
// another screen is open.
void Menu::choose(MenuGombKozepes* b) {
    if (!b || !b->isEnabled() || !b->isVisible() || phase_ != Phase::Ready) return;
    const QString name = b->objectName();
    if (name == QLatin1String("kilep")) {
        closeMenu();
        return;
    }
    clockTimer_->stop();
    // The screen runs its own event loop inside openScreen(), so events can still reach the menu;
    // this phase makes choose() refuse them.
    phase_ = Phase::FormOpen;
    openScreen(name);
    phase_ = Phase::Ready;
    // Leaves before the clock is restarted or a table is opened for a menu that has ended.
    if (closing_) return; // the screen ended the program
    clockTimer_->start();
    // After the year-end close the menu keeps its tables and enabling as they were.
    if (name != QLatin1String("evzaras")) beallitas(true);
    b->com->setFocus(Qt::OtherFocusReason);
}

// A name without an opener gets only an information box and returns normally, so choose()
// refreshes the menu as after a real screen.
void Menu::openScreen(const QString& name) {
    const std::string key = name.toStdString();
    const ScreenOpener* open = screens_.find(key);
    MenuGombKozepes* b = button(name);
    if (!open) {
        const QString caption = b->Tag.split(QLatin1Char('|')).join(QLatin1Char(' '));
        messageBoxes().information(
            (QStringLiteral("A(z) „%1” képernyő ebben a változatban még nem érhető el.")
                 .arg(caption))
                .toStdString(),
            "");
        return;
    }
    ScreenContext context{this, session_, state_};
    // Only indexel gets these two settings; every other screen starts with the context's defaults.
    if (name == QLatin1String("indexel")) {
        context.askFirst = true;
        context.allTables = true;
    }
    try {
        (*open)(context);
    } catch (...) {
        // With a handler set, the exception ends here and choose() carries on, unless the handler
        // closed the menu.
        if (!failure_) throw;
        failure_();
    }
}

// Does not stop at the first match. R opens forg and, when that screen has closed, indexel; in an
// archive forg is disabled and only indexel opens.
void Menu::chooseByLetter(QChar c) {
    const QChar wanted = c.toUpper();
    for (const QString& name : letterOrder()) {
        // Tested on every round, because the choice made in the round before may have closed the
        // menu.
        if (closing_ || !isVisible()) return;
        MenuGombKozepes* b = button(name);
        if (b && b->isVisible() && b->isEnabled() && b->betu.toUpper() == wanted) choose(b);
    }
}

// True means the key is used up. Esc counts as used even when the answer is no, since QDialog
// would otherwise close the menu on it. Ctrl+End closes without asking.
bool Menu::menuKey(QKeyEvent* e) {
    if (e->key() == Qt::Key_Escape) {
        if (messageBoxes().question("Kilép?", "", core::Messages::Answer::No)) closeMenu();
        return true;
    }
    if (e->key() == Qt::Key_End && (e->modifiers() & Qt::ControlModifier)) {
        closeMenu();
        return true;
    }
    const QString text = e->text();
    // Arrows give no text, and Enter and Space lie below 48, so they pass on to the focused
    // button. A character in the range that matches no button, such as 5, is swallowed.
    if (text.size() == 1 && !(e->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
        const QChar c = text[0];
        // Digits and letters, with the two accented letters that start a caption.
        if ((c.unicode() >= 48 && c.unicode() <= 122) || c == u'Á' || c == u'á' || c == u'É' ||
            c == u'é') {
            chooseByLetter(c);
            return true;
        }
    }
    return false;
}

// Gets keys when no button has the focus, and those a focused button left unused.
void Menu::keyPressEvent(QKeyEvent* e) {
    if (!menuKey(e)) QDialog::keyPressEvent(e);
}

// Watches the face of each button, which holds the focus; returning true keeps the key from it.
bool Menu::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress && menuKey(static_cast<QKeyEvent*>(event))) return true;
    return QDialog::eventFilter(watched, event);
}

} // namespace wz::ui
