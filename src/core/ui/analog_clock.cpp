/*
 * Paints a clock face with three hands for the current time and emits clicked() when the left
 * button is released over it. Each paint reads the time afresh, so the hands move only when the
 * widget is repainted.
 */
#include "core/ui/analog_clock.h"

#include <QMouseEvent>
#include <QPainter>

namespace wz::ui {

AnalogClock::AnalogClock(QWidget* parent) : QWidget(parent) {
    setCursor(Qt::PointingHandCursor);
    setToolTip(QStringLiteral("Kilépés"));
}

void AnalogClock::mouseReleaseEvent(QMouseEvent* e) {
    if (e->button() == Qt::LeftButton) emit clicked();
}

void AnalogClock::paintEvent(QPaintEvent*) {
    const QTime now = QTime::currentTime();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const int side = qMin(width(), height());
    p.translate(width() / 2.0, height() / 2.0);
    // From here on the origin is the centre and the shorter side spans 200 units, so the face
    // stays round in a wide widget.
    p.scale(side / 200.0, side / 200.0);
    p.setPen(QPen(QColor(0x1f, 0x4e, 0x8f), 4));
    p.setBrush(QColor(0xf7, 0xf9, 0xfc));
    p.drawEllipse(QPointF(0, 0), 94, 94);
    for (int i = 0; i < 12; ++i) {
        p.drawLine(0, -82, 0, -92);
        p.rotate(30);
    }
    auto hand = [&](double degrees, int length, int widthPx, QColor c) {
        p.save();
        p.rotate(degrees);
        p.setPen(QPen(c, widthPx, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(0, 10, 0, -length);
        p.restore();
    };
    // The minutes carry the hour hand on between marks: 15:30 gives 30 * 3.5 = 105 degrees
    // clockwise from the top.
    hand(30.0 * (now.hour() % 12 + now.minute() / 60.0), 50, 8, QColor(0x1a, 0x1a, 0x2e));
    hand(6.0 * (now.minute() + now.second() / 60.0), 74, 5, QColor(0x1a, 0x1a, 0x2e));
    hand(6.0 * now.second(), 80, 2, QColor(0xc0, 0x2a, 0x1e));
}

} // namespace wz::ui
