// The record buttons' pictures: one of its own for each of the twelve buttons, drawn, with a
// dimmed one for the disabled state; an unknown name has none.
#include "core/ui/button_pictures.h"
#include "qt_test_main.h"

#include <QImage>
#include <QStringList>

using namespace wz::ui;

namespace {

const QStringList kRecordButtons = {
    QStringLiteral("Gomb_Top"),    QStringLiteral("Gomb_Prev"),   QStringLiteral("Gomb_Next"),
    QStringLiteral("Gomb_Last"),   QStringLiteral("Gomb_Find"),   QStringLiteral("Gomb_New"),
    QStringLiteral("Gomb_Modify"), QStringLiteral("Gomb_Delete"), QStringLiteral("Gomb_Save"),
    QStringLiteral("Gomb_Undo"),   QStringLiteral("Gomb_Print"),  QStringLiteral("Gomb_Cancel")};

QImage picture(const QIcon& icon, QIcon::Mode mode) {
    return icon.pixmap(QSize(24, 24), mode).toImage().convertToFormat(QImage::Format_ARGB32);
}

// The share of the square the picture covers.
double inked(const QImage& image) {
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) n += qAlpha(image.pixel(x, y)) > 64;
    return double(n) / (image.width() * image.height());
}

} // namespace

class ButtonPicturesTest : public QObject {
    Q_OBJECT
private slots:
    void recordButtonsHaveDistinctPictures() {
        std::vector<QImage> normal;
        for (const QString& name : kRecordButtons) {
            const QIcon icon = recordButtonIcon(name);
            QVERIFY2(!icon.isNull(), qPrintable(name));
            const QImage on = picture(icon, QIcon::Normal);
            // A real picture, neither blank nor a filled square.
            QVERIFY2(inked(on) > 0.05 && inked(on) < 0.8, qPrintable(name));
            QVERIFY2(on != picture(icon, QIcon::Disabled), qPrintable(name));
            for (const QImage& other : normal) QVERIFY2(on != other, qPrintable(name));
            normal.push_back(on);
        }
        QVERIFY(recordButtonIcon(u"Gomb_Nincs").isNull());
        QCOMPARE(recordPictogram(u"Gomb_Nincs"), Pictogram::None);
    }
};

WZ_QTEST_MAIN(ButtonPicturesTest)
#include "button_pictures_test.moc"
