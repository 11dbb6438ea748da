// wzicon OUT_DIR SIZE...: draws the program's icon, a blue menu key with the prescription sheet
// and pen, as OUT_DIR/SIZE.png for each size. The build runs it, so the icon is drawn with
// the program's own pictures and stays sharp at every size of the desktop's icon theme.
#include "core/ui/button_pictures.h"
#include "core/ui/menu_button.h"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QString>
#include <cstdio>

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: wzicon OUT_DIR SIZE...\n");
        return 2;
    }
    // Drawing needs no display: the build machine may have none.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QString outDir = QString::fromLocal8Bit(argv[1]);
    for (int i = 2; i < argc; ++i) {
        bool ok = false;
        const int size = QString::fromLocal8Bit(argv[i]).toInt(&ok);
        if (!ok || size < 16 || size > 1024) {
            std::fprintf(stderr, "wzicon: not an icon size: %s\n", argv[i]);
            return 2;
        }
        QPixmap face = wz::ui::menuFacePicture(wz::ui::Pictogram::None, false, true, size);
        {
            // Unlike on the menu there is no hot letter, so the picture sits in the middle.
            QPainter p(&face);
            p.setRenderHint(QPainter::Antialiasing);
            const double side = size * 0.64;
            const double at = (size - side) / 2;
            wz::ui::drawPictogram(p, wz::ui::Pictogram::Prescribe, QRectF(at, at, side, side),
                                  QColor(255, 255, 255, 240));
        }
        const QString file =
            outDir + QLatin1Char('/') + QString::number(size) + QStringLiteral(".png");
        if (!face.toImage().save(file, "PNG")) {
            std::fprintf(stderr, "wzicon: cannot write %s\n", qPrintable(file));
            return 1;
        }
    }
    return 0;
}
