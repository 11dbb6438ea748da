/*
 * Draws the pictures of menu entries and record buttons as vector strokes, so that one description
 * serves every size and colour. A name is looked up in one of two tables to give a Pictogram;
 * drawPictogram sets up the painter and scales the grid, and draw issues the strokes for that
 * value. pictogramPixmap does this on a transparent pixmap, and recordButtonIcon collects such
 * pixmaps into an icon. An unknown name ends as Pictogram::None, which draws nothing.
 */
#include "core/ui/button_pictures.h"

#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>
#include <QtMath>
#include <utility>

namespace wz::ui {

namespace {

// Every pictogram is drawn on a 100 x 100 grid; the painter is scaled to the box.
constexpr double kStroke = 7;

// The angle is the direction of travel: 0 points right and 90 down, because y grows downwards. A
// tip at (86, 34) with angle 0 and length 20 has its strokes end near (70.7, 21.1) and (70.7,
// 46.9).
void arrowHead(QPainter& p, QPointF tip, double angleDegrees, double length = 16) {
    // Two strokes back from the tip, 40 degrees either side of the shaft.
    const double a = qDegreesToRadians(angleDegrees);
    for (double side : {-0.7, 0.7}) {
        const QPointF back(tip.x() - length * std::cos(a + side),
                           tip.y() - length * std::sin(a + side));
        p.drawLine(tip, back);
    }
}

// An arc of a circle around `c` from `from` to `to` degrees (clockwise on screen, 0 at the
// right) with an arrow head at its end.
void turningArrow(QPainter& p, QPointF c, double r, double from, double to) {
    QPainterPath path;
    const QRectF box(c.x() - r, c.y() - r, 2 * r, 2 * r);
    // Qt counts path angles counter-clockwise while this function counts clockwise, so both the
    // start and the sweep are negated. arcMoveTo puts the pen at the start of the arc; without it
    // arcTo would add a line from the origin.
    path.arcMoveTo(box, -from);
    path.arcTo(box, -from, -(to - from));
    p.drawPath(path);
    // The tip is computed with plain cosine and sine, which already run clockwise on a y-down
    // grid, so no negation is needed here.
    const double end = qDegreesToRadians(to);
    const QPointF tip(c.x() + r * std::cos(end), c.y() + r * std::sin(end));
    // The head points along the tangent in the direction of travel.
    const double tangent = to + (to > from ? 90 : -90);
    // For an arc from 110 to 380 degrees the tip lies at 20 degrees and the head points at 470,
    // the same as 110: down and a little to the left.
    arrowHead(p, tip, tangent);
}

void sheet(QPainter& p, const QRectF& r) {
    // A page with a folded corner.
    const double fold = r.width() * 0.3;
    QPolygonF outline{QPointF(r.left(), r.top()), QPointF(r.right() - fold, r.top()),
                      QPointF(r.right(), r.top() + fold), QPointF(r.right(), r.bottom()),
                      QPointF(r.left(), r.bottom())};
    p.drawPolygon(outline);
    p.drawPolyline(QPolygonF{QPointF(r.right() - fold, r.top()),
                             QPointF(r.right() - fold, r.top() + fold),
                             QPointF(r.right(), r.top() + fold)});
}

void lines(QPainter& p, double x1, double x2, std::initializer_list<double> ys) {
    for (double y : ys) p.drawLine(QPointF(x1, y), QPointF(x2, y));
}

// All parts are fractions of the box, so the shape follows its size. The lower rectangle starts at
// 0.55 of the height and is 0.45 high, which makes it end exactly on the bottom edge.
void disk(QPainter& p, const QRectF& r) {
    const double cut = r.width() * 0.2;
    p.drawPolygon(QPolygonF{QPointF(r.left(), r.top()), QPointF(r.right() - cut, r.top()),
                            QPointF(r.right(), r.top() + cut), QPointF(r.right(), r.bottom()),
                            QPointF(r.left(), r.bottom())});
    const double w = r.width();
    p.drawRect(QRectF(r.left() + w * 0.25, r.top(), w * 0.42, r.height() * 0.28));
    p.drawRect(
        QRectF(r.left() + w * 0.18, r.top() + r.height() * 0.55, w * 0.64, r.height() * 0.45));
}

// It points left when tipX is smaller than baseX and right otherwise. Whether it is filled depends
// on the brush the caller has set.
void triangle(QPainter& p, double tipX, double baseX) {
    p.drawPolygon(QPolygonF{QPointF(tipX, 50), QPointF(baseX, 24), QPointF(baseX, 76)});
}

// Expects the pen, empty brush and grid scale that drawPictogram sets, and may leave brush or font
// changed because drawPictogram restores the painter afterwards. The switch has no default, so a
// compiler can warn when a new Pictogram has no case.
void draw(QPainter& p, Pictogram which, const QColor& ink) {
    const QBrush solid(ink);
    switch (which) {
    case Pictogram::None:
        return;
    case Pictogram::Package:
        p.drawPolygon(QPolygonF{QPointF(50, 12), QPointF(88, 30), QPointF(88, 72), QPointF(50, 90),
                                QPointF(12, 72), QPointF(12, 30)});
        p.drawPolyline(QPolygonF{QPointF(12, 30), QPointF(50, 48), QPointF(88, 30)});
        p.drawLine(QPointF(50, 48), QPointF(50, 90));
        p.drawLine(QPointF(31, 21), QPointF(69, 39));
        return;
    case Pictogram::FundList:
        p.drawRoundedRect(QRectF(16, 10, 68, 80), 6, 6);
        lines(p, 30, 70, {62, 76});
        // The brush is filled only after the frame has been drawn; set earlier, it would turn the
        // whole frame into a solid block.
        p.setBrush(solid);
        p.drawRect(QRectF(44, 20, 12, 32));
        p.drawRect(QRectF(34, 30, 32, 12));
        return;
    case Pictogram::PriceTag: {
        p.drawPolygon(QPolygonF{QPointF(14, 50), QPointF(36, 22), QPointF(86, 22), QPointF(86, 78),
                                QPointF(36, 78)});
        p.drawEllipse(QPointF(34, 50), 5, 5);
        QFont f = p.font();
        // The size is in grid units, not screen pixels: the painter's scale shrinks the text along
        // with the strokes.
        f.setPixelSize(30);
        f.setBold(true);
        p.setFont(f);
        p.drawText(QRectF(44, 22, 42, 56), Qt::AlignCenter, QStringLiteral("Ft"));
        return;
    }
    case Pictogram::Shop:
        p.drawPolyline(
            QPolygonF{QPointF(18, 44), QPointF(18, 88), QPointF(82, 88), QPointF(82, 44)});
        p.drawPolygon(
            QPolygonF{QPointF(10, 44), QPointF(18, 16), QPointF(82, 16), QPointF(90, 44)});
        lines(p, 10, 90, {44});
        p.drawLine(QPointF(36, 16), QPointF(32, 44));
        p.drawLine(QPointF(50, 16), QPointF(50, 44));
        p.drawLine(QPointF(64, 16), QPointF(68, 44));
        p.drawRect(QRectF(30, 58, 18, 30));
        p.drawRect(QRectF(58, 58, 14, 14));
        return;
    case Pictogram::Switch:
        // The shaft stops 4 units before the arrow's tip because its round cap adds half the
        // stroke, 3.5 units; drawn up to the tip, it would stick out and blunt the point.
        p.drawLine(QPointF(14, 34), QPointF(82, 34));
        arrowHead(p, QPointF(86, 34), 0, 20);
        p.drawLine(QPointF(86, 66), QPointF(18, 66));
        arrowHead(p, QPointF(14, 66), 180, 20);
        return;
    case Pictogram::Gear: {
        // The teeth start at radius 30, inside the thick ring drawn next. That ring is 8.4 units
        // wide around radius 28 and so reaches 32.2, leaving no gap at the root of a tooth.
        for (int i = 0; i < 8; ++i) {
            const double a = qDegreesToRadians(45.0 * i);
            const QPointF dir(std::cos(a), std::sin(a));
            p.drawLine(QPointF(50, 50) + dir * 30, QPointF(50, 50) + dir * 42);
        }
        p.save();
        QPen thick = p.pen();
        thick.setWidthF(kStroke * 1.2);
        p.setPen(thick);
        p.drawEllipse(QPointF(50, 50), 28, 28);
        // Back to the ordinary pen, so that the hub is drawn with the normal stroke.
        p.restore();
        p.drawEllipse(QPointF(50, 50), 10, 10);
        return;
    }
    case Pictogram::Prescribe:
        sheet(p, QRectF(14, 10, 56, 78));
        lines(p, 24, 50, {36, 50, 64});
        // The pen, across the sheet's lower right corner.
        p.drawPolygon(QPolygonF{QPointF(54, 80), QPointF(84, 40), QPointF(92, 46), QPointF(62, 86),
                                QPointF(52, 92)});
        return;
    case Pictogram::Calculator:
        p.drawRoundedRect(QRectF(20, 8, 60, 84), 6, 6);
        p.drawRect(QRectF(30, 18, 40, 16));
        p.setBrush(solid);
        // Nine keys, centred at x 34, 50 and 66 and y 48, 63 and 78, below the display and inside
        // the case.
        for (int row = 0; row < 3; ++row)
            for (int col = 0; col < 3; ++col)
                p.drawEllipse(QPointF(34 + col * 16, 48 + row * 15), 3.5, 3.5);
        return;
    case Pictogram::Send:
        p.drawPolygon(
            QPolygonF{QPointF(10, 46), QPointF(90, 14), QPointF(70, 86), QPointF(48, 60)});
        p.drawLine(QPointF(48, 60), QPointF(90, 14));
        p.drawPolyline(QPolygonF{QPointF(48, 60), QPointF(44, 84), QPointF(58, 68)});
        return;
    case Pictogram::CheckSheet:
        sheet(p, QRectF(18, 10, 64, 80));
        p.drawPolyline(QPolygonF{QPointF(32, 54), QPointF(46, 68), QPointF(70, 38)});
        return;
    case Pictogram::Download:
        p.drawPolyline(
            QPolygonF{QPointF(12, 62), QPointF(12, 88), QPointF(88, 88), QPointF(88, 62)});
        p.drawLine(QPointF(50, 10), QPointF(50, 66));
        arrowHead(p, QPointF(50, 70), 90, 22);
        return;
    case Pictogram::Withdraw:
        sheet(p, QRectF(30, 10, 56, 78));
        lines(p, 42, 70, {40, 54});
        p.drawLine(QPointF(12, 70), QPointF(50, 70));
        arrowHead(p, QPointF(10, 70), 180, 16);
        return;
    case Pictogram::Padlock: {
        p.drawRoundedRect(QRectF(20, 44, 60, 46), 5, 5);
        QPainterPath shackle;
        shackle.moveTo(32, 44);
        shackle.lineTo(32, 30);
        // Starts at the left of the circle and sweeps clockwise over the top to its right, from
        // (32, 28) to (68, 28). arcTo joins the leg ending at (32, 30) to the start of the arc by
        // itself.
        shackle.arcTo(QRectF(32, 10, 36, 36), 180, -180);
        shackle.lineTo(68, 44);
        p.drawPath(shackle);
        p.setBrush(solid);
        p.drawEllipse(QPointF(50, 64), 5, 5);
        return;
    }
    case Pictogram::Calendar:
        p.drawRoundedRect(QRectF(12, 18, 76, 70), 5, 5);
        lines(p, 12, 88, {36});
        p.drawLine(QPointF(30, 10), QPointF(30, 24));
        p.drawLine(QPointF(70, 10), QPointF(70, 24));
        p.setBrush(solid);
        // The day squares run from 22 to 76 across and from 44 to 76 down, clear of the header
        // line at 36 and of the frame.
        for (int row = 0; row < 3; ++row)
            for (int col = 0; col < 4; ++col)
                p.drawRect(QRectF(22 + col * 16, 44 + row * 13, 6, 6));
        return;
    case Pictogram::Wrench: {
        p.save();
        // Moving the origin to the middle before turning makes the tool lean about its own centre.
        // The coordinates up to the restore are therefore relative to that point, with negative y
        // towards the jaw.
        p.translate(50, 50);
        p.rotate(45);
        QPainterPath w;
        // The handle and the open jaw at its top end.
        w.addRoundedRect(QRectF(-7, -14, 14, 56), 7, 7);
        p.drawPath(w);
        QPainterPath jaw;
        jaw.moveTo(-8, -14);
        // The circle has its centre at (0, -24) and radius 20. Sweeping 300 degrees clockwise from
        // 240 takes the long way over the top and leaves a 60 degree gap at the bottom, where the
        // handle joins.
        jaw.arcTo(QRectF(-20, -44, 40, 40), 240, -300);
        jaw.lineTo(8, -14);
        p.drawPath(jaw);
        p.drawLine(QPointF(-7, -36), QPointF(-7, -24));
        p.drawLine(QPointF(7, -36), QPointF(7, -24));
        p.restore();
        return;
    }
    case Pictogram::Sort:
        p.drawLine(QPointF(12, 22), QPointF(62, 22));
        p.drawLine(QPointF(12, 42), QPointF(50, 42));
        p.drawLine(QPointF(12, 62), QPointF(38, 62));
        p.drawLine(QPointF(12, 82), QPointF(26, 82));
        p.drawLine(QPointF(80, 16), QPointF(80, 80));
        arrowHead(p, QPointF(80, 86), 90, 18);
        return;
    case Pictogram::Disk:
        disk(p, QRectF(14, 14, 72, 72));
        return;
    case Pictogram::Restore:
        // Three quarters of a circle, 270 degrees. The end is written as 380 rather than 20
        // because an end below the start would turn the arrow the other way.
        turningArrow(p, QPointF(52, 52), 32, 110, 380);
        p.drawPolyline(QPolygonF{QPointF(52, 32), QPointF(52, 52), QPointF(66, 62)});
        return;
    case Pictogram::Book:
        p.drawPolygon(QPolygonF{QPointF(50, 26), QPointF(30, 16), QPointF(8, 18), QPointF(8, 80),
                                QPointF(30, 78), QPointF(50, 88)});
        p.drawPolygon(QPolygonF{QPointF(50, 26), QPointF(70, 16), QPointF(92, 18), QPointF(92, 80),
                                QPointF(70, 78), QPointF(50, 88)});
        lines(p, 18, 38, {36, 52});
        lines(p, 62, 82, {36, 52});
        return;
    case Pictogram::Info:
        p.drawEllipse(QPointF(50, 50), 40, 40);
        p.drawLine(QPointF(50, 44), QPointF(50, 74));
        p.setBrush(solid);
        p.drawEllipse(QPointF(50, 28), 4, 4);
        return;
    case Pictogram::Cloud: {
        QPainterPath c;
        c.moveTo(26, 66);
        // Three arcs, each run clockwise: the left side, the top and the right side. arcTo links
        // each to the one before with a short line. The path is left open along the bottom between
        // x 26 and 68, where the arrow comes through.
        c.arcTo(QRectF(8, 36, 32, 30), 270, -180);
        c.arcTo(QRectF(26, 14, 42, 42), 160, -150);
        c.arcTo(QRectF(60, 32, 32, 34), 90, -180);
        c.lineTo(68, 66);
        p.drawPath(c);
        p.drawLine(QPointF(50, 44), QPointF(50, 84));
        arrowHead(p, QPointF(50, 88), 90, 16);
        return;
    }
    case Pictogram::Install:
        p.drawPolygon(
            QPolygonF{QPointF(14, 52), QPointF(86, 52), QPointF(86, 90), QPointF(14, 90)});
        lines(p, 38, 62, {66});
        p.drawLine(QPointF(50, 8), QPointF(50, 38));
        arrowHead(p, QPointF(50, 42), 90, 18);
        return;
    case Pictogram::Exit:
        // The frame is open on the right between y 28 and 72, so the arrow at y 50 leaves through
        // the gap without crossing a line.
        p.drawPolyline(QPolygonF{QPointF(50, 28), QPointF(50, 12), QPointF(14, 12), QPointF(14, 88),
                                 QPointF(50, 88), QPointF(50, 72)});
        p.drawLine(QPointF(34, 50), QPointF(84, 50));
        arrowHead(p, QPointF(88, 50), 0, 20);
        return;
    case Pictogram::First:
        // The four moving pictures are filled, unlike the outlined ones. First and Last add a bar
        // just beyond the tip, which sets them apart from Previous and Next at small sizes.
        p.setBrush(solid);
        triangle(p, 30, 76);
        p.drawLine(QPointF(20, 24), QPointF(20, 76));
        return;
    case Pictogram::Previous:
        p.setBrush(solid);
        triangle(p, 24, 72);
        return;
    case Pictogram::Next:
        p.setBrush(solid);
        triangle(p, 76, 28);
        return;
    case Pictogram::Last:
        p.setBrush(solid);
        triangle(p, 70, 24);
        p.drawLine(QPointF(80, 24), QPointF(80, 76));
        return;
    case Pictogram::Find:
        p.drawEllipse(QPointF(40, 40), 24, 24);
        p.save();
        {
            QPen thick = p.pen();
            thick.setWidthF(kStroke * 1.8);
            p.setPen(thick);
            // The lens has radius 24 around (40, 40), so its rim crosses the diagonal near 57. The
            // handle begins at 58, touching the rim without reaching far into the glass.
            p.drawLine(QPointF(58, 58), QPointF(86, 86));
        }
        p.restore();
        return;
    case Pictogram::NewSheet:
        sheet(p, QRectF(16, 8, 56, 76));
        // The plus sign is centred at (70, 74), over the lower right corner of the sheet, and so
        // extends past both of its edges.
        p.drawLine(QPointF(70, 56), QPointF(70, 92));
        p.drawLine(QPointF(52, 74), QPointF(88, 74));
        return;
    case Pictogram::Pencil:
        p.drawPolygon(QPolygonF{QPointF(14, 86), QPointF(20, 64), QPointF(66, 18), QPointF(82, 34),
                                QPointF(36, 80)});
        p.drawLine(QPointF(56, 28), QPointF(72, 44));
        p.drawLine(QPointF(20, 64), QPointF(36, 80));
        return;
    case Pictogram::Trash:
        lines(p, 14, 86, {22});
        p.drawPolyline(
            QPolygonF{QPointF(38, 22), QPointF(40, 10), QPointF(60, 10), QPointF(62, 22)});
        p.drawPolygon(
            QPolygonF{QPointF(22, 22), QPointF(28, 90), QPointF(72, 90), QPointF(78, 22)});
        p.drawLine(QPointF(42, 36), QPointF(42, 76));
        p.drawLine(QPointF(58, 36), QPointF(58, 76));
        return;
    case Pictogram::Undo:
        // The end lies below the start, so the arc runs counter-clockwise through 200 degrees. The
        // head then points at 160 - 90 = 70 degrees, downwards at the left side.
        turningArrow(p, QPointF(54, 56), 30, 360, 160);
        return;
    case Pictogram::Printer:
        p.drawRect(QRectF(28, 10, 44, 26));
        p.drawRoundedRect(QRectF(10, 36, 80, 36), 5, 5);
        p.drawRect(QRectF(28, 58, 44, 32));
        lines(p, 36, 64, {70, 80});
        return;
    }
}

template <size_t N>
Pictogram lookUp(const std::pair<const char*, Pictogram> (&table)[N], QStringView name) {
    // A linear search with an exact, case-sensitive comparison; the first match wins. The array is
    // taken by reference so that its length is part of the type and no count has to be kept beside
    // the table.
    for (const auto& [n, p] : table)
        if (name == QLatin1String(n)) return p;
    return Pictogram::None;
}

} // namespace

void drawPictogram(QPainter& painter, Pictogram pictogram, const QRectF& box, const QColor& ink) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // The move must come before the scale, or the box's corner would itself be scaled. A box that
    // is not square stretches the picture, pen width included; in a box of 32 the stroke of 7
    // becomes 2.24 wide.
    painter.translate(box.topLeft());
    painter.scale(box.width() / 100.0, box.height() / 100.0);
    painter.setPen(QPen(ink, kStroke, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.setBrush(Qt::NoBrush);
    draw(painter, pictogram, ink);
    painter.restore();
}

QPixmap pictogramPixmap(Pictogram pictogram, const QColor& ink, int size) {
    QPixmap pm(size, size);
    // A new pixmap holds undefined pixels, so it is cleared before anything is drawn; the area
    // around the strokes then stays see-through.
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    drawPictogram(p, pictogram, QRectF(0, 0, size, size), ink);
    return pm;
}

// Names must match in case as well: "forg" is found, "FORG" gives None.
Pictogram menuPictogram(QStringView name) {
    static const std::pair<const char*, Pictogram> kMenu[] = {
        {"cikkek", Pictogram::Package},    {"oep", Pictogram::FundList},
        {"atarazas", Pictogram::PriceTag}, {"forghely", Pictogram::Shop},
        {"elszkod", Pictogram::Switch},    {"ceg", Pictogram::Gear},
        {"forg", Pictogram::Prescribe},    {"tbelszam", Pictogram::Calculator},
        {"jelent", Pictogram::Send},       {"tblemez", Pictogram::CheckSheet},
        {"eveny", Pictogram::Download},    {"venyvissza", Pictogram::Withdraw},
        {"elszamzar", Pictogram::Padlock}, {"evzaras", Pictogram::Calendar},
        {"dbu", Pictogram::Wrench},        {"indexel", Pictogram::Sort},
        {"mentes", Pictogram::Disk},       {"mentvissza", Pictogram::Restore},
        {"pad", Pictogram::Book},          {"nevjegy", Pictogram::Info},
        {"ftp", Pictogram::Cloud},         {"install", Pictogram::Install},
        {"kilep", Pictogram::Exit},
    };
    return lookUp(kMenu, name);
}

// The names here are mixed case and are matched just as strictly. Several share a picture with the
// menu: Disk and Exit appear in both tables.
Pictogram recordPictogram(QStringView name) {
    static const std::pair<const char*, Pictogram> kRecord[] = {
        {"Gomb_Top", Pictogram::First},     {"Gomb_Prev", Pictogram::Previous},
        {"Gomb_Next", Pictogram::Next},     {"Gomb_Last", Pictogram::Last},
        {"Gomb_Find", Pictogram::Find},     {"Gomb_New", Pictogram::NewSheet},
        {"Gomb_Modify", Pictogram::Pencil}, {"Gomb_Delete", Pictogram::Trash},
        {"Gomb_Save", Pictogram::Disk},     {"Gomb_Undo", Pictogram::Undo},
        {"Gomb_Print", Pictogram::Printer}, {"Gomb_Cancel", Pictogram::Exit},
    };
    return lookUp(kRecord, name);
}

QIcon recordButtonIcon(QStringView name) {
    const Pictogram which = recordPictogram(name);
    QIcon icon;
    // An unknown name gives a null icon, which the caller can detect with isNull(), instead of an
    // icon made of empty pixmaps.
    if (which == Pictogram::None) return icon;
    // The ink says what kind of step it is: moving, changing, keeping, leaving.
    QColor ink(0x1f, 0x4e, 0x8f);
    // Green for new and save, red for delete and cancel. The others, Pencil and Undo among them,
    // keep the blue set above.
    if (which == Pictogram::NewSheet || which == Pictogram::Disk) ink = QColor(0x1e, 0x7a, 0x3c);
    if (which == Pictogram::Trash || which == Pictogram::Exit) ink = QColor(0xb0, 0x24, 0x1a);
    // Each size is drawn from the strokes instead of being scaled from one bitmap, which keeps
    // small icons sharp. The grey set is added for the disabled state, since Qt would otherwise
    // derive one from the coloured pixmaps.
    for (int size : {16, 24, 32, 48}) {
        icon.addPixmap(pictogramPixmap(which, ink, size), QIcon::Normal);
        icon.addPixmap(pictogramPixmap(which, QColor(0xa8, 0xae, 0xb8), size), QIcon::Disabled);
    }
    return icon;
}

} // namespace wz::ui
