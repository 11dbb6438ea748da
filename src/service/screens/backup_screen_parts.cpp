/*
 * Builds the exit button and widens caption buttons for the service screens.
 */
#include "service/screens/backup_screen_parts.h"

#include "core/ui/button_pictures.h"

#include <QFontMetrics>
#include <QPalette>
#include <algorithm>

namespace wz::service {

void roomForCaption(QPushButton* b) {
    const QFontMetrics m = b->fontMetrics();
    // Takes the larger of two widths: with 200 pixels of text and 7 pixels per average character,
    // the button gets at least 228.
    b->setMinimumWidth(
        std::max(b->sizeHint().width(), m.horizontalAdvance(b->text()) + 4 * m.averageCharWidth()));
}

QPushButton* doorButton(QWidget* owner) {
    auto* b = new QPushButton(owner);
    b->setObjectName(QStringLiteral("kilep"));
    b->setToolTip(QString::fromUtf8("Kilépés"));
    b->setIcon(QIcon(ui::pictogramPixmap(ui::Pictogram::Exit,
                                         owner->palette().color(QPalette::ButtonText), 32)));
    b->setIconSize(QSize(32, 32));
    b->setAutoDefault(false);
    return b;
}

} // namespace wz::service
