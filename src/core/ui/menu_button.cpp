/*
 * Paints the menu's button faces and gives each button its captions, hot letter and keyboard
 * behaviour. MenuGombKozepes puts a MenuFace, two caption labels and the letter together without a
 * layout: updateLook places and colours them after a change of size, font, pictures or enabling.
 * The face holds the focus, and the owner's event filter turns Enter and a click on a caption into
 * the same chosen signal that a click on the face gives. Arrow keys follow neighbour names from
 * button to button, past disabled ones. MenuGombPiros is a separate button that paints itself.
 */
#include "core/ui/menu_button.h"

#include "core/ui/button_pictures.h"

#include <QEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QSet>

namespace wz::ui {

namespace {

// A pressed face moves this far right and down. The painting code makes the face smaller by the
// same amount, so the moved face still fits in the widget.
constexpr int kPressShift = 3;
constexpr int kCaptionGap = 8;
const QColor kCaptionEnabled(0x1a, 0x1a, 0x2e);
const QColor kCaptionDisabled(0x9a, 0x9a, 0x9a);

} // namespace

QPixmap menuFacePicture(Pictogram picture, bool red, bool enabled, int size) {
    QPixmap pm(size, size);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    QColor top = red ? QColor(0xe0, 0x4b, 0x3a) : QColor(0x4a, 0x8a, 0xd8);
    QColor bottom = red ? QColor(0x9c, 0x1f, 0x16) : QColor(0x1f, 0x4e, 0x8f);
    if (!enabled) {
        // The same face, faded towards grey, so a disabled button is still recognisable.
        auto fade = [](QColor c) {
            // One part colour, two parts its own grey, one part white. The upper blue (74, 138,
            // 216) has grey 128 and becomes (146, 162, 181): paler, but still bluish, so red and
            // blue buttons can be told apart when disabled.
            const int g = qGray(c.rgb());
            return QColor((c.red() + 2 * g + 255) / 4, (c.green() + 2 * g + 255) / 4,
                          (c.blue() + 2 * g + 255) / 4);
        };
        top = fade(top);
        bottom = fade(bottom);
    }
    // One pixel free on each side keeps the outline from being cut off at the edge of the picture.
    const QRectF r(1, 1, size - 2, size - 2);
    QLinearGradient g(r.topLeft(), r.bottomLeft());
    g.setColorAt(0, top);
    g.setColorAt(1, bottom);
    p.setPen(QPen(bottom.darker(130), 1));
    p.setBrush(g);
    p.drawRoundedRect(r, size / 6.0, size / 6.0);
    // A soft highlight on the upper half: the face of a key.
    QPainterPath gloss;
    gloss.addRoundedRect(QRectF(r.left() + 3, r.top() + 3, r.width() - 6, r.height() / 2 - 3),
                         size / 8.0, size / 8.0);
    p.fillPath(gloss, QColor(255, 255, 255, enabled ? 60 : 40));
    // The picture sits towards the upper left, clear of the hot letter in the corner.
    const double side = size * 0.56;
    drawPictogram(p, picture, QRectF(size * 0.12, size * 0.12, side, side),
                  QColor(255, 255, 255, enabled ? 235 : 160));
    return pm;
}

// Strong focus lets both Tab and a click put the cursor on the face.
MenuFace::MenuFace(QWidget* parent) : QAbstractButton(parent) {
    setFocusPolicy(Qt::StrongFocus);
}

void MenuFace::setPicture(const QPixmap& p) {
    picture_ = p;
    update();
}

QSize MenuFace::sizeHint() const {
    return {48, 48};
}

// On a face of 42 by 42 the picture is 39 wide; at rest it covers 0 to 39, pressed 3 to 42. The
// yellow frame shows the focus and moves along with it.
void MenuFace::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const int shift = isDown() ? kPressShift : 0;
    const int side = qMin(width(), height()) - kPressShift;
    // No picture is set until the owner has called setPictures.
    if (!picture_.isNull()) p.drawPixmap(QRect(shift, shift, side, side), picture_);
    if (hasFocus()) {
        p.setPen(QPen(QColor(0xff, 0xc8, 0x2e), 2));
        p.drawRoundedRect(QRectF(shift + 1, shift + 1, side - 2, side - 2), side / 6.0, side / 6.0);
    }
}

// The child widgets must all exist before updateLook runs at the end, because it touches each of
// them.
MenuGombKozepes::MenuGombKozepes(const QString& name, const QString& tag, QChar letter,
                                 QWidget* parent)
    : QWidget(parent), Tag(tag), betu(letter) {
    setObjectName(name);
    com = new MenuFace(this);
    com->setObjectName(QStringLiteral("com"));
    lab = new QLabel(Tag.section(QLatin1Char('|'), 0, 0), this);
    // Without a bar in the tag this text is empty, and updateLook then uses the one-line
    // arrangement.
    labk = new QLabel(Tag.section(QLatin1Char('|'), 1, 1), this);
    lbetu = new QLabel(QString(betu), this);
    lab->setObjectName(QStringLiteral("lab"));
    labk->setObjectName(QStringLiteral("labk"));
    lbetu->setObjectName(QStringLiteral("lbetu"));
    QFont bold = lbetu->font();
    bold.setBold(true);
    lbetu->setFont(bold);
    lbetu->setStyleSheet(QStringLiteral("color: white;"));
    // The letter lies over the face; this lets a click on it reach the face below.
    lbetu->setAttribute(Qt::WA_TransparentForMouseEvents);
    captionFont_ = lab->font();
    // Focus given to the whole button lands on the face, where the key filter listens.
    setFocusProxy(com);
    com->installEventFilter(this);
    lab->installEventFilter(this);
    labk->installEventFilter(this);
    connect(com, &QAbstractButton::clicked, this, &MenuGombKozepes::chosen);
    updateLook();
}

// Keeps the font as given; updateLook may show a smaller one. updateGeometry tells the surrounding
// layout that the width asked for has changed.
void MenuGombKozepes::setCaptionFont(const QFont& f) {
    captionFont_ = f;
    updateLook();
    updateGeometry();
}

// Measures with captionFont_, not with the labels' own font, which updateLook may have reduced.
// The wider of the two lines counts.
int MenuGombKozepes::captionWidth() const {
    const QFontMetrics fm(captionFont_);
    return qMax(fm.horizontalAdvance(lab->text()), fm.horizontalAdvance(labk->text()));
}

// Uses the minimum height and not the current one, so the size hint does not depend on a layout
// that has yet to run.
int MenuGombKozepes::faceSide() const {
    // The menu fixes the height; before that the face is as high as a two-line caption needs.
    const int h = minimumHeight() > 0 ? minimumHeight() : 48;
    return qMax(16, h);
}

QSize MenuGombKozepes::sizeHint() const {
    return minimumSizeHint();
}

// With a fixed height of 42 and a caption 120 pixels wide this gives 42 + 8 + 120 + 4 = 174 by 42.
QSize MenuGombKozepes::minimumSizeHint() const {
    // The face, the gap, and the caption whole, with a little air for the label's own margin.
    return {faceSide() + kCaptionGap + captionWidth() + 4, faceSide()};
}

void MenuGombKozepes::setNeighbours(const QString& left, const QString& up, const QString& right,
                                    const QString& down) {
    szomszed_bal = left;
    szomszed_fel = up;
    szomszed_jobb = right;
    szomszed_le = down;
}

void MenuGombKozepes::setPictures(const QPixmap& enabled, const QPixmap& disabled) {
    picture_enabled = enabled;
    picture_disabled = disabled;
    updateLook();
}

QString MenuGombKozepes::neighbour(Direction d) const {
    switch (d) {
    case Direction::Left:
        return szomszed_bal;
    case Direction::Up:
        return szomszed_fel;
    case Direction::Right:
        return szomszed_jobb;
    case Direction::Down:
        return szomszed_le;
    }
    return {};
}

// Searches from the top-level window, so it finds buttons in other group frames too, and also when
// the menu sits inside the main window. Object names must therefore be unique among these buttons.
// An empty name means no neighbour.
MenuGombKozepes* MenuGombKozepes::sibling(const QString& name) const {
    if (name.isEmpty()) return nullptr;
    return window()->findChild<MenuGombKozepes*>(name);
}

// Walks from neighbour to neighbour in one direction until it meets an enabled button. In archive
// mode, Right from cikkek passes forg and elszamzar, both disabled, and stops at dbu. Returns
// false, with the focus unmoved, when the chain ends in an empty or unknown name.
bool MenuGombKozepes::tovabblep(const QString& own, const QString& target, Direction direction) {
    QSet<QString> passed;
    QString name = target;
    for (;;) {
        MenuGombKozepes* b = sibling(name);
        if (!b) return false;
        if (b->isEnabled()) {
            b->com->setFocus(Qt::OtherFocusReason);
            return true;
        }
        // Reached only if the starting button is itself disabled, since an enabled one would have
        // taken the focus just above. kilep is then the way out.
        if (name == own) {
            if (MenuGombKozepes* exit = sibling(QStringLiteral("kilep"))) {
                exit->com->setFocus(Qt::OtherFocusReason);
                return true;
            }
            return false;
        }
        // Disabled buttons may point at each other in a ring that does not contain the starting
        // button; without this test the walk would not end.
        if (passed.contains(name)) return false;
        passed.insert(name);
        name = b->neighbour(direction);
    }
}

// Arrow keys count as used even when no move was possible, so that Qt does not apply its own arrow
// handling to the face as well.
bool MenuGombKozepes::eventFilter(QObject* watched, QEvent* event) {
    if (watched == com && event->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(event);
        switch (k->key()) {
        case Qt::Key_Tab:
        case Qt::Key_Backtab:
            // Left to Qt, which moves the focus in tab order.
            return false;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            if (isEnabled()) emit chosen();
            return true;
        case Qt::Key_Left:
            tovabblep(objectName(), szomszed_bal, Direction::Left);
            return true;
        case Qt::Key_Up:
            tovabblep(objectName(), szomszed_fel, Direction::Up);
            return true;
        case Qt::Key_Right:
            tovabblep(objectName(), szomszed_jobb, Direction::Right);
            return true;
        case Qt::Key_Down:
            tovabblep(objectName(), szomszed_le, Direction::Down);
            return true;
        default:
            return true; // the face takes no other key (Space would press it)
        }
    }
    // The captions are plain labels, so their clicks are turned into chosen here, on release as
    // with a real button. A disabled button lets the event pass without a signal.
    if ((watched == lab || watched == labk) && event->type() == QEvent::MouseButtonRelease &&
        isEnabled()) {
        auto* m = static_cast<QMouseEvent*>(event);
        if (m->button() == Qt::LeftButton) emit chosen();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

// Comes when the button or a parent is enabled or disabled, and swaps the face and the caption
// colour.
void MenuGombKozepes::changeEvent(QEvent* event) {
    if (event->type() == QEvent::EnabledChange) updateLook();
    QWidget::changeEvent(event);
}

void MenuGombKozepes::resizeEvent(QResizeEvent* event) {
    updateLook();
    QWidget::resizeEvent(event);
}

// The single place that sets geometry and colours, safe to repeat since it starts from
// captionFont_ and the current size. At the menu's height of 42 the face is 42 wide, the captions
// start at 50 and each line gets 21 pixels.
void MenuGombKozepes::updateLook() {
    const bool on = isEnabled();
    com->setPicture(on ? picture_enabled : picture_disabled);
    const QString colour = (on ? kCaptionEnabled : kCaptionDisabled).name();
    lab->setStyleSheet(QStringLiteral("color: %1;").arg(colour));
    labk->setStyleSheet(QStringLiteral("color: %1;").arg(colour));
    lbetu->setVisible(on);

    const int h = height();
    QFont f = captionFont_;
    // Below 40 pixels there is no room for two lines: the font shrinks to 85 percent and the
    // second line is hidden. Scaling a copy keeps repeated calls from shrinking it further.
    if (h < 40) f.setPointSizeF(f.pointSizeF() * 0.85);
    lab->setFont(f);
    labk->setFont(f);
    const bool twoLines = h >= 40 && !labk->text().isEmpty();
    labk->setVisible(twoLines);

    const int side = qMax(16, h);
    com->setGeometry(0, 0, side, side);
    const int x = side + kCaptionGap;
    const int w = qMax(0, width() - x);
    if (twoLines) {
        lab->setGeometry(x, 0, w, h / 2);
        labk->setGeometry(x, h / 2, w, h - h / 2);
        lab->setAlignment(Qt::AlignLeft | Qt::AlignBottom);
        labk->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    } else {
        lab->setGeometry(x, 0, w, h);
        lab->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    }
    // The letter's box is as high as the font's whole line, so accents (Á, É) keep their room
    // above the capital; it sits in the face's bottom right corner.
    const QFontMetrics lm(lbetu->font());
    const QRect ink = lm.boundingRect(lbetu->text());
    const int lw = qMax(lm.horizontalAdvance(lbetu->text()), ink.width()) + 2;
    const int lh = qMax(lm.height(), ink.height()) + 2;
    lbetu->setContentsMargins(0, 0, 0, 0);
    lbetu->setAlignment(Qt::AlignCenter);
    // The painted face is 3 pixels smaller than its widget, so the letter's box stays 3 pixels
    // clear of the right and bottom edges: with a side of 42 it ends at 39 both ways.
    lbetu->setGeometry(side - lw - 3, side - lh - kPressShift, lw, lh);
    // The letter is a sibling of the face, not its child, so it has to be on top to be seen.
    lbetu->raise();
}

// The text of the base class gets a line break for the bar, while painting splits Tag itself.
MenuGombPiros::MenuGombPiros(const QString& tag, bool large, QWidget* parent)
    : QAbstractButton(parent), Tag(tag), large_(large) {
    setFocusPolicy(Qt::StrongFocus);
    setText(QString(tag).replace(QLatin1Char('|'), QLatin1Char('\n')));
}

QSize MenuGombPiros::sizeHint() const {
    return large_ ? QSize(220, 64) : QSize(150, 44);
}

void MenuGombPiros::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const int shift = isDown() ? kPressShift : 0;
    // Leaves room for the press as MenuFace does: at a height of 64 the shape runs from 1 to 60 at
    // rest and from 4 to 63 when pressed.
    const QRectF r(shift + 1, shift + 1, width() - kPressShift - 2, height() - kPressShift - 2);
    QColor top(0xe0, 0x4b, 0x3a), bottom(0x9c, 0x1f, 0x16);
    if (!isEnabled()) {
        top = QColor(0xf0, 0xc4, 0xbe);
        bottom = QColor(0xe0, 0xa8, 0xa2);
    }
    QLinearGradient g(r.topLeft(), r.bottomLeft());
    g.setColorAt(0, top);
    g.setColorAt(1, bottom);
    // The focus shows as a thicker outline.
    p.setPen(QPen(bottom.darker(120), hasFocus() ? 2 : 1));
    p.setBrush(g);
    p.drawRoundedRect(r, 8, 8);
    p.setPen(isEnabled() ? QColor(Qt::white) : QColor(0xb0, 0x50, 0x48));
    QFont f = font();
    f.setBold(true);
    if (large_) f.setPointSizeF(f.pointSizeF() * 1.2);
    p.setFont(f);
    const QStringList lines = Tag.split(QLatin1Char('|'));
    if (lines.size() < 2) {
        p.drawText(r, Qt::AlignCenter, lines.value(0));
    } else {
        // With two lines the first one sits 10 pixels higher.
        const QRectF upper(r.left(), r.top() - 10, r.width(), r.height() / 2 + 10);
        p.drawText(upper, Qt::AlignHCenter | Qt::AlignBottom, lines[0]);
        // Starts at the middle, where the upper box ends: at a height of 64, at rest, both meet at
        // 30.5. Parts after a second bar are not drawn.
        p.drawText(QRectF(r.left(), r.center().y(), r.width(), r.height() / 2),
                   Qt::AlignHCenter | Qt::AlignTop, lines[1]);
    }
}

} // namespace wz::ui
