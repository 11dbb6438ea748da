#pragma once
// The menu's clock: an analogue face; a click on it closes the menu.
#include <QTime>
#include <QWidget>

namespace wz::ui {

class AnalogClock : public QWidget {
    Q_OBJECT
public:
    explicit AnalogClock(QWidget* parent = nullptr);
    QSize sizeHint() const override { return {90, 90}; }

signals:
    void clicked();

protected:
    void paintEvent(QPaintEvent*) override;
    void mouseReleaseEvent(QMouseEvent*) override;
};

} // namespace wz::ui
