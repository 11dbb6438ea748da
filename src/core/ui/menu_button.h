#pragma once
// The large menu button: a face that takes the focus, keys and clicks, one or two caption lines
// and the hot letter in the face's corner; the arrow keys move along the menu's neighbour graph.
#include "core/ui/button_pictures.h"

#include <QAbstractButton>
#include <QFont>
#include <QPixmap>
#include <QString>
#include <QWidget>

class QLabel;

namespace wz::ui {

// The face: its picture, drawn 3 pixels lower and further right while held down.
class MenuFace : public QAbstractButton {
    Q_OBJECT
public:
    explicit MenuFace(QWidget* parent);
    void setPicture(const QPixmap& p);
    QSize sizeHint() const override;
    bool drawnPressed() const { return isDown(); }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QPixmap picture_;
};

enum class Direction { Left, Up, Right, Down };

class MenuGombKozepes : public QWidget {
    Q_OBJECT
public:
    // `tag`: the caption, two lines separated by "|".
    MenuGombKozepes(const QString& name, const QString& tag, QChar betu, QWidget* parent);

    QString Tag;
    QChar betu;
    QString szomszed_bal, szomszed_fel, szomszed_jobb, szomszed_le;
    QPixmap picture_enabled, picture_disabled;

    MenuFace* com;
    QLabel* lab;
    QLabel* labk;
    QLabel* lbetu;

    // The font of the caption lines (the menu picks one that fits every caption whole).
    void setCaptionFont(const QFont& f);
    // The width of the widest caption line in the caption font.
    int captionWidth() const;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    void setNeighbours(const QString& left, const QString& up, const QString& right,
                       const QString& down);
    void setPictures(const QPixmap& enabled, const QPixmap& disabled);
    QString neighbour(Direction d) const;

    // Moves the focus from `own` towards `target` along `direction`, skipping disabled
    // buttons; false when nothing moved.
    bool tovabblep(const QString& own, const QString& target, Direction direction);

signals:
    void chosen();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void changeEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void updateLook();
    MenuGombKozepes* sibling(const QString& name) const;
    int faceSide() const;

    QFont captionFont_;
};

// The face pictures of the menu: the button's own picture on a blue face, or a red one for the
// two weighty operations; dimmed for the disabled state.
QPixmap menuFacePicture(Pictogram picture, bool red, bool enabled, int size);

// The red buttons of the settlement and e-report forms: a caption on a red face, no letter and
// no neighbours. `large` chooses the larger of the two sizes.
class MenuGombPiros : public QAbstractButton {
    Q_OBJECT
public:
    MenuGombPiros(const QString& tag, bool large, QWidget* parent = nullptr);
    QString Tag;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    bool large_;
};

} // namespace wz::ui
